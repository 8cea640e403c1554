/*
 * Assigns base entities to their CModify counterparts and checks what a change copy takes over and
 * what it leaves behind. Sources are filled by hand or from golden bytes, and copies are judged
 * mainly by comparing the serialized form of both sides, which catches a stored field that was not
 * copied. Fields outside that form, such as names, observers and child objects, are checked one by
 * one. Runs and merge rows also have to own separate ranges or cells, so those tests edit,
 * reassign and delete a copy and then look at the source again.
 */
#include <gtest/gtest.h>

#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyEvent.h"
#include "framework/data/ModifyMergeCell.h"
#include "framework/data/ModifyMergeRow.h"
#include "framework/data/ModifyPassing.h"
#include "framework/data/ModifyRange.h"
#include "framework/data/ModifyRun.h"
#include "framework/data/ModifySection.h"
#include "framework/data/ModifyTimeline.h"
#include "framework/data/ModifyTrack.h"
#include "framework/data/ModifyTrackRecord.h"
#include "framework/kernel/TTBuffer.h"
#include "tests/data/EntityRecord.h"
#include "tests/data/GoldenFile.h"

namespace ravelo::test {
namespace {

// Reads a stored record (leading id first) into the object.
template <class T, class Id>
void ReadStored(const char* name, T& object, Id T::*id)
{
    const auto bytes = ReadGolden(name);
    // An ASSERT in a helper returns from the helper only: the failure is recorded, but the calling
    // test goes on with an object that was never filled.
    ASSERT_FALSE(bytes.empty()) << name;
    CTTBuffer in(64);
    FillBuffer(in, bytes);
    // The id member is a parameter because the entities name it differently: a section keeps it in
    // m_uniqueId, the others read here in m_id.
    ReadWithId(in, object, id);
    ASSERT_FALSE(in.IsReadFailed()) << name;
}

// Neither watcher overrides anything. They only give a source an observer, so that a count of 0 on
// the copy shows that observers are not copied.
class RangesWatcher : public CRangesObserver {};
class CompetitorsWatcher : public CCompetitorsObserver {};

TEST(ChangeCopyTest, CompetitorCopyKeepsWholeTransponderValues)
{
    CBaseCompetitor source;
    source.m_id = 0x309;
    source.m_firstName = "Anna";
    source.m_lastName = "Berg";
    source.UpdateName();
    // Kind 1 number 100, and a value whose top bits another subsystem uses
    // for a driver number.
    source.m_transponders = {0x20000064, 0xE0000001, 0};
    // Index 1 selects 0xE0000001, the value with the high bits set, so GetMainTransponder on the
    // copy depends on both the list and the index being taken whole.
    source.m_selectedMainTransponderIndex = 1;

    CModifyCompetitor copy;
    copy = source;
    EXPECT_EQ(copy.m_transponders, (std::vector<uint32_t>{0x20000064, 0xE0000001, 0}));
    EXPECT_EQ(copy.GetMainTransponder(), 0xE0000001u);
    EXPECT_EQ(copy.m_name, "Anna Berg");

    // Committed and read back by the owner, nothing is lost.
    CTTBuffer buffer(64);
    // Serialize writes the id first but reads from behind it, as the reader has normally taken the
    // id already. Position 4 skips those four bytes; from 0 every field would be read shifted.
    copy.Serialize(buffer, false);
    buffer.SetPosition(4);
    CBaseCompetitor applied;
    applied.Serialize(buffer, true);
    EXPECT_EQ(applied.m_transponders, source.m_transponders);
}

TEST(ChangeCopyTest, CompetitorCopyTakesEveryStoredFieldButHasCorrections)
{
    CBaseCompetitor source;
    ReadStored("competitor.bin", source, &CBaseCompetitor::m_id);
    source.m_name = "Full Name";
    source.m_hasCorrections = 1;
    source.m_drivers = {"D1", "D2"};

    CModifyCompetitor copy;
    // The source holds 1 and the copy 0, so the 0 expected after the assignment can only be the
    // copy's own value. The written forms still match, as the flag is not part of them.
    copy.m_hasCorrections = 0;
    copy = source;
    EXPECT_EQ(Written(copy), Written(source));
    EXPECT_EQ(copy.m_id, source.m_id);
    EXPECT_EQ(copy.m_name, "Full Name");
    EXPECT_EQ(copy.m_tla, source.m_tla);
    EXPECT_EQ(copy.m_gridComment, source.m_gridComment);
    EXPECT_EQ(copy.m_correctionTotalTime, source.m_correctionTotalTime);
    EXPECT_EQ(copy.m_correctionPosition, source.m_correctionPosition);
    EXPECT_EQ(copy.m_minimumLapTime, source.m_minimumLapTime);
    EXPECT_EQ(copy.m_hasCorrections, 0);
    EXPECT_EQ(copy.GetTypeName(), "competitor");

    // The cast selects the assignment from the base class. A plain self-assignment would pick the
    // one between two CModifyCompetitor objects and leave the tested operator uncalled.
    copy = static_cast<const CBaseCompetitor&>(copy);
    EXPECT_EQ(copy.m_name, "Full Name") << "assigning itself changes nothing";
}

TEST(ChangeCopyTest, PassingCopyDiffersOnlyInTheReservedWord)
{
    CBasePassing source;
    ReadStored("passing.bin", source, &CBasePassing::m_id);
    // With a reserved word of 0 in the golden file, the copy's 0 would prove nothing, so the test
    // stops here in that case.
    ASSERT_NE(source.m_reserved, 0u);
    CModifyPassing copy;
    EXPECT_EQ(copy.m_id, 0u);
    copy = source;
    const auto a = Written(source);
    const auto b = Written(copy);
    ASSERT_EQ(a.size(), b.size());
    // The reserved word is the last four bytes of the written form; everything before it has to be
    // equal.
    EXPECT_EQ(std::vector<uint8_t>(a.begin(), a.end() - 4), std::vector<uint8_t>(b.begin(), b.end() - 4));
    EXPECT_EQ(copy.m_reserved, 0u);
    EXPECT_EQ(copy.m_transponder, source.m_transponder);
}

TEST(ChangeCopyTest, SmallCopiesCarryEveryStoredField)
{
    CBaseSection section;
    ReadStored("section.bin", section, &CBaseSection::m_uniqueId);
    CModifySection sectionCopy;
    sectionCopy = section;
    EXPECT_EQ(Written(sectionCopy), Written(section));

    CBaseTrackRecord record;
    ReadStored("trackrecord.bin", record, &CBaseTrackRecord::m_id);
    CModifyTrackRecord recordCopy;
    recordCopy = record;
    EXPECT_EQ(Written(recordCopy), Written(record));

    CBaseTimeline timeline;
    ReadStored("timeline.bin", timeline, &CBaseTimeline::m_id);
    CModifyTimeline timelineCopy;
    timelineCopy = timeline;
    EXPECT_EQ(Written(timelineCopy), Written(timeline));

    CBaseMergeCell cell;
    const auto cellBytes = ReadGolden("mergecell.bin");
    CTTBuffer in(64);
    FillBuffer(in, cellBytes);
    // A merge cell has no id in front, so it is read directly instead of through ReadStored.
    // Comparing with the file's bytes below covers reading and writing as well as the copy.
    cell.Serialize(in, true);
    CModifyMergeCell cellCopy;
    cellCopy = cell;
    EXPECT_EQ(Written(cellCopy), cellBytes);

    CBaseRange range;
    range.m_begin = 3;
    range.m_end = -1;
    range.m_value = 9;
    CModifyRange rangeCopy;
    // Set before the assignment, to show that the assignment does not overwrite it.
    rangeCopy.m_index = 4;
    rangeCopy = range;
    EXPECT_EQ(Written(rangeCopy), Written(range));
    EXPECT_EQ(rangeCopy.m_index, 4) << "set by whoever makes the copy";

    CBaseEvent event;
    ReadStored("event.bin", event, &CBaseEvent::m_id);
    CompetitorsWatcher watcher;
    watcher.AttachSubject(&event);
    // Together with the watcher this gives the event both things a copy must not take. A shared
    // container pointer would leave two events referring to one container.
    event.SetCompetitorContainer(new CBaseCompetitorContainer);
    CModifyEvent eventCopy;
    eventCopy = event;
    EXPECT_EQ(Written(eventCopy), Written(event));
    EXPECT_EQ(eventCopy.GetObserverCount(), 0);
    EXPECT_EQ(eventCopy.GetCompetitorContainer(), nullptr);
}

TEST(ChangeCopyTest, TrackCopyTakesTheFieldsButNoChildren)
{
    CBaseTrack track;
    ReadStored("track.bin", track, &CBaseTrack::m_id);
    auto* timeline = new CBaseTimeline;
    timeline->m_id = 0x0101;
    // The child is entered by hand in the id map and in the array, so the source has one timeline
    // whichever of the two an accessor reads.
    track.m_timelinesById.SetAt(timeline->m_id, timeline);
    track.m_timelines.Add(timeline);

    CModifyTrack copy;
    copy = track;
    // Equal although only the source has a timeline: children are not part of a track's written
    // form.
    EXPECT_EQ(Written(copy), Written(track));
    EXPECT_EQ(copy.GetTimelineCount(), 0);
    EXPECT_EQ(copy.GetFirstTimeline(), nullptr);
    EXPECT_EQ(copy.GetTypeName(), "track");
    EXPECT_EQ(track.GetTimelineCount(), 1);
}

// A run with everything a copy can take, as the data store holds it.
class RunCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReadStored("run.bin", m_source, &CBaseRun::m_id);
        for (int i = 0; i < 2; ++i) {
            auto* range = new CBaseRange;
            // Gives the ranges 0 to 50 with value 7 and 100 to 150 with value 8, numbers the tests
            // below rely on.
            range->m_begin = 100 * i;
            range->m_end = 100 * i + 50;
            range->m_value = static_cast<uint32_t>(7 + i);
            m_source.AddRange(range);
        }
        // Both flags are added to the stored ones so that CopySettingsFrom has something to clear;
        // without them its flag checks could pass by accident.
        m_source.m_flags |= CBaseRun::kFlagActive | CBaseRun::kFlagHasResults;
        m_watcher.AttachSubject(&m_source);
    }

