#pragma once
// One asynchronous HTTP or HTTPS transfer at a time: a URL and an optional form become a GET with
// a query or a POST with a body; the reply text is collected in memory and the course of the
// transfer is reported to a CHttpConnStatus.
//
// GUI thread only: Send is called on the thread that runs the Qt event loop, and every
// notification arrives there. Transfers go through the process's one transport
// (HttpTransport.h), so the cookies of one service reach its later requests.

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

class CHttpRequest {
public:
    // A URL plus its query longer than this goes as a POST.
    static constexpr size_t kMaxGetLength = 2083;

    CHttpRequest() = default;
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
    // kInvalidArgument for null data, else appends and returns kOk.
    int32_t AppendReply(const char* data, uint32_t length);

    // Null until data arrived; zero-terminated.
    const char* GetReply() const { return m_reply.get(); }
    uint32_t GetReplyLength() const { return m_length; }
    // "Content-Type", "Content-Disposition" and "X-Prefered-Filename" of the last reply (empty
    // values when absent).
    const std::map<std::string, std::string>& GetHeaders() const { return m_headers; }
    void SetHeader(const std::string& name, const std::string& value) { m_headers[name] = value; }

private:
    void FreeReply();

    CBindStatusCallback* m_callback = nullptr;  // one reference
    std::unique_ptr<char[]> m_reply;
    uint32_t m_capacity = 0;
    uint32_t m_length = 0;
    std::map<std::string, std::string> m_headers;
    [[no_unique_address]] CThreadCheck m_thread;
};

}  // namespace ravelo
