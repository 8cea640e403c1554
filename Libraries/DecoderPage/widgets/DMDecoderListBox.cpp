/*
 * Draws the rows for decoders and decoder types and keeps the decoder box in step with the client.
 * Bind stores the selection rules, attaches, and runs the decoders already known through
 * OnDecoder, the path that later add and change notices take too. An item can outlast its decoder
 * for a while, so lost ones are swept out on loading and before each paint, and commands check the
 * selected id again.
 */
#include "Libraries/DecoderPage/widgets/DMDecoderListBox.h"

#include "Libraries/DecoderPage/widgets/DecoderCommands.h"
#include "Libraries/DecoderPage/widgets/DecoderDialogOpener.h"
#include "Libraries/DecoderPage/widgets/DecoderRules.h"
#include "Libraries/DecoderPage/widgets/QRVImages.h"
#include "console/controls/Colors.h"
#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLMenu.h"
#include "framework/data/BaseTimeline.h"

namespace ravelo {

// Call this before writing the row's texts: it also sets the text colour and the transparent mode
// they are drawn with.
void DrawItemBackground(CDC* dc, const QRect& rect, bool selected)
{
    dc->FillSolidRect(rect, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc->SetBkMode(TRANSPARENT);
}

void DrawItemSeparator(CDC* dc, int left, int right, int bottom)
{
    // The line lies inside the row: with bottom at 60 it fills y = 59.
    dc->FillSolidRect(QRect(left, bottom - 1, right - left, 1), RGB(192, 192, 192));
}

namespace {

// Without a theme the font already selected stays in use.
void SelectThemeFont(CDC* dc, bool bold)
{
    if (g_pUITheme != nullptr)
        dc->SelectFont(bold ? g_pUITheme->m_pFontBold : g_pUITheme->m_pFontNormal);
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Of the reference only the id and order are copied, so that timeline may go once the item exists.
// The client and the images are kept as pointers and must outlive the item.
CDMDecoderItem::CDMDecoderItem(CDMComm* comm, uint32_t decoderId, int listMode, const CBaseTimeline* reference,
                               CQRVImages* images)
    : m_comm(comm),
      m_decoderId(decoderId),
      m_listMode(listMode),
      m_hasReference(reference != nullptr),
      m_referenceId(reference != nullptr ? reference->m_id : 0),
      m_referenceOrder(reference != nullptr ? reference->m_order : 0),
      m_images(images)
{
}

int64_t CDMDecoderItem::GetSortKey()
{
    const CDMDecoder* d = m_comm->GetDecoder(m_decoderId);
    if (d == nullptr)
        return 0;
    CBaseTimeline reference;
    reference.m_id = m_referenceId;
    reference.m_order = m_referenceOrder;
    return DecoderItemSortKey(*d, m_listMode, m_hasReference ? &reference : nullptr);
}

void CDMDecoderItem::Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool isLast)
{
    const CDMDecoder* d = m_comm->GetDecoder(m_decoderId);
    if (d == nullptr)
        return;
    // Done before the background is drawn, so in list mode 4 the whole row of a decoder with a
    // controller moves in by 20 pixels, highlight included.
    if (m_listMode == 4 && HasController(*d))
        left += 20;
    DrawItemBackground(dc, QRect(left, top, right - left, bottom - top), selected);
    // With a port, only a connection counts as active; without one, presence is enough. A decoder
    // that is present and has a port but no connection is therefore drawn inactive.
    const bool active = HasPort(*d) ? IsConnected(*d) : IsPresent(*d) || IsConnected(*d);
    m_images->Draw(dc, left + 5, top + 5, CQRVImages::GetImageIndex(d->m_decoderType, active),
                   m_listMode == 2 && IsConnected(*d) ? 2 : 0, 1.0);
    SelectThemeFont(dc, true);
    dc->TextOut(left + 65, top + 5, Text(d->m_name));
    SelectThemeFont(dc, false);
    dc->TextOut(left + 65, top + 20,
                Text(d->m_description.empty() ? DecoderWidgetText("lgLabel_TimelineStartFinish") : d->m_description));
    // Greys the three address lines. A selected row keeps the highlight text colour, which stays
    // readable on its background.
    if (!selected)
        dc->SetTextColor(RGB(128, 128, 128));
    dc->TextOut(right - 120, top + 5, Text(d->GetIpAddressText()));
    dc->TextOut(right - 120, top + 20, Text(d->GetSubnetMaskText()));
    dc->TextOut(right - 120, top + 35, Text(d->GetMacAddressText()));
    if (!isLast)
        DrawItemSeparator(dc, left, right, bottom);
}

CDMDecoderListBox::CDMDecoderListBox(QWidget* parent) : CZTLListBox(parent) {}

CDMDecoderListBox::~CDMDecoderListBox()
{
    if (m_comm != nullptr)
        DetachComm(m_comm);
}

bool CDMDecoderListBox::Initialize(CDMComm* comm, const std::vector<uint8_t>& deviceKinds, int listMode,
                                   const std::string& filter)
{
    return Bind(comm, deviceKinds, listMode, nullptr, filter);
}

bool CDMDecoderListBox::Initialize(CDMComm* comm, uint8_t deviceKind, int listMode, const CBaseTimeline* reference,
                                   const std::string& filter)
{
    return Bind(comm, {deviceKind}, listMode, reference, filter);
}

bool CDMDecoderListBox::Bind(CDMComm* comm, const std::vector<uint8_t>& kinds, int listMode,
                             const CBaseTimeline* reference, const std::string& filter)
{
    // Checked before anything is stored, so a refused call leaves an earlier binding as it was.
    if (kinds.empty())
        return false;
    m_comm = comm;
    m_kinds = kinds;
    m_listMode = listMode;
    m_filter = filter;
    m_reference = reference != nullptr ? std::make_unique<CBaseTimeline>(*reference) : nullptr;
    m_images = &CQRVImages::Shared();
    AttachComm(comm);
    // Called directly to take in the decoders the client already holds; the notices then cover
    // later ones.
    OnDecodersLoaded();
    return true;
}

int CDMDecoderListBox::GetSelectedDecoderId() const
{
    // An id that is not -1 has just been found in the client. BuildContextMenu and OnCommand rely
    // on this when they dereference GetDecoder without a null check.
    const int id = GetSelectedItemId();
    return id != -1 && m_comm != nullptr && m_comm->GetDecoder(static_cast<uint32_t>(id)) != nullptr ? id : -1;
}

CDMDecoderItem* CDMDecoderListBox::FindDecoderItem(uint32_t decoderId) const
{
    return static_cast<CDMDecoderItem*>(FindItemById(static_cast<int>(decoderId)));
}

void CDMDecoderListBox::DropLostItems()
{
    // Runs backwards because a removal shifts the items behind it: taking out item 2 of 5 moves 3
    // and 4, which have been checked already.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (m_comm == nullptr || m_comm->GetDecoder(static_cast<uint32_t>(GetItem(i)->GetId())) == nullptr)
            RemoveItem(GetItem(i));
}

void CDMDecoderListBox::OnDecodersLoaded()
{
    DropLostItems();
    for (int i = 0; m_comm != nullptr && i < m_comm->GetDecoderCount(); ++i)
        if (CDMDecoder* d = m_comm->GetDecoderAt(i))
            OnDecoder(*d);
}

void CDMDecoderListBox::OnDecoder(CDMDecoder& d)
{
    // A listed decoder is not put through the whole filter again. It leaves when it is hidden,
    // when it has no port in modes 3 and 4, or when it is connected in mode 3; any other change is
    // just a repaint.
    if (CDMDecoderItem* item = FindDecoderItem(d.m_id)) {
        if ((m_listMode == 4 && !HasPort(d)) || (m_listMode == 3 && (IsConnected(d) || !HasPort(d))) || IsHidden(d))
            RemoveItem(item);
        viewport()->update();
        return;
    }
    // The first matching kind adds the item and ends the search, so a decoder that fits two kinds
    // is listed once.
    for (uint8_t kind : m_kinds) {
        if (DecoderMatchesListMode(d, kind, m_listMode, m_filter)) {
            AddItem(new CDMDecoderItem(m_comm, d.m_id, m_listMode, m_reference.get(), m_images));
            return;
        }
    }
}

void CDMDecoderListBox::paintEvent(QPaintEvent* event)
{
    // Must precede the base painting: an item without its decoder draws nothing but would still
    // take up its 60 pixels.
    DropLostItems();
    CZTLListBox::paintEvent(event);
}

void CDMDecoderListBox::BuildContextMenu(CZTLMenu& menu) const
{
    const int id = GetSelectedDecoderId();
    if (id < 0)
        return;
    const CDMDecoder& d = *m_comm->GetDecoder(static_cast<uint32_t>(id));
    // A device that has a port but no connection is offered the reconnect alone; settings need a
    // connection or a device without a port. Deleting is further limited to device kind 0.
    if (!HasPort(d) || IsConnected(d)) {
        menu.AppendItem(MF_STRING, 30000, DecoderWidgetText("lgMenu_Change_Device_Settings", d.m_name).c_str());
        if (DeviceKind(d) == 0)
            menu.AppendItem(MF_STRING, 30003, DecoderWidgetText("lgMenu_Delete_Loop", d.m_name).c_str());
    } else {
        menu.AppendItem(MF_STRING, 30002, DecoderWidgetText("lgMenu_Reconnect_Device", d.m_name).c_str());
    }
}

void CDMDecoderListBox::OnRButtonUp(const QPoint& point)
{
    const int index = ItemFromPoint(point);
    if (index < 0)
        return;
    // Selects the clicked row first, because the menu is built from the selection.
    SetCurSel(index);
    // Held in a member, since popup returns at once and the menu has to live on until the user
    // chooses.
    m_menu = std::make_unique<CZTLMenu>();
    BuildContextMenu(*m_menu);
    if (m_menu->GetMenuItemCount() == 0)
        return;
    m_menu->OnCommand = [this](unsigned command) { OnCommand(command); };
    m_menu->GetMenu()->popup(viewport()->mapToGlobal(point));
}

void CDMDecoderListBox::OnCommand(unsigned command)
{
    // Looked up anew: the decoder may have gone while the menu was open.
    const int id = GetSelectedDecoderId();
    if (id < 0)
        return;
    CDMDecoder& d = *m_comm->GetDecoder(static_cast<uint32_t>(id));
    switch (command) {
    case 30000:
        if (CDecoderDialogOpener* opener = CDecoderDialogOpener::Get())
            opener->OpenDecoderSettings(m_comm, d.m_id, nullptr, nullptr);
        break;
    case 30002:
        // What the entry says: the reconnect of the decoder list.
        RunDeviceCommand(*m_comm, 31001, &d, {});
        break;
    case 30003:
        m_comm->DeleteDecoder(d.m_id);
        break;
    default:
        break;
    }
}

void CDMDecoderTypeItem::Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool isLast)
{
    const SDecoderType type = DecoderTypeInfo(m_type);
    DrawItemBackground(dc, QRect(left, top, right - left, bottom - top), selected);
    // A type has no connection state, so its picture is the active one.
    m_images->Draw(dc, left + 5, top + 5, CQRVImages::GetImageIndex(m_type, true), 0, 1.0);
    SelectThemeFont(dc, true);
    dc->TextOut(left + 65, top + 5, Text(DecoderWidgetText(type.nameKey)));
    SelectThemeFont(dc, false);
    dc->TextOut(left + 65, top + 25, Text(DecoderWidgetText(type.descriptionKey)));
    if (!isLast)
        DrawItemSeparator(dc, left, right, bottom);
}

void CDMDecoderTypeListBox::Fill(bool trackSideBox)
{
    // The place is remembered as an index, because RemoveAllItems destroys the items themselves;
    // -1 means there is nothing to restore.
    const int selected = GetCurSel();
    RemoveAllItems();
    for (uint8_t type : {3, 6, 10})
        AddItem(new CDMDecoderTypeItem(type, &CQRVImages::Shared()));
    if (trackSideBox)
        AddItem(new CDMDecoderTypeItem(32, &CQRVImages::Shared()));
    if (selected >= 0)
        SetCurSel(selected);
}

}  // namespace ravelo
