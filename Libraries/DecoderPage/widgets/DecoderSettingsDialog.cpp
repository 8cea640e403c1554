/*
 * Fills the three pages of a decoder's settings from one copy of its record and carries the edits
 * back when OK is pressed. The dialog builds each page on that copy and the followed track, then
 * adds tabs for the timeline and timing pages if the decoder is connected, and one for the network
 * page in either case. The pages read the record without writing it; OnOK gets a change copy from
 * the client, lets the pages put their values there and commits it. The record also serves as the
 * reference for what the user edited, so it must not change while the dialog is open. A new
 * address needs a second round after that commit: a reset of the decoder and a new host for its
 * port.
 */
#include "Libraries/DecoderPage/widgets/DecoderSettingsDialog.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>

#include <QCheckBox>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "Libraries/DecoderPage/widgets/DecoderRules.h"
#include "Libraries/DecoderPage/widgets/QRVImages.h"
#include "console/controls/IPAddressCtrl.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLStatic.h"
#include "console/controls/ZTLTabCtrl.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMPort.h"

namespace ravelo {

namespace {

// The ids refer to controls of the page templates. Most lookups below are used without a null
// test, so an id and its template have to change together.
constexpr int kLoops12List = 16581;
constexpr int kLoop3List = 16583;
constexpr int kLoops12Label = 16592;
constexpr int kLoop3Label = 16595;
constexpr int kTriggerList = 16634;
constexpr int kTriggerLabel = 16648;
constexpr int kAddress = 16573;
constexpr int kMask = 16575;
constexpr int kDhcpNote = 16591;
constexpr int kWireless = 16637;

// Edit, spin, label, unit (0: none), range and text limit of each timing value.
struct STimingValue {
    int edit;
    int spin;
    int label;
    int unit;
    int low;
    int high;
    // Counts characters, it is no bound on the value: ten digits can be typed for a range that
    // ends at 1000, and ApplyToDecoder clamps the number later.
    int limit;
};
// A row's position is the index that TimingValue and TimingField take: 0 squelch, 1 gate time, 2
// and 3 the hold-offs of inputs 1 and 2. Moving a row would send its value to another field.
constexpr STimingValue kTimingValues[] = {
    {16612, 16622, 16603, 0, 0, 200, 3},
    {16613, 16624, 16605, 16611, 100, 1000, 10},
    {16614, 16627, 16607, 16635, 20, 10000, 10},
    {16615, 16630, 16609, 16636, 20, 10000, 10},
};
// Same order as the index of InputValue and the inputs array in ApplyToDecoder: photocell 1,
// photocell 2, external start.
constexpr int kInputLists[] = {16617, 16618, 16621};
// The position of a text becomes its item data and goes into the record as the function number, so
// 0 has to stay the unused one.
constexpr const char* kInputTexts[] = {"lgCombo_Not_Used", "lgCombo_Auxillary_1", "lgCombo_Auxillary_2",
                                       "lgCombo_Auxillary_3"};
// The list is filled in this order and its selection index is stored directly as
// m_loopTriggerChoice, so the position of a text is its value in the record.
constexpr const char* kTriggerTexts[] = {"lgCombo_No_Loop_Trigger", "lgCombo_1_Loop_Trigger", "lgCombo_2_Loop_Triggers",
                                         "lgCombo_3_Loop_Triggers"};

// Types 4 and 6 are offered a second timeline. For other types the loop 3 list is hidden, though
// still filled and still read on OK.
bool HasThirdLoop(const CDMDecoder& d) { return d.m_decoderType == 4 || d.m_decoderType == 6; }

QString Text(const char* key) { return QString::fromStdString(DecoderWidgetText(key)); }

void ShowControl(const CZTLDialog& page, int id, bool shown)
{
    // The null test lets a caller pass an id without a control, such as the unit 0 of the squelch
    // row.
    if (QWidget* w = page.GetDlgItem(id))
        w->setVisible(shown);
}

// Index 0 must be handled by the caller: squelch is written as a 16-bit value and cannot be
// reached through this pointer. Passed here it would fall into the default case and yield the
// hold-off of input 2.
uint32_t* TimingField(CDMDecoder& d, int index)
{
    switch (index) {
    case 1:
        return &d.m_gateTime;
    case 2:
        return &d.m_input1HoldOff;
    default:
        return &d.m_input2HoldOff;
    }
}
int64_t TimingValue(const CDMDecoder& d, int index)
{
    // The cast lets the one switch serve reading too; nothing is written through the pointer here.
    return index == 0 ? d.m_squelch : *TimingField(const_cast<CDMDecoder&>(d), index);
}
uint32_t InputValue(const CDMDecoder& d, int index)
{
    return index == 0 ? d.m_photocell1Function : index == 1 ? d.m_photocell2Function : d.m_externalStartFunction;
}

}  // namespace

bool IsApplianceMode(const CDMComm* comm) { return comm != nullptr && comm->IsApplianceSource(); }

// --- Spin button --------------------------------------------------------------------------------

CSpinButton::CSpinButton(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const auto& [arrow, delta] : {std::pair{Qt::UpArrow, 1}, std::pair{Qt::DownArrow, -1}}) {
        auto* button = new QToolButton(this);
        button->setArrowType(arrow);
        button->setFixedSize(16, 11);
        // While an arrow is held down Qt emits clicked repeatedly, so one press can run Step many
        // times.
        button->setAutoRepeat(true);
        // A C++17 lambda cannot capture a structured binding by name, hence the copy d.
        connect(button, &QToolButton::clicked, this, [this, d = delta] { Step(d); });
        column->addWidget(button);
    }
}

