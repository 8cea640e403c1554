/*
 * Shows log items in an owner-data list: the control is told a row count only, and GetDispInfo
 * makes a cell's text from the deque when the cell is asked for. Items enter through
 * CSystemMessageDialog::AddLogItem, pass the IsShownLogItem filter and are stored as copies. The
 * dialog observes the decoder-manager client, whose registration defines the columns and whose
 * reset removes both rows and columns. The m_defined flag ties the two paths together: column
 * settings are saved only while columns exist.
 */
#include "Libraries/SetupPage/LogListCtrl.h"

#include <QResizeEvent>

#include "Libraries/SetupPage/SetupPageTexts.h"
#include "console/resources/Resources.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/DMComm.h"

namespace ravelo {

namespace {

constexpr uint16_t kDecoderManagerModule = 3;
constexpr uint8_t kErrorPriority = 50;

struct SColumn {
    const char* name;
    int format;
    int width;
};
constexpr SColumn kColumns[] = {
    {"#", LVCFMT_RIGHT, 20},
    {"lgLabel_Time", LVCFMT_RIGHT, 70},
    {"lgLabel_Decoder_Message", LVCFMT_LEFT, 350},
    {"lgLabel_MAC", LVCFMT_LEFT, 130},
};

void BuildTemplate(CZTLDialog& d)
{
    d.setWindowFlags(Qt::Widget);
    DialogControl<CLogListCtrl>(d, CSystemMessageDialog::kList)->move(0, 0);
}

// The comma expression yields true after the call, so the template is registered during static
// initialization, before a dialog with this id is built.
const bool kRegistered = (RegisterDialogTemplate(CSystemMessageDialog::kTemplateId, BuildTemplate), true);

}  // namespace

int GetLogIcon(uint8_t priority) { return priority < 50 ? 2 : priority < 100 ? 1 : 0; }

// The low 24 bits of the user field become the last three bytes and the top byte is dropped:
// 0x00012345 gives "02-7A-3C-01-23-45".
std::string GetLogMacText(const CLogItem& item)
{
    const uint32_t decoder = item.GetUserField();
    if (decoder == 0 || item.GetLabel() == "syncat")
        return {};
    return FormatText("02-7A-3C-%02lX-%02lX-%02lX", static_cast<unsigned long>((decoder >> 16) & 0xFF),
                      static_cast<unsigned long>((decoder >> 8) & 0xFF), static_cast<unsigned long>(decoder & 0xFF));
}

bool IsShownLogItem(const CLogItem& item)
{
    return item.GetModuleId() == kDecoderManagerModule || item.GetPriority() <= kErrorPriority;
}

CLogListCtrl::CLogListCtrl(QWidget* parent) : CZTLListCtrl(parent)
{
    SetOwnerData(true);
    m_images.Create(LoadResourceImage(EResourceKind::kBitmap, 14531), 16, RGB(255, 0, 255));
    SetImageList(&m_images, LVSIL_SMALL);
}

CLogListCtrl::~CLogListCtrl()
{
    // After Clear the columns are gone and their settings already saved, so there is nothing left
    // to store.
    if (m_defined)
        SaveColumnSettings(kListName);
}

void CLogListCtrl::DefineColumns()
{
    for (size_t i = 0; i < std::size(kColumns); ++i) {
        // The first column's "#" is a name and not a text key, so it gets an empty caption. The
        // index passed as the column's parameter is what GetDispInfo switches on, so the order of
        // kColumns and the cases there must agree.
        const bool titled = i != 0;
        DefineColumn(static_cast<unsigned long>(i), titled ? SetupPageText(kColumns[i].name) : "", kColumns[i].name, "",
                     kColumns[i].format, kColumns[i].width, true);
    }
    LoadColumnSettings(kListName);
    SetExtendedStyle(kExtendedStyles);
    m_defined = true;
}

void CLogListCtrl::Clear()
{
    // Must come before RemoveAllColumns, which takes away the widths and order being saved.
    if (m_defined)
        SaveColumnSettings(kListName);
    m_items.clear();
    SetItemCount(0);
    RemoveAllColumns();
    m_defined = false;
}

void CLogListCtrl::AddItem(const CLogItem& item)
{
    if (!IsShownLogItem(item))
        return;
    auto copy = std::make_unique<CLogItem>();
    copy->SetModuleId(item.GetModuleId());
    copy->SetTimeOfDay(item.GetTimeOfDay());
    copy->SetLabel(item.GetLabel());
    copy->SetMessage(item.GetMessage());
    copy->SetPriority(item.GetPriority());
    copy->SetUserField(item.GetUserField());
    // Whether the row that was last is in view, before the oldest may go; the list scrolls by
    // pixels, so a last row shown in part counts as in view.
    const int count = static_cast<int>(m_items.size()) + 1;
    // count includes the new item, so count - 2 is the row that was last until now. With 100 rows
    // that is row 99: top row 80 and 19 per page follow, top row 79 does not. An empty list gives
    // -1 and follows.
    const bool following = count - 2 <= GetTopIndex() + GetCountPerPage();
    m_items.push_back(std::move(copy));
    if (m_items.size() > kMaxItems)
        m_items.pop_front();
    SetItemCount(static_cast<int>(m_items.size()));
    if (following)
        EnsureVisible(static_cast<int>(m_items.size()) - 1);
    // At the cap the row count stays at kMaxItems while the rows shift up by one item, so the
    // count alone would not cause a repaint.
    viewport()->update();
}

const CLogItem* CLogListCtrl::GetLogItem(int row) const
{
    return row >= 0 && row < static_cast<int>(m_items.size()) ? m_items[static_cast<size_t>(row)].get() : nullptr;
}

int CLogListCtrl::GetDispInfo(LVITEMW* item) const
{
    const CLogItem* log = GetLogItem(item->iItem);
    if (log == nullptr)
        return 0;
    // Switches on the parameter given at definition and not on the position, so a cell keeps its
    // content whatever place its column has.
    switch (GetColumnParam(item->iSubItem)) {
    case 0:
        item->pszText.clear();
        item->iImage = GetLogIcon(log->GetPriority());
        item->mask |= LVIF_IMAGE;
        break;
    case 1: {
        char16_t text[64];
        FormatTimeW(text, std::size(text), log->GetTimeOfDay(), true, 1, false);
        item->pszText = QString::fromUtf16(text);
        break;
    }
    case 2:
        item->pszText = QString::fromStdString(log->GetMessage());
        break;
    case 3:
        item->pszText = QString::fromStdString(GetLogMacText(*log));
        break;
    default:
        break;
    }
    return 1;
}

CSystemMessageDialog::CSystemMessageDialog(CDMComm* comm, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_comm(comm)
{
}

CSystemMessageDialog::~CSystemMessageDialog() { m_comm->RemoveObserver(this); }

bool CSystemMessageDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_comm->AddObserver(this);
    // A client registered before this observer was added has no reason to report it again, so the
    // columns are set up here.
    if (m_comm->IsRegistered())
        OnRegistered();
    return true;
}

void CSystemMessageDialog::OnRegistered()
{
    CLogListCtrl* list = GetList();
    // Clearing first keeps a repeated registration from defining the columns twice; it also drops
    // the items listed so far.
    list->Clear();
    list->DefineColumns();
}

void CSystemMessageDialog::OnReset() { GetList()->Clear(); }

void CSystemMessageDialog::AddLogItem(const CLogItem& item) { GetList()->AddItem(item); }

void CSystemMessageDialog::resizeEvent(QResizeEvent* event)
{
    CZTLDialog::resizeEvent(event);
    CLogListCtrl* list = GetList();
    list->setGeometry(list->x(), list->y(), event->size().width() - 2 * list->x(), event->size().height() - list->y());
}

}  // namespace ravelo
