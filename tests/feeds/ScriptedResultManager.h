/*
 * Turns plain spec structs into the serialized messages a CRMComm client reads, and plays the
 * server side by calling that client directly. Free functions write the entities and the whole
 * data set; the class wraps such bytes in messages and hands them over through Deliver. A view has
 * to be defined before the Pump that meets its subscription, and Connect ends with a Pump of its
 * own. Requests sent later wait until the test calls Pump again. Row messages go to the client ids
 * that answered subscriptions left in m_views, so they have an effect only once the view is open.
 */
#pragma once
// A scripted result manager (module 5) for a result-manager client on the
// test thread: it answers the client's subscription with a data set the test
// builds from entities, the view subscriptions (0x8021) with hand-written
// layouts and rows, the run subscription (73) with the run's competitors and
// the lap-view requests with empty lists; then the test drives row messages
// (0x8025-0x8027), lap-view rows (0x8001, 0x8002), timeline passings (0x8005)
// and section results (0x8006), and data changes (50, 66).
//
// What the client sends is recorded by a SentMessages binding; Pump answers
// it. Everything runs on the test thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "framework/data/BaseAnnouncement.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseField.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMLapViewRow.h"
#include "framework/views/RMMessages.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "tests/feeds/LapRowServerBody.h"
#include "tests/support/BoundModule.h"

