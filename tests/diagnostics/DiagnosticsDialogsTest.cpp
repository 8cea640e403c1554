// The diagnostics page's run and range dialogs on a run of the result-manager client's data store
// (the golden data set), as the messages the data module receives.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "Libraries/DecoderPage/diagnostics/AnalyzeDialog.h"
#include "Libraries/DecoderPage/diagnostics/CallbackListCtrl.h"
#include "Libraries/DecoderPage/diagnostics/DMRunDialog.h"
#include "Libraries/DecoderPage/diagnostics/DMTransponderRow.h"
#include "Libraries/DecoderPage/diagnostics/OutOfSequenceDialog.h"
#include "Libraries/DecoderPage/diagnostics/OutOfSequenceRow.h"
#include "Libraries/DecoderPage/diagnostics/RangeDialog.h"
#include "console/controls/Profile.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyRun.h"
#include "framework/data/Run.h"
#include "platform/MessageBox.h"
#include "tests/diagnostics/DiagnosticsRunFixture.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

class DiagnosticsDialogsTest : public DiagnosticsRunFixture {
protected:
    // Opens the dialog as DoModal would, without its loop.
    static void Open(CZTLDialog& dialog)
    {
        dialog.Create();
        dialog.OnInitDialog();
        dialog.show();
    }

    // The one message of the type that went out, read from its start.
    CMessage& OnlySent(uint16_t type)
    {
        const auto sent = Sent(type);
        EXPECT_EQ(sent.size(), 1u) << type;
        static CMessage empty(0, 0, 0, 0);
        if (sent.empty())
            return empty;
        auto& m = const_cast<CMessage&>(*sent[0]);
        m.Rewind();
        return m;
    }
    // The run a RUN_MODIFY or RUN_ADD carries (the write form leads with the id).
    std::unique_ptr<CModifyRun> SentRun(uint16_t type)
    {
        CMessage& m = OnlySent(type);
        auto run = std::make_unique<CModifyRun>();
        m.Read(run->m_id);
        run->Serialize(m, true);
        return run;
    }
    // Range messages: the run, for a change the index, then begin, end, value.
    std::vector<int32_t> SentRange(uint16_t type)
    {
        CMessage& m = OnlySent(type);
        uint32_t owner = 0;
        m.Read(owner);
        EXPECT_EQ(owner, kRun);
        std::vector<int32_t> values;
        if (type == RANGE_MODIFY) {
            int32_t index = -1;
            m.Read(index);
            values.push_back(index);
        }
        CBaseRange range;
        range.Serialize(m, true);
        values.push_back(range.m_begin);
        values.push_back(range.m_end);
        return values;
    }
    // The store's range list as the data module's 67 adds them.
    void AddStoreRange(int32_t begin, int32_t end)
    {
        Deliver(RANGE_ADD, [&](CMessage& m) {
            CBaseRange r;
            r.m_begin = begin;
            r.m_end = end;
            m.Write(kRun);
            r.Serialize(m, false);
        });
    }

    // The run's track's timelines after a pit timeline of order 0 joined them: the analysis
    // shows it last.
    std::vector<uint32_t> TrackTimelines()
    {
        std::vector<uint32_t> ids;
        CBaseTrack* track = Run().GetTrack();
        if (track == nullptr)
            return ids;
        Deliver(TIMELINE_ADD, [&](CMessage& m) {
            CBaseTimeline pit;
            pit.m_id = 0x0101;
            pit.m_order = 0;
            pit.m_flags = 0;
            pit.m_shortName = "SF";
            m.Write(track->m_id);
            pit.Serialize(m, false);
        });
        for (const CBaseTimeline* t : AnalysisTimelines(*track))
            ids.push_back(t->m_id);
        EXPECT_EQ(ids, (std::vector<uint32_t>{0x0101, 0x0B02}));
        return ids;
        for (const CBaseTimeline* t = track != nullptr ? track->GetFirstTimeline() : nullptr; t != nullptr;
             t = track->GetNextTimeline())
            ids.push_back(t->m_id);
        return ids;
    }
};

