/*
 * Turns view contents into JSON documents, queues them and posts them one after another. Documents
 * arise on two paths: OnNotifyData handles view notifications, while OnTimer compares the texts of
 * the two result views with the last ones seen and joins changes with waiting run information into
 * one race document. SendNext posts the front of the queue, and OnDownloadComplete decides whether
 * that document leaves it. m_busy marks the one running post and is shared by all these steps.
 * Subscribing needs the view names first, then both an enabled feed and a run, in either order.
 */
#include "Libraries/Online/VeloridgeFeed.h"

#include <cstdio>

#include "Libraries/Online/HttpForm.h"
#include "Libraries/Online/HttpRequest.h"
#include "Libraries/Online/OnlineLanguageTexts.h"
#include "Libraries/Online/OnlineSettings.h"
#include "console/controls/Profile.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyNotification.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/DMComm.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "platform/SteadyClock.h"
#include "platform/SystemClock.h"

namespace ravelo {

namespace {

constexpr const char* kLogKey = "veloridgefeed";
constexpr const char* kResults = "lgView_Results";
constexpr const char* kResultsByClass = "lgView_ResultsByClass";
constexpr const char* kRunInfo = "lgView_RunInfo";
constexpr const char* kRace = "Race";
constexpr uint8_t kRaceRun = 2;

// Removes each occurrence found, not just a leading one: "lgView_ResultsByClass" becomes
// "ResultsByClass". The search resumes at the place of the erasure, because the text behind it has
// moved there.
std::string WithoutViewPrefix(std::string name)
{
    const std::string prefix = "lgView_";
    for (size_t at = name.find(prefix); at != std::string::npos; at = name.find(prefix, at))
        name.erase(at, prefix.size());
    return name;
}

}  // namespace

CVeloridgeFeed::CVeloridgeFeed(CRMComm* rmComm, CDMComm* dmComm) : m_rmComm(rmComm), m_dmComm(dmComm)
{
    const SOnlineSettings settings = ReadOnlineSettings();
    m_url = AppProfile().GetProfileString("Modules\\Distribution", "VeloridgeFeedURL",
                                          "https://" + settings.m_distributorHost + "/api/raveloview");
    m_apiKey = settings.m_apiKey;
    Log("VeloridgeFeed URL: " + m_url, 50);
    m_request = std::make_unique<CHttpRequest>(HttpLimits::kShortAnswer);
    m_lastCompletionUs = platform::SteadyMicroseconds();
    SetStatus(TranslateOnlineText("lgLabel_Idle"));
    m_computerId = MachineIdText();
    if (m_dmComm != nullptr) {
        AttachComm(m_dmComm);
        // Starting value only; OnConnectionSettings replaces it when the settings change.
        m_serverValue = m_dmComm->GetConnectionSettings().m_applianceInUse;
    }
    // Documents are put together in this one buffer and copied into the queue, so its capacity of
    // 1 MiB is kept from one document to the next.
    m_document.reserve(1 << 20);
}

CVeloridgeFeed::~CVeloridgeFeed()
{
    // The request goes first, so that no notification of a running post reaches a half-destroyed feed.
    m_request.reset();
    UnsubscribeViews();
}

void CVeloridgeFeed::Log(const std::string& text, uint32_t priority)
{
    if (m_rmComm != nullptr)
        m_rmComm->WriteLog(kLogKey, text, priority, 0);
}

void CVeloridgeFeed::SetStatus(const std::string& text)
{
    // The text is stored with its label in front, so callers pass the bare state.
    m_statusText = TranslateOnlineText("lgLabel_Status") + ": " + text;
}

// Names are added to those already set, and a later SubscribeViews call is what makes them take
// effect.
void CVeloridgeFeed::SetViewNames(int count, const char* const* names)
{
    for (int i = 0; i < count; ++i)
        m_viewNames.emplace_back(names[i]);
}

// Switching on lifts the stop set by OnSecurityProblem; switching off leaves it as it is. The
// queue is not touched either way, and nothing is posted from here: waiting documents go with the
// next SendNext call.
void CVeloridgeFeed::Enable(bool on)
{
    m_enabled = on;
    if (on)
        m_securityStop = false;
    SetStatus(TranslateOnlineText("lgLabel_Idle"));
    if (on)
        SubscribeViews();
    else
        UnsubscribeViews();
    Log(std::string("QUELTO Live Rezoze Feed is ") + (on ? "enabled" : "disabled"), 50);
}

// A null run is ignored and the earlier one stays. The ids are copied because the metadata needs
// them even after m_run has been cleared at the end of the run. A run without a track gets kNoId,
// which appears in the header as "4294967295".
void CVeloridgeFeed::SetRun(CBaseRun* run)
{
    if (run == nullptr)
        return;
    m_runId = run->GetId();
    m_eventId = run->GetEventId();
    m_trackId = run->GetTrack() != nullptr ? run->GetTrack()->GetId() : kNoId;
    m_run = run;
    if (m_enabled)
        SubscribeViews();
}

void CVeloridgeFeed::SubscribeViews()
{
    if (m_run == nullptr || m_rmComm == nullptr)
        return;
    // Old views are detached first, so that a new run or a repeated Enable(true) does not leave
    // views of the previous subscription attached.
    UnsubscribeViews();
    const uint8_t runType = m_run->GetType();
    for (const std::string& configured : m_viewNames) {
        CParameters parameters;
        parameters.SetUInt("UniqueID", m_runId);
        parameters.SetUInt("EventID", m_eventId);
        parameters.SetUInt("TrackID", m_trackId);
        parameters.SetUInt("UseStandardizedLocale", 1);
        std::string name = configured;
        // The server has no view of that name: it is the result view sorted by class.
        if (name == kResultsByClass) {
            name = kResults;
            // Race runs ask for sort type 2, other runs for 3. Both count as the class result
            // further down.
            parameters.SetUInt("SortType", runType == kRaceRun ? 2 : 3);
        }
        CTTView* view = m_rmComm->GetView(name, false, parameters, 0);
        if (name == kResults) {
            // Both result views now carry the same name, so only the sort type tells them apart.
            // The pointers kept here are what OnTimer polls.
            const int64_t sortType = parameters.GetInt64OrMax("SortType");
            if (sortType == 2 || sortType == 3)
                m_classResultView = view;
            else
                m_resultView = view;
            view->SetSortColumn("lgHeader_Pos", true);
        }
        AttachView(view);
    }
}

void CVeloridgeFeed::OnViewDeleted(CTTView& view)
{
    // The client's views go with its data when the server goes.
    if (m_resultView == &view)
        m_resultView = nullptr;
    if (m_classResultView == &view)
        m_classResultView = nullptr;
}

void CVeloridgeFeed::UnsubscribeViews()
{
    // The base's own list: a view the client deleted meanwhile has left it already.
    const std::vector<CTTView*> followed = GetViews();
    // The loop runs over a copy, so changes to the base's list during detaching cannot disturb it.
    // The last seen result texts are not cleared below: after a new subscription, a result equal
    // to the last one seen is not queued again.
    for (CTTView* view : followed)
        DetachView(view);
    m_pendingResult.clear();
    m_pendingClassResult.clear();
    m_pendingRunInfo.clear();
    m_resultView = nullptr;
    m_classResultView = nullptr;
    // A post still running goes on: the service may have its document already, and its success
    // removes that document alone, so that it is not posted a second time.
}

// Returns the opening of a document: the outer brace, the metadata object and a trailing comma.
// The caller must add at least one member and the closing brace. Free texts go through EscapeJson;
// the ids are written as decimal numbers in quotes.
std::string CVeloridgeFeed::BuildMetadata(const std::string& viewName) const
{
    std::string user;
    if (m_rmComm != nullptr)
        m_rmComm->GetData()->GetParameterSet().GetString("veloridge_upload_name", user);
    const std::string software =
        g_pPackage != nullptr ? g_pPackage->GetProductName() + " " + g_pPackage->GetVersionText() : std::string(" ");
    // The system clock's UTC date, and the time of day of the program clock (local, with the time base).
    char date[32];
    FormatDateTime(date, sizeof date, "%d-%m-%Y", platform::UtcMicroseconds() / 1'000'000, true);
    char time[32];
    const uint32_t decimals = static_cast<uint32_t>(TimeDecimals[0].load());
    // Without a formatted time the buffer is emptied, so "TOD" then holds the date and a trailing
    // space.
    if (FormatTime(time, sizeof time, GetCurrentTimeMicros(), true, decimals, false) == nullptr)
        time[0] = 0;
    std::string header = "{\n\"metadata\":{\"user\":\"" + EscapeJson(user) + "\",\"software\":\"" +
                         EscapeJson(software) + "\",\"view\":\"" + EscapeJson(viewName) + "\",\"trackID\":\"" +
                         std::to_string(m_trackId) + "\",\"eventID\":\"" + std::to_string(m_eventId) +
                         "\",\"runID\":\"" + std::to_string(m_runId) + "\",\"computerID\":\"" +
                         EscapeJson(m_computerId) + "\",\"N6ServerMAC\":\"" + std::to_string(m_serverValue) +
                         "\",\"TOD\":\"" + date + " " + time + "\"},\n";
    return header;
}

void CVeloridgeFeed::OnNotifyData(int, CTTView* view)
{
    if (!m_enabled || view == nullptr)
        return;
    const std::string& name = view->GetName();
    // Result views are left to OnTimer, which limits them to one document per period however often
    // they change.
    if (name == kResults)
        return;
    std::string text = view->ToJson();
    if (name == kRunInfo) {
        m_pendingRunInfo = std::move(text);
        // The run information of a run that is no longer active is queued at once. This must come
        // before UnsubscribeViews, which clears the pending texts. With m_run null, enabling the
        // feed again subscribes nothing until SetRun names a new run.
        if (m_run != nullptr && !m_run->IsActive()) {
            BuildRaceDocument();
            SendNext();
            m_run = nullptr;
            UnsubscribeViews();
        }
        return;
    }
    const std::string header = WithoutViewPrefix(name);
    m_document = BuildMetadata(header);
    m_document += text;
    // Closes the brace opened by BuildMetadata; the view's text stands between them as members of
    // the outer object.
    m_document += "}";
    Enqueue(header);
    SendNext();
}

void CVeloridgeFeed::OnTimer()
{
    if (m_resultView != nullptr) {
        std::string text = m_resultView->ToJson();
        // Only a text that differs from the last one seen becomes pending, so an unchanged view
        // costs a comparison but no post.
        if (text != m_lastResult) {
            m_lastResult = text;
            m_pendingResult = std::move(text);
        }
    }
    if (m_classResultView != nullptr) {
        std::string text = m_classResultView->ToJson();
        if (text != m_lastClassResult) {
            m_lastClassResult = text;
            m_pendingClassResult = std::move(text);
        }
    }
    // A post without an answer for 10 s is given up: its request goes (detaching it, so that its
    // late completion reaches nobody) and the same document is posted again.
    const int64_t now = platform::SteadyMicroseconds();
    // The wait counts from the later of the last completion and the post's start. With a
    // completion at 49 s and a start at 50 s, the first timer call after 60 s gives up. Clearing
    // m_busy lets SendNext below post the front again.
    if (m_busy && now - std::max(m_lastCompletionUs, m_postStartUs) > kBusyResetUs) {
        m_request = std::make_unique<CHttpRequest>(HttpLimits::kShortAnswer);
        m_busy = false;
    }
    BuildRaceDocument();
    // Runs whether or not the feed is enabled, so documents queued before it was switched off
    // still go out, and a failed post is tried again here.
    SendNext();
}

void CVeloridgeFeed::BuildRaceDocument()
{
    // Nothing changed since the last race document, so none is queued.
    if (m_pendingRunInfo.empty() && m_pendingResult.empty() && m_pendingClassResult.empty())
        return;
    // Parts without a change stay empty: if only the run information is pending, the document ends
    // with "ResultView":{},"ResultByClassView":{}}.
    ComposeRaceDocument(m_document, BuildMetadata(kRace), m_pendingRunInfo, m_pendingResult, m_pendingClassResult);
    Enqueue(kRace);
    m_pendingRunInfo.clear();
    m_pendingResult.clear();
    m_pendingClassResult.clear();
}

void CVeloridgeFeed::ComposeRaceDocument(std::string& document, const std::string& header, const std::string& runInfo,
                                         const std::string& results, const std::string& classResults)
{
    document = header;
    document += "\"RunInfoView\":{";
    document += runInfo;
    document += "},\"ResultView\":{";
    document += results;
    document += "},\"ResultByClassView\":{";
    document += classResults;
    // The first brace closes the class result, the second the object opened in the header.
    document += "}}";
}

// Takes the text from m_document, which the caller must have filled; view is the name under which
// a later document can replace this one.
void CVeloridgeFeed::Enqueue(const std::string& view)
{
    if (m_queue.size() < kMaxQueued) {
        m_queue.push_back({m_nextId++, view, m_document});
        m_dropping = false;
        return;
    }
    // Full: the newest state of a view replaces its older waiting one. The front is in flight
    // while busy and stays.
    const auto replace = [&](const std::string& wanted) {
        for (size_t i = m_busy ? 1 : 0; i < m_queue.size(); ++i) {
            if (m_queue[i].m_view == wanted) {
                // The new document takes over the old one's place in the queue but gets its own
                // id, since completions remove documents by id.
                m_queue[i] = {m_nextId++, view, m_document};
                return true;
            }
        }
        return false;
    };
    if (replace(view) || replace(kRace)) {
        m_dropping = false;
        return;
    }
    // Logged once per unbroken series of drops; the next document accepted ends the series.
    if (!m_dropping)
        Log("QUELTO Live Rezoze Feed queue full: documents are dropped", 50);
    m_dropping = true;
}

// Does nothing while a post runs, so it may be called after any event that could allow the next
// one.
void CVeloridgeFeed::SendNext()
{
    if (m_queue.empty() || m_busy || m_securityStop)
        return;
    const SDocument& next = m_queue.front();
    CHttpForm form;
    form.m_raw = 1;
    form.AddField("", next.m_text);
    const int32_t result = m_request->Send(this, m_url, &form, 1, "Apikey:" + m_apiKey + "\r");
    // The post did not start: m_busy stays false and the document stays at the front, to be tried
    // at the next call.
    if (result < 0) {
        char text[128];
        std::snprintf(text, sizeof text, "QUELTO Live Rezoze Feed upload result views error: %ld",
                      static_cast<long>(result));
        Log(text, 10);
        return;
    }
    m_postedId = next.m_id;
    m_postStartUs = platform::SteadyMicroseconds();
    m_busy = true;
}

void CVeloridgeFeed::OnDownloadComplete(int32_t success)
{
    m_lastCompletionUs = platform::SteadyMicroseconds();
    // Read before it is cleared: a completion that arrives with no post marked as running must not
    // remove a document.
    const bool posted = m_busy;
    m_busy = false;
    if (success != 0) {
        SetStatus(TranslateOnlineText("lgLabel_Uploading"));
        m_errorReported = false;
        // Only the document this post carried leaves the queue.
        if (posted)
            std::erase_if(m_queue, [&](const SDocument& d) { return d.m_id == m_postedId; });
        // Success starts the next post directly, so a backlog drains without waiting for the
        // timer.
        SendNext();
        return;
    }
    SetStatus(TranslateOnlineText("lgLabel_Error"));
    // A document the service refuses is refused again at every period: it is dropped, and those
    // behind it go on. Transport failures, 5xx, 408 and 429 are retried.
    const int http = m_request != nullptr ? m_request->GetHttpStatus() : 0;
    // For example, 404 drops the document, while 503, or status 0 without a request, keeps it for
    // the next timer call. Each refused document is reported to the operator.
    if (posted && http >= 400 && http < 500 && http != 408 && http != 429) {
        std::erase_if(m_queue, [&](const SDocument& d) { return d.m_id == m_postedId; });
        char text[128];
        std::snprintf(text, sizeof text, "QUELTO Live Rezoze Feed: the service refused a document (HTTP %d), dropped",
                      http);
        Log(text, 10);
        NotifyUploadError();
        SendNext();
        return;
    }
    // Failures that will be retried are logged and notified once; the next successful post allows
    // a new report.
    if (m_errorReported)
        return;
    m_errorReported = true;
    Log("QUELTO Live Rezoze Feed upload error", 10);
    NotifyUploadError();
}

void CVeloridgeFeed::NotifyUploadError()
{
    if (m_rmComm == nullptr)
        return;
    if (CModifyNotification* notification = m_rmComm->GetData()->NewNotification(nullptr)) {
        notification->m_text = TranslateOnlineText("lgobsLabel_VeloridgeFeed_Upload_Error");
        // Microseconds since the epoch become whole UTC seconds.
        notification->m_dateTime = static_cast<uint32_t>(platform::UtcMicroseconds() / 1'000'000);
        m_rmComm->Commit(0, 0);
    }
}

// Supplies names for the log only. Codes outside the list share one name, so the caller adds the
// number as well.
const char* CVeloridgeFeed::SecurityProblemName(uint32_t code)
{
    switch (code) {
    case 12037:
        return "ERROR_INTERNET_SEC_CERT_DATE_INVALID";
    case 12038:
        return "ERROR_INTERNET_SEC_CERT_CN_INVALID";
    case 12039:
        return "ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR";
    case 12040:
        return "ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR";
    case 12044:
        return "ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED";
    case 12045:
        return "ERROR_INTERNET_INVALID_CA";
    case 12168:
        return "ERROR_HTTP_REDIRECT_NEEDS_CONFIRMATION";
    default:
        return "ERROR_UNKNOWN";
    }
}

void CVeloridgeFeed::OnSecurityProblem(uint32_t code)
{
    Log(std::string("QUELTO Live Rezoze Feed Authentication problem: ") + SecurityProblemName(code) + " " +
            std::to_string(code),
        10);
    // Must come before the status below, because Enable sets the status to idle.
    Enable(false);
    // Posting again would meet the same certificate every period: the queue waits until the feed
    // is switched on again.
    m_securityStop = true;
    SetStatus(TranslateOnlineText("lgLabel_Error"));
}

void CVeloridgeFeed::OnConnectionSettings(const std::string&, const std::string&, const std::string&,
                                          const std::string&, uint32_t, uint32_t serverValue, uint32_t)
{
    // Applies to documents built from now on; those already queued keep the earlier value in their
    // header.
    m_serverValue = serverValue;
}

}  // namespace ravelo
