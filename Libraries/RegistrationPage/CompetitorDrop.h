#pragma once
// Competitors dropped on a group or a run, one by one: a competitor whose registration the target
// holds already is updated only after the operator's answer (asked once per competitor, or once
// for all with the answers for all), and one whose first transponder another registered
// competitor of the target holds is refused. The answer for all lives for one drop; the caller
// commits after the last one.
//
// Thread: the GUI thread.
#include <cstdint>

class QWidget;

namespace ravelo {

class CBaseCompetitor;
class CRMComm;

class CCompetitorDrop {
public:
    // The question's answers (CQuestionDialog).
    static constexpr int kYes = 6;
    static constexpr int kNo = 7;
    static constexpr int kYesToAll = 8;
    static constexpr int kNoToAll = 9;
    static constexpr int kCancel = 2;

    CCompetitorDrop(CRMComm& comm, uint32_t targetId, QWidget* parent)
        : m_comm(comm), m_target(targetId), m_parent(parent)
    {
    }

    // True when the competitor went into the target's change set.
    bool Add(const CBaseCompetitor& dropped);
    // The operator cancelled the drop at a question.
    bool IsCancelled() const { return m_answer == kCancel; }

private:
    // The operator's answer for a competitor the target holds (a remembered one without asking).
    int Ask(const CBaseCompetitor& dropped);
    bool IsRun() const;

    CRMComm& m_comm;
    uint32_t m_target;
    QWidget* m_parent;
    int m_answer = 0;
};

}  // namespace ravelo