// A passing of the kind at a time (seconds and µs) with its readings.
CBasePassing Reading(uint32_t id, uint32_t transponder, uint32_t timeline, double seconds, uint16_t strength = 100,
                     uint8_t noise = 0, uint16_t hits = 30, uint8_t kind = CBasePassing::kKindTransponder)
{
    CBasePassing p(id);
    p.m_bits = kind;
    p.m_transponder = transponder;
    p.m_timelineId = timeline;
    p.SetTime(static_cast<int64_t>(seconds * 1000000.0 + 0.5));
    p.m_strength = strength;
    p.m_noise = noise;
    p.m_hits = hits;
    return p;
}

// The state box shows flag bit 1 as Running before bit 2; the choice stores its bits (Running
// both, Stopped only bit 2, None neither) with the deleted flag and the preamble in one RUN_MODIFY.
TEST_F(DiagnosticsDialogsTest, TheRunDialogStoresStateDeletedAndPreamble)
{
    struct SCase {
        uint32_t flags;
        const char* shown;
        int choice;
        uint32_t stored;  // bits 1 and 2 after OK
    };
    const SCase cases[] = {
        {0x6, "Running", CDMRunDialog::kStateStopped, 0x4},
        {0x4, "Stopped", CDMRunDialog::kStateRunning, 0x6},
        {0x2, "Running", CDMRunDialog::kStateNone, 0x0},
        {0x0, "None", CDMRunDialog::kStateStopped, 0x4},
    };
    CDMRunDialog dialog;
    dialog.SetComm(&Comm());
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.shown);
        Run().m_flags = (Run().m_flags & ~0x7u) | c.flags;
        dialog.SetRun(&Run());
        Open(dialog);
        EXPECT_EQ(dialog.GetDlgItem<QComboBox>(CDMRunDialog::kState)->currentText().toStdString(), c.shown);
        EXPECT_EQ(dialog.GetDlgItem<QLineEdit>(CDMRunDialog::kEventId)->text().toStdString(),
                  QString::asprintf("%08X", Run().GetEventId()).toStdString());
        dialog.GetDlgItem<QComboBox>(CDMRunDialog::kState)->setCurrentIndex(c.choice);
        dialog.GetDlgItem<QComboBox>(CDMRunDialog::kDeleted)->setCurrentIndex(1);
        auto* preamble = dialog.GetDlgItem<QLineEdit>(CDMRunDialog::kPreamble);
        preamble->clear();
        QTest::keyClicks(preamble, "Q1abcdef");
        Clear();
        dialog.OnOK();
        const std::unique_ptr<CModifyRun> stored = SentRun(RUN_MODIFY);
        EXPECT_EQ(stored->m_id, kRun);
        EXPECT_EQ(stored->m_flags & 0x6u, c.stored);
        EXPECT_TRUE(stored->IsDeleted());
        EXPECT_EQ(stored->GetShortName(), "Q1ab");
        EXPECT_EQ(stored->GetEventId(), Run().GetEventId());
        EXPECT_EQ(dialog.result(), IDOK);
    }
    SaveScreenshot(dialog, "diagnostics_run_dialog");
}

// The event id is read as "%X" reads it; a text without a hexadecimal digit, or an event the
// store does not hold, is refused with a message and nothing is sent, also for a new run.
TEST_F(DiagnosticsDialogsTest, TheRunDialogRefusesEventIdsTheStoreDoesNotHold)
{
    EXPECT_EQ(CDMRunDialog::ReadHexId("8000000a"), 0x8000000Au);
    EXPECT_EQ(CDMRunDialog::ReadHexId(" 0x8000000Azz"), 0x8000000Au);
    EXPECT_EQ(CDMRunDialog::ReadHexId("12g4"), 0x12u);
    EXPECT_EQ(CDMRunDialog::ReadHexId(""), std::nullopt);
    EXPECT_EQ(CDMRunDialog::ReadHexId("xyz"), std::nullopt);

    const std::string known = QString::asprintf("%X", Run().GetEventId()).toStdString();
    CDMRunDialog dialog;
    dialog.SetComm(&Comm());
    for (CBaseRun* run : {static_cast<CBaseRun*>(&Run()), static_cast<CBaseRun*>(nullptr)}) {
        dialog.SetRun(run);
        for (const char* text : {"", "none", "7FFFFFF0"}) {
            SCOPED_TRACE(text);
            Open(dialog);
            dialog.GetDlgItem<QLineEdit>(CDMRunDialog::kEventId)->setText(text);
            Clear();
            m_boxes.clear();
            dialog.OnOK();
            EXPECT_TRUE(Types().empty());
            EXPECT_EQ(m_boxes.size(), 1u);
            EXPECT_TRUE(dialog.isVisible());
        }
        dialog.GetDlgItem<QLineEdit>(CDMRunDialog::kEventId)->setText(QString::fromStdString(known + "-x"));
        Clear();
        dialog.OnOK();
        EXPECT_EQ(SentRun(run != nullptr ? RUN_MODIFY : RUN_ADD)->GetEventId(), Run().GetEventId());
    }
}

