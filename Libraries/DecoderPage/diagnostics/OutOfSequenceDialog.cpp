/*
 * Lists the passings of one run that COutOfSequenceCheck finds out of sequence, filtered by a
 * timeline or by a competitor's transponder. SetRun stores the run, fills the timeline box and
 * recalculates; the competitor box is filled by a separate call to FillCompetitors. Each change of
 * a radio button, box or check box ends in Recalculate, which feeds the run's passings to m_check
 * again. The list holds no texts itself: it asks GetCellText and GetCellColors, which read the
 * rows of m_check, so the item count must follow those rows.
 */
#include "Libraries/DecoderPage/diagnostics/OutOfSequenceDialog.h"

#include <QCheckBox>
#include <QRadioButton>

#include "Libraries/DecoderPage/diagnostics/CallbackListCtrl.h"
#include "Libraries/DecoderPage/diagnostics/DiagnosticsTexts.h"
#include "Libraries/DecoderPage/diagnostics/PlaceControl.h"
#include "console/controls/ColumnWidth.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLStatic.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Run.h"

namespace ravelo {

namespace {

constexpr int kTitle = 10666;
constexpr int kPicture = 10676;
constexpr unsigned kPicturePng = 10649;
constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kBlue = RGB(23, 145, 217);
constexpr COLORREF kGrey = RGB(230, 230, 230);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

struct SColumn {
    const char* caption;
    int width;
};
// The position in this array is the column key that GetCellText switches on: "lgHeader_Diff" is
// entry 5 and case 5. A column moved here needs its case moved too.
constexpr SColumn kColumns[] = {{"#", 50},
                                {"lgHeader_UniqueID", 60},
                                {"lgHeader_Timeline", 90},
                                {"lgHeader_TxNo", 70},
                                {"lgHeader_Time", 90},
                                {"lgHeader_Diff", 90},
                                {"lgHeader_Hits", 60},
                                {"lgHeader_Strength", 60}};

void BuildTemplate(CZTLDialog& d)
{
    d.setWindowTitle(QString::fromStdString(DiagnosticsText("lgTitle_OutOfSequenceOverview")));
    d.resize(DialogUnits(d, 0, 0, 407, 290).size());
    PlaceControl<CZTLStatic>(d, kPicture, 7, 7, 24, 24);
    PlaceControl<CUTF8Static>(d, kTitle, 38, 12, 250, 14, DiagnosticsText("lgTitle_OutOfSequenceOverview"));
    PlaceControl<QRadioButton>(d, COutOfSequenceDialog::kByTimeline, 7, 40, 80, 10,
                               DiagnosticsText("lgLabel_Timeline"));
    PlaceControl<QRadioButton>(d, COutOfSequenceDialog::kByCompetitor, 7, 56, 80, 10,
                               DiagnosticsText("lgLabel_Competitor"));
    PlaceControl<CUTF8ComboBox>(d, COutOfSequenceDialog::kTimelines, 90, 38, 180, 12);
    PlaceControl<CUTF8ComboBox>(d, COutOfSequenceDialog::kCompetitors, 90, 54, 180, 12);
    PlaceControl<QCheckBox>(d, COutOfSequenceDialog::kSkip, 7, 72, 200, 10,
                            DiagnosticsText("lgLabel_SkipTimeDifferences"));
    // Only a first text; Recalculate replaces it with the summary of the check.
    PlaceControl<CUTF8Static>(d, COutOfSequenceDialog::kSummary, 280, 38, 120, 40, "Count: 0\r\nAvg\r\nMax: -0.000");
    PlaceControl<CCallbackListCtrl>(d, COutOfSequenceDialog::kList, 7, 88, 393, 176);
    PlaceControl<QPushButton>(d, IDOK, 348, 270, 52, 14, DiagnosticsText("lgButton_Close"));
    // The dialog is also the context object, so the connection ends with it and the captured
    // reference cannot outlive it.
    QObject::connect(d.GetDlgItem<QPushButton>(IDOK), &QPushButton::clicked, &d, [&d] { d.OnOK(); });
}

// Registers the template while static objects are initialised, so it is known under its id before
// a dialog is built later on.
const bool kRegistered = [] {
    RegisterDialogTemplate(COutOfSequenceDialog::kTemplateId, BuildTemplate);
    return true;
}();

// An item without data reads as 0 here, not as kAll. OnRadio therefore detects competitors without
// a transponder separately.
uint32_t ItemData(const QComboBox* box)
{
    return box->currentIndex() >= 0 ? box->currentData().toUInt() : COutOfSequenceCheck::kAll;
}

}  // namespace

COutOfSequenceDialog::COutOfSequenceDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent) { (void)kRegistered; }

CCallbackListCtrl* COutOfSequenceDialog::GetList() const { return GetDlgItem<CCallbackListCtrl>(kList); }

