/*
 * Runs the settings page that assigns a function to each input of an I/O terminal. A registered
 * builder lays out the fixed controls; OnInitDialog adds the channel rows and asks the CDMComm for
 * the stored values. The answer arrives through OnIOEventSettings, which keeps it in m_read and
 * moves the lists to it, while the other callbacks keep the terminal list and the enabled state
 * current. OnApply compares the controls with m_read and sends only a real difference, so nothing
 * can be saved before an answer has come.
 */
#include "Libraries/SetupPage/settings/IOEventsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>

#include "Libraries/SetupPage/settings/SettingsLanguageTexts.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMRecords.h"

namespace ravelo {

namespace {

// The position is the value stored for a channel, because OnInitDialog uses the index as item
// data: the green flag is 2. Reordering the entries would change the meaning of settings already
// stored.
constexpr const char* kFunctions[] = {"lgLabel_Not_Used",    "lgLabel_Warmup_Flag", "lgLabel_Green_Flag",
                                      "lgLabel_Yellow_Flag", "lgLabel_Red_Flag",    "lgLabel_Finish_Flag"};

void BuildIOEvents(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    GroupBehind(d, grid, IOEventsPage::kGroupId, "lgLabel_IOEvents_Settings", 0, 4, 4);
    grid->addWidget(DialogControl<CUTF8Static>(d, 11456, "lgobsLabel_IODevice"), 1, 1);
    auto* terminals = DialogControl<QComboBox>(d, IOEventsPage::kTerminalId);
    terminals->setMinimumWidth(220);
    grid->addWidget(terminals, 1, 2);
    grid->addWidget(DialogControl<QCheckBox>(d, IOEventsPage::kRestrictId, "lgLabel_Restrict_Flags"), 2, 2);
    GroupBehind(d, grid, 11457, "lgLabel_FlagIO:", 4, IOEventsPage::kChannels + 2, 4);
    // The channel frame starts at row 4 and takes kChannels + 2 = 10 rows, so row 14 is the first
    // below it and absorbs the spare height.
    grid->setRowStretch(4 + IOEventsPage::kChannels + 2, 1);
    grid->setColumnStretch(3, 1);
}

const bool kRegistered = (RegisterDialogTemplate(IOEventsPage::kTemplateId, BuildIOEvents), true);

// The first entry whose item data is the value; the selection stays when none is.
void SelectByData(QComboBox* list, int64_t value)
{
    const int index = list->findData(QVariant::fromValue<qlonglong>(value));
    if (index >= 0)
        list->setCurrentIndex(index);
}

// Item data is signed 64-bit, so kNoTerminal has to become -1, the data of the first item.
// Unmapped, 0xFFFFFFFF would be searched as 4294967295 and not match it.
qlonglong TerminalData(uint32_t id) { return id == IOEventsPage::kNoTerminal ? -1 : static_cast<qlonglong>(id); }

}  // namespace

IOEventsPage::IOEventsPage(CDMComm* comm, QWidget* parent) : CSettingsPage(kTemplateId, parent), m_comm(comm)
{
    (void)kRegistered;
    RegisterSettingsTexts();
    AttachComm(m_comm);
}

IOEventsPage::~IOEventsPage() { DetachComm(m_comm); }

bool IOEventsPage::OnInitDialog()
{
    CSettingsPage::OnInitDialog();
    // The cast relies on BuildIOEvents having installed a QGridLayout on the page.
    auto* grid = static_cast<QGridLayout*>(layout());
    for (int n = 1; n <= kChannels; ++n) {
        auto* label = DialogControl<CUTF8Static>(*this, 11460 + n);
        label->SetWindowTextUTF8((SettingsText("lgHeader_Channel") + " " + std::to_string(n)).c_str());
        auto* list = DialogControl<QComboBox>(*this, kFirstChannelId + n - 1);
        for (int f = 0; f < static_cast<int>(std::size(kFunctions)); ++f)
            list->addItem(QString::fromStdString(SettingsText(kFunctions[f])), QVariant::fromValue<qlonglong>(f));
        list->setCurrentIndex(0);
        grid->addWidget(label, 4 + n, 1);
        grid->addWidget(list, 4 + n, 2);
        // Kept in channel order: index 0 is channel 1 with control id 100, index 7 is channel 8
        // with id 107.
        m_channels.push_back(list);
    }
    FillTerminals();
    Enable(Connected(), kNoTerminal);
    // Requested last, since the answer selects entries in lists that must be filled by then.
    if (m_comm != nullptr)
        m_comm->RequestIOEventSettings();
    return true;
}

bool IOEventsPage::Connected() const { return m_comm != nullptr && m_comm->GetConnectionSettings().m_connected != 0; }

void IOEventsPage::FillTerminals()
{
    auto* list = GetDlgItem<QComboBox>(kTerminalId);
    list->clear();
    list->addItem(QString::fromStdString(SettingsText("lgLabel_Not_Used")), QVariant::fromValue<qlonglong>(-1));
    if (m_comm != nullptr) {
        CObjectMap<uint32_t, CDMIOTerminal>::Position at;
        for (const CDMIOTerminal* t = m_comm->GetIOTerminals().GetFirst(at); t != nullptr;
             t = m_comm->GetIOTerminals().GetNext(at))
            list->addItem(QString::fromStdString(t->m_name), QVariant::fromValue<qlonglong>(t->m_id));
    }
    list->setCurrentIndex(0);
}

// Switches between editable and read-only. While disconnected, a given terminal id is written into
// the text of item 0, whose data stays -1; OnApply recognises that item by its changed text.
void IOEventsPage::Enable(bool connected, uint32_t terminalId)
{
    auto* terminals = GetDlgItem<QComboBox>(kTerminalId);
    for (QComboBox* list : m_channels)
        list->setEnabled(connected);
    terminals->setEnabled(connected);
    GetDlgItem<QWidget>(kRestrictId)->setEnabled(connected);
    auto* group = GetDlgItem<QGroupBox>(kGroupId);
    group->setTitle(QString::fromStdString(
        SettingsText(connected ? "lgLabel_IOEvents_Settings" : "lgLabel_IOEvents_Settings_Not_Available")));
    if (!connected && terminalId != kNoTerminal && terminals->count() > 0) {
        terminals->setItemText(0, QString::fromStdString(SettingsText("lgobsLabel_UnknownIOTerminalName",
                                                                      static_cast<int64_t>(terminalId))));
    }
}

void IOEventsPage::OnIOEventSettings(uint32_t terminalId, uint32_t enabled, const std::array<uint32_t, 8>& functions)
{
    // Stored even while disconnected, as the base for the comparison in OnApply once the link is
    // up.
    m_read = SRead{terminalId, enabled, functions};
    SelectByData(GetDlgItem<QComboBox>(kTerminalId), TerminalData(terminalId));
    // The size check covers an answer that arrives before OnInitDialog has filled m_channels.
    for (int c = 0; c < kChannels && c < static_cast<int>(m_channels.size()); ++c)
        SelectByData(m_channels[static_cast<size_t>(c)], functions[static_cast<size_t>(c)]);
    GetDlgItem<QCheckBox>(kRestrictId)->setChecked(enabled != 0);
    Enable(Connected(), terminalId);
}

void IOEventsPage::OnConnectionState(uint32_t) { Enable(Connected(), kNoTerminal); }

void IOEventsPage::OnConnectionSettings(const std::string&, const std::string&, const std::string&, const std::string&,
                                        uint32_t connected, uint32_t, uint32_t)
{
    Enable(connected != 0, kNoTerminal);
}

void IOEventsPage::OnIOTerminalsLoaded() { FillTerminals(); }

void IOEventsPage::OnIOTerminalAdded(CDMIOTerminal* terminal)
{
    GetDlgItem<QComboBox>(kTerminalId)
        ->addItem(QString::fromStdString(terminal->m_name), QVariant::fromValue<qlonglong>(terminal->m_id));
}

void IOEventsPage::OnIOTerminalChanged(CDMIOTerminal* terminal)
{
    auto* list = GetDlgItem<QComboBox>(kTerminalId);
    const int index = list->findData(QVariant::fromValue<qlonglong>(terminal->m_id));
    if (index >= 0)
        list->setItemText(index, QString::fromStdString(terminal->m_name));
}

void IOEventsPage::OnIOTerminalRemoved(CDMIOTerminal* terminal)
{
    auto* list = GetDlgItem<QComboBox>(kTerminalId);
    const int index = list->findData(QVariant::fromValue<qlonglong>(terminal->m_id));
    if (index < 0)
        return;
    // Falls back to the unused item before the removal. Otherwise Qt would move the selection to a
    // neighbouring item, and OK would bind the inputs to a terminal nobody chose.
    if (list->currentIndex() == index)
        list->setCurrentIndex(0);
    list->removeItem(index);
}

bool IOEventsPage::OnApply()
{
    // Offline or without an answer there is nothing to compare or send; true still lets the dialog
    // go on to the next page.
    if (!Connected() || !m_read)
        return true;
    auto* terminals = GetDlgItem<QComboBox>(kTerminalId);
    const int selected = terminals->currentIndex();
    qlonglong terminal = selected >= 0 ? terminals->itemData(selected).toLongLong() : -1;
    // The first item named after a terminal the client does not list stands for that terminal.
    if (selected == 0 && terminals->itemText(0).toStdString() != SettingsText("lgLabel_Not_Used"))
        terminal = m_read->terminal;
    std::array<uint32_t, 8> functions{};
    for (int c = 0; c < kChannels; ++c) {
        const QComboBox* list = m_channels[static_cast<size_t>(c)];
        functions[static_cast<size_t>(c)] =
            list->currentIndex() >= 0 ? static_cast<uint32_t>(list->currentData().toLongLong()) : 0;
    }
    const uint32_t enabled = GetDlgItem<QCheckBox>(kRestrictId)->isChecked() ? 1 : 0;
    // The cast turns the -1 of the unused item back into 0xFFFFFFFF, which is kNoTerminal, so an
    // untouched page without a terminal compares equal and sends nothing.
    if (static_cast<uint32_t>(terminal) == m_read->terminal && enabled == m_read->enabled &&
        functions == m_read->functions)
        return true;
    m_comm->SetIOEventSettings(static_cast<uint32_t>(terminal), enabled, functions);
    return true;
}

}  // namespace ravelo