// Start and stop compare as unsigned: 100..99 is refused and keeps the dialog open, 100..100 and
// 5..-1 (an open end) are stored; editing sends the range's index; Cancel forgets the range.
TEST_F(DiagnosticsDialogsTest, TheRangeDialogStoresOrderedRanges)
{
    EXPECT_EQ(CRangeDialog::ReadDecimal(" -1"), -1);
    EXPECT_EQ(CRangeDialog::ReadDecimal("12ab"), 12);
    EXPECT_EQ(CRangeDialog::ReadDecimal(""), 0);
    EXPECT_EQ(CRangeDialog::ReadDecimal("99999999999"), std::nullopt);

    CRangeDialog dialog;
    dialog.SetComm(&Comm());
    struct SCase {
        const char* start;
        const char* stop;
        bool stored;
    };
    const SCase cases[] = {{"100", "99", false}, {"100", "100", true}, {"5", "-1", true}, {"0", "4294967296", false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.start) + ".." + c.stop);
        dialog.Setup(&Run(), nullptr);
        Open(dialog);
        EXPECT_TRUE(dialog.GetDlgItem<QLineEdit>(CRangeDialog::kStart)->text().isEmpty());
        QTest::keyClicks(dialog.GetDlgItem<QLineEdit>(CRangeDialog::kStart), c.start);
        QTest::keyClicks(dialog.GetDlgItem<QLineEdit>(CRangeDialog::kStop), c.stop);
        Clear();
        dialog.OnOK();
        if (c.stored) {
            EXPECT_EQ(SentRange(RANGE_ADD), (std::vector<int32_t>{std::stoi(c.start), std::stoi(c.stop)}));
            EXPECT_FALSE(dialog.isVisible());
        } else {
            EXPECT_TRUE(Types().empty());
            EXPECT_TRUE(dialog.isVisible());
            SaveScreenshot(dialog, "diagnostics_range_dialog");
            dialog.OnCancel();
        }
    }

    AddStoreRange(10, 19);
    AddStoreRange(20, -1);
    CBaseRange* second = Run().GetRange(Run().GetRangeCount() - 1);
    dialog.Setup(&Run(), second);
    Open(dialog);
    EXPECT_EQ(dialog.GetDlgItem<QLineEdit>(CRangeDialog::kStart)->text(), "20");
    EXPECT_EQ(dialog.GetDlgItem<QLineEdit>(CRangeDialog::kStop)->text(), "-1");
    dialog.GetDlgItem<QLineEdit>(CRangeDialog::kStop)->setText("30");
    Clear();
    dialog.OnOK();
    EXPECT_EQ(SentRange(RANGE_MODIFY), (std::vector<int32_t>{Run().GetRangeCount() - 1, 20, 30}));
    EXPECT_EQ(second->m_end, -1);  // until the data module answers

    dialog.Setup(&Run(), second);
    Open(dialog);
    dialog.OnCancel();
    EXPECT_EQ(dialog.GetRange(), nullptr);
    Open(dialog);
    EXPECT_TRUE(dialog.GetDlgItem<QLineEdit>(CRangeDialog::kStart)->text().isEmpty());
    dialog.OnCancel();
}