    // Declared before the watcher and therefore destroyed after it, so the watcher never outlives
    // the run it is attached to.
    CBaseRun m_source;
    RangesWatcher m_watcher;
};

TEST_F(RunCopyTest, CopyIsDeepAndLeavesTheSourceAlone)
{
    // On the heap, so that it can be deleted in the middle of the test and the source examined
    // afterwards.
    auto* copy = new CModifyRun;
    *copy = m_source;
    EXPECT_EQ(Written(*copy), Written(m_source));
    ASSERT_EQ(copy->GetRangeCount(), 2);
    for (int i = 0; i < 2; ++i) {
        CBaseRange* mine = copy->GetRange(i);
        CBaseRange* theirs = m_source.GetRange(i);
        ASSERT_NE(mine, nullptr);
        EXPECT_NE(mine, theirs) << "a range of its own";
        EXPECT_EQ(mine->m_begin, theirs->m_begin);
        EXPECT_EQ(mine->m_end, theirs->m_end);
        EXPECT_EQ(mine->m_value, theirs->m_value);
    }
    EXPECT_EQ(copy->GetNamedBlocks(), m_source.GetNamedBlocks());
    EXPECT_EQ(copy->GetIgnoredTimelines(), m_source.GetIgnoredTimelines());
    EXPECT_EQ(m_source.CRangesSubject::GetObserverCount(), 1);
    EXPECT_EQ(copy->CRangesSubject::GetObserverCount(), 0) << "nobody observes a change copy";
    EXPECT_EQ(copy->GetTypeName(), "run");

    // Editing the copy's range or blocks leaves the source as it was.
    copy->GetRange(0)->m_end = 999;
    // Replaces the copy's blocks with a single empty "A", while the source must still have its
    // filled one.
    copy->SetNamedBlocks({{"A", {}}});
    EXPECT_EQ(m_source.GetRange(0)->m_end, 50);
    EXPECT_FALSE(m_source.GetNamedBlock("A")->empty());

    // Assigning again replaces the ranges instead of adding to them.
    *copy = m_source;
    EXPECT_EQ(copy->GetRangeCount(), 2);
    delete copy;
    // If the copy had shared its ranges, the delete would have freed these too.
    ASSERT_EQ(m_source.GetRangeCount(), 2);
    EXPECT_EQ(m_source.GetRange(1)->m_begin, 100);
}