namespace ravelo::test {

inline constexpr int64_t kScriptedManagerComputer = 0x0000AA0000BB00CCll;
inline constexpr uint32_t kScriptedManagerKernel = 5100;

// One cell value: numbers for the integer and time kinds, a double, a text.
using SCellValue = std::variant<int64_t, double, std::string>;
using SViewCells = std::map<std::string, SCellValue>;

struct SViewColumn {
    std::string key;
    uint8_t type;
};

struct SViewRow {
    uint32_t id;
    SViewCells cells;
};

// A section of the order (its UniqueID one more), named and flagged, on the lap line.
inline CBaseSection MakeSection(uint8_t order, const char* name, uint8_t flags)
{
    CBaseSection s;
    s.m_uniqueId = order + 1;
    s.m_name = name;
    s.m_shortName = name;
    s.m_order = order;
    s.m_flags = flags;
    s.m_entryTimelineId = 0x0101;
    s.m_exitTimelineId = 0x0101;
    return s;
}

// A track with its timelines and sections as the data set carries them.
struct STrackSpec {
    uint32_t id;
    std::string name;
    std::string venue;
    double length;
    bool miles;
    std::vector<CBaseTimeline> timelines;
    std::vector<CBaseSection> sections;
};

struct SEventSpec {
    uint32_t id;
    std::string name;
    std::string shortName;
    uint32_t parentId = CBaseEvent::kNone;
    uint32_t trackId = CBaseEvent::kNone;
    uint8_t flags = 0;
};

// WriteRun writes the whole run, so a spec for ChangeRun has to repeat the values that stay the
// same; a field left at its default goes out as that default.
struct SRunSpec {
    uint32_t id;
    uint32_t eventId;
    std::string name;
    std::string shortName;
    uint8_t type;
    // A spec with flags of its own replaces this value, so it has to include kFlagAlwaysSet itself
    // to keep it.
    uint32_t flags = CBaseRun::kFlagAlwaysSet;
    uint32_t dateTime = 0;
    uint8_t finishMethod = CBaseRun::kFinishNone;
    std::vector<uint32_t> ignoredTimelines = {};
    uint32_t resultStatus = CBaseRun::kResultNone;
    bool uploaded = false;
};

struct SMergeSpec {
    uint32_t id;
    uint32_t eventId;
    std::string name;
    uint8_t kind = CBaseMerge::kKindRace;
    uint8_t flags = 0;
};

struct SDataSet {
    std::vector<CBaseField> eventFields;       // kind 1
    std::vector<CBaseField> runFields;         // kind 2
    std::vector<CBaseField> additionalFields;  // kind 3
    std::vector<STrackSpec> tracks;
    std::vector<SEventSpec> events;
    std::vector<SRunSpec> runs;
    std::vector<SMergeSpec> merges;
    // Not part of what WriteDataSet writes: competitors and announcements wait here until
    // SendCompetitors answers the client's run subscription.
    std::map<uint32_t, std::vector<CBaseCompetitor>> competitors;      // by run id
    std::map<uint32_t, std::vector<CBaseAnnouncement>> announcements;  // by run id
    CParameters parameters;                                            // the data parameters
};

inline void WriteTrack(CTTBuffer& out, const STrackSpec& spec)
{
    CBaseTrack track;
    track.m_id = spec.id;
    track.m_name = spec.name;
    track.m_venue = spec.venue;
    track.m_length = spec.length;
    track.SetMiles(spec.miles);
    track.Serialize(out, false);
    out.Write(static_cast<uint32_t>(spec.timelines.size()));
    // Each element is copied, so the const spec stays untouched whatever Serialize does to the
    // object it is called on. SendCompetitors copies for the same reason.
    for (CBaseTimeline timeline : spec.timelines) {
        timeline.Serialize(out, false);
    }
    out.Write(static_cast<uint32_t>(spec.sections.size()));
    for (CBaseSection section : spec.sections) {
        section.Serialize(out, false);
    }
    // The zero count is needed although no record follows: the next track, or the event count,
    // comes straight after it in the stream.
    out.Write(uint32_t{0});  // track records
}

inline void WriteRun(CTTBuffer& out, const SRunSpec& spec)
{
    CBaseRun run;
    run.m_id = spec.id;
    run.m_eventId = spec.eventId;
    run.m_name = spec.name;
    run.m_shortName = spec.shortName;
    run.m_type = spec.type;
    run.m_flags = spec.flags;
    run.m_dateTime = spec.dateTime;
    run.m_finishMethod = spec.finishMethod;
    run.SetIgnoredTimelines(spec.ignoredTimelines);
    run.SetResultStatus(spec.resultStatus);
    run.m_uploaded = spec.uploaded;
    run.Serialize(out, false);
}

inline void WriteEvent(CTTBuffer& out, const SEventSpec& spec)
{
    CBaseEvent event;
    event.m_id = spec.id;
    event.m_name = spec.name;
    event.m_shortName = spec.shortName;
    event.m_parentId = spec.parentId;
    event.m_trackId = spec.trackId;
    event.m_flags = spec.flags;
    event.Serialize(out, false);
}

// The whole data set in the order the data module sends it; every entity's
// form starts with its id.
inline void WriteDataSet(CTTBuffer& out, const SDataSet& set)
{
    // Four lists go out, in the order of their kind. Kind 0 has no list in SDataSet and is sent
    // empty, so that eventFields keeps its place as the second list.
    for (uint32_t kind = 0; kind < 4; ++kind) {
        // Const like the lists seen through set, so the conditional yields an lvalue and fields
        // refers to the chosen list without a copy.
        const std::vector<CBaseField> none;
        const auto& fields = kind == 1   ? set.eventFields
                             : kind == 2 ? set.runFields
                             : kind == 3 ? set.additionalFields
                                         : none;
        out.Write(static_cast<uint32_t>(fields.size()));
        for (CBaseField field : fields)
            field.Serialize(out, false);
    }
    out.Write(static_cast<uint32_t>(set.tracks.size()));
    for (const STrackSpec& track : set.tracks)
        WriteTrack(out, track);
    out.Write(static_cast<uint32_t>(set.events.size()));
    for (const SEventSpec& event : set.events)
        WriteEvent(out, event);
    out.Write(static_cast<uint32_t>(set.runs.size()));
    for (const SRunSpec& run : set.runs) {
        WriteRun(out, run);
        out.Write(uint32_t{0});  // ranges
    }
    out.Write(static_cast<uint32_t>(set.merges.size()));
    for (const SMergeSpec& spec : set.merges) {
        CBaseMerge merge;
        merge.m_id = spec.id;
        merge.m_eventId = spec.eventId;
        merge.m_name = spec.name;
        merge.m_kind = spec.kind;
        merge.m_flags = spec.flags;
        merge.Serialize(out, false);
    }
    for (int list = 0; list < 3; ++list)  // translations, championships, notifications
        out.Write(uint32_t{0});
    set.parameters.Write(out);
}

// A cell of the column type holding the value.
inline std::unique_ptr<CTTViewCell> MakeCell(uint8_t type, const SCellValue* value)
{
    std::unique_ptr<CTTViewCell> cell = CreateViewCell(type);
    if (value == nullptr)
        return cell;
    // Zero for a double or a text. A text in an integer column therefore sets 0 first and then its
    // text at the end, while a double there counts as 0; int64_t values belong in these columns.
    const int64_t number = std::holds_alternative<int64_t>(*value) ? std::get<int64_t>(*value) : 0;
    switch (type) {
    case kCellDWord:
        static_cast<CTTDWordCell&>(*cell).SetValue(static_cast<uint32_t>(number));
        break;
    case kCellInteger:
        static_cast<CTTIntegerCell&>(*cell).SetValue(static_cast<int32_t>(number));
        break;
    case kCellMDouble:
        // This column needs a double: std::get throws std::bad_variant_access for another kind, so
        // a whole number is given as 5.0, not as an int64_t 5.
        static_cast<CTTMDoubleCell&>(*cell).SetValue(std::get<double>(*value));
        break;
    case kCellZTLTime:
        static_cast<CTTZTLTimeCell&>(*cell).SetValue(number);
        break;
    case kCellZTLDiff:
        static_cast<CTTZTLDiffCell&>(*cell).SetValue(number);
        break;
    case kCellDate:
        static_cast<CTTDateCell&>(*cell).SetValue(static_cast<uint32_t>(number));
        break;
    case kCellDateTime:
        static_cast<CTTDateTimeCell&>(*cell).SetValue(static_cast<uint32_t>(number));
        break;
    case kCellRunningTime:
        // Stopped and without reference: the value stays as given.
        static_cast<CTTRunningTimeCell&>(*cell).SetClock(number, CTTViewCell::kNoTime, true, true, 0);
        break;
    default:
        break;
    }
    // Runs for any column type. For types without a case above, such as a string column, this is
    // the only step that gives the cell its content.
    if (std::holds_alternative<std::string>(*value))
        cell->SetText(std::get<std::string>(*value));
    return cell;
}

// Keeps references to the client and the recorder, so both must outlive it; the data set and the
// view definitions are its own copies.
class CScriptedResultManager {
public:
    CScriptedResultManager(CRMComm& client, SentMessages& sent) : m_client(client), m_sent(sent) {}

