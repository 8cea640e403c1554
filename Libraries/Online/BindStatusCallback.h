#pragma once
// The callback of one transfer of a CHttpRequest: the adapter over the exchange that carries it
// (HttpExchange.h). It reports the course to the status object (1 at the start, 2 connecting,
// 11 request sent, 3 redirected, 4 first data, 5 further data, then 100 or 101 and
// OnDownloadComplete) and appends the reply's bytes to its owner.
//
// Redirects are followed here: a POST is repeated as a GET without body (after 307 or 308 as
// itself, with its body); https to http fails the transfer (the cookies of the session would
// travel in clear), http to https goes on. Certificate problems are reported as their WinINet
// codes and end the transfer. A reply outside 2xx ends with 101 and failure, its text readable,
// as does a reply whose framing did not finish.
//
// The owner's limits (SHttpLimits) bound each transfer: a reply longer than its limit, or one
// that announces more, no byte for the idle time, or a reply not over within its read time ends
// it as failed, the reason kept in the owner (GetLimitFailure) and logged.
//
// Reference counted: the request holds one reference, the running transfer another; the object
// goes when both are released. GUI thread only.

#include <cstdint>
#include <string>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslError>
#include <QTimer>
#include <QUrl>

#include "Libraries/Online/HttpRequest.h"

namespace ravelo {

class CHttpConnStatus;
class CHttpExchange;
class CHttpRequest;

class CBindStatusCallback : public QObject {
public:
    enum EVerb { kGet = 0, kPost = 1 };

    // Reference count 1; calls the status's OnDownloadStarted. A POST body goes with a POST.
    static CBindStatusCallback* Create(CHttpConnStatus* status, CHttpRequest* owner, EVerb verb, QByteArray body);

    int AddRef() { return ++m_references; }
    // Deletes the object (later, from the event loop) at 0.
    int Release();
    int GetRefCount() const { return m_references; }

    void SetExtraHeaders(std::string headers) { m_extraHeaders = std::move(headers); }
    void SetContentType(bool json);
    void SetUserAgent(QByteArray agent) { m_userAgent = std::move(agent); }

    // Starts the transfer (one reference for it); false for a URL the transport cannot take.
    bool Start(const QUrl& url);
    // The owner's reply no longer receives the data (a new transfer of the request).
    void DetachOwner() { m_owner = nullptr; }
    // Neither owner nor status hears more; a running transfer is aborted.
    void Detach();

    // Maps a TLS error to its WinINet code.
    static uint32_t SecurityCode(const QSslError& error);

private:
    CBindStatusCallback(CHttpConnStatus* status, CHttpRequest* owner, EVerb verb, QByteArray body);
    ~CBindStatusCallback() override = default;

    void StartReply(const QUrl& url);
    void Notify(int32_t code);
    void OnMetaData();
    void OnReadyRead();
    void OnSslErrors(const QList<QSslError>& errors);
    void OnFinished();
    // The ended exchange goes (later: its signal may still run).
    void LetGo(CHttpExchange* reply);
    bool FollowRedirect(const QUrl& from, const QUrl& target, int http);
    void Stop(bool success);
    // Ends the running reply as failed for the reason given.
    void Cut(const std::string& reason);
    // Something moved: the idle time starts again.
    void Moved();

    int m_references = 1;
    CHttpConnStatus* m_status;
    CHttpRequest* m_owner;
    EVerb m_verb;
    QByteArray m_body;
    std::string m_extraHeaders;
    QByteArray m_contentType = "application/x-www-form-urlencoded";
    QByteArray m_userAgent;
    CHttpExchange* m_reply = nullptr;
    QString m_scheme;  // of the URL being fetched
    bool m_running = false;
    bool m_redirected = false;
    bool m_gotData = false;
    bool m_securityFailed = false;
    bool m_cut = false;
    int m_redirects = 0;
    uint64_t m_bytesRead = 0;
    SHttpLimits m_limits;
    QTimer m_idle;
    QTimer m_reading;
};

}  // namespace ravelo