bool COutOfSequenceDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    GetDlgItem<CZTLStatic>(kPicture)->SetPng(kPicturePng);
    if (g_pUITheme != nullptr)
        GetDlgItem(kTitle)->setFont(g_pUITheme->m_pFontHeading);
    CCallbackListCtrl* list = GetList();
    // The callbacks capture this and run whenever cells are drawn, so they must cope with rows
    // that have gone in the meantime.
    list->SetCells([this](int row, int key) { return GetCellText(row, key); },
                   [this](int row, int key) { return GetCellColors(row, key); });
    const QFontMetrics metrics(list->font());
    for (size_t i = 0; i < std::size(kColumns); ++i) {
        // The first caption is a plain sign and no text key, so it skips the lookup.
        const std::string caption = i == 0 ? std::string("#") : DiagnosticsText(kColumns[i].caption);
        list->DefineColumn(i, caption, kColumns[i].caption, "", LVCFMT_RIGHT,
                           CaptionFittingWidth(metrics, caption, kColumns[i].width), true);
        list->ShowColumn(i);
    }
    GetDlgItem<QRadioButton>(kByCompetitor)->setChecked(true);
    GetDlgItem(kTimelines)->setEnabled(false);
    // Set before the signals are connected: toggled also fires on changes made by code and would
    // start a recalculation here.
    GetDlgItem<QCheckBox>(kSkip)->setChecked(true);
    QObject::connect(GetDlgItem<QRadioButton>(kByTimeline), &QRadioButton::clicked, this, [this] { OnRadio(true); });
    QObject::connect(GetDlgItem<QRadioButton>(kByCompetitor), &QRadioButton::clicked, this, [this] { OnRadio(false); });
    // activated reports only choices made by the user. The setCurrentIndex calls in OnRadio and
    // the fill methods therefore do not come back here.
    QObject::connect(GetDlgItem<QComboBox>(kTimelines), &QComboBox::activated, this, [this] { OnBoxChanged(true); });
    QObject::connect(GetDlgItem<QComboBox>(kCompetitors), &QComboBox::activated, this, [this] { OnBoxChanged(false); });
    QObject::connect(GetDlgItem<QCheckBox>(kSkip), &QCheckBox::toggled, this, [this] { Recalculate(); });
    return true;
}

void COutOfSequenceDialog::SetRun(CRun* run)
{
    // The dialog closes when the run changes, so the user opens it anew for the new run.
    if (isVisible())
        hide();
    m_run = run;
    // Without a run nothing is refreshed; ForgetPassings is what empties the list.
    if (run == nullptr)
        return;
    // Goes first because it sets m_timeline back to kAll, which Recalculate then reads.
    FillTimelines();
    Recalculate();
}

void COutOfSequenceDialog::FillTimelines()
{
    auto* box = GetDlgItem<QComboBox>(kTimelines);
    if (box == nullptr)
        return;
    box->clear();
    box->addItem(QString::fromStdString(DiagnosticsText("lgLabel_All_Timelines")), COutOfSequenceCheck::kAll);
    box->setCurrentIndex(0);
    m_timeline = COutOfSequenceCheck::kAll;
    CBaseTrack* track = m_run != nullptr ? m_run->GetTrack() : nullptr;
    if (track == nullptr)
        return;
    // The track itself keeps the position of this walk, so nothing in the loop may start another
    // walk over its timelines.
    for (const CBaseTimeline* t = track->GetFirstTimeline(); t != nullptr; t = track->GetNextTimeline())
        box->addItem(Utf8ToQString(t->GetDisplayName(true)), t->m_id);
}

const CBaseTrack* COutOfSequenceDialog::Track() const { return m_run != nullptr ? m_run->GetTrack() : nullptr; }

void COutOfSequenceDialog::FillCompetitors()
{
    auto* box = GetDlgItem<QComboBox>(kCompetitors);
    if (box == nullptr)
        return;
    box->clear();
    box->addItem(QString::fromStdString(DiagnosticsText("lgCombo_All_Competitors")), COutOfSequenceCheck::kAll);
    box->setCurrentIndex(0);
    // Clearing the box drops the user's choice, so the filter members go back to "all" with it.
    // The rows are not recalculated here.
    m_transponder = COutOfSequenceCheck::kAll;
    m_withoutTransponder = false;
    CBaseCompetitorContainer* competitors = m_run != nullptr ? m_run->GetCompetitorContainer() : nullptr;
    if (competitors == nullptr)
        return;
    for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext()) {
        // The signed conversion below shows the missing transponder as "(-1)".
        const uint32_t transponder = c->m_transponders.empty() ? 0xFFFFFFFFu : c->m_transponders.front();
        // The whole text: names are not cut at a fixed length.
        const std::string text = c->GetNumber() + ": " + c->GetFirstName() + " " + c->GetLastName() + " (" +
                                 std::to_string(static_cast<int32_t>(transponder)) + ")";
        // Without a transponder no data: its number would read as every competitor's item.
        box->addItem(Utf8ToQString(text), c->m_transponders.empty() ? QVariant() : QVariant(transponder));
    }
}

