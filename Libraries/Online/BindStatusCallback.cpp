#include "Libraries/Online/BindStatusCallback.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "Libraries/Online/HttpConnStatus.h"
#include "Libraries/Online/HttpRequest.h"
#include "Libraries/Online/HttpTransport.h"

namespace ravelo {

namespace {

constexpr int kMaxRedirects = 20;
// Without progress for this long the transport gives the transfer up.
constexpr int kTransferTimeoutMs = 60000;

QByteArray Trimmed(const std::string& text, size_t from, size_t to)
{
    return QByteArray(text.data() + from, static_cast<qsizetype>(to - from)).trimmed();
}

}  // namespace

CBindStatusCallback::CBindStatusCallback(CHttpConnStatus* status, CHttpRequest* owner, EVerb verb, QByteArray body)
    : m_status(status), m_owner(owner), m_verb(verb), m_body(std::move(body))
{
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
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    if (!m_userAgent.isEmpty())
        request.setRawHeader("User-Agent", m_userAgent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (m_scheme == QLatin1String("https"))
        request.setSslConfiguration(HttpSslConfiguration());
    QNetworkAccessManager& transport = HttpTransport();
    const bool withBody = m_verb == kPost && !m_body.isEmpty();
    if (withBody) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, m_contentType);
        size_t start = 0;
        while (start < m_extraHeaders.size()) {
            size_t end = m_extraHeaders.find_first_of("\r\n", start);
            if (end == std::string::npos)
                end = m_extraHeaders.size();
            const size_t colon = m_extraHeaders.find(':', start);
            if (colon != std::string::npos && colon < end)
                request.setRawHeader(Trimmed(m_extraHeaders, start, colon), Trimmed(m_extraHeaders, colon + 1, end));
            start = end + 1;
        }
        m_reply = transport.post(request, m_body);
    } else if (m_verb == kPost) {
        m_reply = transport.sendCustomRequest(request, "POST");
    } else {
        m_reply = transport.get(request);
    }
    m_gotData = false;
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] { Notify(CHttpConnStatus::kConnecting); });
    connect(reply, &QNetworkReply::requestSent, this, [this] { Notify(CHttpConnStatus::kSendingRequest); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { OnMetaData(); });
    connect(reply, &QNetworkReply::readyRead, this, [this] { OnReadyRead(); });
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) { OnSslErrors(errors); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply == m_reply)
            OnFinished();
    });
    // The transport looks the host up before its first signal; the start stands for that step.
    QMetaObject::invokeMethod(
        this,
        [this, reply] {
            if (reply == m_reply)
                Notify(CHttpConnStatus::kFindingResource);
        },
        Qt::QueuedConnection);
}

void CBindStatusCallback::Notify(int32_t code)
{
    if (code == CHttpConnStatus::kRedirecting)
        m_redirected = true;
    if (m_status == nullptr)
        return;
    qint64 expected = 0;
    if (m_reply != nullptr) {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        expected = length.isValid() ? length.toLongLong() : 0;
    }
    m_status->OnStatus(code);
    m_status->OnProgress(m_bytesRead, static_cast<uint32_t>(expected));
}

void CBindStatusCallback::OnMetaData()
{
    if (m_owner == nullptr || m_reply == nullptr)
        return;
    for (const char* name : {"Content-Type", "Content-Disposition", "X-Prefered-Filename"})
        m_owner->SetHeader(name, m_reply->rawHeader(name).toStdString());
}

void CBindStatusCallback::OnReadyRead()
{
    if (m_reply == nullptr)
        return;
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty())
        return;
    if (m_owner != nullptr)
        m_owner->AppendReply(chunk.constData(), static_cast<uint32_t>(chunk.size()));
    m_bytesRead += static_cast<uint32_t>(chunk.size());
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
    QNetworkReply* reply = m_reply;
    OnReadyRead();
    const int http = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (http >= 300 && http < 400 && location.isValid() && !m_securityFailed) {
        const QUrl target = reply->url().resolved(location.toUrl());
        m_reply = nullptr;
        reply->deleteLater();
        if (!FollowRedirect(target))
            Stop(false);
        return;
    }
    const bool success = reply->error() == QNetworkReply::NoError && http >= 200 && http < 300;
    m_reply = nullptr;
    reply->deleteLater();
    Stop(success);
}

bool CBindStatusCallback::FollowRedirect(const QUrl& target)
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
    if (m_verb == kPost) {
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
        m_reply->abort();
}

}  // namespace ravelo
