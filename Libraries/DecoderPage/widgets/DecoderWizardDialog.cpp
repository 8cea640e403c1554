/*
 * Connects a decoder to a timeline in two wizard pages that share one connection attempt. The
 * first page takes a listed decoder or a typed address and starts the attempt when the user moves
 * on; a decoder that is already connected can end it there. The second page calls Open when it is
 * activated and shows the state, which notifications about ports and decoders move from opening
 * through searching to found or error. A countdown ends an attempt that gets no answer. The wizard
 * owns the attempt and the pages merely point to it, so the pages have to go first.
 */
#include "Libraries/DecoderPage/widgets/DecoderWizardDialog.h"

#include <arpa/inet.h>

#include <cctype>

#include <QLabel>

#include "Libraries/DecoderPage/widgets/DMDecoderListBox.h"
#include "Libraries/DecoderPage/widgets/DecoderRules.h"
#include "Libraries/DecoderPage/widgets/DecoderSettingsDialog.h"
#include "Libraries/DecoderPage/widgets/QRVImages.h"
#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLStatic.h"
#include "console/resources/Resources.h"
#include "console/widgets/RMCommImages.h"
#include "framework/data/BaseTimeline.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/views/DMComm.h"
#include "framework/views/DecoderLanguageTexts.h"

namespace ravelo {

namespace {

constexpr uint32_t kStartFinish = 257;
constexpr uint32_t kPitStartFinish = 1025;
constexpr int kInstruction = 16565;
constexpr int kAddressLabel = 16654;
constexpr int kLinkWarning = 16651;
constexpr int kWarningIcon = 16652;

QString Text(const std::string& text) { return QString::fromStdString(text); }

void SelectFont(CDC* dc, bool bold)
{
    if (g_pUITheme != nullptr)
        dc->SelectFont(bold ? g_pUITheme->m_pFontBold : g_pUITheme->m_pFontNormal);
}

// Expects digits and dots only, which IsValidDeviceAddress has checked before the call. Needs
// exactly four fields: 1.2.3 ends with three and fails.
bool IsDottedQuad(const std::string& text)
{
    int fields = 0;
    size_t at = 0;
    // Running up to and including the size gives a text that ends in a dot one more, empty field.
    // For "1.2.3." the fourth field starts at 6, is empty and is refused.
    while (at <= text.size()) {
        const size_t dot = std::min(text.find('.', at), text.size());
        const std::string field = text.substr(at, dot - at);
        // The order protects std::stoi, which throws on an empty text and on one too large for
        // int: it sees one to three digits at most.
        if (field.empty() || field.size() > 3 || !std::all_of(field.begin(), field.end(), ::isdigit) ||
            std::stoi(field) > 255)
            return false;
        ++fields;
        at = dot + 1;
    }
    return fields == 4;
}

}  // namespace

// Later tests override earlier ones, so the order counts: 240 is first given 5411 by the range
// test and then 5502 by its own. Types 9, 10 and 34 give 5400, 5403 and 5406.
uint32_t WizardTcpPort(uint32_t type)
{
    uint32_t port = type < 10 ? 5400 : 5403;
    if (type >= 48)
        port = 5411;
    if (type == 23)
        port = 5409;
    if (type == 240)
        port = 5502;
    if (type == 34)
        port = 5406;
    return port;
}

bool IsValidDeviceAddress(const std::string& text)
{
    if (text.empty() || text.size() > 253)
        return false;
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }))
        return IsDottedQuad(text);
    size_t at = 0;
    while (at <= text.size()) {
        const size_t dot = std::min(text.find('.', at), text.size());
        const std::string label = text.substr(at, dot - at);
        // Host name rules: each label has 1 to 63 characters and no hyphen at either end. Two dots
        // in a row or a dot at the end produce an empty label and fail here.
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
                return false;
        at = dot + 1;
    }
    return true;
}

// --- The attempt --------------------------------------------------------------------------------

CDecoderConnection::CDecoderConnection(CDMComm* comm, int deviceMode, CBaseTimeline* timeline)
    : m_comm(comm),
      m_timeline(timeline != nullptr ? std::make_unique<CBaseTimeline>(*timeline) : nullptr),
      m_deviceMode(deviceMode)
{
    // Only the low byte tells the kind of device; a mode of 0x101 counts as kind 1. Kinds other
    // than 0 and 1 get an empty label.
    const int kind = deviceMode & 0xFF;
    m_deviceLabel = kind == 0   ? DecoderWidgetText("lgLabel_Decoder")
                    : kind == 1 ? DecoderWidgetText("lgLabel_Controller")
                                : std::string();
    AttachComm(comm);
}