    // Module 5 comes up, accepts the subscription and sends the data set
    // and the view names.
    void Connect(const SDataSet& set)
    {
        m_set = set;
        // The order counts: the client learns of the module before the first message from it, and
        // the subscription is accepted before data arrives. Pump comes last and answers the
        // requests the client made during these steps.
        m_client.OnModuleChanged(RESULT_MANAGER_MODULE, kScriptedManagerKernel, kScriptedManagerComputer, 1);
        Deliver(DATA_SUBSCRIBE, [](CMessage& m) { m.WriteText("scripted-rm"); });
        Deliver(DATA_FULL_SET, [&](CMessage& m) { WriteDataSet(m, m_set); });
        Deliver(RM_VIEW_NAMES, [](CMessage& m) { m.Write(uint32_t{0}); });
        Pump();
    }

    // The layout and first rows a view of the name gets when it opens.
    void DefineView(const std::string& name, std::vector<SViewColumn> columns, std::vector<SViewRow> rows = {})
    {
        // Replaces an earlier definition of the name together with its client ids, so a view
        // already open under it gets no more row messages until the client subscribes again and
        // Pump answers.
        m_views[name] = {std::move(columns), std::move(rows), {}};
    }

    // Answers everything the client has sent since the last call.
    void Pump()
    {
        // The size is read anew on each round because an answer runs the client, which may send
        // further requests; those are answered in the same call.
        while (m_handled < m_sent.Messages().size()) {
            CMessage& request = *m_sent.Messages()[m_handled++];
            request.Rewind();
            Answer(request);
        }
    }