// low must not exceed high: Step hands both to std::clamp, whose result is undefined for reversed
// bounds.
void CSpinButton::SetRange(int low, int high)
{
    m_low = low;
    m_high = high;
}

void CSpinButton::Step(int delta)
{
    // A disabled edit also stops the arrows, so they cannot change a value that the user may not
    // type.
    if (m_buddy == nullptr || !m_buddy->isEnabled())
        return;
    // Clamped before the step as well as after it, so a number outside the range first returns to
    // the nearest end. With 100 to 1000, a typed 5000 goes down to 999, and a typed 7 goes up to
    // 101.
    const int64_t now = std::clamp<int64_t>(m_buddy->GetInt64(), m_low, m_high);
    m_buddy->SetWindowTextUTF8(std::to_string(std::clamp<int64_t>(now + delta, m_low, m_high)).c_str());
}

// --- Pages ---------------------------------------------------------------------------------------

CDecoderSettingsPage::CDecoderSettingsPage(unsigned templateId, CDMComm* comm, const CDMDecoder& decoder,
                                           const CFollowedTrack& track, QWidget* parent)
    : CZTLDialog(templateId, parent), m_comm(comm), m_decoder(decoder), m_track(track)
{
    // As a plain widget the page sits inside its parent instead of opening as a window of its own.
    // It holds references to the dialog's record and track, so it is usable only as long as the
    // dialog lives.
    setWindowFlags(Qt::Widget);
}

