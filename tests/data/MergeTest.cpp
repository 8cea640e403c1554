/*
 * Checks merges, rows and cells through their stored byte form, then the walk over run ids, the
 * row form and copy assignment. The three golden tests load expected bytes with ReadGolden, pass
 * them through ReadAndWriteBack, and compare both the bytes and the fields, so a field that is
 * misread and miswritten in the same way still shows up. The later row tests write into a
 * CTTBuffer themselves and must step past the leading row id before they read. Each test builds
 * its own objects and shares no state with the others.
 */
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseMergeCell.h"
#include "framework/data/BaseMergeRow.h"

#include <gtest/gtest.h>

#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "tests/data/EntityRecord.h"
#include "tests/data/GoldenFile.h"

namespace ravelo::test {
namespace {

// The largest signed 64-bit value marks a time or gap that is not set; 0 would be a real time.
// Speeds and points start at 0.0 instead.
constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;

TEST(MergeTest, Defaults)
{
    CBaseMergeCell cell;
    EXPECT_EQ(cell.m_runId, 0xFFFFFFFFu);
    EXPECT_EQ(cell.m_competitorId, 0xFFFFFFFFu);
    EXPECT_EQ(cell.m_position, 0xFFFF);
    EXPECT_EQ(cell.m_bestLapNumber, 0xFFFF);
    EXPECT_EQ(cell.m_secondBestLapNumber, 0xFFFF);
    EXPECT_EQ(cell.m_laps, 0xFFFF);
    EXPECT_EQ(cell.m_bestLapTime, kNoTime);
    EXPECT_EQ(cell.m_secondBestLapTime, kNoTime);
    EXPECT_EQ(cell.m_totalTime, kNoTime);
    EXPECT_EQ(cell.m_extra, 0u);
    EXPECT_EQ(cell.m_bestLapSpeed, 0.0);
    EXPECT_EQ(cell.m_secondBestLapSpeed, 0.0);
    EXPECT_EQ(cell.m_points, 0.0);
    EXPECT_TRUE(cell.m_text.empty());

    CBaseMergeRow row;
    EXPECT_EQ(row.m_rowId, 0xFFFFFFFFu);
    EXPECT_EQ(row.m_position, 0xFFFF);
    EXPECT_EQ(row.m_rowByte, 1);
    EXPECT_EQ(row.m_gapToLeader, kNoTime);
    EXPECT_EQ(row.m_gapToPrevious, kNoTime);
    // An assertion, because the next line dereferences the total. The total exists even in a new
    // row and is not counted as a cell, hence the count of 0 below.
    ASSERT_NE(row.GetTotal(), nullptr);
    EXPECT_EQ(row.GetTotal()->m_runId, 0xFFFFFFFFu);
    EXPECT_EQ(row.GetCellCount(), 0);

    CBaseMerge merge;
    EXPECT_EQ(merge.m_id, 0xFFFFFFFFu);
    EXPECT_EQ(merge.m_eventId, 0xFFFFFFFFu);
    EXPECT_EQ(merge.m_flags, 0);
    EXPECT_EQ(merge.m_kind, 0);
    EXPECT_EQ(merge.m_option, 0u);
    EXPECT_TRUE(merge.GetTypeName().empty());
}

TEST(MergeTest, StoredMergeReadAndWrittenBackUnchanged)
{
    const auto bytes = ReadGolden("merge.bin");
    // ReadGolden gives an empty vector when the file can't be opened, so this stops the test
    // before it compares anything.
    ASSERT_FALSE(bytes.empty());
    CBaseMerge merge;
    // Values that must be gone after the read: the four run ids become the two stored ones instead
    // of six, and the "stale" parameter disappears.
    merge.m_runIds = {1, 2, 3, 4};
    merge.m_parameters.SetString("stale", "x");
    EXPECT_EQ(ReadAndWriteBack(bytes, merge, &CBaseMerge::m_id), bytes);
    EXPECT_EQ(merge.m_id, 0x20000003u);
    EXPECT_EQ(merge.m_flags, 0x06);
    EXPECT_EQ(merge.m_eventId, 0x80000001u);
    EXPECT_EQ(merge.m_name, "Total \xC3\xA9");
    EXPECT_EQ(merge.m_kind, CBaseMerge::kKindRace);
    EXPECT_EQ(merge.m_runIds, (std::vector<uint32_t>{0x40000001, 0x40000002}));
    EXPECT_EQ(merge.GetParameterString("type"), "race");
    EXPECT_EQ(merge.GetParameterString("maxpos"), "3");
    EXPECT_FALSE(merge.GetParameters().HasValue("stale"));
    EXPECT_EQ(merge.m_option, 0xDEADBEEFu);
}

TEST(MergeTest, StoredCellReadAndWrittenBackUnchanged)
{
    const auto bytes = ReadGolden("mergecell.bin");
    CBaseMergeCell cell;
    EXPECT_EQ(ReadAndWriteBack(bytes, cell), bytes);
    EXPECT_EQ(cell.m_runId, 0x40000001u);
    EXPECT_EQ(cell.m_competitorId, 0x309u);
    EXPECT_EQ(cell.m_position, 3);
    EXPECT_EQ(cell.m_bestLapTime, 61'000'003);
    EXPECT_EQ(cell.m_bestLapNumber, 7);
    EXPECT_EQ(cell.m_bestLapSpeed, 187.5);
    EXPECT_EQ(cell.m_secondBestLapTime, 61'500'000);
    EXPECT_EQ(cell.m_secondBestLapNumber, 9);
    EXPECT_EQ(cell.m_secondBestLapSpeed, -1.0);
    EXPECT_EQ(cell.m_laps, 21);
    EXPECT_EQ(cell.m_totalTime, 1'305'000'000);
    EXPECT_EQ(cell.m_points, 18.5);
    // Every byte differs, so a swapped or dropped byte changes the value.
    EXPECT_EQ(cell.m_extra, 0x0102030405060708u);
    EXPECT_EQ(cell.m_text, "DNF");
}

TEST(MergeTest, StoredRowReadAndWrittenBackUnchanged)
{
    const auto bytes = ReadGolden("mergerow.bin");
    ASSERT_FALSE(bytes.empty());
    CBaseMergeRow row;
    row.AddCell(new CBaseMergeCell);  // replaced by the read
    row.m_tla = "TLA";
    row.m_startPosition = 4;
    // A row's Serialize writes the id first but does not take it when reading, so the helper is
    // also given the member that holds it.
    EXPECT_EQ(ReadAndWriteBack(bytes, row, &CBaseMergeRow::m_rowId), bytes);
    EXPECT_EQ(row.m_rowId, 0x101u);
    EXPECT_EQ(row.m_position, 2);
    EXPECT_EQ(row.m_rowByte, 1);
    // A gap wider than 32 bits: cut to 32 bits it would be 0. The shift needs the int64_t operand,
    // as a 32-bit int can't be shifted by 48.
    EXPECT_EQ(row.m_gapToLeader, int64_t{2} << 48);
    EXPECT_EQ(row.m_gapToPrevious, 1'234'000);
    EXPECT_EQ(row.GetTotal()->m_runId, 0xFFFFFFFFu);
    EXPECT_EQ(row.GetTotal()->m_position, 2);
    ASSERT_EQ(row.GetCellCount(), 2);
    EXPECT_EQ(row.GetFirstCell()->m_runId, 0x40000001u);
    // Continues the walk that GetFirstCell began on the line before, so the order of the two calls
    // matters. FindCell must then return this same object, not a copy.
    CBaseMergeCell* second = row.GetNextCell();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_text, "DSQ");
    EXPECT_EQ(row.FindCell(0x40000002), second);
    EXPECT_EQ(row.FindCell(0x40000009), nullptr);
    EXPECT_EQ(row.m_registration, "REG-1");
    EXPECT_EQ(row.m_driverRegistration, "DREG");
    EXPECT_EQ(row.m_number, "42");
    EXPECT_EQ(row.m_firstName, "Anna");
    // The literal is split because b and e are hex digits and would otherwise be taken into the
    // \x85 escape.
    EXPECT_EQ(row.m_lastName,
              "\xC3\x85"
              "berg");
    EXPECT_EQ(row.m_class, "Pro");
    EXPECT_EQ(row.m_status, 1);
    EXPECT_EQ(row.m_points, 42.5);
    EXPECT_EQ(row.m_comment, "note");
    EXPECT_EQ(row.m_transponders, (std::vector<uint32_t>{0x20000064, 0xE0000001}));
    EXPECT_EQ(row.m_drivers, (std::vector<std::string>{"Anna", "Bo"}));
    // The empty middle entry must keep its place, or "z" would move from index 2 to 1.
    EXPECT_EQ(row.m_additional, (std::vector<std::string>{"x", "", "z"}));
    EXPECT_EQ(row.m_name,
              "Anna \xC3\x85"
              "berg")
        << "the full name is made again";
    // Competitor fields the row form does not carry stay as they were.
    EXPECT_EQ(row.m_tla, "TLA");
    EXPECT_EQ(row.m_startPosition, 4);
}

TEST(MergeTest, RowWrittenAndReadBackKeepsItsCellsButNotTheOtherCompetitorFields)
{
    CBaseMergeRow row;
    row.m_rowId = 3;
    row.m_number = "7";
    row.m_tla = "ABC";
    row.m_startPosition = 9;
    row.m_gridComment = "grid";
    row.m_correctionLaps = -1;
    row.m_correctionPoints = 2.0;
    for (uint32_t run = 1; run <= 3; ++run) {
        auto* cell = new CBaseMergeCell;
        // Gives the ids 0x40000001 to 0x40000003 with 10, 20 and 30 laps. The total of 60 is set
        // by hand below.
        cell->m_runId = 0x40000000 | run;
        cell->m_laps = static_cast<uint16_t>(run * 10);
        row.AddCell(cell);
    }
    row.GetTotal()->m_laps = 60;
    // The 64 does not limit the record: a single empty cell already takes 76 bytes.
    CTTBuffer buffer(64);
    row.Serialize(buffer, false);
    buffer.Rewind();
    uint32_t id = 0;
    buffer.Read(id);
    EXPECT_EQ(id, 3u);

    CBaseMergeRow back;
    back.Serialize(buffer, true);
    EXPECT_FALSE(buffer.IsReadFailed());
    // Nothing left over means the reader consumed exactly what the writer produced.
    EXPECT_EQ(buffer.GetRemaining(), 0u);
    EXPECT_EQ(back.m_number, "7");
    ASSERT_EQ(back.GetCellCount(), 3);
    EXPECT_EQ(back.FindCell(0x40000003)->m_laps, 30);
    EXPECT_EQ(back.GetTotal()->m_laps, 60);
    EXPECT_TRUE(back.m_tla.empty());
    EXPECT_EQ(back.m_startPosition, 0);
    EXPECT_TRUE(back.m_gridComment.empty());
    EXPECT_EQ(back.m_correctionLaps, 0);
    EXPECT_EQ(back.m_correctionPoints, 0.0);
}

TEST(MergeTest, RowReadWithoutCellsDropsTheOldOnes)
{
    CBaseMergeRow empty;
    CTTBuffer buffer(64);
    empty.Serialize(buffer, false);
    // Skips the 4-byte row id, which the caller handles.
    buffer.SetPosition(4);

    CBaseMergeRow row;
    row.AddCell(new CBaseMergeCell);
    row.AddCell(new CBaseMergeCell);
    row.m_transponders = {5};
    row.Serialize(buffer, true);
    EXPECT_FALSE(buffer.IsReadFailed());
    EXPECT_EQ(row.GetCellCount(), 0);
    EXPECT_EQ(row.GetFirstCell(), nullptr);
    EXPECT_TRUE(row.m_transponders.empty());
}

TEST(MergeTest, DamagedCellCountStopsAtTheEndOfTheBuffer)
{
    CBaseMergeRow row;
    row.AddCell(new CBaseMergeCell);
    CTTBuffer buffer(64);
    row.Serialize(buffer, false);
    // Row id 4, position 2, row byte 1, gaps 16, empty total cell 76: the cell count follows.
    const uint32_t countAt = 4 + 2 + 1 + 16 + 76;
    // Sets the top byte of the little-endian count, turning 1 into 0x7F000001, or 2130706433
    // cells. The read has to fail when the bytes run out, keeping the one complete cell and not
    // the partly read one.
    buffer.GetData()[countAt + 3] = 0x7F;
    buffer.SetPosition(4);
    CBaseMergeRow back;
    back.Serialize(buffer, true);
    EXPECT_TRUE(buffer.IsReadFailed());
    EXPECT_EQ(back.GetCellCount(), 1);
}

TEST(MergeTest, RunIdsWalk)
{
    CBaseMerge merge;
    // 0xFFFFFFFF is both the answer for an empty list and the end of a walk, and it repeats on
    // further calls.
    EXPECT_EQ(merge.GetFirstRunId(), 0xFFFFFFFFu);
    EXPECT_EQ(merge.GetNextRunId(), 0xFFFFFFFFu);
    merge.m_runIds = {0x40000001, 0x40000002};
    EXPECT_EQ(merge.GetFirstRunId(), 0x40000001u);
    EXPECT_EQ(merge.GetNextRunId(), 0x40000002u);
    EXPECT_EQ(merge.GetNextRunId(), 0xFFFFFFFFu);
    EXPECT_EQ(merge.GetNextRunId(), 0xFFFFFFFFu);
    EXPECT_EQ(merge.GetFirstRunId(), 0x40000001u) << "a new walk starts over";
}

TEST(MergeTest, HasNoRowForm)
{
    CBaseMerge merge;
    merge.m_name = "M";
    CParameters row;
    row.SetString("name", "other");
    // With true the merge would take "other" as its name, and with false it would overwrite the
    // row's value with "M"; neither may happen.
    merge.SerializeRow(row, true, 0xFFFFFFFF);
    EXPECT_EQ(merge.m_name, "M");
    merge.SerializeRow(row, false, 0xFFFFFFFF);
    EXPECT_EQ(row.GetTextCount(), 1);
    EXPECT_EQ(row.GetValue("name"), "other");
}

TEST(MergeTest, CopyAssignmentTakesTheDefinition)
{
    CBaseMerge source;
    source.m_id = 0x20000001;
    source.m_flags = 0x04;
    source.m_eventId = 0x80000003;
    source.m_name = "Points";
    source.m_kind = CBaseMerge::kKindPoints;
    source.m_option = 7;
    source.m_parameters.SetString("top", "5");
    source.m_runIds = {1, 2};
    CBaseMerge copy;
    // Kept apart from the declaration so that the assignment operator runs and not the copy
    // constructor.
    copy = source;
    CTTBuffer a(64);
    CTTBuffer b(64);
    source.Serialize(a, false);
    copy.Serialize(b, false);
    // Comparing the written bytes covers the whole stored form, including the parameters and run
    // ids.
    EXPECT_EQ(BufferBytes(a), BufferBytes(b));
    // Self-assignment must not clear the members before copying them.
    copy = copy;
    EXPECT_EQ(copy.m_name, "Points");
}

}  // namespace
}  // namespace ravelo::test
