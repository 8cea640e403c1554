#pragma once
// One asynchronous HTTP or HTTPS transfer at a time: a URL and an optional form become a GET with
// a query or a POST with a body; the reply text is collected in memory and the course of the
// transfer is reported to a CHttpConnStatus.
//
// GUI thread only: Send is called on the thread that runs the Qt event loop, and every
// notification arrives there. Transfers share the process's cookie jar (HttpTransport.h), so the
// cookies of one service reach its later requests.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "framework/kernel/ThreadCheck.h"

namespace ravelo {

class CBindStatusCallback;
class CHttpConnStatus;
class CHttpForm;

// Result codes of Send, AppendReply and ReleaseBinding (negative: failed).
namespace HttpResult {
constexpr int32_t kOk = 0;
constexpr int32_t kAsynchronous = 0x000401E8;
constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057);
constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000E);
constexpr int32_t kSyntaxError = static_cast<int32_t>(0x800401E4);
}  // namespace HttpResult

// How much of a reply a request takes and how long it waits for it. The limits of each kind of
// request lie far above what its service sends; a reply past one ends the transfer as failed.
struct SHttpLimits {
    // The reply's bytes; a longer reply (or one that announces more) is not read on.
    uint64_t replyBytes = 16ull << 20;
    // No byte of the reply for this long ends the transfer.
    uint32_t idleMs = 30000;
    // From the reply's headers to its last byte; a trickle that never ends ends here.
    uint32_t readMs = 120000;
};

// The limits of each kind of request.
namespace HttpLimits {
// The version lists: a few kilobytes of XML.
constexpr SHttpLimits kVersionCheck{1u << 20, 30000, 60000};
// The online results service's answers: sections of keys, lists of events and uploads.
constexpr SHttpLimits kOnlineService{16u << 20, 30000, 120000};
// The live feed's and the feedback form's short answers.
constexpr SHttpLimits kShortAnswer{1u << 20, 30000, 60000};
}  // namespace HttpLimits

class CHttpRequest {
public:
    // A URL plus its query longer than this goes as a POST.
    static constexpr size_t kMaxGetLength = 2083;

    explicit CHttpRequest(const SHttpLimits& limits = HttpLimits::kOnlineService) : m_limits(limits) {}
    // Detaches a running transfer (it is aborted and tells nobody) and frees the reply.
    ~CHttpRequest();
    CHttpRequest(const CHttpRequest&) = delete;
    CHttpRequest& operator=(const CHttpRequest&) = delete;

    // Starts a transfer. With a form: a POST when post is 1 or the URL, "?" and the encoded form
    // exceed kMaxGetLength characters, else a GET of "url?form" (the "?" is added even when the
    // URL holds one). Without a form: a GET, or a POST without body for post 1. extraHeaders
    // ("Name:value" lines, each ended by a carriage return) go with a POST that has a body.
    // Non-negative: started, OnDownloadComplete follows; negative: not started (an invalid URL
    // or a scheme other than http and https), and nothing follows OnDownloadStarted.
    int32_t Send(CHttpConnStatus* status, const std::string& url, CHttpForm* form, int post,
                 const std::string& extraHeaders);
    // Drops this request's reference on the transfer; the transfer's end calls it itself.
    int32_t ReleaseBinding();
    // The references on the last transfer's callback; 0 when the request holds none. Non-zero
    // means the transfer is still pending.
    int GetRefCount() const;
    // kInvalidArgument for null data; kOutOfMemory, appending nothing, when the reply would pass
    // its limit; else appends and returns kOk.
    int32_t AppendReply(const char* data, uint64_t length);

    // The limits of the next transfers.
    void SetLimits(const SHttpLimits& limits) { m_limits = limits; }
    const SHttpLimits& GetLimits() const { return m_limits; }
    // Why the last transfer was cut off by its limits ("" when it was not): for logs and users.
    const std::string& GetLimitFailure() const { return m_limitFailure; }
    void SetLimitFailure(std::string text) { m_limitFailure = std::move(text); }

    // The HTTP status of the last transfer's last reply; 0 when no reply came.
    int GetHttpStatus() const { return m_httpStatus; }
    void SetHttpStatus(int status) { m_httpStatus = status; }

    // Null until data arrived; zero-terminated.
    const char* GetReply() const { return m_reply.get(); }
    uint64_t GetReplyLength() const { return m_length; }
    // "Content-Type", "Content-Disposition" and "X-Prefered-Filename" of the last reply (empty
    // values when absent).
    const std::map<std::string, std::string>& GetHeaders() const { return m_headers; }
    void SetHeader(const std::string& name, const std::string& value) { m_headers[name] = value; }

private:
    void FreeReply();

    CBindStatusCallback* m_callback = nullptr;  // one reference
    std::unique_ptr<char[]> m_reply;
    uint64_t m_capacity = 0;
    uint64_t m_length = 0;
    SHttpLimits m_limits;
    std::string m_limitFailure;
    int m_httpStatus = 0;
    std::map<std::string, std::string> m_headers;
    [[no_unique_address]] CThreadCheck m_thread;
};

}  // namespace ravelo