// The colour rule at its edges: the maximum is pure green and not bad, the minimum pure red, the
// middle of 50 and 150 yellow; strength minus noise on its fixed scale (60 green, 59 bad, 39 red).
TEST_F(DiagnosticsDialogsTest, AnalysisColoursGradeTheReadings)
{
    struct SCase {
        const char* what;
        int measure;
        uint16_t strength;
        uint8_t noise;
        uint16_t hits;
        COLORREF color;
        bool bad;
    };
    const SCase cases[] = {
        {"strength at the maximum", kMeasureStrength, 150, 0, 0, RGB(0, 255, 0), false},
        {"strength above the maximum", kMeasureStrength, 200, 0, 0, RGB(0, 255, 0), false},
        {"strength at the minimum", kMeasureStrength, 50, 0, 0, RGB(255, 0, 0), true},
        {"strength in the middle", kMeasureStrength, 100, 0, 0, RGB(255, 255, 0), true},
        {"strength between middle and maximum", kMeasureStrength, 125, 0, 0, RGB(127, 255, 0), true},
        {"strength between minimum and middle", kMeasureStrength, 75, 0, 0, RGB(255, 127, 0), true},
        {"strength - noise 60", kMeasureStrengthNoise, 100, 40, 0, RGB(0, 255, 0), false},
        {"strength - noise 59", kMeasureStrengthNoise, 100, 41, 0, RGB(25, 255, 0), true},
        {"strength - noise 39", kMeasureStrengthNoise, 100, 61, 0, RGB(255, 0, 0), true},
        {"hits at the maximum", kMeasureHits, 0, 0, 40, RGB(0, 255, 0), false},
        {"hits at the minimum", kMeasureHits, 0, 0, 20, RGB(255, 0, 0), true},
    };
    const SAnalysisThresholds thresholds;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CBasePassing p = Reading(1, 7, 1, 1.0, c.strength, c.noise, c.hits);
        EXPECT_EQ(GetQualityColor(p, c.measure, thresholds), c.color);
        EXPECT_EQ(IsBadReading(p, c.measure, thresholds), c.bad);
    }
    // A minimum above the maximum still grades.
    SAnalysisThresholds reversed;
    reversed.minStrength = 150;
    reversed.maxStrength = 50;
    EXPECT_EQ(GetQualityColor(Reading(1, 7, 1, 1.0, 120), kMeasureStrength, reversed), RGB(0, 255, 0));
}

