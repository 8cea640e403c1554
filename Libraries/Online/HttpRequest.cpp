/*
 * Runs one transfer at a time: it builds the URL or body from a form, hands them to a
 * reference-counted callback object, and gathers the reply in a growing, zero-terminated buffer.
 * Send clears the previous results before it starts the next transfer, so status, headers and
 * reply belong to the latest one. The request holds one reference on the callback and gives it up
 * in ReleaseBinding, on a failed start or in the destructor.
 */
#include "Libraries/Online/HttpRequest.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <QString>
#include <QUrl>

#include "Libraries/Online/BindStatusCallback.h"
#include "Libraries/Online/HttpForm.h"
#include "framework/kernel/Package.h"

namespace ravelo {

CHttpRequest::~CHttpRequest()
{
    if (m_callback != nullptr) {
        // Detach comes before Release, while this reference still keeps the callback alive.
        m_callback->Detach();
        m_callback->Release();
        m_callback = nullptr;
    }
}

int32_t CHttpRequest::Send(CHttpConnStatus* status, const std::string& url, CHttpForm* form, int post,
                           const std::string& extraHeaders)
{
    RAVELO_CHECK_THREAD(m_thread);
    if (status == nullptr)
        return HttpResult::kInvalidArgument;
    // An earlier transfer still running goes on and reports to its status, but its data no longer
    // reaches this request's reply.
    if (m_callback != nullptr) {
        m_callback->DetachOwner();
        ReleaseBinding();
    }
    m_httpStatus = 0;
    QByteArray agent;
    if (g_pPackage != nullptr)
        agent = QByteArray::fromStdString(g_pPackage->GetProductName() + " " + g_pPackage->GetVersionText());

    QString target = QString::fromStdString(url);
    QByteArray body;
    CBindStatusCallback::EVerb verb = post == 1 ? CBindStatusCallback::kPost : CBindStatusCallback::kGet;
    if (form != nullptr) {
        const std::string encoded = form->Encode();
        // The 1 is the "?". A URL of 2000 characters with an encoded form of 82 makes exactly 2083
        // and stays a GET; with 83 it becomes a POST, even when post is 0.
        if (post == 1 || static_cast<size_t>(target.size()) + encoded.size() + 1 > kMaxGetLength) {
            verb = CBindStatusCallback::kPost;
            body = QByteArray::fromStdString(encoded);
        } else {
            verb = CBindStatusCallback::kGet;
            target += QLatin1Char('?') + QString::fromStdString(encoded);
        }
    }
    // Cleared before the new callback exists, so nothing it reports can be mixed with the previous
    // reply. Pointers taken from GetReply earlier end here.
    FreeReply();
    m_headers.clear();
    m_limitFailure.clear();

    m_callback = CBindStatusCallback::Create(status, this, verb, std::move(body));
    m_callback->SetExtraHeaders(extraHeaders);
    if (form != nullptr)
        m_callback->SetContentType(form->m_raw == 1);
    m_callback->SetUserAgent(agent);
    // The query is already encoded: the URL is taken as it is written.
    if (!m_callback->Start(QUrl(target, QUrl::StrictMode))) {
        // Dropping the reference here makes GetRefCount return 0, so a transfer that did not start
        // is not taken for a pending one.
        ReleaseBinding();
        return HttpResult::kSyntaxError;
    }
    return HttpResult::kAsynchronous;
}

// Only lets go of the callback, without detaching it. The pointer is cleared, so a second call
// does nothing and also returns kOk.
int32_t CHttpRequest::ReleaseBinding()
{
    if (m_callback != nullptr) {
        m_callback->Release();
        m_callback = nullptr;
    }
    return HttpResult::kOk;
}

int CHttpRequest::GetRefCount() const { return m_callback != nullptr ? m_callback->GetRefCount() : 0; }

int32_t CHttpRequest::AppendReply(const char* data, uint64_t length)
{
    if (data == nullptr)
        return HttpResult::kInvalidArgument;
    // Compares with the room left instead of adding, so a huge length cannot wrap around. The min
    // keeps the subtraction from going below zero when SetLimits has lowered the limit under what
    // is already stored.
    if (length > m_limits.replyBytes - std::min(m_length, m_limits.replyBytes))
        return HttpResult::kOutOfMemory;
    // Uses >= because the terminating zero needs a byte too. An empty first piece also allocates,
    // which turns the reply from null into an empty text.
    if (m_reply == nullptr || length >= m_capacity - m_length) {
        // Never more room than the limit and its terminating zero.
        // Grown by half at least, so that many small pieces do not copy the text each time.
        const uint64_t wanted = std::max(m_capacity + 2 * length + 2, m_capacity + m_capacity / 2);
        // A first piece of 100 bytes asks for 202; 150 more do not fit in the remaining 102, so
        // the buffer grows to 202 + 300 + 2 = 504. The cap still fits the piece, as the limit was
        // checked above.
        const uint64_t capacity = std::min(wanted, m_limits.replyBytes + 1);
        std::unique_ptr<char[]> grown(new (std::nothrow) char[capacity]);
        // The old buffer is replaced only after this check, so a failed allocation leaves the
        // reply so far intact.
        if (grown == nullptr)
            return HttpResult::kOutOfMemory;
        if (m_length > 0)
            std::memcpy(grown.get(), m_reply.get(), m_length);
        m_reply = std::move(grown);
        m_capacity = capacity;
    }
    std::memcpy(m_reply.get() + m_length, data, length);
    m_length += length;
    m_reply[m_length] = 0;
    return HttpResult::kOk;
}

void CHttpRequest::FreeReply()
{
    m_reply.reset();
    m_capacity = 0;
    m_length = 0;
}

}  // namespace ravelo