TEST_F(RunCopyTest, CopySettingsFromMakesANewInactiveRun)
{
    CBaseRun made;
    // The new run starts with an id, status, parameter and block of its own; the checks at the end
    // expect exactly these to remain.
    made.m_id = 0x40000077;
    made.m_uploaded = false;
    made.m_resultStatus = 1;
    made.m_parameters.SetString("mine", "1");
    made.SetNamedBlocks({{"mine", {'x'}}});
    made.CopySettingsFrom(m_source);

    EXPECT_EQ(made.m_id, 0x40000077u);
    // Bits 0x2 and 0x4 are cleared and the rest kept: source flags of 0x7 would arrive as 0x1.
    EXPECT_EQ(made.m_flags, m_source.m_flags & ~0x6u);
    EXPECT_FALSE(made.m_flags & 0x2);
    EXPECT_FALSE(made.m_flags & 0x4);
    EXPECT_EQ(made.m_eventId, m_source.m_eventId);
    EXPECT_EQ(made.m_name, m_source.m_name);
    EXPECT_EQ(made.m_dateTime, m_source.m_dateTime);
    EXPECT_EQ(made.m_finishMethod, m_source.m_finishMethod);
    EXPECT_EQ(made.m_raceDistance, m_source.m_raceDistance);
    EXPECT_EQ(made.m_raceTime, m_source.m_raceTime);
    EXPECT_EQ(made.m_minimumLapTime, m_source.m_minimumLapTime);
    EXPECT_EQ(made.m_type, m_source.m_type);
    EXPECT_EQ(made.m_shortName, m_source.m_shortName);
    EXPECT_EQ(made.m_qualificationType, m_source.m_qualificationType);
    EXPECT_EQ(made.m_qualificationValue, m_source.m_qualificationValue);
    EXPECT_EQ(made.m_spare, m_source.m_spare);
    EXPECT_EQ(made.GetIgnoredTimelines(), m_source.GetIgnoredTimelines());
    EXPECT_EQ(made.m_fieldValues, m_source.m_fieldValues);
    // Not taken.
    EXPECT_FALSE(made.m_uploaded);
    EXPECT_EQ(made.m_resultStatus, 1u);
    EXPECT_EQ(made.GetParameterString("mine"), "1");
    EXPECT_EQ(made.GetParameterString("maxpos"), "");
    EXPECT_EQ(made.GetNamedBlocks().size(), 1u);
    // The source has two ranges, so 0 means that ranges are not settings.
    EXPECT_EQ(made.GetRangeCount(), 0);
}

