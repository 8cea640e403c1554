#pragma once
// One HTTP/1.1 request and its reply over a TCP or TLS connection: the console's transport
// (HttpTransport.h gives the TLS settings and the cookie jar). A connection whose reply ended by
// its own framing is kept for the next request to the same address; one the server closed before
// answering is replaced once. The reply's framing is read
// strictly: a Content-Length body shorter than announced, a chunked body with a malformed
// chunk-size line or chunk end, or one the connection ends inside, is a failure, never a reply
// that ended early. A body without either ends with the connection. Gzip and deflate bodies are
// inflated, as the request says it takes them.
//
// The handlers are called on the GUI thread from the socket's signals; finished comes exactly
// once, also from inside Abort. Silence drops every handler (before the owner lets the exchange
// go with deleteLater).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslError>
#include <QUrl>

class QSslSocket;

namespace ravelo {

class CHttpBodyReader;

class CHttpExchange : public QObject {
public:
    struct SHandlers {
        std::function<void()> connecting;
        std::function<void()> requestSent;
        std::function<void()> uploadProgress;
        std::function<void()> metaData;
        std::function<void()> readyRead;
        std::function<void(const QList<QSslError>&)> sslErrors;
        std::function<void()> finished;
    };
    using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

    // A body is sent with its Content-Length when given (a POST); none otherwise.
    CHttpExchange(QUrl url, QByteArray method, Headers headers, std::optional<QByteArray> body, SHandlers handlers);
    ~CHttpExchange() override;

    // Connects and sends the request.
    void Start();
    // Ends the exchange as failed (finished at once, if it has not come yet).
    void Abort();
    void Silence() { m_handlers = SHandlers{}; }

    const QUrl& Url() const { return m_url; }
    // Of the final (non-1xx) reply; 0 before its headers.
    int Status() const { return m_status; }
    // The first header of the name (case-insensitive); empty when absent.
    QByteArray Header(const QByteArray& name) const;
    // The announced body length, when valid.
    std::optional<uint64_t> ContentLength() const { return m_contentLength; }
    // The body bytes decoded so far and not read yet.
    QByteArray ReadAll();
    // The exchange ended without its reply complete.
    bool Failed() const { return !m_error.empty(); }
    const std::string& Error() const { return m_error; }

private:
    // Opens the connection, or takes a kept one to the same address.
    void Connect(bool reuse);
    // A kept connection closed before any reply byte: true when the request went again.
    bool Retried();
    QString PoolKey() const;
    void OnConnected();
    void OnBytesWritten();
    void OnReadyRead();
    void OnDisconnected();
    // Reads the status line and headers from m_input; false while they are incomplete.
    bool ReadHead();
    void StoreCookies();
    void Fail(const std::string& reason);
    void Finish();

    QUrl m_url;
    QByteArray m_method;
    Headers m_requestHeaders;
    std::optional<QByteArray> m_body;
    SHandlers m_handlers;
    QSslSocket* m_socket = nullptr;
    qint64 m_toWrite = 0;
    bool m_sent = false;
    bool m_reused = false;
    bool m_received = false;
    bool m_surplus = false;
    bool m_http11 = false;
    bool m_finished = false;
    QByteArray m_input;
    int m_status = 0;
    Headers m_headers;
    std::optional<uint64_t> m_contentLength;
    std::unique_ptr<CHttpBodyReader> m_reader;
    QByteArray m_decoded;
    std::string m_error;
};

}  // namespace ravelo
