#pragma once
// The starting grid of one run (the target), computed from a result, by rule or at random and
// written into the target's competitors: start position, grid comment and, with sandbagging, a
// minimum lap time; then the run is marked "StartingGridCreated". It works only through the
// result-manager client: the placements go out as change sets and commits, and the result-based
// and inverse methods continue from the views' and competitor lists' notifications. A grid is
// written at most once. Lives with the starting-grid wizard on the GUI thread; Qt-free.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/data/Subjects.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CBaseCompetitor;
class CModifyCompetitor;
class CRMComm;
class CTTView;

class CStartingGridCreator : public CTTViewObserver, public CCompetitorsObserver, public CMergeRowsObserver {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr uint32_t kNone = 0xFFFFFFFF;
    static constexpr int64_t kNoValue = 0x7FFFFFFFFFFFFFFF;
    // A source that has not answered by then ends the creation as failed.
    static constexpr std::chrono::seconds kAnswerTimeout{10};

    // Grid methods, the values the wizard's method combo stores.
    static constexpr uint8_t kOnResult = 0;
    static constexpr uint8_t kEvenOdd = 1;
    static constexpr uint8_t kRandom = 2;
    static constexpr uint8_t kManual = 3;
    static constexpr uint8_t kInverse = 4;
    static constexpr uint8_t k2ndBest = 5;

    CStartingGridCreator() = default;
    // Detaches the views and leaves the competitor lists.
    ~CStartingGridCreator() override;
    CStartingGridCreator(const CStartingGridCreator&) = delete;
    CStartingGridCreator& operator=(const CStartingGridCreator&) = delete;

    // Keeps the client and reads "Enable Sandbagging" and "Sandbagging Time" (absent: 0).
    void Init(CRMComm* comm);
    // -1 is ignored; a merge id sets the source instead.
    void SetTarget(uint32_t id);
    void SetSource(uint32_t id) { m_source = id; }
    void SetSecondSource(uint32_t id) { m_secondSource = id; }
    uint32_t GetTarget() const { return m_target; }
    uint32_t GetSource() const { return m_source; }
    uint32_t GetSecondSource() const { return m_secondSource; }

    // Builds the grid with the current settings: Random and Manual finish at once when the
    // competitor lists they need are held, the others once the result manager has answered.
    void Create(Clock::time_point now = Clock::now());
    bool IsDone() const { return m_done != 0; }
    // True once the creation has ended without a grid: nothing awaited came within
    // kAnswerTimeout of Create. Nothing is written after that.
    bool CheckTimeout(Clock::time_point now = Clock::now());
    bool HasFailed() const { return m_failed; }

    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void Update(int action, CCompetitorsSubject* subject, int value1, int value2) override;
    void Update(int, CMergeRowsSubject*, int, int) override {}

    // Set by the wizard's pages.
    uint8_t m_method = kOnResult;
    int m_byClass = 0;
    int m_qualifiedOnly = 0;
    int m_onlyUseCompetitorsInRun = 0;
    int m_preset = 0;

private:
    bool IsRun(uint32_t id) const;
    bool IsMerge(uint32_t id) const;
    // Whether the target's and the run sources' competitor lists are held.
    bool ListsHeld() const;
    void Proceed();
    void OpenFirstView();
    CTTView* OpenSourceView(uint32_t owner);
    // Reads a view that has its rows already.
    void TakeReadyView(CTTView* view);
    void SetBestColumn(CTTView& view, uint32_t owner, const char* key);
    void PlaceRows(CTTView& view);
    void PlaceOddRows(CTTView& view);
    void PlaceEvenRows(CTTView& view);
    // The walk of the view's rows shared by the placements; place returns whether it placed.
    template <class Place>
    void WalkRows(CTTView& view, Place&& place);
    bool PlaceCompetitor(uint32_t owner, uint32_t competitorId, uint16_t position, const std::string& text,
                         int64_t value);
    // The owner's competitors without the hidden flag, in container order.
    std::vector<CBaseCompetitor*> Competitors(uint32_t owner);
    // Positions 1, 2, ... in list order, comments emptied; then the commit and Finish.
    void Number(const std::vector<CModifyCompetitor*>& grid);
    void Shuffle(std::vector<CModifyCompetitor*>& list);
    void CreateManual();
    void CreateRandom();
    void CreateRandomByClass();
    void CreateInverse();
    void Finish();

    CRMComm* m_comm = nullptr;
    uint32_t m_target = kNone;
    uint32_t m_source = kNone;
    uint32_t m_secondSource = kNone;
    CCompetitorsSubject* m_watchedRun = nullptr;  // the inverse method's source list, not owned
    CTTView* m_firstView = nullptr;               // observed, not owned
    CTTView* m_secondView = nullptr;
    int m_done = 0;
    bool m_created = false;
    bool m_failed = false;
    bool m_placing = false;
    Clock::time_point m_started{};
    int m_bestColumn = -1;
    int m_sandbaggingEnabled = 0;
    int64_t m_sandbaggingTime = 0;
    int m_sandbaggingColumn = -1;
    int m_firstViewDone = 0;
    int m_secondViewDone = 0;
    std::map<std::string, int> m_classCounts;
    // The competitor lists that have reported since the creator attached to them.
    std::vector<CCompetitorsSubject*> m_reported;
    // The first source's rows of the even/odd grid, placed with the second's.
    struct SKeptRow {
        uint32_t id;
        std::string text;
    };
    std::vector<SKeptRow> m_oddRows;
    // Views that updated while the competitor lists were still on their way.
    std::vector<CTTView*> m_pendingViews;
};

}  // namespace ravelo