CDecoderConnection::~CDecoderConnection() { DetachComm(m_comm); }

void CDecoderConnection::Changed()
{
    // There is no observer until the finish page sets one, and none after that page is destroyed.
    if (m_observer != nullptr)
        m_observer->OnConnectionChanged();
}

int CDecoderConnection::GetFoundDecoderId() const
{
    return m_state == kFound && m_found != nullptr ? static_cast<int>(m_found->m_id) : -1;
}

// Returns 0 when the decoder is gone or the user declines to move it to this timeline; Validate
// passes that on as false. On 1 the decoder is found already, or Open has what it needs to reach
// it.
int CDecoderConnection::SelectDecoder(int id)
{
    m_chosenId = id;
    m_assignedFound = false;
    const CDMDecoder* decoder = m_comm->GetDecoder(static_cast<uint32_t>(id));
    if (decoder == nullptr)
        return 0;
    if (m_timeline != nullptr && m_timeline->m_id != decoder->m_timelineId) {
        // The question is asked only for a decoder that has a port; one without a port is given
        // the new timeline directly.
        if (HasPort(*decoder)) {
            const std::string text = DecoderWidgetText("lgMsgGeneral_Decoder_Used_For_Timeline",
                                                       GetTimelineTypeText(decoder->m_timelineId).substr(0, 127));
            if (platform::ShowMessageBox(nullptr, text, DecoderWidgetText("lgTitle_Decoder_In_Use"),
                                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
                return 0;
            // The question let the link go meanwhile, and the decoders with it.
            decoder = m_comm->GetDecoder(static_cast<uint32_t>(id));
            if (decoder == nullptr)
                return 0;
        }
        AssignTimeline(*decoder);
        // Looked up again because AssignTimeline commits a change, after which the earlier pointer
        // may no longer be good.
        decoder = m_comm->GetDecoder(static_cast<uint32_t>(id));
        if (decoder == nullptr)
            return 0;
    } else if (HasPort(*decoder)) {
        const CDMPort* port = m_comm->GetPort(decoder->m_portId);
        if (port != nullptr && port->m_active != 0) {
            // It serves the timeline through an open port already: found, nothing to open.
            m_found = std::make_unique<CDMDecoder>(*decoder);
            m_state = kFound;
            Changed();
            return 1;
        }
    }
    // Kept for Open, which adds the port when the finish page is activated. Link kind 1 is the
    // network link.
    m_address = decoder->GetIpAddressText();
    m_tcpPort = WizardTcpPort(decoder->m_decoderType);
    m_linkKind = 1;
    // Type 39 counts as found even when it is not connected. Open returns at once in this state,
    // so no port is added for it.
    if (IsConnected(*decoder) || decoder->m_decoderType == 39) {
        m_found = std::make_unique<CDMDecoder>(*decoder);
        m_state = kFound;
        Changed();
    }
    // Overrides the found state that may have been set just above: a device of kind 2 is connected
    // by request through ConnectDecoder. Without a timeline the request is not sent.
    if (DeviceKind(*decoder) == 2) {
        m_found = std::make_unique<CDMDecoder>(*decoder);
        m_state = kSearching;
        if (m_timeline != nullptr)
            m_comm->ConnectDecoder(decoder->m_id, *m_timeline);
    }
    return 1;
}

// Leaves the search to the server. kChosenAddress tells Open that no port has to be added from
// here, and the result is 1 in any case because CanGoNext has already checked the text.
int CDecoderConnection::ConnectAddress(const std::string& text)
{
    m_chosenId = kChosenAddress;
    m_assignedFound = false;
    m_state = kSearching;
    if (m_timeline != nullptr)
        m_comm->ConnectNewDecoder(text, *m_timeline);
    m_linkKind = 1;
    return 1;
}

void CDecoderConnection::Open()
{
    if (m_state == kFound)
        return;
    const CDMDecoder* chosen = m_chosenId >= 0 ? m_comm->GetDecoder(static_cast<uint32_t>(m_chosenId)) : nullptr;
    // For a typed address or a device of kind 2 the request went out when the choice was made;
    // adding a port here would ask for the device twice.
    const bool searchedByServer = m_chosenId == kChosenAddress || (chosen != nullptr && DeviceKind(*chosen) == 2);
    if (!searchedByServer && m_linkKind == 1)
        m_comm->AddTcpPort(m_address, m_tcpPort);
    m_state = kOpening;
    // Counted in calls of OnTimerTick. The tenth one without a matching port ends the attempt in
    // Fail.
    m_countdown = 10;
    Changed();
}

// Removes the port recorded for this attempt, so a failed try does not leave it behind. Before any
// port was reported there is nothing to delete.
void CDecoderConnection::Fail()
{
    if (m_port != nullptr) {
        m_comm->DeletePort(m_port->m_id);
        m_port.reset();
    }
    m_state = kError;
    Changed();
}

void CDecoderConnection::OnPort(const CDMPort& port)
{
    if (m_state != kOpening && m_state != kSearching)
        return;
    // The attempt's own port has closed after it was recorded, so the attempt is over.
    if (m_port != nullptr && m_port->m_id == port.m_id && port.m_active == 0) {
        Fail();
        return;
    }
    // Only the port this attempt asked for: once it is known, by its id; before, by the address.
    if (m_port != nullptr ? port.m_id != m_port->m_id : !m_address.empty() && port.m_host != m_address)
        return;
    if (static_cast<int>(port.m_type) == m_linkKind) {
        m_port = std::make_unique<CDMPort>(port);
        // An open port starts the search for a decoder with 20 ticks, and each further report of
        // the same open port starts the 20 again. A port that is closed in its first report ends
        // in an error.
        if (port.m_active != 0) {
            m_state = kSearching;
            m_countdown = 20;
        } else {
            m_state = kError;
        }
        Changed();
    }
}

void CDecoderConnection::OnDecoder(const CDMDecoder& decoder)
{
    // Only a decoder on the port of this attempt counts; without a recorded port none does.
    if (m_state != kSearching || m_port == nullptr || decoder.m_portId != m_port->m_id)
        return;
    m_found = std::make_unique<CDMDecoder>(decoder);
    // A decoder that is not yet connected is remembered, but the search goes on until a later
    // notification shows it connected.
    if (IsConnected(decoder))
        m_state = kFound;
    Changed();
    // Every notification of the decoder comes here while searching: its timeline is sent once.
    if (!m_assignedFound) {
        // Set before the call, so a notification that arrives during the commit does not assign
        // the timeline a second time.
        m_assignedFound = true;
        AssignTimeline(decoder);
    }
}

void CDecoderConnection::OnTimerTick()
{
    // A countdown of 0 means that none is running, as in a search that started before Open was
    // called.
    if ((m_state != kOpening && m_state != kSearching) || m_countdown == 0)
        return;
    if (--m_countdown == 0)
        Fail();
}

void CDecoderConnection::AssignTimeline(const CDMDecoder& decoder)
{
    // Timelines are assigned only in decoder mode and only to a device of kind 0; anything else is
    // left unchanged without a message.
    if ((m_deviceMode & 0xFF) != 0 || DeviceKind(decoder) != 0)
        return;
    CModifyDecoder* copy = m_comm->ModifyDecoder(decoder.m_id);
    if (copy == nullptr)
        return;
    if (m_timeline != nullptr) {
        copy->m_timelineId = m_timeline->m_id;
        copy->m_description = m_timeline->GetName();
        // Types 4 and 6 have a second timeline. When the first is 257, the second is set to 1025
        // along with it; for other timelines the second stays as it was.
        if ((decoder.m_decoderType == 4 || decoder.m_decoderType == 6) && m_timeline->m_id == kStartFinish)
            copy->m_secondTimelineId = kPitStartFinish;
    }
    m_comm->Commit();
}

// --- General page -------------------------------------------------------------------------------

CDecoderGeneralActionListItem::CDecoderGeneralActionListItem(int id, const char* title, const char* description,
                                                             int image)
    : m_id(id), m_title(title), m_description(description), m_image(image)
{
}

void CDecoderGeneralActionListItem::Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int,
                                         bool isLast)
{
    DrawItemBackground(dc, QRect(left, top, right - left, bottom - top), selected);
    CRMCommImages::DrawImage(dc, left + 5, top + 5, m_image);
    SelectFont(dc, true);
    dc->TextOut(left + 60, top + 5, Text(DecoderWidgetText(m_title)));
    SelectFont(dc, false);
    // QRect takes a width and a height while the parameters are edges: with left 0 and right 300
    // the text is 238 wide.
    QRect text(left + 60, top + 22, right - 2 - (left + 60), bottom - (top + 22));
    dc->DrawText(Text(DecoderWidgetText(m_description)), text, DT_WORDBREAK);
    if (!isLast)
        DrawItemSeparator(dc, left, right, bottom);
}

CDecoderGeneralPage::CDecoderGeneralPage(CDMComm* comm, CDecoderConnection* connection, int deviceMode, QWidget* parent)
    : CZTLWizardPageCallback(kTemplate, parent), m_comm(comm), m_connection(connection), m_deviceMode(deviceMode)
{
    AttachComm(comm);
}

CDecoderGeneralPage::~CDecoderGeneralPage() { DetachComm(m_comm); }

CDecoderGeneralActionList* CDecoderGeneralPage::GetActions() const
{
    return GetDlgItem<CDecoderGeneralActionList>(kActions);
}
CDMDecoderListBox* CDecoderGeneralPage::GetDecoders() const { return GetDlgItem<CDMDecoderListBox>(kDecoders); }

// The id is the index into the table, the id of the list item and the case in ShowAction at once,
// so it has to be 0 to 3 and the three must stay in step.
void CDecoderGeneralPage::AddAction(int id)
{
    static constexpr struct {
        const char* title;
        const char* description;
        int image;
    } kActionTexts[] = {
        {"lgobsLabel_Configured_Loops", "lgobsLabel_Configured_Loops_Extra", 27},
        {"lgobsLabel_Best_Guess_Loop", "lgobsLabel_Best_Guess_Loop_Extra", 28},
        {"lgobsLabel_NotConfigured_Decoders", "lgobsLabel_NotConfigured_Decoders_Extra", 29},
        {"lgLabel_Manual_Connection", "lgLabel_Enter_IP_Manually", 30},
    };
    const auto& a = kActionTexts[id];
    GetActions()->AddItem(new CDecoderGeneralActionListItem(id, a.title, a.description, a.image));
}

bool CDecoderGeneralPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    auto* warning = GetDlgItem<CZTLStatic>(kLinkWarning);
    if (g_pUITheme != nullptr)
        warning->setFont(g_pUITheme->m_pFontBold);
    warning->hide();
    GetDlgItem<CZTLStatic>(kWarningIcon)->SetPng(16523);
    GetDlgItem(kWarningIcon)->hide();
    AddAction(0);
    AddAction(1);
    // The last two actions depend on the value 1 from the client. If it is reported later,
    // OnManagerValue adds them.
    if (m_comm->GetReportedValue() == 1) {
        AddAction(2);
        AddAction(3);
    }
    GetActions()->onSelChange = [this] { ShowAction(GetActions()->GetSelectedItemId()); };
    // A double-clicked decoder is taken as the Next button would take it.
    GetDecoders()->onDblClk = [this](int) {
        if (m_pWizard != nullptr)
            m_pWizard->Next(true);
    };
    GetActions()->SelectItemById(0);
    // Called directly too, so the page is set up whether or not the selection above reports a
    // change.
    ShowAction(0);
    return true;
}

