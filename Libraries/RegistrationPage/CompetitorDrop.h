#pragma once
// Competitors dropped on a group or a run, one by one: a competitor whose registration the target
// holds already is updated only after the operator's answer (asked once per competitor, or once
// for all with the answers for all), and one whose first transponder another registered
// competitor of the target holds is refused. The answer for all lives for one drop; the caller
// commits after the last one.
//
// Thread: the GUI thread.
#include <cstdint>
#include <vector>

class QWidget;

namespace ravelo {

class CBaseCompetitor;
class CModifyCompetitor;
class CRMComm;

// One past the highest start position in use in the run's competitors (1 for none).
uint32_t NextStartPosition(CRMComm& comm, uint32_t run);

class CCompetitorDrop {
public:
    // The question's answers (CQuestionDialog).
    static constexpr int kYes = 6;
    static constexpr int kNo = 7;
    static constexpr int kYesToAll = 8;
    static constexpr int kNoToAll = 9;
    static constexpr int kCancel = 2;

    // The tree's drop reports a cancelled drop and names the transponder it refuses; the list's
    // drop does neither and words the refusal for a group; the database list's additions word the
    // question for a group too.
    enum class EStyle { kTree, kList, kDatabase };
    static constexpr uint32_t kNoTarget = 0xFFFFFFFF;
    static constexpr uint32_t kDatabaseOwner = 0x80000000;

    CCompetitorDrop(CRMComm& comm, uint32_t targetId, QWidget* parent, EStyle style = EStyle::kTree)
        : m_comm(comm), m_target(targetId), m_parent(parent), m_style(style)
    {
    }

    // The target's change copy the competitor went into (created: a new competitor); null when it
    // was skipped or refused.
    CModifyCompetitor* Add(const CBaseCompetitor& dropped, bool* created = nullptr);
    // The operator cancelled the drop at a question.
    bool IsCancelled() const { return m_answer == kCancel; }

    // The database competitors of those ids added to the target in turn, committed once at the
    // end; a run's additions are copied into its group as well (a copy of the same registration
    // updated, looked up in the group as stored: the group's competitors are waited for when the
    // client does not hold them yet). The list's style numbers new run competitors after the run's last start
    // position; the database's leaves that to the run's list. Without a target (kNoTarget) the
    // operator is told that nothing can be added.
    static void AddDatabaseCompetitors(CRMComm& comm, uint32_t target, const std::vector<uint32_t>& keys,
                                       QWidget* parent, EStyle style);

private:
    // The operator's answer for a competitor the target holds (a remembered one without asking).
    int Ask(const CBaseCompetitor& dropped);
    bool IsRun() const;

    CRMComm& m_comm;
    uint32_t m_target;
    QWidget* m_parent;
    EStyle m_style;
    int m_answer = 0;
};

}  // namespace ravelo
