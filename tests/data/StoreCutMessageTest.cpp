// A message of the data module cut anywhere inside the record it carries (a link that ends in
// the middle of a frame, a damaged relay): the track, event, run, merge, notification or merge
// row that the store holds keeps every value, no half-read object is made, and no observer
// hears of it. The whole message then changes what it names.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ChildObservers.h"
#include "StoreFixture.h"
#include "framework/data/ClientDataComm.h"
#include "framework/data/Merge.h"

namespace ravelo::test {
namespace {

using Lines = std::vector<std::string>;

constexpr uint32_t kTrack = 1, kNewTrack = 2;
constexpr uint32_t kEvent = 0x80000001, kNewEvent = 0x80000002;
constexpr uint32_t kRun = 0x40000001, kNewRun = 0x40000002;
constexpr uint32_t kMerge = 0x20000001, kNewMerge = 0x20000002;
constexpr uint32_t kNote = 5, kNewNote = 6;
constexpr uint32_t kRow = 7;

// Each writer gives every field a value away from its default; version 2 differs from 1 in
// each field, so that a field read from a cut message shows.
void WriteTrack(CTTBuffer& m, uint32_t id, int version)
{
    const std::string v = std::to_string(version);
    CBaseTrack track;
    track.m_id = id;
    track.m_flags = version == 1 ? 0 : CBaseTrack::kFlagMiles;
    track.m_name = "Ring " + v;
    track.m_venue = "Venue " + v;
    track.m_length = 1.5 * version;
    track.m_remoteStartLength = 0.25 * version;
    track.m_photocellSeparation = 20 + version;
    track.m_photocellTimeout = 400 + version;
    track.m_decimals = static_cast<uint8_t>(version);
    track.m_pictureFile = "Tracks\\ring" + v + ".png";
    track.m_layoutFile = "Tracks\\ring" + v + ".xml";
    track.m_fieldValues = {"track field " + v};
    track.m_intermediatePositions = static_cast<uint32_t>(version);
    track.Serialize(m, false);
}

void WriteEvent(CTTBuffer& m, uint32_t id, int version)
{
    const std::string v = std::to_string(version);
    CBaseEvent event;
    event.m_id = id;
    event.m_flags = static_cast<uint8_t>(version << 1);
    event.m_name = "Cup " + v;
    event.m_shortName = "C" + v;
    event.m_description = "Description " + v;
    event.m_startDate = 1000u * version;
    event.m_endDate = 2000u * version;
    event.m_trackId = kTrack;
    event.m_parentId = id == kNewEvent ? kEvent : CBaseEvent::kNone;
    event.m_textLines = {"line " + v};
    event.Serialize(m, false);
}

void WriteRun(CTTBuffer& m, uint32_t id, int version)
{
    const std::string v = std::to_string(version);
    CBaseRun run;
    run.m_id = id;
    run.m_flags = CBaseRun::kDefaultFlags | (version == 1 ? 0 : CBaseRun::kFlagCountFirstLap);
    run.m_eventId = kEvent;
    run.m_name = "Race " + v;
    run.m_dateTime = 5000u * version;
    run.m_raceDistance = static_cast<uint16_t>(10 * version);
    run.m_raceTime = 60000000ll * version;
    run.m_finishMethod = static_cast<uint8_t>(version);
    run.m_minimumLapTime = 1000000ll * version;
    run.m_type = static_cast<uint8_t>(version);
    run.m_shortName = "R" + v;
    run.m_qualificationType = static_cast<uint8_t>(version);
    run.m_qualificationValue = 1.25 * version;
    run.m_spare = static_cast<uint8_t>(version);
    run.m_uploaded = version == 2;
    run.m_resultStatus = static_cast<uint32_t>(version);
    run.m_fieldValues = {"run field " + v};
    run.GetParameters().SetString("weather", "weather " + v);
    run.SetNamedBlocks({{"grid", std::vector<char>(static_cast<size_t>(version), 'g')}});
    run.SetIgnoredTimelines({static_cast<uint32_t>(version)});
    run.Serialize(m, false);
}

void WriteMerge(CTTBuffer& m, uint32_t id, int version)
{
    const std::string v = std::to_string(version);
    CBaseMerge merge;
    merge.m_id = id;
    merge.m_flags = static_cast<uint8_t>(version << 1);
    merge.m_eventId = kEvent;
    merge.m_name = "Sum " + v;
    merge.m_kind = static_cast<uint8_t>(version);
    merge.m_runIds = {kRun, static_cast<uint32_t>(version)};
    merge.m_parameters.SetString("points", "points " + v);
    merge.m_option = static_cast<uint32_t>(version);
    merge.Serialize(m, false);
}

void WriteNotification(CTTBuffer& m, uint32_t id, int version)
{
    CBaseNotification notification;
    notification.m_id = id;
    notification.m_flags = version == 1 ? 0 : CBaseNotification::kFlagSeen;
    notification.m_dateTime = 7000u * version;
    notification.m_text = "Decoder " + std::to_string(version);
    notification.Serialize(m, false);
}

void WriteRow(CTTBuffer& m, int version)
{
    const std::string v = std::to_string(version);
    CBaseMergeRow row;
    row.m_rowId = kRow;
    row.m_position = static_cast<uint16_t>(version);
    row.m_rowByte = static_cast<uint8_t>(version + 1);
    row.m_gapToLeader = 100 * version;
    row.m_gapToPrevious = 10 * version;
    row.AddCell(new CBaseMergeCell);
    row.GetFirstCell()->m_position = static_cast<uint16_t>(version);
    row.m_number = "1" + v;
    row.m_lastName = "Driver " + v;
    row.m_transponders = {static_cast<uint32_t>(version)};
    row.m_additional = {"row field " + v};
    row.Serialize(m, false);
}

using Writer = std::function<void(CMessage&)>;

// A list of one object in the form of its list message (children and ranges empty).
Writer ListOf(void (*write)(CTTBuffer&, uint32_t, int), uint32_t id, int version, uint32_t emptyCounts)
{
    return [=](CMessage& m) {
        m.Write(uint32_t{1});
        write(m, id, version);
        for (uint32_t i = 0; i < emptyCounts; ++i)
            m.Write(uint32_t{0});
    };
}

Writer One(void (*write)(CTTBuffer&, uint32_t, int), uint32_t id, int version)
{
    return [=](CMessage& m) { write(m, id, version); };
}

Writer Rows(int version, bool announcements = false)
{
    return [=](CMessage& m) {
        m.Write(kMerge).Write(uint32_t{1});
        WriteRow(m, version);
        if (announcements)
            m.Write(uint32_t{0});
    };
}

struct SCutCase {
    const char* name;
    uint16_t type;
    Writer whole;
    // Bytes at the end that belong to other records (a track's children, a run's ranges, a
    // merge's announcements): a cut there leaves the record itself whole.
    uint32_t otherRecords;
};

void PrintTo(const SCutCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const SCutCase kCutCases[] = {
    {"track add", TRACK_ADD, One(WriteTrack, kNewTrack, 2), 0},
    {"track modify", TRACK_MODIFY, One(WriteTrack, kTrack, 2), 0},
    {"track list", TRACK_LIST, ListOf(WriteTrack, kTrack, 2, 3), 12},
    {"event add", EVENT_ADD, One(WriteEvent, kNewEvent, 2), 0},
    {"event modify", EVENT_MODIFY, One(WriteEvent, kEvent, 2), 0},
    {"event list", EVENT_LIST, ListOf(WriteEvent, kEvent, 2, 0), 0},
    {"run add", RUN_ADD, One(WriteRun, kNewRun, 2), 0},
    {"run modify", RUN_MODIFY, One(WriteRun, kRun, 2), 0},
    {"run list", RUN_LIST, ListOf(WriteRun, kRun, 2, 1), 4},
    {"merge add", MERGE_ADD, One(WriteMerge, kNewMerge, 2), 0},
    {"merge modify", MERGE_MODIFY, One(WriteMerge, kMerge, 2), 0},
    {"merge list", MERGE_LIST, ListOf(WriteMerge, kMerge, 2, 0), 0},
    {"notification add", NOTIFICATION_ADD, One(WriteNotification, kNewNote, 2), 0},
    {"notification modify", NOTIFICATION_MODIFY, One(WriteNotification, kNote, 2), 0},
    {"rows add", MERGE_ROWS_ADD, Rows(2), 0},
    {"rows modify", MERGE_ROWS_MODIFY, Rows(2), 0},
    {"rows of the subscription", MERGE_SUBSCRIBE, Rows(2, true), 4},
};
// clang-format on

class StoreCutMessageTest : public StoreFixtureOf<CClientDataComm>, public ::testing::WithParamInterface<SCutCase> {
protected:
    void SetUp() override
    {
        Follow();
        Deliver(TRACK_LIST, ListOf(WriteTrack, kTrack, 1, 3));
        Deliver(EVENT_LIST, ListOf(WriteEvent, kEvent, 1, 0));
        Deliver(RUN_LIST, ListOf(WriteRun, kRun, 1, 1));
        Deliver(MERGE_LIST, ListOf(WriteMerge, kMerge, 1, 0));
        Deliver(NOTIFICATION_ADD, One(WriteNotification, kNote, 1));
        static_cast<CMergeRowsObserver&>(m_rows).AttachSubject(Data().GetMerge(kMerge));
        Deliver(MERGE_SUBSCRIBE, Rows(1, true));
        Clear();
    }

    // The buffer form of every object held under the ids in play, "none" where there is none.
    std::string Snapshot()
    {
        std::string out;
        auto add = [&](CTTObject* object) {
            if (object == nullptr) {
                out += "none|";
                return;
            }
            CTTBuffer buffer(256);
            object->Serialize(buffer, false);
            for (uint32_t i = 0; i < buffer.GetLength(); ++i)
                out += std::to_string(buffer.GetData()[i]) + ",";
            out += "|";
        };
        CData& data = Data();
        for (uint32_t id : {kTrack, kNewTrack})
            add(data.GetTrack(id));
        for (uint32_t id : {kEvent, kNewEvent})
            add(data.GetEvent(id));
        for (uint32_t id : {kRun, kNewRun})
            add(data.GetRun(id));
        for (uint32_t id : {kMerge, kNewMerge})
            add(data.GetMerge(id));
        for (uint32_t id : {kNote, kNewNote})
            add(data.GetNotification(id));
        add(data.GetMerge(kMerge)->FindRow(kRow));
        out += std::to_string(dynamic_cast<CMerge&>(*data.GetMerge(kMerge)).GetRowCount());
        return out;
    }

    // What the observers and the callback heard, but the word that a list, cut or whole, was
    // read again (action 0 and the callback's "loaded").
    static Lines Told()
    {
        Lines out;
        for (const std::string& line : StoreLog())
            if (line.find(" 0 - ") == std::string::npos && line.find("Loaded") == std::string::npos)
                out.push_back(line);
        return out;
    }

    ChildObserver m_rows{"merge"};
};

TEST_P(StoreCutMessageTest, ACutRecordChangesNothingAndTellsNobody)
{
    const SCutCase& c = GetParam();
    const std::string before = Snapshot();
    const uint32_t length = From(c.type, c.whole)->GetLength();
    for (uint32_t cut = 0; cut + c.otherRecords < length; ++cut) {
        Deliver(c.type, [&](CMessage& m) {
            c.whole(m);
            m.SetLength(cut);
        });
        ASSERT_EQ(Snapshot(), before) << "cut after " << cut << " bytes";
        ASSERT_EQ(Told(), Lines{}) << "cut after " << cut << " bytes";
    }
    Deliver(c.type, c.whole);
    EXPECT_NE(Snapshot(), before) << "the whole message changes the object";
}

INSTANTIATE_TEST_SUITE_P(Messages, StoreCutMessageTest, ::testing::ValuesIn(kCutCases),
                         [](const auto& info) { return CaseName(info.param.name); });

}  // namespace
}  // namespace ravelo::test