    // The stored rows of the view stay as DefineView set them, here and in ChangeRows and
    // RemoveRows. A client view opened afterwards starts from those first rows, without the
    // changes sent in between.
    void AddRows(const std::string& view, const std::vector<SViewRow>& rows)
    {
        SendRows(view, RM_VIEW_ROWS_ADDED, rows);
    }
    void ChangeRows(const std::string& view, const std::vector<SViewRow>& rows)
    {
        SendRows(view, RM_VIEW_ROWS_CHANGED, rows);
    }
    void RemoveRows(const std::string& view, const std::vector<SViewRow>& rows)
    {
        SendRows(view, RM_VIEW_ROWS_REMOVED, rows);
    }

    void NewLapRow(uint32_t runId, const SRMLapRowFields& row)
    {
        Deliver(RM_LAPVIEW_NEW_ROW, [&](CMessage& m) {
            m.Write(runId).Write(row.m_key);
            WriteLapRowServerBody(m, row);
        });
    }
    void ChangeLapRows(uint32_t runId, const std::vector<SRMLapRowFields>& rows)
    {
        Deliver(RM_LAPVIEW_CHANGED_ROWS, [&](CMessage& m) {
            m.Write(runId).Write(static_cast<uint32_t>(rows.size()));
            for (const SRMLapRowFields& row : rows) {
                m.Write(row.m_key);
                WriteLapRowServerBody(m, row);
            }
        });
    }
    // id, competitor, timeline, status; time of day, elapsed time.
    void TimelinePassing(uint32_t runId, const uint32_t (&values)[4], int64_t timeOfDay, int64_t elapsed)
    {
        Deliver(RM_LAPVIEW_TIMELINE_PASSING, [&](CMessage& m) {
            m.Write(runId);
            for (uint32_t v : values)
                m.Write(v);
            m.Write(timeOfDay).Write(elapsed);
            for (int i = 0; i < 3; ++i)
                m.Write(uint32_t{0});
            m.Write(uint16_t{0}).Write(uint16_t{0});
        });
    }
    // Started by passing, competitor, section; section time, elapsed time
    // at its end, lap.
    void SectionResult(uint32_t runId, uint32_t passing, uint32_t competitor, uint32_t section, int64_t time,
                       int64_t elapsedAtEnd, uint16_t lap)
    {
        Deliver(RM_LAPVIEW_SECTION_RESULT, [&](CMessage& m) {
            // The message order differs from the parameter order: the lap comes before the elapsed
            // time at the end. Each zero names its type because the argument's type decides the
            // width written.
            m.Write(runId).Write(passing).Write(competitor).Write(section).Write(time).Write(int64_t{0});
            m.Write(lap).Write(uint16_t{0}).Write(elapsedAtEnd).Write(int64_t{0}).Write(int64_t{0});
        });
    }

    // Sends the change only and leaves m_set as Connect stored it, so a later run subscription
    // still gets the competitors of that data set.
    void ChangeRun(const SRunSpec& run)
    {
        Deliver(RUN_MODIFY, [&](CMessage& m) { WriteRun(m, run); });
    }
    void ChangeEvent(const SEventSpec& event)
    {
        Deliver(EVENT_MODIFY, [&](CMessage& m) { WriteEvent(m, event); });
    }

    // The way of every message to the client. The fill function runs exactly once and before
    // Deliver returns, which is why callers can capture their locals by reference. The message is
    // destroyed on return, so the client has only the length of its OnMessage call to read it.
    void Deliver(uint16_t type, const std::function<void(CMessage&)>& fill)
    {
        auto m = std::make_unique<CMessage>(type, 32, 1, 0);
        m->SetSource(RESULT_MANAGER_MODULE, kScriptedManagerKernel, kScriptedManagerComputer);
        fill(*m);
        m->Rewind();
        m_client.OnMessage(*m);
    }

private:
    struct SView {
        std::vector<SViewColumn> columns;
        std::vector<SViewRow> rows;
        std::vector<uint32_t> clientIds;  // every client view of the name
    };