void CDecoderGeneralPage::OnManagerValue(uint32_t value)
{
    // The count of 2 means the last two actions are still missing, so repeated reports do not add
    // them twice. The null test covers a report that comes before the controls exist.
    if (value == 1 && GetActions() != nullptr && GetActions()->GetCount() == 2) {
        AddAction(2);
        AddAction(3);
    }
}

// Starts from a common state for every action, with an empty decoder list shown and the address
// input hidden, and then changes what the action needs. Emptying the list first also drops a
// decoder selected under the previous action.
void CDecoderGeneralPage::ShowAction(int id)
{
    CDMDecoderListBox* decoders = GetDecoders();
    decoders->RemoveAllItems();
    decoders->show();
    GetDlgItem(kAddressLabel)->hide();
    if (m_address != nullptr)
        m_address->hide();
    const uint8_t kind = static_cast<uint8_t>(m_deviceMode & 0xFF);
    CBaseTimeline* timeline = m_connection->GetTimeline();
    switch (id) {
    case 0:
        decoders->Initialize(m_comm, kind, 2, timeline, "");
        break;
    case 1:
        // Differs from action 0 only in the last argument, the short name of the timeline; without
        // a timeline the two calls are the same.
        decoders->Initialize(m_comm, kind, 2, timeline, timeline != nullptr ? timeline->m_shortName : "");
        break;
    case 2:
        decoders->Initialize(m_comm, uint8_t{2}, 2, timeline, "");
        break;
    case 3:
        // Created on first use and kept afterwards, so a typed address survives a change of
        // action. Whether it is hidden also tells CanGoNext and Validate which input counts.
        if (m_address == nullptr) {
            m_address = new CUTF8Edit(this);
            m_address->setObjectName(QString::number(kAddress));
            m_address->setGeometry(decoders->x(), decoders->y() + 20, 100, 20);
            if (g_pUITheme != nullptr)
                m_address->setFont(g_pUITheme->m_pFontNormal);
        }
        m_address->show();
        m_address->setFocus();
        decoders->hide();
        GetDlgItem(kAddressLabel)->show();
        break;
    default:
        break;
    }
}

