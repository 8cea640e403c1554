#pragma once
// The result views of one run or merge that an advanced report reads: opened at once through the
// result-manager client, sorted into table views and variable views, with a ready callback
// that fires once, the first time every view is complete after the callback was set. The
// definition step declares the tables and defines the variables of an engine job.
//
// Threads: the window thread (view notifications arrive there); the definition step runs on the
// thread that drives the job.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CBaseMerge;
class CBaseRun;
class CReportEngine;
class CRMComm;
class CTTView;

class RaveloPrintViewObserver : public CTTViewObserver {
public:
    static constexpr uint32_t kRunBit = 0x40000000;
    static constexpr uint32_t kMergeBit = 0x20000000;
    // Report kinds.
    static constexpr int kOtherMerge = 0;
    static constexpr int kRunResults = 1;
    static constexpr int kMergeRace = 2;
    static constexpr int kMergePoints = 3;
    static constexpr int kMergeQualify = 4;

    using ReadyCallback = std::function<void(RaveloPrintViewObserver&)>;

    RaveloPrintViewObserver(CRMComm* rmComm, uint32_t id);
    ~RaveloPrintViewObserver() override;

    // Arms the observer: the callback runs at the next whole-view notification at which all
    // views are complete, once.
    void SetReadyCallback(ReadyCallback callback);
    void OnViewUpdate(int code, CTTView& view) override;
    // Declares "LLStaticTable" and the table views (with tables), and defines the variables.
    void DefineData(CReportEngine& engine, int32_t job, bool withTables) const;

    void OnViewDeleted(CTTView& view) override;
    // The views still open, looked up by id: the client deletes views when the server closes
    // them or the link is reset.
    std::vector<CTTView*> GetTableViews() const { return Find(m_tableViews); }
    std::vector<CTTView*> GetVariableViews() const { return Find(m_variableViews); }
    std::vector<CTTView*> GetAllViews() const { return Find(m_allViews); }
    const std::vector<std::string>& GetViewNames() const { return m_viewNames; }
    int GetReportKind() const { return m_reportKind; }
    bool HasFired() const { return m_fired; }

private:
    void ConnectViews();
    std::vector<CTTView*> Find(const std::vector<uint32_t>& ids) const;

    CRMComm* m_rmComm;
    CBaseRun* m_run = nullptr;
    CBaseMerge* m_merge = nullptr;
    int m_reportKind = kOtherMerge;
    std::vector<std::string> m_viewNames;
    std::vector<uint32_t> m_tableViews;
    std::vector<uint32_t> m_variableViews;
    std::vector<uint32_t> m_allViews;
    ReadyCallback m_ready;
    bool m_fired = false;
    bool m_armed = false;
};

}  // namespace ravelo