// Only transponder passings make rows; without a start time a cell keeps the latest passing, with
// one the first at or after it. The window lists the run's transponders by timeline column, shows
// the bad ones after its timer, and keeps its start time while the run runs.
TEST_F(DiagnosticsDialogsTest, AnalysisRowsHoldEachTransponderByTimeline)
{
    const std::vector<uint32_t> timelines = TrackTimelines();
    ASSERT_GE(timelines.size(), 2u);
    const uint32_t a = timelines[0];
    const uint32_t b = timelines[1];
    CTransponderAnalysis analysis;
    for (uint8_t kind : {CBasePassing::kKindPhotocell1, CBasePassing::kKindManual, CBasePassing::kKindFlag,
                         CBasePassing::kKindPhotocell3})
        EXPECT_FALSE(analysis.AddPassing(Reading(1, 7, a, 1.0, 100, 0, 30, kind)));
    EXPECT_TRUE(analysis.GetRows().empty());
    analysis.AddPassing(Reading(1, 9, a, 10.0, 60));
    analysis.AddPassing(Reading(2, 7, a, 11.0, 60));
    analysis.AddPassing(Reading(3, 7, a, 12.0, 160));
    ASSERT_EQ(analysis.GetRows().size(), 2u);
    EXPECT_EQ(analysis.GetRows()[0]->m_transponder, 7u);
    EXPECT_EQ(analysis.GetRows()[0]->GetPassing(a)->m_id, 3u);
    EXPECT_EQ(analysis.GetRows()[0]->m_lastTimeline, int64_t{a});
    analysis.Clear();
    analysis.m_startTime = 11000000;
    EXPECT_FALSE(analysis.AddPassing(Reading(1, 9, a, 10.0)));
    analysis.AddPassing(Reading(2, 7, a, 11.0, 60));
    analysis.AddPassing(Reading(3, 7, a, 12.0, 160));
    EXPECT_EQ(analysis.GetRows()[0]->GetPassing(a)->m_id, 2u);

    RunPassings({Reading(1, 7, a, 10.0, 160), Reading(2, 7, b, 11.0, 60), Reading(3, 8, a, 12.0, 200),
                 Reading(4, 8, b, 13.0, 180), Reading(5, 0, a, 14.0, 10, 0, 0, CBasePassing::kKindFlag)});
    CAnalyzeDialog dialog;
    dialog.SetComm(&Comm());
    dialog.Create();
    dialog.SetRun(&Run());
    dialog.ReloadPassings();
    EXPECT_TRUE(dialog.IsRebuildPending());
    EXPECT_EQ(dialog.GetAnalysis().GetRows().size(), 2u);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsRebuildPending(), 10000);
    CCallbackListCtrl& list = *dialog.GetList();
    ASSERT_EQ(list.GetItemCount(), 1);  // transponder 8 reads well at both timelines
    EXPECT_EQ(list.GetItemTextUTF8(0, 2), "7");
    EXPECT_EQ(list.GetColumnCount(), 3 + static_cast<int>(timelines.size()));
    EXPECT_EQ(dialog.GetCellText(0, 3), "");
    dialog.GetDlgItem<QCheckBox>(CAnalyzeDialog::kShowValues)->setChecked(true);
    dialog.GetDlgItem<QCheckBox>(CAnalyzeDialog::kBadOnly)->setChecked(false);
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(dialog.GetCellText(0, 3), "160");
    EXPECT_EQ(dialog.GetCellColors(1, 3).background, RGB(0, 255, 0));
    EXPECT_EQ(dialog.GetCellColors(0, 0).background, RGB(230, 230, 230));

    // The golden run is running: a start time changes nothing.
    ASSERT_TRUE(Run().IsActive());
    dialog.SetStartTime(12000000);
    EXPECT_EQ(dialog.GetAnalysis().m_startTime, 0);
    Run().m_flags &= ~CBaseRun::kFlagActive;
    dialog.SetStartTime(12000000);
    dialog.RebuildVisibleRows();
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetItemTextUTF8(0, 2), "8");
    dialog.resize(800, 400);
    dialog.show();
    SaveScreenshot(dialog, "diagnostics_analysis");
    dialog.ClearAndHide();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetColumnCount(), 3);
}