void CDecoderGeneralPage::Activate(bool active)
{
    if (!active)
        return;
    const bool linkDown = IsApplianceMode(m_comm) && m_comm->GetConnectionSettings().m_connected == 0;
    GetDlgItem(kLinkWarning)->setVisible(linkDown);
    GetDlgItem(kWarningIcon)->setVisible(linkDown);
    const CBaseTimeline* timeline = m_connection->GetTimeline();
    std::string text = DecoderWidgetText("lgLabel_Select_Device_For_Timeline");
    // The order of the list matters: the device label is filled in first, then the timeline name,
    // which is empty without a timeline.
    for (const std::string& fill : {m_connection->GetDeviceLabel(), timeline != nullptr ? timeline->GetName() : ""})
        text = FillPlaceholder(text, fill);
    GetDlgItem<CZTLStatic>(kInstruction)->setText(Text(text));
    // Selects the earlier choice again when the user comes back. Negative ids stand for no listed
    // decoder and are skipped.
    if (m_connection->GetChosenId() >= 0)
        GetDecoders()->SelectItemById(m_connection->GetChosenId());
}

bool CDecoderGeneralPage::CanGoNext()
{
    // isHidden looks at the edit's own flag, so the answer does not depend on the page being on
    // screen.
    if (m_address != nullptr && !m_address->isHidden()) {
        // A typed address must read as one before anything is asked of the server.
        const std::string text = m_address->GetWindowTextUTF8();
        // Texts of one or two characters are refused even where they would be valid host names.
        return text.size() > 2 && IsValidDeviceAddress(text);
    }
    return GetDecoders()->GetSelectedDecoderId() != -1;
}

