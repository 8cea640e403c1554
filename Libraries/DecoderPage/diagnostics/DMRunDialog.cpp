/*
 * Shows a run's raw properties in a small form and writes them back through hexadecimal parsing
 * and flag conversion. SetRun keeps an id, OnInitDialog resets the controls and fills them if that
 * run is found, and OnOK looks it up again, checks the event id and only then makes a change copy.
 * StateOfFlags and FlagsWithState translate between two flag bits and the index of the state box,
 * so the box's item order is part of the contract.
 */
#include "Libraries/DecoderPage/diagnostics/DMRunDialog.h"

#include <cctype>

#include "Libraries/DecoderPage/diagnostics/DiagnosticsTexts.h"
#include "Libraries/DecoderPage/diagnostics/PlaceControl.h"
#include "console/controls/UTF8Controls.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyRun.h"
#include "framework/views/RMComm.h"
#include "platform/HexText.h"

namespace ravelo {

namespace {

constexpr int kNoId = 0xFFFF;
constexpr uint32_t kRunning = CBaseRun::kFlagActive;      // bit 1
constexpr uint32_t kStopped = CBaseRun::kFlagHasResults;  // bit 2
constexpr const char* kCaption = "Run properties";

void BuildTemplate(CZTLDialog& d)
{
    d.setWindowTitle(kCaption);
    d.setFixedSize(DialogUnits(d, 0, 0, 200, 112).size());
    struct SRow {
        const char* label;
        int id;
    };
    const SRow rows[] = {{"Name:", CDMRunDialog::kName},
                         {"Event ID:", CDMRunDialog::kEventId},
                         {"State:", CDMRunDialog::kState},
                         {"Preamble:", CDMRunDialog::kPreamble},
                         {"Deleted:", CDMRunDialog::kDeleted}};
    int y = 7;
    // Rows start at 7 and are 17 apart: 7, 24, 41, 58 and 75. The edits and boxes 100 wide end at
    // 165, which leaves room for the hint at 168.
    for (const SRow& row : rows) {
        PlaceControl<CUTF8Static>(d, kNoId, 7, y + 2, 55, 10, row.label);
        if (row.id == CDMRunDialog::kState || row.id == CDMRunDialog::kDeleted) {
            auto* box = PlaceControl<CUTF8ComboBox>(d, row.id, 65, y, 100, 12);
            // The items must stand in the order of kStateNone, kStateRunning and kStateStopped,
            // since their indexes are used directly.
            if (row.id == CDMRunDialog::kState)
                box->addItems({"None", "Running", "Stopped"});
            else
                box->addItems({"No", "Yes"});
        } else {
            PlaceControl<CUTF8Edit>(d, row.id, 65, y, row.id == CDMRunDialog::kName ? 128 : 100, 12);
        }
        y += 17;
    }
    // 7 + 17 is the second row, so the hint stands beside the event id; reordering the rows means
    // moving it.
    PlaceControl<CUTF8Static>(d, kNoId, 168, 7 + 17 + 2, 28, 10, "(hex)");
    d.GetDlgItem(CDMRunDialog::kName)->setEnabled(false);
    PlaceControl<QPushButton>(d, IDOK, 83, 93, 52, 14, "OK")->setDefault(true);
    PlaceControl<QPushButton>(d, IDCANCEL, 141, 93, 52, 14, "Cancel");
    QObject::connect(d.GetDlgItem<QPushButton>(IDOK), &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    QObject::connect(d.GetDlgItem<QPushButton>(IDCANCEL), &QPushButton::clicked, &d, [&d] { d.OnCancel(); });
}

const bool kRegistered = [] {
    RegisterDialogTemplate(CDMRunDialog::kTemplateId, BuildTemplate);
    return true;
}();

}  // namespace

CDMRunDialog::CDMRunDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    (void)kRegistered;
    InitialiseEveryOpen();
}

void CDMRunDialog::SetRun(const CBaseRun* run)
{
    m_runId = run != nullptr ? std::optional<uint32_t>(run->m_id) : std::nullopt;
}

// Reading stops at the first character that is no digit: " 0x1Fz" gives 0x1F, or 31. Beyond eight
// digits the shift drops the highest ones, so "123456789" gives 0x23456789.
std::optional<uint32_t> CDMRunDialog::ReadHexId(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0)
        ++i;
    // The prefix is skipped only with a digit behind it. "0x" alone is read from its zero and
    // gives 0, not none.
    const bool prefixed = i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
    if (prefixed && platform::HexDigitValue(text[i + 2]) >= 0)
        i += 2;
    if (i >= text.size() || platform::HexDigitValue(text[i]) < 0)
        return std::nullopt;
    uint32_t value = 0;
    for (; i < text.size() && platform::HexDigitValue(text[i]) >= 0; ++i)
        value = (value << 4) | static_cast<uint32_t>(platform::HexDigitValue(text[i]));
    return value;
}

