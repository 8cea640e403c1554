#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ravelo {

class CDataManager;
class CDMEvent;
class CDMEventList;
class CDMRun;
class CDMRunList;
class CDMStoredObject;
class CMessage;
class CXmlDocument;

// The structure below an event as one XML document: its groups (sub-events), the competitors of
// each group, the runs of each group and the competitors of each run. 289 exports the document
// of an event, 288 merges a document into an event: groups and runs are found by name and
// competitors by registration, what is missing is created, nothing is deleted, and a run that
// was started or has results keeps its properties. A run's "eventdatediff" (its start day less
// the event's start day) places it on the target event's date at its own time of day.
//
//   <groups>
//     <group name=".." description="..">
//       <competitors><competitor registration=".." .../></competitors>
//       <runs><run name=".." ... eventdatediff="0"><competitors>..</competitors></run></runs>
//     </group>
//   </groups>
//
// Events and runs are subscribed on the data manager's own behalf while their competitors are
// read or written, which loads them; leaving saves and unloads them unless clients follow them.
//
// Used only on the data manager's thread; keeps no state between messages.
class CDMGroupExchange {
public:
    CDMGroupExchange(CDataManager& manager, CDMEventList& events, CDMRunList& runs);
    ~CDMGroupExchange();
    CDMGroupExchange(const CDMGroupExchange&) = delete;
    CDMGroupExchange& operator=(const CDMGroupExchange&) = delete;

    // 288 import, 289 export; the reply, or null for another type, an unknown event or (288) a
    // text that is no document with a top-level "groups".
    CMessage* OnMessage(CMessage& request);
    CMessage* OnImport(CMessage& request);
    CMessage* OnExport(CMessage& request);

    // (run day) - (event start day), both whole days of unsigned second counts.
    static int64_t EventDateDiff(uint32_t runDateTime, uint32_t eventStartDate);
    // The run start that a diff gives on the event's date, keeping the run's time of day; none
    // when that start is not a date the run can hold (before 1970 or past the 32-bit seconds).
    static std::optional<uint32_t> ShiftedStart(int64_t diff, uint32_t eventStartDate, uint32_t runDateTime);

private:
    void WriteGroups();
    void WriteEventCompetitors(CDMEvent& group);
    void WriteRuns();
    void WriteRunCompetitors(CDMRun& run);
    void ReadGroups();
    void ReadEventCompetitors(CDMEvent& group);
    void ReadRuns();
    void ReadRunCompetitors(CDMRun& run);

    CDataManager& m_manager;
    CDMEventList& m_events;
    CDMRunList& m_runs;
    std::unique_ptr<CXmlDocument> m_document;
    uint32_t m_targetEventId = 0;
    uint32_t m_groupId = 0;
    uint32_t m_runId = 0;
};

}  // namespace ravelo
