/*
 * Edits the first and last passing ID of a range, or adds a new range to a run. Setup must come
 * before the dialog opens; it keeps the run's id, the range's index and its two values rather than
 * pointers. OnInitDialog and OnOK look both up again in the store through those. OnOK writes to a
 * modify copy and commits it, and both ways of closing an edit forget the index.
 */
#include "Libraries/DecoderPage/diagnostics/RangeDialog.h"

#include <cctype>
#include <charconv>

#include "Libraries/DecoderPage/diagnostics/PlaceControl.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLDateTimeCtrl.h"
#include "framework/data/Data.h"
#include "framework/data/Run.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

constexpr int kNoId = 0xFFFF;

void BuildTemplate(CZTLDialog& d)
{
    d.setWindowTitle("New/Modify Range.");
    d.setFixedSize(DialogUnits(d, 0, 0, 200, 100).size());
    PlaceControl<CUTF8Static>(d, kNoId, 7, 9, 50, 10, "Start ID:");
    PlaceControl<CZTLNumericEdit>(d, CRangeDialog::kStart, 60, 7, 80, 12);
    PlaceControl<CUTF8Static>(d, kNoId, 7, 26, 50, 10, "Stop ID:");
    PlaceControl<CUTF8Edit>(d, CRangeDialog::kStop, 60, 24, 80, 12);
    auto* note = PlaceControl<CUTF8Static>(d, kNoId, 7, 42, 186, 30,
                                           "The start ID is the passing ID of the first passing of this range. "
                                           "The stop ID is the passing ID of the last passing of this range.");
    note->setWordWrap(true);
    PlaceControl<QPushButton>(d, IDOK, 83, 80, 52, 14, "OK")->setDefault(true);
    PlaceControl<QPushButton>(d, IDCANCEL, 141, 80, 52, 14, "Cancel");
    QObject::connect(d.GetDlgItem<QPushButton>(IDOK), &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    QObject::connect(d.GetDlgItem<QPushButton>(IDCANCEL), &QPushButton::clicked, &d, [&d] { d.OnCancel(); });
}

// Runs during static initialisation, so the template is known by the time a dialog is constructed
// with its id.
const bool kRegistered = [] {
    RegisterDialogTemplate(CRangeDialog::kTemplateId, BuildTemplate);
    return true;
}();

}  // namespace

CRangeDialog::CRangeDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    (void)kRegistered;
    InitialiseEveryOpen();
}

// An index of -1 stands for a new range; OnOK then calls NewRange instead of ModifyRange.
void CRangeDialog::Setup(CRun* run, CBaseRange* range)
{
    m_runId = run != nullptr ? std::optional<uint32_t>(run->m_id) : std::nullopt;
    m_rangeIndex = run != nullptr && range != nullptr ? run->GetRanges().Find(range) : -1;
    m_openedBegin = range != nullptr ? range->m_begin : 0;
    m_openedEnd = range != nullptr ? range->m_end : 0;
}

CRun* CRangeDialog::StoredRun() const
{
    return m_runId && m_comm != nullptr ? dynamic_cast<CRun*>(m_comm->GetData()->GetRun(*m_runId)) : nullptr;
}

// The index alone could point at another range after a change in the store, so the values must
// still match too. If 10 to 20 was opened and the range now reads 10 to 25, the result is null and
// OnOK cancels.
CBaseRange* CRangeDialog::GetRange() const
{
    CRun* run = m_rangeIndex >= 0 ? StoredRun() : nullptr;
    CBaseRange* range = run != nullptr && m_rangeIndex < run->GetRangeCount() ? run->GetRange(m_rangeIndex) : nullptr;
    return range != nullptr && range->m_begin == m_openedBegin && range->m_end == m_openedEnd ? range : nullptr;
}

// Skips leading blanks, takes one sign and reads digits up to the first other character: "12abc"
// gives 12, and text without digits, also an empty box, gives 0. A doubled minus as in "--5" or a
// value beyond 32 bits, such as 3000000000, gives nothing.
std::optional<int32_t> CRangeDialog::ReadDecimal(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0)
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(first, last, value);
    if (read.ptr == first)
        return 0;
    if (read.ec != std::errc() || *first == '-' || *first == '+')
        return std::nullopt;
    value = negative ? -value : value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// IDs compare as unsigned, so a negative entry counts as a large one: 5 to -1 is in order, -1 to 5
// is not. Equal IDs make a range of one passing.
bool CRangeDialog::IsOrdered(int32_t start, int32_t stop)
{
    return static_cast<uint32_t>(start) <= static_cast<uint32_t>(stop);
}

bool CRangeDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    auto* start = GetDlgItem<QLineEdit>(kStart);
    auto* stop = GetDlgItem<QLineEdit>(kStop);
    const CBaseRange* range = GetRange();
    start->setText(range != nullptr ? QString::number(range->m_begin) : QString());
    stop->setText(range != nullptr ? QString::number(range->m_end) : QString());
    return true;
}

void CRangeDialog::OnOK()
{
    if (!m_runId || m_comm == nullptr)
        return EndDialog(IDOK);
    const std::optional<int32_t> start = ReadDecimal(QStringToUtf8(GetDlgItem<QLineEdit>(kStart)->text()));
    const std::optional<int32_t> stop = ReadDecimal(QStringToUtf8(GetDlgItem<QLineEdit>(kStop)->text()));
    // Unusable input keeps the dialog open with the text as typed.
    if (!start || !stop || !IsOrdered(*start, *stop))
        return;
    CRun* run = StoredRun();
    CBaseRange* range = GetRange();
    CModifyRange* copy = nullptr;
    // A range that was opened but is no longer found must not turn into a new one; copy stays null
    // and the dialog cancels.
    if (run != nullptr && (m_rangeIndex < 0 || range != nullptr))
        copy = range != nullptr ? run->ModifyRange(range) : run->NewRange();
    if (copy == nullptr)
        return OnCancel();
    copy->m_begin = *start;
    copy->m_end = *stop;
    m_comm->GetData()->Commit(0, 0);
    m_rangeIndex = -1;
    EndDialog(IDOK);
}

void CRangeDialog::OnCancel()
{
    m_rangeIndex = -1;
    EndDialog(IDCANCEL);
}

}  // namespace ravelo