// Makes one box the filter and neutralises the other: it is disabled, put back to its first item,
// and its member set to kAll. So at most one of the two filters is active when Recalculate runs.
void COutOfSequenceDialog::OnRadio(bool byTimeline)
{
    GetDlgItem(kTimelines)->setEnabled(byTimeline);
    GetDlgItem(kCompetitors)->setEnabled(!byTimeline);
    auto* chosen = GetDlgItem<QComboBox>(byTimeline ? kTimelines : kCompetitors);
    auto* other = GetDlgItem<QComboBox>(byTimeline ? kCompetitors : kTimelines);
    other->setCurrentIndex(0);
    if (byTimeline) {
        m_timeline = ItemData(chosen);
        m_transponder = COutOfSequenceCheck::kAll;
    } else {
        m_transponder = ItemData(chosen);
        m_timeline = COutOfSequenceCheck::kAll;
    }
    // True for a chosen competitor whose item has no data. Index 0 is the item for all and -1
    // means no choice, so neither counts.
    m_withoutTransponder = !byTimeline && chosen->currentIndex() > 0 && !chosen->currentData().isValid();
    Recalculate();
}

// The box of the unchecked radio button is disabled, so a choice in a box can go through the same
// path as its button.
void COutOfSequenceDialog::OnBoxChanged(bool timelineBox) { OnRadio(timelineBox); }

void COutOfSequenceDialog::Recalculate()
{
    if (m_run == nullptr || GetList() == nullptr)
        return;
    // Begin comes before the first Add, as it hands over the filters for this pass.
    m_check.Begin(m_transponder, m_timeline, GetDlgItem<QCheckBox>(kSkip)->isChecked());
    // For a competitor without a transponder no passing is added, since no number could select
    // that competitor's passings.
    if (!m_withoutTransponder)
        for (CBasePassing* p = m_run->GetFirstPassing(); p != nullptr; p = m_run->GetNextPassing())
            m_check.Add(*p);
    GetList()->SetItemCount(static_cast<int>(m_check.GetRows().size()));
    // The number of rows can stay the same while their contents change, so the repaint is asked
    // for explicitly.
    GetList()->viewport()->update();
    GetDlgItem<QLabel>(kSummary)->setText(Utf8ToQString(m_check.GetSummary()));
}

void COutOfSequenceDialog::ForgetPassings()
{
    // Drops the rows, then tells the list that there are none. Run and filters stay, so the next
    // Recalculate brings the rows back.
    m_check = COutOfSequenceCheck();
    if (GetList() != nullptr)
        GetList()->SetItemCount(0);
}

std::string COutOfSequenceDialog::GetCellText(int row, int key) const
{
    const std::vector<COutOfSequenceRow>& rows = m_check.GetRows();
    // Covers a list that still asks for a row after the rows were dropped or became fewer.
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return {};
    const COutOfSequenceRow& r = rows[static_cast<size_t>(row)];
    const CBasePassing& s = r.m_passing;
    switch (key) {
    case 0:
        // Rows come in pairs, and the second one carries the pair's number: row 1 shows 1, row 3
        // shows 3 / 2 + 1 = 2, and rows 0 and 2 stay blank.
        return row % 2 == 1 ? std::to_string(row / 2 + 1) : std::string();
    case 1:
        return std::to_string(s.m_id);
    case 2: {
        const CBaseTrack* track = Track();
        const CBaseTimeline* t = track != nullptr ? track->GetTimeline(s.m_timelineId) : nullptr;
        return t != nullptr ? t->GetName() : std::string("??");
    }
    case 3:
        return std::to_string(static_cast<int32_t>(s.m_transponder));
    case 4:
        return FormatPassingTime(s.m_timeOfDay, false);
    case 5:
        // kNoValue marks a row without a difference; it is caught here so that it is not formatted
        // as a time.
        return r.m_difference != COutOfSequenceRow::kNoValue ? FormatPassingTime(r.m_difference, false) : std::string();
    case 6:
        return std::to_string(s.m_hits);
    case 7:
        return std::to_string(s.m_strength);
    default:
        return {};
    }
}

SCellColors COutOfSequenceDialog::GetCellColors(int row, int key) const
{
    if (key == 0)
        return {kSilver, kBlue};
    // The first row of each pair is dimmed, silver on grey, and the second stands out in black on
    // white.
    return row % 2 == 0 ? SCellColors{kGrey, kSilver} : SCellColors{kWhite, kBlack};
}

}  // namespace ravelo