// Starts the attempt as part of leaving the page, through the input that is in use. CanGoNext
// checks the same condition, so the two must agree on which input that is.
bool CDecoderGeneralPage::Validate()
{
    if (m_address != nullptr && !m_address->isHidden())
        return m_connection->ConnectAddress(m_address->GetWindowTextUTF8()) != 0;
    return m_connection->SelectDecoder(GetDecoders()->GetSelectedDecoderId()) != 0;
}

std::string CDecoderGeneralPage::GetTitle() { return DecoderWidgetText("lgTitle_Connect_Decoder_General"); }
std::string CDecoderGeneralPage::GetSubtitle() { return DecoderWidgetText("lgTitle_Connect_Decoder_General_Special"); }

// --- Finish page --------------------------------------------------------------------------------

std::string CDMConnectItem::GetTitleText() const
{
    // The text is worked out from the attempt at each call and nothing is stored in the item, so a
    // redraw is enough after a change of state.
    switch (m_connection->GetState()) {
    case CDecoderConnection::kOpening:
        return DecoderWidgetText("lgLabel_Opening");
    case CDecoderConnection::kSearching:
        return DecoderWidgetText("lgLabel_Searching");
    case CDecoderConnection::kFound:
        return m_connection->GetFoundDecoder() != nullptr ? m_connection->GetFoundDecoder()->m_name : std::string();
    case CDecoderConnection::kError:
        return DecoderWidgetText("lgLabel_Error");
    default:
        return DecoderWidgetText("lgLabel_Unknown");
    }
}

std::string CDMConnectItem::GetStatusText() const
{
    const std::string& label = m_connection->GetDeviceLabel();
    switch (m_connection->GetState()) {
    case CDecoderConnection::kOpening:
        return DecoderWidgetText("lgLabel_Opening_Device_Port", label);
    case CDecoderConnection::kSearching:
        return DecoderWidgetText("lgLabel_Searching_For_Device", label);
    case CDecoderConnection::kFound:
        return m_connection->GetFoundDecoder() != nullptr ? m_connection->GetFoundDecoder()->GetMacAddressText()
                                                          : std::string();
    case CDecoderConnection::kError:
        return DecoderWidgetText("lgLabel_Unable_to_Open_Device_Port", label);
    default:
        return DecoderWidgetText("lgLabel_Unknown");
    }
}