// Reversals as the overview lists them: in pairs with the difference on the second row, the
// 50 ms skip, equal times in sequence, and "#" naming the first largest pair.
TEST_F(DiagnosticsDialogsTest, OutOfSequencePairsEachReversal)
{
    struct SCase {
        const char* what;
        std::vector<double> seconds;
        bool skip;
        std::vector<uint32_t> rowIds;  // the passings of the rows, ids counting from 1
        std::string summary;
    };
    const SCase cases[] = {
        {"10, 9, 11", {10, 9, 11}, true, {1, 2}, "Count: 1\r\nAvg: 1.000 s\r\nMax: 1.000 s (#1)"},
        {"10, 8, 7", {10, 8, 7}, true, {1, 2, 2, 3}, "Count: 2\r\nAvg: 1.500 s\r\nMax: 2.000 s (#1)"},
        {"exactly 50 ms skipped", {10, 9.95}, true, {}, "No passings out of sequence."},
        {"50.001 ms listed", {10, 9.949999}, true, {1, 2}, "Count: 1\r\nAvg: 0.050 s\r\nMax: 0.050 s (#1)"},
        {"50 ms without the skip", {10, 9.95}, false, {1, 2}, "Count: 1\r\nAvg: 0.050 s\r\nMax: 0.050 s (#1)"},
        {"equal times", {10, 10, 10}, false, {}, "No passings out of sequence."},
        {"the first largest",
         {10, 9, 12, 11, 20, 18, 30, 28},
         true,
         {1, 2, 3, 4, 5, 6, 7, 8},
         "Count: 4\r\nAvg: 1.500 s\r\nMax: 2.000 s (#3)"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CBasePassing> passings;
        for (size_t i = 0; i < c.seconds.size(); ++i)
            passings.push_back(Reading(static_cast<uint32_t>(i + 1), 7, 1, c.seconds[i]));
        COutOfSequenceCheck check;
        check.Begin(COutOfSequenceCheck::kAll, COutOfSequenceCheck::kAll, c.skip);
        for (const CBasePassing& p : passings)
            check.Add(p);
        std::vector<uint32_t> ids;
        for (const COutOfSequenceRow& row : check.GetRows())
            ids.push_back(row.m_passing.m_id);
        EXPECT_EQ(ids, c.rowIds);
        EXPECT_EQ(check.GetSummary(), c.summary);
    }
}

// The overview on the run: all timelines and all competitors check every passing as one sequence;
// a timeline or a competitor's transponder checks only its own passings, in pairs listed with
// their ids, times and differences.
TEST_F(DiagnosticsDialogsTest, OutOfSequenceWindowChecksByTimelineOrCompetitor)
{
    const std::vector<uint32_t> timelines = TrackTimelines();
    ASSERT_GE(timelines.size(), 2u);
    const uint32_t a = timelines[0];
    const uint32_t b = timelines[1];
    // Timelines a and b reversed once each, over all passings twice.
    RunPassings({Reading(1, 7, a, 10.0), Reading(2, 8, b, 12.0), Reading(3, 7, a, 11.0), Reading(4, 9, b, 11.5),
                 Reading(5, 7, a, 9.0)});
    COutOfSequenceDialog dialog;
    dialog.SetComm(&Comm());
    dialog.Create();
    dialog.GetDlgItem<QCheckBox>(COutOfSequenceDialog::kSkip)->setChecked(false);
    dialog.SetRun(&Run());
    EXPECT_EQ(dialog.GetCheck().GetRows().size(), 4u);
    auto* timelineBox = dialog.GetDlgItem<QComboBox>(COutOfSequenceDialog::kTimelines);
    EXPECT_EQ(timelineBox->itemText(0).toStdString(), "All timelines");
    dialog.GetDlgItem<QRadioButton>(COutOfSequenceDialog::kByTimeline)->click();
    EXPECT_TRUE(timelineBox->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(COutOfSequenceDialog::kCompetitors)->isEnabled());
    timelineBox->setCurrentIndex(timelineBox->findData(b));
    Q_EMIT timelineBox->activated(timelineBox->currentIndex());
    ASSERT_EQ(dialog.GetCheck().GetRows().size(), 2u);
    EXPECT_EQ(dialog.GetCellText(1, 0), "1");
    EXPECT_EQ(dialog.GetCellText(0, 0), "");
    EXPECT_EQ(dialog.GetCellText(1, 1), "4");
    EXPECT_EQ(dialog.GetCellText(0, 5), "");
    EXPECT_EQ(dialog.GetCellText(1, 5).substr(0, 9), "0:00:00.5");
    EXPECT_EQ(dialog.GetCellColors(0, 2).background, RGB(230, 230, 230));
    EXPECT_EQ(dialog.GetCellColors(1, 0).background, RGB(192, 192, 192));
    EXPECT_EQ(dialog.GetDlgItem<QLabel>(COutOfSequenceDialog::kSummary)->text().toStdString(),
              "Count: 1\r\nAvg: 0.500 s\r\nMax: 0.500 s (#1)");
    timelineBox->setCurrentIndex(timelineBox->findData(a));
    Q_EMIT timelineBox->activated(timelineBox->currentIndex());
    ASSERT_EQ(dialog.GetCheck().GetRows().size(), 2u);
    EXPECT_EQ(dialog.GetCellText(0, 1), "3");
    timelineBox->setCurrentIndex(0);
    Q_EMIT timelineBox->activated(0);
    EXPECT_EQ(dialog.GetCheck().GetRows().size(), 4u);
    dialog.show();
    SaveScreenshot(dialog, "diagnostics_out_of_sequence");
}

}  // namespace
}  // namespace ravelo::test
