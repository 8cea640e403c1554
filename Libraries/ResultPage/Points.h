#pragma once
// The points wizard's assignment for one run or merge: the scheme chosen for each class group,
// the points each row of the result view gets from its position within its group, and the
// choice kept in the run's or merge's "PointsScheme" parameter (and, for live points, the
// schemes' texts on the run). What the rows, the parameter and the texts held before the first
// commit is kept, so that a cancelled wizard can put it back.
//
// Threads: the thread of the result-manager client and its views (the console's window thread).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CModifyRun;
class CPointsScheme;
class CRMComm;
class CTTView;

class CPoints : public CTTViewObserver {
public:
    static constexpr uint32_t kRunBit = 0x40000000;
    static constexpr uint32_t kMergeBit = 0x20000000;
    static constexpr const char* kParameter = "PointsScheme";

    explicit CPoints(uint32_t contextId) : m_contextId(contextId) {}
    ~CPoints() override;

    void SetComm(CRMComm* comm) { m_pComm = comm; }
    CRMComm* GetComm() const { return m_pComm; }
    uint32_t GetContextId() const { return m_contextId; }
    bool IsRun() const { return (m_contextId & kRunBit) != 0; }
    bool IsMerge() const { return !IsRun() && (m_contextId & kMergeBit) != 0; }

    void ClearGroups() { m_groups.clear(); }
    // A key given twice keeps the later scheme. The scheme belongs to the caller's list.
    void AddGroup(const std::string& key, const CPointsScheme* scheme) { m_groups[key] = scheme; }
    const std::map<std::string, const CPointsScheme*>& GetGroups() const { return m_groups; }
    void SetLive(bool live) { m_bLive = live; }
    bool IsLive() const { return m_bLive; }

    // A new view of the run's or merge's results (the one before deleted), observed; the points are given on its first
    // update. Nothing for a run or merge that is not there.
    void OpenView();
    CTTView* GetOpenView() const { return m_pView; }
    bool IsDone() const { return m_bDone; }

    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

    // The rows of the group's classes counted together, positions in view order; committed.
    void AssignPoints(CTTView& view, const std::string& key, const CPointsScheme& scheme);
    // The document of the groups into "PointsScheme", the live texts on a run; committed.
    void StoreAssignment();
    // With live set, each group's scheme text goes on the run change under its key; the texts
    // under other keys stay. Without, the run keeps what it carries.
    void SetLiveSchemes(CModifyRun& run, bool live) const;

    // The assignment document: ASSIGN with PERCLASS, one POINTS (CLASS, SCHEME) per group.
    std::string BuildAssignmentDocument() const;
    // A group key's class names: split at TAB, a trailing TAB adds none, an empty key is one
    // empty name.
    static std::vector<std::string> SplitKey(const std::string& key);

    // Something was committed since the wizard opened.
    bool HasCommitted() const { return m_bSaved; }
    // Commits back what the rows, the parameter and the run's texts held before the first commit.
    void RestoreCommitted();

private:
    // Stops observing the open view and deletes it.
    void ReleaseView();
    // Before the first change of the wizard: the parameter and the run's texts.
    void SaveContext();

    CRMComm* m_pComm = nullptr;
    CTTView* m_pView = nullptr;  // the client's
    const uint32_t m_contextId;
    int m_classColumn = -1;
    std::map<std::string, const CPointsScheme*> m_groups;
    bool m_bDone = false;
    bool m_bLive = false;

    bool m_bSaved = false;
    bool m_bHadParameter = false;
    std::string m_savedParameter;
    std::map<std::string, std::vector<char>> m_savedTexts;
    std::map<uint32_t, double> m_savedPoints;  // row key: points before the first assignment
};

}  // namespace ravelo