// Offers the timelines of the track in both lists, with the timeline id as item data, and then
// selects what the record names. The order matters: timelines first, then the selection, then the
// unused entry as a fallback.
bool CDecoderTimelinePage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    auto* loops12 = GetDlgItem<CUTF8ComboBox>(kLoops12List);
    auto* loop3 = GetDlgItem<CUTF8ComboBox>(kLoop3List);
    loops12->setEnabled(true);
    loop3->setEnabled(true);
    const bool third = HasThirdLoop(m_decoder);
    ShowControl(*this, kLoop3List, third);
    ShowControl(*this, kLoop3Label, third);
    auto* label = GetDlgItem<CZTLStatic>(kLoops12Label);
    label->setText(third ? Text("lgLabel_Timeline_Loop1and2") : Text("lgLabel_Timeline") + QLatin1Char(':'));
    if (CBaseTrack* track = m_track.Get()) {
        for (int i = 0; i < track->m_timelines.GetCount(); ++i) {
            const CBaseTimeline* t = track->m_timelines.GetAt(static_cast<unsigned>(i));
            char text[512];
            // A longer text is cut at 511 bytes and still ends with a zero. Only the display is
            // shortened, since the timeline is identified by the item data.
            std::snprintf(text, sizeof text, "%s - %s", t->m_shortName.c_str(), t->m_name.c_str());
            for (CUTF8ComboBox* list : {loops12, loop3})
                list->SetItemData(list->AddStringUTF8(text), t->m_id);
        }
        // A timeline of another track leaves its list without a selection.
        for (CUTF8ComboBox* list : {loops12, loop3}) {
            const uint32_t id = list == loops12 ? m_decoder.m_timelineId : m_decoder.m_secondTimelineId;
            // Cleared first, so that CB_ERR after the loop means the record's id was not among the
            // items.
            list->SetCurSel(CB_ERR);
            for (int i = 0; i < list->GetCount(); ++i)
                if (list->GetItemData(i) == id)
                    list->SetCurSel(i);
        }
        for (CUTF8ComboBox* list : {loop3, loops12}) {
            // With a single timeline the first list gets no unused entry. If the record's timeline
            // is not in this track, the list stays at CB_ERR and ApplyToDecoder leaves the page's
            // values alone.
            if (list == loops12 && !third)
                continue;
            const int index = list->AddStringUTF8(DecoderWidgetText("lgLabel_NotUsed").c_str());
            // No timeline: ApplyToDecoder turns -1 into 4294967295, looks it up like an id and
            // stores kDMNone if nothing is found.
            list->SetItemData(index, -1);
            if (list->GetCurSel() == CB_ERR)
                list->SetCurSel(index);
        }
    } else {
        for (int id : {kLoops12List, kLoop3List, kLoops12Label, kLoop3Label})
            ShowControl(*this, id, false);
    }
    auto* triggers = GetDlgItem<CUTF8ComboBox>(kTriggerList);
    // The trigger list is left empty in this mode, so ApplyToDecoder must not read it: a missing
    // selection would be stored as choice 0. The timeline lists are locked but keep their
    // selection.
    if (IsApplianceMode(m_comm)) {
        ShowControl(*this, kTriggerList, false);
        ShowControl(*this, kTriggerLabel, false);
        loops12->setEnabled(false);
        loop3->setEnabled(false);
    } else {
        for (const char* key : kTriggerTexts)
            triggers->AddStringUTF8(DecoderWidgetText(key).c_str());
        triggers->SetCurSel(m_decoder.m_loopTriggerChoice);
    }
    return true;
}

void CDecoderTimelinePage::ApplyToDecoder(CModifyDecoder& copy)
{
    // Asked again rather than remembered, because the track can go while the dialog is open; the
    // lists may then still hold its timelines.
    if (m_track.Get() != nullptr) {
        auto* loops12 = GetDlgItem<CUTF8ComboBox>(kLoops12List);
        auto* loop3 = GetDlgItem<CUTF8ComboBox>(kLoop3List);
        for (CUTF8ComboBox* list : {loops12, loop3}) {
            if (list->GetCurSel() == CB_ERR) {
                if (list->isVisible())
                    list->showPopup();
                // Leaves out the whole page: timelines, name and trigger choice keep the values
                // the change copy came with.
                return;
            }
        }
        const CBaseTimeline* first =
            m_track.Timeline(static_cast<uint32_t>(loops12->GetItemData(loops12->GetCurSel())));
        // The loop 3 list is read even when hidden; it then holds the record's own second timeline
        // or the unused entry.
        const CBaseTimeline* third = m_track.Timeline(static_cast<uint32_t>(loop3->GetItemData(loop3->GetCurSel())));
        // A lookup that gives null is stored as kDMNone, whether the user chose the unused entry
        // or the timeline has left the track since the list was filled. For the name, loops 1 and
        // 2 go before loop 3.
        copy.m_timelineId = first != nullptr ? first->m_id : kDMNone;
        copy.m_secondTimelineId = third != nullptr ? third->m_id : kDMNone;
        // Neither list names a timeline: the decoder keeps its name.
        if (first != nullptr)
            copy.m_description = first->GetName();
        else if (third != nullptr)
            copy.m_description = third->GetName();
    }
    if (!IsApplianceMode(m_comm))
        copy.m_loopTriggerChoice =
            static_cast<uint8_t>(std::max(0, GetDlgItem<CUTF8ComboBox>(kTriggerList)->GetCurSel()));
}

