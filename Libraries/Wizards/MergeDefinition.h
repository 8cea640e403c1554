#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ravelo {

class CRMComm;

// One run or merge a merge combines, with the filter that decides which of its competitors
// enter the merge. Owned by its definition.
class CMergeSelectedItem {
public:
    static constexpr int32_t kFilterAll = 0;
    static constexpr int32_t kFilterPoints = 1;
    static constexpr int32_t kFilterPosition = 2;
    static constexpr int32_t kFilterClass = 3;
    static constexpr int32_t kFilterQualified = 4;
    // A test on a field other than the class: only ever read from a stored text.
    static constexpr int32_t kFilterField = 5;

    explicit CMergeSelectedItem(uint32_t id) : m_id(id) {}

    uint32_t m_id;  // a run id (bit 30) or a merge id (bit 29)
    int32_t m_filter = kFilterAll;
    int32_t m_min = 1;
    int32_t m_max = 20;
    std::string m_field;
    std::vector<std::string> m_values;
};

// The console's editable form of a merge's definition: the text kept in the merge's parameter
// "XML", which the server's merge calculation reads. The one writer of that text in the console:
// the merge wizard, the result console's recalculation, the copy-group wizard and the points
// export all go through it. One instance per edit, GUI thread only.
class CMergeDefinition {
public:
    static constexpr uint32_t kNoId = 0xFFFFFFFF;
    static constexpr uint32_t kMergeIdBit = 0x20000000;
    static constexpr size_t kMaxItems = 51;
    static constexpr int32_t kNoDuplicate = 16;
    // Merge types (the merge's type byte).
    static constexpr int32_t kTypeBestLap = 1;
    static constexpr int32_t kTypeLaps = 2;
    static constexpr int32_t kTypePoints = 3;
    // Calculation methods.
    static constexpr int32_t kMethodMin = 0;
    static constexpr int32_t kMethodMax = 1;
    static constexpr int32_t kMethodAverage = 2;
    static constexpr int32_t kMethodSum = 3;
    static constexpr int32_t kMethodTeam = 4;
    // Qualification requirements of the merged result.
    static constexpr int32_t kRequireNone = 0;
    static constexpr int32_t kRequireBestLap = 1;
    static constexpr int32_t kRequireBestLapTopX = 2;
    static constexpr int32_t kRequireMinLapTime = 3;
    static constexpr int32_t kRequireLaps = 4;
    static constexpr int32_t kRequireLapsDown = 5;
    static constexpr int32_t kRequireMinLaps = 6;
    static constexpr int32_t kRequirePosition = 7;
    // Merge flag bits.
    static constexpr uint8_t kFlagCalculate = 0x02;
    static constexpr uint8_t kFlagCalculated = 0x04;

    CMergeDefinition();
    ~CMergeDefinition();
    CMergeDefinition(const CMergeDefinition&) = delete;
    CMergeDefinition& operator=(const CMergeDefinition&) = delete;

    void SetComm(CRMComm* comm) { m_comm = comm; }
    // A new merge for kNoId; else the merge's name, type, live value and definition, when the
    // client knows it.
    void Load(uint32_t mergeId, uint32_t eventId);
    // Queues the new or changed merge and sends the client's changes; false (nothing sent) when
    // the merge being changed is gone.
    bool Commit(int calculate, int live);

    // The item of that id, else a new one while fewer than kMaxItems exist, else null.
    CMergeSelectedItem* AddItem(uint32_t id);
    void RemoveItem(uint32_t id);
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    CMergeSelectedItem* GetItemAt(int index) const { return m_items[static_cast<size_t>(index)].get(); }

    void SetName(const std::string& name) { m_name = name; }
    void SetType(int32_t type) { m_type = type; }
    void SetDescending(int32_t descending) { m_descending = descending; }
    void SetDuplicate(int32_t key) { m_duplicate = key; }
    void SetMethod(int32_t key) { m_method = key; }
    void SetSameForAll(int32_t sameForAll) { m_sameForAll = sameForAll; }
    void SetBestX(int32_t bestX) { m_bestX = bestX; }
    void SetPercentage(const std::string& percentage) { m_percentage = percentage; }

    std::string BuildText() const;
    // Takes what a stored text says; a text without "MERGE" leaves everything as it was.
    void Parse(const std::string& text);

    const std::map<int32_t, std::string>& GetUniqueIdentifiers() const { return m_uniqueIdentifiers; }
    const std::map<int32_t, std::string>& GetMethods() const { return m_methods; }

    CRMComm* m_comm = nullptr;  // borrowed
    uint32_t m_eventId = kNoId;
    uint32_t m_mergeId = kNoId;
    std::string m_name;
    int32_t m_type = kTypeBestLap;
    int32_t m_descending = 0;
    int32_t m_duplicate = kNoDuplicate;
    int32_t m_method = kMethodMin;
    int32_t m_startNew = 0;  // asked on the wizard's finish page; not stored
    int32_t m_sameForAll = 0;
    int32_t m_bestX = -1;
    int32_t m_requirement = kRequireNone;
    std::string m_percentage;  // as typed
    int32_t m_positionLimit = -1;
    int32_t m_topX = 0;
    int64_t m_minLapTime = 0;
    int32_t m_minLaps = 0;
    int32_t m_keepNotQualified = 1;
    int32_t m_tieSolverType = 0;
    int32_t m_live = 0;
    // The first context of the commit: whoever asked for a new merge knows it by its add notice.
    int m_commitContext = 0;

private:
    std::string QualifiedRunAttribute(uint32_t runId, const char* key) const;

    std::map<int32_t, std::string> m_uniqueIdentifiers;
    std::map<int32_t, std::string> m_methods;
    std::vector<std::unique_ptr<CMergeSelectedItem>> m_items;
};

}  // namespace ravelo