TEST(ChangeCopyTest, MergeRowCopyOwnsItsCellsAndTravelsWithThem)
{
    CBaseMergeRow source;
    const auto bytes = ReadGolden("mergerow.bin");
    ASSERT_FALSE(bytes.empty());
    {
        CTTBuffer in(64);
        FillBuffer(in, bytes);
        // The row id leads the stored bytes and has to be read first, because Serialize starts
        // behind it.
        in.Read(source.m_rowId);
        source.Serialize(in, true);
    }
    auto* third = new CBaseMergeCell;
    third->m_runId = 0x40000003;
    // The stored row brings two cells and this one makes three. The row takes the pointer; the
    // test does not delete it.
    source.AddCell(third);
    ASSERT_EQ(source.GetCellCount(), 3);

    auto* copy = new CModifyMergeRow;
    *copy = source;
    ASSERT_EQ(copy->GetModifyCellCount(), 3);
    EXPECT_NE(copy->GetModifyTotal(), source.GetTotal());
    EXPECT_EQ(copy->GetModifyTotal()->m_position, source.GetTotal()->m_position);
    CBaseMergeCell* theirs = source.GetFirstCell();
    // Both rows are walked in step, each with its own position, so cell order is compared too. A
    // surplus cell in the copy would meet a null theirs.
    for (CModifyMergeCell* mine = copy->GetFirstModifyCell(); mine != nullptr; mine = copy->GetNextModifyCell()) {
        ASSERT_NE(theirs, nullptr);
        EXPECT_NE(static_cast<CBaseMergeCell*>(mine), theirs);
        EXPECT_EQ(Written(*mine), Written(*theirs));
        theirs = source.GetNextCell();
    }
    EXPECT_EQ(copy->GetCellCount(), 0) << "the base cells of a copy stay unused";

    // The change form carries the copy's own cells: as the row was.
    CTTBuffer change(64);
    copy->WriteChange(change);
    EXPECT_EQ(BufferBytes(change), Written(source));
    // Its plain buffer form is that of the base row, without them.
    EXPECT_NE(Written(*copy), Written(source));

    copy->GetFirstModifyCell()->m_text = "edited";
    // A fourth cell for the copy only. The next assignment has to bring it back to three, not add
    // three more.
    copy->AddModifyCell()->m_runId = 0x40000004;
    EXPECT_EQ(source.GetFirstCell()->m_text, "");
    EXPECT_EQ(source.GetCellCount(), 3);

    // Assigning again replaces the copy's cells.
    *copy = source;
    EXPECT_EQ(copy->GetModifyCellCount(), 3);
    delete copy;  // total and cells go with it (a leak or double free shows under ASan)
    EXPECT_EQ(source.GetCellCount(), 3);
}

TEST(ChangeCopyTest, MergeRowCopyHasNoRowForm)
{
    CModifyMergeRow copy;
    copy.m_number = "5";
    CParameters row;
    row.SetString("no", "6");
    // The first call would read the row into the copy and the second write the copy into the row.
    // Neither may act: the number stays "5" and the row keeps its one entry.
    copy.SerializeRow(row, true, 0xFFFFFFFF);
    copy.SerializeRow(row, false, 0xFFFFFFFF);
    EXPECT_EQ(copy.m_number, "5");
    EXPECT_EQ(row.GetTextCount(), 1);
}

}  // namespace
}  // namespace ravelo::test