void CDMConnectItem::Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool)
{
    DrawItemBackground(dc, QRect(left, top, right - left, bottom - top), selected);
    const bool network = m_connection->GetLinkKind() == 1;
    // Indexed by the state number, so the order has to follow the states and a new state needs an
    // entry of its own.
    static constexpr int kOverlays[] = {0, 4, 4, 2, 1};
    const int state = m_connection->GetState();
    // The link kind changes the picture only while opening or after an error, when it is the port
    // that matters; searching and found share picture 5.
    const int image = state == CDecoderConnection::kUnknown ? 0
                      : state == CDecoderConnection::kOpening || state == CDecoderConnection::kError
                          ? (network ? 12 : 11)
                          : 5;
    CQRVImages::Shared().Draw(dc, left + 5, top + 5, image, kOverlays[state], 1.0);
    SelectFont(dc, true);
    dc->TextOut(left + 60, top + 5, Text(GetTitleText()));
    SelectFont(dc, false);
    dc->TextOut(left + 60, top + 20, Text(GetStatusText()));
    DrawItemSeparator(dc, left, right, bottom);
}

CDecoderFinishPage::CDecoderFinishPage(CDecoderConnection* connection, QWidget* parent)
    : CZTLWizardPageCallback(kTemplate, parent), m_connection(connection)
{
    m_timer.setInterval(1000);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
}

CDecoderFinishPage::~CDecoderFinishPage()
{
    m_timer.stop();
    // The list set as observer goes away with this page. Clearing it keeps later notifications
    // from reaching a deleted widget, and it requires that the attempt still exists.
    m_connection->SetObserver(nullptr);
}

CDMConnectListBox* CDecoderFinishPage::GetList() const { return GetDlgItem<CDMConnectListBox>(kList); }

bool CDecoderFinishPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_timer.start();
    m_connection->SetObserver(GetList());
    return true;
}

void CDecoderFinishPage::Activate(bool active)
{
    if (!active)
        return;
    // Opened before the item is added, so the item shows the state of the new try. Emptying the
    // list keeps a second visit to this page from leaving two items.
    m_connection->Open();
    GetList()->RemoveAllItems();
    GetList()->AddItem(new CDMConnectItem(m_connection));
}

// Going back is blocked while a try is running, so a new choice can be made only after the last
// one has ended.
bool CDecoderFinishPage::CanGoBack()
{
    return m_connection->GetState() == CDecoderConnection::kFound ||
           m_connection->GetState() == CDecoderConnection::kError;
}

std::string CDecoderFinishPage::GetTitle()
{
    return DecoderWidgetText("lgTitle_Connect_Device_Finish", m_connection->GetDeviceLabel());
}
std::string CDecoderFinishPage::GetSubtitle()
{
    return DecoderWidgetText("lgTitle_Connect_Device_Finish_Special", m_connection->GetDeviceLabel());
}

// --- The wizard ---------------------------------------------------------------------------------

CDecoderWizardDialog::CDecoderWizardDialog(CDMComm* comm, int deviceMode, CBaseTrack*, CBaseTimeline* timeline,
                                           QWidget* parent)
    : CZTLWizardDialog(parent),
      m_comm(comm),
      m_deviceMode(deviceMode),
      m_connection(std::make_unique<CDecoderConnection>(comm, deviceMode, timeline))
{
}

// The pages must be deleted in this body. m_connection is a member and would be destroyed before
// the base class and its child widgets, while the finish page's destructor still calls the
// attempt.
CDecoderWizardDialog::~CDecoderWizardDialog()
{
    // The finish page and its list still refer to the attempt.
    DeletePages();
    m_general = nullptr;
    m_finish = nullptr;
}

void CDecoderWizardDialog::CreatePages()
{
    if (auto* label = GetDlgItem<QLabel>(ID_PICTURE))
        label->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, 16625)));
    SetWindowTextUTF8(DecoderWidgetText("lgTitle_Device_Connect_Wizard", m_connection->GetDeviceLabel()).c_str());
    // Both pages get the same attempt as a plain pointer; the wizard keeps the ownership. The
    // order of the AddPage calls puts the choice before the result.
    m_general = new CDecoderGeneralPage(m_comm, m_connection.get(), m_deviceMode, this);
    m_general->Create();
    AddPage(m_general);
    m_finish = new CDecoderFinishPage(m_connection.get(), this);
    m_finish->Create();
    AddPage(m_finish);
}

}  // namespace ravelo
