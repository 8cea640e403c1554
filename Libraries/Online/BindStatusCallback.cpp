#include "Libraries/Online/BindStatusCallback.h"

#include <algorithm>

#include <optional>

#include "Libraries/Online/HttpConnStatus.h"
#include "Libraries/Online/HttpExchange.h"
#include "Libraries/Online/HttpRequest.h"
#include "framework/kernel/DebugPrint.h"

namespace ravelo {

namespace {

constexpr int kMaxRedirects = 20;

uint32_t Clamped(uint64_t value) { return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX)); }

QByteArray Trimmed(const std::string& text, size_t from, size_t to)
{
    return QByteArray(text.data() + from, static_cast<qsizetype>(to - from)).trimmed();
}

}  // namespace

CBindStatusCallback::CBindStatusCallback(CHttpConnStatus* status, CHttpRequest* owner, EVerb verb, QByteArray body)
    : m_status(status), m_owner(owner), m_verb(verb), m_body(std::move(body))
{
    if (owner != nullptr)
        m_limits = owner->GetLimits();
    m_idle.setSingleShot(true);
    m_reading.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] { Cut("No data for " + std::to_string(m_limits.idleMs) + " ms"); });
    connect(&m_reading, &QTimer::timeout, this,
            [this] { Cut("The reply was not over within " + std::to_string(m_limits.readMs) + " ms"); });
}

CBindStatusCallback* CBindStatusCallback::Create(CHttpConnStatus* status, CHttpRequest* owner, EVerb verb,
                                                 QByteArray body)
{
    auto* made = new CBindStatusCallback(status, owner, verb, std::move(body));
    if (status != nullptr)
        status->OnDownloadStarted();
    return made;
}

int CBindStatusCallback::Release()
{
    const int left = --m_references;
    if (left == 0)
        deleteLater();
    return left;
}

void CBindStatusCallback::SetContentType(bool json)
{
    m_contentType = json ? "application/json" : "application/x-www-form-urlencoded";
}

bool CBindStatusCallback::Start(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    AddRef();
    m_running = true;
    StartReply(url);
    return true;
}

void CBindStatusCallback::StartReply(const QUrl& url)
{
    m_scheme = url.scheme().toLower();
    CHttpExchange::Headers headers;
    const bool withBody = m_verb == kPost && !m_body.isEmpty();
    if (withBody) {
        headers.emplace_back("Content-Type", m_contentType);
        size_t start = 0;
        while (start < m_extraHeaders.size()) {
            size_t end = m_extraHeaders.find_first_of("\r\n", start);
            if (end == std::string::npos)
                end = m_extraHeaders.size();
            const size_t colon = m_extraHeaders.find(':', start);
            if (colon != std::string::npos && colon < end)
                headers.emplace_back(Trimmed(m_extraHeaders, start, colon), Trimmed(m_extraHeaders, colon + 1, end));
            start = end + 1;
        }
    }
    if (!m_userAgent.isEmpty())
        headers.emplace_back("User-Agent", m_userAgent);
    CHttpExchange::SHandlers handlers;
    handlers.connecting = [this] { Notify(CHttpConnStatus::kConnecting); };
    handlers.requestSent = [this] { Notify(CHttpConnStatus::kSendingRequest); };
    // A body on its way is progress too: a slow upload is not idle.
    handlers.uploadProgress = [this] { Moved(); };
    handlers.metaData = [this] { OnMetaData(); };
    handlers.readyRead = [this] { OnReadyRead(); };
    handlers.sslErrors = [this](const QList<QSslError>& errors) { OnSslErrors(errors); };
    handlers.finished = [this] { OnFinished(); };
    auto* reply = new CHttpExchange(url, m_verb == kPost ? "POST" : "GET", std::move(headers),
                                    withBody ? std::optional<QByteArray>(m_body) : std::nullopt, std::move(handlers));
    // Its handlers reach this object: it never outlives it.
    reply->setParent(this);
    m_reply = reply;
    m_gotData = false;
    m_reading.stop();
    Moved();
    // The look-up of the host stands before the connection's first step.
    QMetaObject::invokeMethod(
        this,
        [this, reply] {
            if (reply == m_reply)
                Notify(CHttpConnStatus::kFindingResource);
        },
        Qt::QueuedConnection);
    reply->Start();
}

void CBindStatusCallback::Notify(int32_t code)
{
    if (code == CHttpConnStatus::kRedirecting)
        m_redirected = true;
    if (m_status == nullptr)
        return;
    qint64 expected = 0;
    if (m_reply != nullptr)
        expected = static_cast<qint64>(std::min<uint64_t>(m_reply->ContentLength().value_or(0), INT64_MAX));
    m_status->OnStatus(code);
    m_status->OnProgress(Clamped(m_bytesRead), Clamped(static_cast<uint64_t>(std::max<qint64>(expected, 0))));
}

void CBindStatusCallback::Moved()
{
    if (m_running && !m_cut)
        m_idle.start(static_cast<int>(std::min<uint32_t>(m_limits.idleMs, INT32_MAX)));
}

void CBindStatusCallback::Cut(const std::string& reason)
{
    if (m_cut || m_reply == nullptr)
        return;
    m_cut = true;
    m_idle.stop();
    m_reading.stop();
    DebugPrint("HTTP: %s: %s\n", m_reply->Url().toDisplayString().toStdString().c_str(), reason.c_str());
    if (m_owner != nullptr)
        m_owner->SetLimitFailure(reason);
    // The exchange ends at once, and its end (OnFinished) ends the transfer.
    m_reply->Abort();
}