    static void WriteRow(CTTBuffer& m, const SView& view, const SViewRow& row)
    {
        CTTViewRow out(row.id, false);
        // Walks the columns, not the cells of the row, so that each cell lands under its own
        // column. With columns No, Name, Laps and a row holding No and Laps, three cells go out
        // and the middle one has no value set.
        for (const SViewColumn& column : view.columns) {
            const auto it = row.cells.find(column.key);
            out.AddCell(MakeCell(column.type, it != row.cells.end() ? &it->second : nullptr));
        }
        out.SetRawLength(0);
        out.Serialize(m, false);
    }

    void SendRows(const std::string& name, uint16_t type, const std::vector<SViewRow>& rows)
    {
        // The name must have been given to DefineView, otherwise at throws std::out_of_range. A
        // defined view that no client has opened has no ids, and nothing is sent.
        const SView& view = m_views.at(name);
        for (uint32_t id : view.clientIds) {
            Deliver(type, [&](CMessage& m) {
                m.Write(id).Write(uint32_t{0}).Write(static_cast<uint32_t>(rows.size()));
                for (const SViewRow& row : rows)
                    WriteRow(m, view, row);
            });
        }
    }

    void Answer(CMessage& request)
    {
        switch (request.GetType()) {
        case RM_VIEW_SUBSCRIBE:
            OpenView(request);
            break;
        case RUN_SUBSCRIBE:
            SendCompetitors(request);
            break;
        case RM_LAPVIEW_ALL_ROWS:
        case RM_LAPVIEW_SECTION_RESULTS: {
            uint32_t runId = 0;
            request.Read(runId);
            // The reply carries the request's own type, which lets one case serve both; the zero
            // is the length of the empty list.
            Deliver(request.GetType(), [&](CMessage& m) { m.Write(runId).Write(uint32_t{0}); });
            break;
        }
        default:
            break;
        }
    }

    void OpenView(CMessage& request)
    {
        std::string name;
        uint32_t id = 0;
        request.ReadText(name).Read(id);
        const auto it = m_views.find(name);
        // A name without a definition gets no reply, and since Pump has moved past the request,
        // defining the view later does not open it.
        if (it == m_views.end())
            return;
        SView& view = it->second;
        // From here on SendRows reaches this client view. Two client views of one name have two
        // ids, and each gets its own copy of a row message.
        view.clientIds.push_back(id);
        Deliver(RM_VIEW_SUBSCRIBE, [&](CMessage& m) {
            m.Write(id).Write(uint32_t{0}).Write(static_cast<uint32_t>(view.columns.size()));
            for (size_t i = 0; i < view.columns.size(); ++i) {
                CTTColumn column(static_cast<uint32_t>(i), CTTColumn::kNoGroup, view.columns[i].type,
                                 view.columns[i].key, view.columns[i].key, 60, 0, 0);
                column.Serialize(m, false);
            }
        });
        Deliver(RM_VIEW_WHOLE, [&](CMessage& m) {
            m.Write(id).Write(uint32_t{0}).Write(static_cast<uint32_t>(view.rows.size()));
            for (const SViewRow& row : view.rows)
                WriteRow(m, view, row);
        });
    }

    void SendCompetitors(CMessage& request)
    {
        uint32_t runId = 0;
        request.Read(runId);
        const auto it = m_set.competitors.find(runId);
        Deliver(RUN_SUBSCRIBE, [&](CMessage& m) {
            m.Write(runId);
            const uint32_t count = it != m_set.competitors.end() ? static_cast<uint32_t>(it->second.size()) : 0;
            m.Write(count);
            for (uint32_t i = 0; i < count; ++i) {
                CBaseCompetitor competitor = it->second[i];
                competitor.Serialize(m, false);
            }
            const auto held = m_set.announcements.find(runId);
            const uint32_t announcements =
                held != m_set.announcements.end() ? static_cast<uint32_t>(held->second.size()) : 0;
            m.Write(announcements);
            for (uint32_t i = 0; i < announcements; ++i) {
                CBaseAnnouncement announcement = held->second[i];
                announcement.Serialize(m, false);
            }
        });
    }

    CRMComm& m_client;
    SentMessages& m_sent;
    SDataSet m_set;
    std::map<std::string, SView> m_views;
    // An index into the recorder's list, so the list may grow but must not be cleared or shortened
    // while this object is in use.
    size_t m_handled = 0;
};

}  // namespace ravelo::test