bool CDecoderTimingPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    const bool appliance = IsApplianceMode(m_comm);
    for (size_t i = 0; i < std::size(kTimingValues); ++i) {
        const STimingValue& v = kTimingValues[i];
        auto* edit = GetDlgItem<CUTF8Edit>(v.edit);
        auto* spin = GetDlgItem<CSpinButton>(v.spin);
        if (appliance) {
            // The controls are hidden without being filled, so ApplyToDecoder has to skip the
            // timing values in this mode too.
            for (int id : {v.edit, v.spin, v.label, v.unit})
                ShowControl(*this, id, false);
            continue;
        }
        edit->setMaxLength(v.limit);
        // Allows digits and the empty text, so no minus sign can be typed. The edit is the
        // validator's parent and deletes it.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edit));
        edit->setEnabled(true);
        spin->setEnabled(true);
        spin->SetBuddy(edit);
        spin->SetRange(v.low, v.high);
        // Shown unclamped, even outside the spin range: ApplyToDecoder recognises an untouched
        // value by comparing it with the record.
        edit->SetWindowTextUTF8(std::to_string(TimingValue(m_decoder, static_cast<int>(i))).c_str());
    }
    auto* wireless = GetDlgItem<QCheckBox>(kWireless);
    wireless->setVisible(!appliance);
    wireless->setChecked(m_decoder.m_value28 != 0);
    for (size_t i = 0; i < std::size(kInputLists); ++i) {
        auto* list = GetDlgItem<CUTF8ComboBox>(kInputLists[i]);
        for (int item = 0; item < 4; ++item)
            list->SetItemData(list->AddStringUTF8(DecoderWidgetText(kInputTexts[item]).c_str()), item);
        // Chosen ahead of the search, so a function number outside 0 to 3 appears as unused. With
        // 7 in the record, OK reads 0 from the list, sees a difference and writes 0.
        list->SetCurSel(0);
        for (int item = 0; item < list->GetCount(); ++item)
            if (list->GetItemData(item) == InputValue(m_decoder, static_cast<int>(i)))
                list->SetCurSel(item);
    }
    return true;
}

void CDecoderTimingPage::ApplyToDecoder(CModifyDecoder& copy)
{
    if (!IsApplianceMode(m_comm)) {
        // A typed value is held to its spin button's range: the hardware takes nothing beyond it.
        // A value left as it was stays, even outside the range.
        for (size_t i = 0; i < std::size(kTimingValues); ++i) {
            const STimingValue& v = kTimingValues[i];
            const int index = static_cast<int>(i);
            const int64_t typed = GetDlgItem<CUTF8Edit>(v.edit)->GetInt64();
            // Compared with the dialog's record and not with the copy, so a field the user left
            // alone keeps whatever the change copy holds.
            if (typed == TimingValue(m_decoder, index))
                continue;
            // For the gate time a typed 5 becomes 100 and a typed 5000 becomes 1000. The squelch
            // range ends at 200, so the 16-bit cast below loses nothing.
            const int64_t value = std::clamp<int64_t>(typed, v.low, v.high);
            if (index == 0)
                copy.m_squelch = static_cast<uint16_t>(value);
            else
                *TimingField(copy, index) = static_cast<uint32_t>(value);
        }
    }
    uint32_t inputs[3];
    bool changed = false;
    for (size_t i = 0; i < std::size(kInputLists); ++i) {
        auto* list = GetDlgItem<CUTF8ComboBox>(kInputLists[i]);
        // Without a selection, entry 0 is read.
        inputs[i] = static_cast<uint32_t>(list->GetItemData(std::max(0, list->GetCurSel())));
        changed = changed || inputs[i] != InputValue(m_decoder, static_cast<int>(i));
    }
    // The three functions are written together: one difference sends all three as the lists show
    // them, no difference leaves the copy's values in place.
    if (changed) {
        copy.m_photocell1Function = inputs[0];
        copy.m_photocell2Function = inputs[1];
        copy.m_externalStartFunction = inputs[2];
    }
    // Any nonzero value was shown as checked and goes back as 1. In appliance mode the box is
    // hidden and the field is left alone.
    if (!IsApplianceMode(m_comm))
        copy.m_value28 = GetDlgItem<QCheckBox>(kWireless)->isChecked() ? 1 : 0;
}

bool CDecoderNetworkPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    auto* address = GetDlgItem<CIPAddressCtrl>(kAddress);
    auto* mask = GetDlgItem<CIPAddressCtrl>(kMask);
    // The address can be typed only in network mode 1; in mode 2 the fields are locked and the
    // note explains that DHCP is in use.
    const bool enabled = !IsApplianceMode(m_comm) && DecoderNetworkMode(m_decoder) == 1;
    address->setEnabled(enabled);
    mask->setEnabled(enabled);
    auto* note = GetDlgItem<CZTLStatic>(kDhcpNote);
    note->setText(!IsApplianceMode(m_comm) && DecoderNetworkMode(m_decoder) == 2 ? Text("lgLabel_DHCP_Network_Info")
                                                                                 : QString());
    // The record keeps network byte order and the control works in host order. On a little-endian
    // host the bytes 1, 2, 3, 4 are read as 0x04030201, and ntohl makes 0x01020304 of them.
    address->SetAddress(ntohl(m_decoder.m_ipAddress));
    mask->SetAddress(ntohl(m_decoder.m_subnetMask));
    return true;
}