void CBindStatusCallback::OnMetaData()
{
    if (m_reply == nullptr || m_cut)
        return;
    Moved();
    if (!m_reading.isActive())
        m_reading.start(static_cast<int>(std::min<uint32_t>(m_limits.readMs, INT32_MAX)));
    const std::optional<uint64_t> length = m_reply->ContentLength();
    if (length.has_value() && *length > m_limits.replyBytes) {
        Cut("The reply announces " + std::to_string(*length) + " bytes, more than the " +
            std::to_string(m_limits.replyBytes) + " it may have");
        return;
    }
    if (m_owner == nullptr)
        return;
    for (const char* name : {"Content-Type", "Content-Disposition", "X-Prefered-Filename"})
        m_owner->SetHeader(name, m_reply->Header(name).toStdString());
}

void CBindStatusCallback::OnReadyRead()
{
    if (m_reply == nullptr || m_cut)
        return;
    const QByteArray chunk = m_reply->ReadAll();
    if (chunk.isEmpty())
        return;
    Moved();
    if (m_bytesRead + static_cast<uint64_t>(chunk.size()) > m_limits.replyBytes ||
        (m_owner != nullptr &&
         m_owner->AppendReply(chunk.constData(), static_cast<uint64_t>(chunk.size())) == HttpResult::kOutOfMemory)) {
        Cut("The reply is longer than the " + std::to_string(m_limits.replyBytes) + " bytes it may have");
        return;
    }
    m_bytesRead += static_cast<uint64_t>(chunk.size());
    const bool first = !m_gotData;
    m_gotData = true;
    Notify(first ? CHttpConnStatus::kBeginDownloadData : CHttpConnStatus::kDownloadingData);
}

uint32_t CBindStatusCallback::SecurityCode(const QSslError& error)
{
    switch (error.error()) {
    case QSslError::CertificateExpired:
    case QSslError::CertificateNotYetValid:
        return HttpSecurity::kCertDateInvalid;
    case QSslError::HostNameMismatch:
        return HttpSecurity::kCertNameInvalid;
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::CertificateUntrusted:
        return HttpSecurity::kInvalidCa;
    default:
        return HttpSecurity::kInvalidCert;
    }
}

void CBindStatusCallback::OnSslErrors(const QList<QSslError>& errors)
{
    // Not ignored: the transport ends the transfer with a failure.
    if (errors.isEmpty() || m_securityFailed)
        return;
    m_securityFailed = true;
    if (m_status != nullptr)
        m_status->OnSecurityProblem(SecurityCode(errors.front()));
}

void CBindStatusCallback::OnFinished()
{
    CHttpExchange* reply = m_reply;
    OnReadyRead();
    const int http = reply->Status();
    const QByteArray location = reply->Header("Location");
    const bool redirect = http == 301 || http == 302 || http == 303 || http == 305 || http == 307 || http == 308;
    if (m_owner != nullptr)
        m_owner->SetHttpStatus(http);
    if (reply->Failed() && !m_cut)
        DebugPrint("HTTP: %s: %s\n", reply->Url().toDisplayString().toStdString().c_str(), reply->Error().c_str());
    if (redirect && !location.isEmpty() && !reply->Failed() && !m_securityFailed && !m_cut) {
        const QUrl from = reply->Url();
        QUrl written(QString::fromUtf8(location));
        if (!written.isValid())
            written = QUrl(QString::fromLatin1(location));
        const QUrl target = from.resolved(written);
        LetGo(reply);
        if (!FollowRedirect(from, target, http))
            Stop(false);
        return;
    }
    const bool success = !m_cut && !reply->Failed() && http >= 200 && http < 300;
    LetGo(reply);
    Stop(success);
}

void CBindStatusCallback::LetGo(CHttpExchange* reply)
{
    m_reply = nullptr;
    reply->Silence();
    reply->deleteLater();
}

bool CBindStatusCallback::FollowRedirect(const QUrl& from, const QUrl& target, int http)
{
    Notify(CHttpConnStatus::kRedirecting);
    if (++m_redirects > kMaxRedirects || !target.isValid())
        return false;
    const QString scheme = target.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    if (m_scheme == QLatin1String("https") && scheme == QLatin1String("http")) {
        if (m_status != nullptr)
            m_status->OnSecurityProblem(HttpSecurity::kHttpsToHttpRedirect);
        return false;
    }
    if (m_scheme == QLatin1String("http") && scheme == QLatin1String("https") && m_status != nullptr)
        m_status->OnSecurityProblem(HttpSecurity::kHttpToHttpsRedirect);
    if (m_verb == kPost && (http == 307 || http == 308)) {
        // The POST is repeated with its body; the extra headers (the service's key) go only to the
        // same host.
        if (target.host().compare(from.host(), Qt::CaseInsensitive) != 0 || target.port() != from.port())
            m_extraHeaders.clear();
    } else if (m_verb == kPost) {
        m_verb = kGet;
        m_body.clear();
    }
    StartReply(target);
    return true;
}

void CBindStatusCallback::Stop(bool success)
{
    if (!m_running)
        return;
    m_running = false;
    m_idle.stop();
    m_reading.stop();
    AddRef();
    if (m_status != nullptr) {
        m_status->OnStatus(success ? CHttpConnStatus::kTransferDone : CHttpConnStatus::kTransferFailed);
        m_status->OnDownloadComplete(success ? 1 : 0);
    }
    // The completion may have started a new transfer of the request (which detached this owner)
    // or destroyed it (which detached everything).
    if (m_owner != nullptr)
        m_owner->ReleaseBinding();
    Release();  // the transfer's reference
    Release();
}

void CBindStatusCallback::Detach()
{
    m_status = nullptr;
    m_owner = nullptr;
    if (m_reply != nullptr)
        m_reply->Abort();
}

}  // namespace ravelo
