#pragma once
// The live-timing feed to the Veloridge online service: follows the event-wide views and the
// result views of one run, turns each into a JSON document behind a metadata header and posts the
// documents one at a time (POST, "application/json", the "Apikey:" header of the installation's
// key) to "VeloridgeFeedURL" of the profile.
//
// Event-wide views are sent as they change; the run information and the two result views (by
// position, and by class as "lgView_Results" with "SortType" 2 or 3) are polled once per timer
// period and sent together as one race document when one of them changed.
//
// A post that has no completion after 10 s is aborted and the same document posted again; every
// completion belongs to the document it posted, so none is lost or removed twice. A full queue
// (101 documents) takes a new document in place of a waiting one of the same view, or of the
// waiting race document; otherwise the new one is dropped, the first drop of a run logged.
// A certificate problem switches the feed off and holds its queue until it is switched on
// again. Header texts are written as JSON strings. Neither the key nor any password reaches a log or the
// status text.
//
// GUI thread: the dialog's timer, the view notifications and the request's notifications.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/Online/HttpConnStatus.h"
#include "framework/views/DMCommObserver.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CBaseRun;
class CDMComm;
class CHttpRequest;
class CRMComm;
class CTTView;

class CVeloridgeFeed : public CTTViewObserver, public CHttpConnStatus, public CDMCommObserver {
public:
    static constexpr size_t kMaxQueued = 101;
    static constexpr int64_t kBusyResetUs = 10'000'000;
    static constexpr uint32_t kNoId = 0xFFFFFFFF;

    CVeloridgeFeed(CRMComm* rmComm, CDMComm* dmComm);
    ~CVeloridgeFeed() override;

    void SetViewNames(int count, const char* const* names);
    void Enable(bool on);
    virtual void SetRun(CBaseRun* run);
    void OnTimer();
    const std::string& GetStatusText() const { return m_statusText; }
    uint32_t GetLastCompletionTick() const { return static_cast<uint32_t>(m_lastCompletionUs / 1000); }

    // CTTViewObserver
    void OnViewUpdate(int code, CTTView& view) override { OnNotifyData(code, &view); }
    void OnViewDeleted(CTTView& view) override;
    void OnNotifyData(int type, CTTView* view);
    // CHttpConnStatus
    void OnStatus(int32_t) override {}
    void OnProgress(uint32_t, uint32_t) override {}
    void OnDownloadComplete(int32_t success) override;
    void OnDownloadStarted() override {}
    void OnSecurityProblem(uint32_t code) override;
    // CDMCommObserver: message 288; the sixth value is the N6 server's.
    void OnConnectionSettings(const std::string&, const std::string&, const std::string&, const std::string&, uint32_t,
                              uint32_t serverValue, uint32_t) override;

    // For the page and the tests.
    bool IsEnabled() const { return m_enabled; }
    bool IsBusy() const { return m_busy; }
    size_t GetQueueLength() const { return m_queue.size(); }
    const std::string& GetQueued(size_t index) const { return m_queue[index].m_text; }
    const std::string& GetComputerId() const { return m_computerId; }
    std::string BuildMetadata(const std::string& viewName) const;

    static const char* SecurityProblemName(uint32_t code);
    // The race document: the header, then the three views' JSON members (each may be empty).
    static void ComposeRaceDocument(std::string& document, const std::string& header, const std::string& runInfo,
                                    const std::string& results, const std::string& classResults);

private:
    struct SDocument {
        uint64_t m_id;
        std::string m_view;  // the view in the header
        std::string m_text;
    };

    void SetStatus(const std::string& text);
    void SubscribeViews();
    void UnsubscribeViews();
    void BuildRaceDocument();
    void Enqueue(const std::string& view);
    void SendNext();
    // The operator's notification of a failed upload.
    void NotifyUploadError();
    void Log(const std::string& text, uint32_t priority);

    CRMComm* m_rmComm;
    CDMComm* m_dmComm;
    std::unique_ptr<CHttpRequest> m_request;
    CBaseRun* m_run = nullptr;
    int64_t m_lastCompletionUs = 0;
    int64_t m_postStartUs = 0;
    uint32_t m_runId = kNoId;
    uint32_t m_eventId = kNoId;
    uint32_t m_trackId = kNoId;
    uint32_t m_serverValue = kNoId;
    std::string m_statusText;
    std::string m_pendingResult;
    std::string m_lastResult;
    std::string m_pendingClassResult;
    std::string m_lastClassResult;
    std::string m_pendingRunInfo;
    std::string m_computerId;
    std::string m_url;
    std::string m_apiKey;
    bool m_enabled = false;
    bool m_errorReported = false;
    bool m_dropping = false;
    bool m_securityStop = false;  // a certificate or redirect problem: no posts until Enable(true)
    std::vector<std::string> m_viewNames;
    CTTView* m_resultView = nullptr;
    CTTView* m_classResultView = nullptr;
    std::string m_document;
    std::deque<SDocument> m_queue;
    uint64_t m_nextId = 1;
    uint64_t m_postedId = 0;  // the document of the running post
    bool m_busy = false;
};

}  // namespace ravelo
