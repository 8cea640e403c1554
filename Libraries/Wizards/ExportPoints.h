#pragma once
// The points export: one run's or one merge's result as a championship round, the "round" element
// with its "result"s and, per competitor, the position and points reached in each of them. Built
// from live data once the run's or merge's results view has delivered; written to a file, or only
// kept as text for the championship console's new round. Qt-free; GUI thread only.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/data/Subjects.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CBaseMerge;
class CBaseRun;
class CRMComm;
class CTTView;
class CXmlDocument;

class CExportPoints : public CTTViewObserver, public CCompetitorsObserver, public CMergeRowsObserver {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr uint32_t kRunBit = 0x40000000;
    static constexpr uint32_t kMergeBit = 0x20000000;
    // A results view that has not delivered by then (a run or merge gone meanwhile) ends the
    // export as failed.
    static constexpr std::chrono::seconds kViewTimeout{10};
    // The longest short name of a merged run.
    static constexpr size_t kMaxShortName = 15;

    CExportPoints() = default;
    // Leaves the view and the subjects it observes.
    ~CExportPoints() override;
    CExportPoints(const CExportPoints&) = delete;
    CExportPoints& operator=(const CExportPoints&) = delete;

    void SetComm(CRMComm* comm) { m_pComm = comm; }
    void SetId(uint32_t id) { m_id = id; }
    void SetFileName(const std::string& path) { m_fileName = path; }
    void SetTextOnly(bool textOnly) { m_textOnly = textOnly; }
    uint32_t GetId() const { return m_id; }
    CRMComm* GetComm() const { return m_pComm; }
    bool IsTextOnly() const { return m_textOnly; }

    // Observes the run's competitors (or the merge's rows and its runs' competitors) and opens the
    // results view; the text is built (and written) at the view's first delivery. Started again
    // after a failed write, it writes the text it holds at once.
    void Start(Clock::time_point now = Clock::now());
    // The round of the run or merge as it stands; kept as the text.
    std::string BuildText();
    bool IsDone() const { return m_done; }
    // The file could not be written at the last try; nothing is done until Start again.
    bool HasWriteFailed() const { return m_writeFailed; }
    // True once the view has not delivered within kViewTimeout of Start.
    bool CheckTimeout(Clock::time_point now = Clock::now());
    const std::string& GetText() const { return m_text; }

    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void Update(int action, CCompetitorsSubject* subject, int, int) override;
    void Update(int action, CMergeRowsSubject* subject, int, int) override;

private:
    // The view has delivered, and the competitor lists and merge rows the round reads are held.
    bool Ready() const;
    void Proceed();
    void BuildAndWrite();
    bool WriteFile();
    void AddRound(CXmlDocument& document, uint32_t eventId);
    void AddRunResult(CXmlDocument& document, const CBaseRun& run);
    void AddMergeResult(CXmlDocument& document, CBaseMerge& merge);

    CRMComm* m_pComm = nullptr;  // not owned
    uint32_t m_id = 0xFFFFFFFF;
    std::string m_fileName;
    bool m_textOnly = false;
    bool m_done = false;
    bool m_writeFailed = false;
    bool m_started = false;
    bool m_timedOut = false;
    Clock::time_point m_startedAt{};
    std::string m_text;
    CTTView* m_pView = nullptr;  // observed, owned by the client's view list
    bool m_viewUpdated = false;
    bool m_rowsReported = false;
    std::vector<CCompetitorsSubject*> m_awaited;   // the competitor lists read, not owned
    std::vector<CCompetitorsSubject*> m_reported;  // those that have reported since
};

}  // namespace ravelo