// Running is tested first because a running run normally carries both bits, as FlagsWithState sets
// them.
int CDMRunDialog::StateOfFlags(uint32_t flags)
{
    if ((flags & kRunning) != 0)
        return kStateRunning;
    return (flags & kStopped) != 0 ? kStateStopped : kStateNone;
}

// Other flag bits pass through unchanged. An index that is neither Running nor Stopped, such as -1
// for no selection, clears both bits.
uint32_t CDMRunDialog::FlagsWithState(uint32_t flags, int state)
{
    if (state == kStateRunning)
        return flags | kRunning | kStopped;
    if (state == kStateStopped)
        return (flags & ~kRunning) | kStopped;
    return flags & ~(kRunning | kStopped);
}

bool CDMRunDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    auto* name = GetDlgItem<QLineEdit>(kName);
    auto* eventId = GetDlgItem<QLineEdit>(kEventId);
    auto* preamble = GetDlgItem<QLineEdit>(kPreamble);
    name->setMaxLength(30);
    // Ten characters hold "0x" and eight digits.
    eventId->setMaxLength(10);
    preamble->setMaxLength(4);
    // The dialog object is reused, so values of the previous run must go before the early return
    // for a new or vanished run.
    name->clear();
    eventId->clear();
    preamble->clear();
    GetDlgItem<QComboBox>(kState)->setCurrentIndex(kStateNone);
    GetDlgItem<QComboBox>(kDeleted)->setCurrentIndex(0);
    const CBaseRun* run = m_runId && m_comm != nullptr ? m_comm->GetData()->GetRun(*m_runId) : nullptr;
    if (run == nullptr)
        return true;
    name->setText(Utf8ToQString(run->GetName()));
    eventId->setText(QString::asprintf("%08X", run->GetEventId()));
    GetDlgItem<QComboBox>(kState)->setCurrentIndex(StateOfFlags(run->GetFlags()));
    GetDlgItem<QComboBox>(kDeleted)->setCurrentIndex(run->IsDeleted() ? 1 : 0);
    preamble->setText(Utf8ToQString(run->GetShortName()));
    return true;
}

// Both checks of the event id come before the change copy is made, so a refused input leaves
// nothing pending in the store.
void CDMRunDialog::OnOK()
{
    if (m_comm == nullptr)
        return EndDialog(IDCANCEL);
    CData* data = m_comm->GetData();
    const CBaseRun* run = m_runId ? data->GetRun(*m_runId) : nullptr;
    // A null run has two meanings: with an id the run has vanished and the dialog ends as
    // cancelled, without one a new run is wanted.
    if (m_runId && run == nullptr)
        return EndDialog(IDCANCEL);
    // A run of an event the store does not hold would be lost to every console.
    const std::optional<uint32_t> eventId = ReadHexId(QStringToUtf8(GetDlgItem<QLineEdit>(kEventId)->text()));
    if (!eventId) {
        MessageBoxUTF8(DiagnosticsText("lgMsgDiagnostics_EventId_Not_Hex").c_str(), kCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    if (data->GetEvent(*eventId) == nullptr) {
        MessageBoxUTF8(DiagnosticsText("lgMsgDiagnostics_No_Such_Event").c_str(), kCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    CModifyRun* copy = run != nullptr ? data->ModifyRun(run) : data->NewRun(nullptr);
    copy->m_eventId = *eventId;
    // Starts from the copy's own flags, so bits this dialog does not show survive.
    copy->m_flags = FlagsWithState(copy->m_flags, GetDlgItem<QComboBox>(kState)->currentIndex());
    copy->SetFlag(CBaseRun::kFlagDeleted, GetDlgItem<QComboBox>(kDeleted)->currentIndex() == 1);
    copy->m_shortName = QStringToUtf8(GetDlgItem<QLineEdit>(kPreamble)->text());
    data->Commit(0, 0);
    EndDialog(IDOK);
}

}  // namespace ravelo