// Reverses the conversion of OnInitDialog. Without it, OnOK would compare different byte orders
// and see a change where there is none.
void CDecoderNetworkPage::GetAddress(uint32_t& address, uint32_t& mask) const
{
    GetDlgItem<CIPAddressCtrl>(kAddress)->GetAddress(address);
    GetDlgItem<CIPAddressCtrl>(kMask)->GetAddress(mask);
    address = htonl(address);
    mask = htonl(mask);
}

// OnOK relies on the state set in OnInitDialog instead of working out the network mode again. A
// hidden page does not disturb this, since isEnabled does not depend on visibility.
bool CDecoderNetworkPage::IsAddressEnabled() const { return GetDlgItem<CIPAddressCtrl>(kAddress)->isEnabled(); }

// --- The dialog ----------------------------------------------------------------------------------

CDecoderSettingsDialog::CDecoderSettingsDialog(CDMComm* comm, const CDMDecoder& decoder, CBaseTrack* track,
                                               QWidget* parent)
    : CZTLDialog(kTemplate, parent), m_comm(comm), m_decoder(decoder), m_track(track)
{
    AttachComm(comm);
}

CDecoderSettingsDialog::~CDecoderSettingsDialog() { DetachComm(m_comm); }

bool CDecoderSettingsDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    if (auto* picture = GetDlgItem<CZTLStatic>(16631))
        picture->SetPng(CQRVImages::GetImageResourceId(m_decoder.m_decoderType, IsConnected(m_decoder)));
    auto* title = GetDlgItem<CZTLStatic>(16632);
    if (g_pUITheme != nullptr)
        title->setFont(g_pUITheme->m_pFontBold);
    char joined[512];
    std::snprintf(joined, sizeof joined, "%s %s %s", m_decoder.m_name.c_str(), m_decoder.m_version.c_str(),
                  m_decoder.m_firmwareDate.c_str());
    const std::string caption = DecoderWidgetText("lgLabel_Settings_Of", joined);
    title->setText(QString::fromStdString(caption));
    SetWindowTextUTF8(caption.c_str());
    GetDlgItem<CZTLStatic>(16633)->setText(
        QString::fromStdString(IsApplianceMode(m_comm) ? m_decoder.GetIpAddressText() : m_decoder.GetMacAddressText()));

    QWidget* frame = GetDlgItem(kTabs);
    // The tab control is looked up inside the frame, which is also the parent of the pages, so Qt
    // deletes them together with it.
    m_tabs = frame->findChild<CZTLTabCtrl*>();
    m_timelinePage = new CDecoderTimelinePage(CDecoderTimelinePage::kTemplate, m_comm, m_decoder, m_track, frame);
    m_timingPage = new CDecoderTimingPage(CDecoderTimingPage::kTemplate, m_comm, m_decoder, m_track, frame);
    m_networkPage = new CDecoderNetworkPage(CDecoderNetworkPage::kTemplate, m_comm, m_decoder, m_track, frame);
    const bool connected = IsConnected(m_decoder);
    // Each tab carries its page number as data, because positions shift: for a decoder that is not
    // connected, the network page is tab 0 but still page 2.
    if (connected) {
        m_tabs->setTabData(m_tabs->addTab(Text("lgLabel_Timeline")), 0);
        m_tabs->setTabData(m_tabs->addTab(Text("lgLabel_Timing")), 1);
    }
    m_tabs->setTabData(m_tabs->addTab(Text("lgLabel_Network")), 2);
    // tabRect needs an existing tab, so the height is taken after the tabs were added.
    const int y = m_tabs->tabRect(0).bottom() + 2;
    for (CDecoderSettingsPage* page :
         std::initializer_list<CDecoderSettingsPage*>{m_timelinePage, m_timingPage, m_networkPage}) {
        page->Create();
        page->setGeometry(2, y, frame->width() - 5, frame->height() - y - 2);
        page->hide();
    }
    m_lastTab = 0;
    m_tabs->setCurrentIndex(0);
    PageOfParameter(m_tabs->tabData(0).toInt())->show();
    // Connected last, so setting the first tab above does not reach OnTabChanged; the first page
    // is shown directly instead.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { OnTabChanged(index); });
    return true;
}

QWidget* CDecoderSettingsDialog::PageOfParameter(int parameter) const
{
    switch (parameter) {
    case 0:
        return m_timelinePage;
    case 1:
        return m_timingPage;
    default:
        return m_networkPage;
    }
}

QWidget* CDecoderSettingsDialog::GetShownPage() const
{
    // isHidden asks for the page's own flag. isVisible would be false for every page while the
    // dialog itself is not on screen.
    for (QWidget* page : {static_cast<QWidget*>(m_timelinePage), static_cast<QWidget*>(m_timingPage),
                          static_cast<QWidget*>(m_networkPage)})
        if (page != nullptr && !page->isHidden())
            return page;
    return nullptr;
}

void CDecoderSettingsDialog::OnTabChanged(int index)
{
    // Qt reports -1 when the tab bar has no current tab.
    if (index < 0)
        return;
    if (!IsConnected(m_decoder)) {
        // Without the blocker, setCurrentIndex could emit currentChanged and enter this method
        // again.
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(m_tabs->count() - 1);
        return;
    }
    // m_lastTab is a tab position, not a page number, so it goes through the tab data as well.
    PageOfParameter(m_tabs->tabData(m_lastTab).toInt())->hide();
    PageOfParameter(m_tabs->tabData(index).toInt())->show();
    m_lastTab = index;
}

// Asks first, changes afterwards: until the address question is answered nothing has been
// requested from the client, so returning leaves the decoder as it was.
void CDecoderSettingsDialog::OnOK()
{
    uint32_t address = 0;
    uint32_t mask = 0;
    m_networkPage->GetAddress(address, mask);
    const bool addressEditable = m_networkPage->IsAddressEnabled();
    if (addressEditable && (address != m_decoder.m_ipAddress || mask != m_decoder.m_subnetMask)) {
        // No is the default button. The question runs its own event loop, during which the dialog
        // can be closed from outside; in that case nothing may be applied either.
        if (MessageBoxUTF8(DecoderWidgetText("lgMsgGeneral_Change_Decoder_settings").c_str(),
                           DecoderWidgetText("lgTitle_Change_IP").c_str(),
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES ||
            IsClosedFromOutside())
            return;
    }
    CModifyDecoder* copy = m_comm->ModifyDecoder(m_decoder.m_id);
    if (copy == nullptr) {
        // The decoder left the decoder manager while the dialog was open: nothing to send.
        MessageBoxUTF8(DecoderWidgetText("lgMsgGeneral_Decoder_Gone").c_str(),
                       DecoderWidgetText("lgTitle_Decoder_Settings").c_str(), MB_OK | MB_ICONWARNING);
        EndDialog(IDCANCEL);
        return;
    }
    // For a decoder that is not connected these pages have no tab, so their values are not
    // applied.
    if (IsConnected(m_decoder)) {
        m_timelinePage->ApplyToDecoder(*copy);
        m_timingPage->ApplyToDecoder(*copy);
    }
    // The port the decoder is on now: it may have moved while the dialog was open.
    const uint32_t portId = copy->m_portId;
    m_networkPage->GetAddress(address, mask);
    if (addressEditable && (address != m_decoder.m_ipAddress || mask != m_decoder.m_subnetMask)) {
        copy->m_ipAddress = address;
        copy->m_subnetMask = mask;
        m_networkPage->m_addressChanged = true;
    }
    m_comm->Commit();
    // The reset follows the commit, so the new address is handed over before the decoder is told
    // to restart. The port is changed last and in a commit of its own; if it is gone, that step is
    // left out.
    if (m_networkPage->m_addressChanged) {
        m_comm->ResetDecoder(m_decoder.m_id);
        if (CModifyPort* port = m_comm->ModifyPort(portId)) {
            char text[32];
            // In network order the bytes lie in memory from left to right on any host: 1, 2, 3, 4
            // print as 1.2.3.4. The longest result has 15 characters and fits the buffer.
            const auto* bytes = reinterpret_cast<const uint8_t*>(&address);
            std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
            port->m_host = text;
            m_comm->Commit();
        }
    }
    EndDialog(IDOK);
}

}  // namespace ravelo
