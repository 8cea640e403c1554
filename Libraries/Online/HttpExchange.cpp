/*
 * Carries one HTTP/1.x request over a QSslSocket and reports its course through handlers. Start
 * queues Connect, which takes an idle connection or opens one; OnConnected writes the request,
 * OnReadyRead collects the reply, ReadHead parses its head and picks the framing, and
 * CHttpBodyReader undoes framing and compression into m_decoded, which ReadAll empties. Whichever
 * of Finish and Fail runs first sets m_finished and calls the finished handler, once. Handlers may
 * call Abort, so m_finished is tested again after them; they must not delete the exchange
 * directly, since its members are still read when they return.
 */
#include "Libraries/Online/HttpExchange.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>

#include <QCoreApplication>
#include <QLocale>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QSslSocket>

#include "Libraries/Online/HttpTransport.h"

namespace ravelo {

namespace {

// What the socket buffers of a reply before it waits for it to be read.
constexpr qint64 kReadBufferBytes = 1 << 20;
// A status line and headers longer than this are no reply.
constexpr qsizetype kMaxHeadBytes = 1 << 20;
// These two bound m_line while no line end comes: the first for one size line, the second for all
// trailers together.
constexpr size_t kMaxChunkLineBytes = 4096;
constexpr size_t kMaxTrailerBytes = 64 * 1024;

// Also yields the digit's value, 0 to 15; value stays untouched when c is no hex digit.
bool IsHex(char c, unsigned& value)
{
    if (c >= '0' && c <= '9')
        value = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
        value = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
        value = static_cast<unsigned>(c - 'A' + 10);
    else
        return false;
    return true;
}

// Makes reply text fit for a message: at most 40 bytes, with control and non-ASCII bytes shown as
// '?'.
std::string Quoted(const std::string& line)
{
    std::string shown;
    for (const char c : line.substr(0, 40))
        shown += (c >= 0x20 && c < 0x7F) ? c : '?';
    return "\"" + shown + "\"";
}

// The request's Accept-Language, as Qt's transport sends it.
QByteArray AcceptLanguage()
{
    // Examples: de_DE gives "de-DE,en,*", en_US gives "en-US,*" and the C locale "en,*".
    const QString locale = QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (locale == QLatin1String("C"))
        return "en,*";
    if (locale.startsWith(QLatin1String("en-")))
        return (locale + QLatin1String(",*")).toLatin1();
    return (locale + QLatin1String(",en,*")).toLatin1();
}

}  // namespace

// Connections a reply left open, kept for the next request to the same address as Qt's transport
// kept them. One the server closes goes at once.
class CIdleConnections : public QObject {
public:
    explicit CIdleConnections(QObject* parent) : QObject(parent) {}

    // The caller must have cut its own signal connections to the socket first; from here on the
    // pool owns it.
    void Put(const QString& key, QSslSocket* socket)
    {
        std::vector<QPointer<QSslSocket>>& idle = m_idle[key];
        // With six kept for the address, the new one is closed. It loses its parent so that the
        // end of the exchange cannot destroy it before deleteLater does.
        if (idle.size() >= kPerAddress) {
            socket->disconnectFromHost();
            socket->setParent(nullptr);
            socket->deleteLater();
            return;
        }
        socket->setParent(this);
        const QPointer<QSslSocket> held(socket);
        // Either signal spoils the connection: bytes arriving while it is idle would be taken by
        // the next exchange for the start of its reply.
        connect(socket, &QSslSocket::disconnected, this, [this, key, socket] { Drop(key, socket); });
        connect(socket, &QSslSocket::readyRead, this, [this, key, socket] { Drop(key, socket); });
        idle.push_back(held);
    }
    // An open connection to the address, or null.
    QSslSocket* Take(const QString& key, bool tls)
    {
        const auto found = m_idle.find(key);
        if (found == m_idle.end())
            return nullptr;
        std::vector<QPointer<QSslSocket>>& idle = found->second;
        // The connection kept last is tried first; unfit ones met on the way are closed and
        // discarded.
        while (!idle.empty()) {
            QPointer<QSslSocket> socket = idle.back();
            idle.pop_back();
            if (socket == nullptr)
                continue;
            // Must precede abort, whose disconnected signal would run Drop on this same list. A
            // socket that is handed out must lose these connections too, or its next reply would
            // make Drop abort it.
            socket->disconnect(this);
            // The CA file may have changed since the connection was verified.
            if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0 &&
                (!tls || socket->sslConfiguration().caCertificates() == HttpSslConfiguration().caCertificates()))
                return socket;
            socket->abort();
            socket->deleteLater();
        }
        return nullptr;
    }

private:
    static constexpr size_t kPerAddress = 6;

    // Closed by the server, or sending unasked: not reused.
    void Drop(const QString& key, QSslSocket* socket)
    {
        std::vector<QPointer<QSslSocket>>& idle = m_idle[key];
        // Taken off the list and cut from the pool before abort, so that abort does not lead back
        // here; deleteLater because the socket's own signal is still running.
        idle.erase(std::remove(idle.begin(), idle.end(), socket), idle.end());
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }

    std::map<QString, std::vector<QPointer<QSslSocket>>> m_idle;
};

namespace {

CIdleConnections& IdleConnections()
{
    // A child of the application, as the cookie jar.
    static CIdleConnections* pool = new CIdleConnections(QCoreApplication::instance());
    return *pool;
}

}  // namespace

// The body of one reply: its framing undone (length, chunks or the connection's end), then its
// content coding.
class CHttpBodyReader {
public:
    enum EFraming { kLength, kChunked, kUntilClose };
    // kDone and kBroken are final: Feed reads on only in kMore, and Closed leaves the other two as
    // they are.
    enum EState { kMore, kDone, kBroken };

    CHttpBodyReader(EFraming framing, uint64_t length, bool inflate) : m_framing(framing), m_left(length)
    {
        if (inflate) {
            m_inflating = true;
            // 15 + 32: zlib or gzip, told by the header.
            m_inflateOk = inflateInit2(&m_zip, 15 + 32) == Z_OK;
        }
        // No byte will come to end an empty body, so it is over from the start.
        if (framing == kLength && length == 0)
            m_state = kDone;
    }
    ~CHttpBodyReader()
    {
        if (m_inflating && m_inflateOk)
            inflateEnd(&m_zip);
    }
    // A copy would share zlib's state and end it twice.
    CHttpBodyReader(const CHttpBodyReader&) = delete;
    CHttpBodyReader& operator=(const CHttpBodyReader&) = delete;

    // Takes the bytes that follow the headers; the body's own go to out. Bytes past its end are
    // left.
    EState Feed(const char* data, size_t size, QByteArray& out)
    {
        // Pieces may be cut anywhere, as all progress is kept in members. Traced for
        // "5\r\nhello\r\n0\r\n\r\n": the size line sets m_left to 5, "hello" is decoded, kDataEnd
        // takes the CRLF, the 0 leads to kTrailer and the empty line there gives kDone.
        size_t at = 0;
        if (m_state == kDone && size > 0)
            m_surplus = true;
        while (at < size && m_state == kMore) {
            if (m_framing == kUntilClose) {
                Decode(data + at, size - at, out);
                at = size;
            } else if (m_framing == kLength || m_chunk == kData) {
                // With m_left 10 and 4096 bytes at hand it takes 10; the rest is chunk framing or,
                // after a kLength body, surplus. The result never exceeds size - at, so the cast
                // loses nothing.
                const size_t take = static_cast<size_t>(std::min<uint64_t>(m_left, size - at));
                Decode(data + at, take, out);
                at += take;
                m_left -= take;
                // Decode may just have broken the reader, and kDone must not cover that up.
                if (m_left == 0 && m_state == kMore) {
                    if (m_framing == kLength)
                        m_state = kDone;
                    else
                        m_chunk = kDataEnd;
                }
            } else {
                ChunkByte(data[at++]);
            }
        }
        m_surplus = m_surplus || (m_state == kDone && at < size);
        return m_state;
    }
    // The connection ended.
    EState Closed()
    {
        // Reached in kMore, only a kUntilClose body ends properly with the connection; the other
        // framings have an end of their own that did not come.
        if (m_state != kMore)
            return m_state;
        if (m_framing == kUntilClose)
            m_state = kDone;
        else if (m_framing == kLength)
            Break("The connection ended " + std::to_string(m_left) + " bytes before the reply's announced end");
        else
            Break("The connection ended inside the chunked reply");
        return m_state;
    }
    EState State() const { return m_state; }
    // Bytes came past the body's end.
    bool Surplus() const { return m_surplus; }
    // The body's end was its own, not the connection's.
    bool Framed() const { return m_framing != kUntilClose && m_state == kDone; }
    const std::string& Problem() const { return m_problem; }

private:
    // The part of a chunked body the next byte belongs to; kDataEnd is the CRLF behind a chunk's
    // data.
    enum EChunk { kSize, kData, kDataEnd, kTrailer };

    void Break(const std::string& problem)
    {
        // The first problem stands, later ones are ignored.
        if (m_state == kBroken)
            return;
        m_state = kBroken;
        m_problem = problem;
    }

    void ChunkByte(char c)
    {
        // The unfinished line stays in m_line between calls, so a CRLF split over two reads is
        // still recognised.
        m_line += c;
        if (m_chunk == kDataEnd) {
            // A first byte of CR waits for the second; anything else breaks at once.
            if (m_line.size() == 2) {
                if (m_line != "\r\n")
                    return Break("A chunk does not end with CRLF");
                m_line.clear();
                m_chunk = kSize;
            } else if (m_line != "\r") {
                Break("A chunk does not end with CRLF");
            }
            return;
        }
        if (c != '\n') {
            if (m_chunk == kSize && m_line.size() > kMaxChunkLineBytes)
                Break("A chunk-size line is too long");
            // Counted over all trailer lines, since m_line starts again with each.
            if (m_chunk == kTrailer && (m_trailerBytes += 1) > kMaxTrailerBytes)
                Break("The chunked reply's trailers are too long");
            return;
        }
        if (m_line.size() < 2 || m_line[m_line.size() - 2] != '\r')
            return Break("A line of the chunked reply does not end with CRLF: " + Quoted(m_line));
        const std::string line = m_line.substr(0, m_line.size() - 2);
        m_line.clear();
        // Trailer fields are read past and dropped; the empty line after them ends the body.
        if (m_chunk == kTrailer) {
            if (line.empty())
                m_state = kDone;
            return;
        }
        uint64_t chunkSize = 0;
        size_t i = 0;
        // Example: "1a3;x=1" gives 1, then 1 * 16 + 10 = 26, then 26 * 16 + 3 = 419, and stops at
        // the ';'.
        for (unsigned digit = 0; i < line.size() && IsHex(line[i], digit); ++i) {
            // Fifteen digits stay below 2^60, so chunkSize cannot overflow. Leading zeros count as
            // digits too.
            if (i >= 15)
                return Break("A chunk size is too large: " + Quoted(line));
            chunkSize = chunkSize * 16 + digit;
        }
        if (i == 0)
            return Break("A chunk-size line is not hexadecimal: " + Quoted(line));
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        // What follows the size is nothing or its extensions, after ';'.
        if (i < line.size() && line[i] != ';')
            return Break("A chunk-size line is not hexadecimal: " + Quoted(line));
        // The chunk of size 0 has no data and no CRLF behind it, so the trailers follow directly.
        if (chunkSize == 0) {
            m_chunk = kTrailer;
        } else {
            m_left = chunkSize;
            m_chunk = kData;
        }
    }

    void Decode(const char* data, size_t size, QByteArray& out)
    {
        if (!m_inflating) {
            out.append(data, static_cast<qsizetype>(size));
            return;
        }
        if (!m_inflateOk)
            return Break("The reply could not be inflated");
        m_zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_zip.avail_in = static_cast<uInt>(size);
        char buffer[16384];
        // Each round yields at most one buffer, so a small input may take many rounds. m_zip
        // carries the stream's state over to the next call.
        while (m_zip.avail_in > 0 && !m_inflated) {
            m_zip.next_out = reinterpret_cast<Bytef*>(buffer);
            m_zip.avail_out = sizeof buffer;
            const int result = inflate(&m_zip, Z_NO_FLUSH);
            // Z_BUF_ERROR only says that no progress was possible now, so it is not damage; the
            // loop is left until more input comes.
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                return Break("The reply's compressed data is damaged");
            out.append(buffer, static_cast<qsizetype>(sizeof buffer - m_zip.avail_out));
            m_inflated = result == Z_STREAM_END;
            if (result == Z_BUF_ERROR)
                break;
        }
    }

    EFraming m_framing;
    EState m_state = kMore;
    EChunk m_chunk = kSize;
    // Bytes still to come, counted before inflating: of the whole body for kLength, of the current
    // chunk for kChunked. Not used for kUntilClose.
    uint64_t m_left;
    std::string m_line;
    size_t m_trailerBytes = 0;
    bool m_surplus = false;
    std::string m_problem;
    bool m_inflating = false;
    bool m_inflateOk = false;
    bool m_inflated = false;
    // Zeroed because inflateInit2 reads the allocator fields; null selects zlib's own allocator.
    z_stream m_zip{};
};

CHttpExchange::CHttpExchange(QUrl url, QByteArray method, Headers headers, std::optional<QByteArray> body,
                             SHandlers handlers)
    : m_url(std::move(url)),
      m_method(std::move(method)),
      m_requestHeaders(std::move(headers)),
      m_body(std::move(body)),
      m_handlers(std::move(handlers))
{
}

CHttpExchange::~CHttpExchange() = default;

// Scheme and port are part of the key, so a plain connection never serves https. The default port
// is written out: an https URL without a port and one with 443 share their connections.
QString CHttpExchange::PoolKey() const
{
    const bool tls = m_url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    return (tls ? QLatin1String("https://") : QLatin1String("http://")) + m_url.host().toLower() + QLatin1Char(':') +
           QString::number(m_url.port(tls ? 443 : 80));
}

void CHttpExchange::Start()
{
    // Queued: the transfer's first step is reported before the connection starts.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Abort may have come before the queued call; no connection is opened then.
            if (!m_finished)
                Connect(true);
        },
        Qt::QueuedConnection);
}

void CHttpExchange::Connect(bool reuse)
{
    const bool tls = m_url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const quint16 port = static_cast<quint16>(m_url.port(tls ? 443 : 80));
    // Retried passes false, so that the repeated request cannot meet another stale connection.
    m_socket = reuse ? IdleConnections().Take(PoolKey(), tls) : nullptr;
    m_reused = m_socket != nullptr;
    if (m_socket == nullptr) {
        m_socket = new QSslSocket(this);
        m_socket->setReadBufferSize(kReadBufferBytes);
    } else {
        m_socket->setParent(this);
    }
    // For https the request waits for encrypted, the end of the handshake, not merely for the TCP
    // connection.
    connect(m_socket, tls ? &QSslSocket::encrypted : &QSslSocket::connected, this, [this] { OnConnected(); });
    connect(m_socket, &QSslSocket::bytesWritten, this, [this](qint64 written) {
        m_toWrite -= written;
        OnBytesWritten();
    });
    connect(m_socket, &QSslSocket::readyRead, this, [this] { OnReadyRead(); });
    connect(m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        if (auto handler = m_handlers.sslErrors)
            handler(errors);
    });
    connect(m_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A close by the server can be the regular end of a reply, so it goes the way of
        // disconnected. Both signals may arrive; m_finished makes the second one harmless.
        if (error == QAbstractSocket::RemoteHostClosedError)
            OnDisconnected();
        else if (!Retried())
            Fail(m_socket->errorString().toStdString());
    });
    connect(m_socket, &QSslSocket::disconnected, this, [this] { OnDisconnected(); });
    if (m_reused) {
        // An open socket emits neither connected nor encrypted again, so the step is taken by
        // hand. The connecting handler is not called in this case.
        OnConnected();
        return;
    }
    if (auto handler = m_handlers.connecting)
        handler();
    if (m_finished)
        return;
    if (tls) {
        m_socket->setSslConfiguration(HttpSslConfiguration());
        m_socket->connectToHostEncrypted(m_url.host(), port);
    } else {
        m_socket->connectToHost(m_url.host(), port);
    }
}

bool CHttpExchange::Retried()
{
    // A kept connection the server closed meanwhile: the request goes again on a new one.
    if (!m_reused || m_finished || m_received)
        return false;
    // Cut off before abort, so that its signals do not re-enter this exchange; deleted later, as
    // one of them may be running now.
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
    // The new connection sends everything again, so requestSent is reported for it too;
    // OnConnected sets m_toWrite anew.
    m_sent = false;
    Connect(false);
    return true;
}

void CHttpExchange::OnConnected()
{
    if (m_finished)
        return;
    QByteArray path = m_url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    // The request target must begin with a slash: an empty path becomes "/", and "?a=1" becomes
    // "/?a=1".
    if (path.isEmpty() || path.front() == '?')
        path.prepend('/');
    QByteArray head = m_method + ' ' + path + " HTTP/1.1\r\n";
    QByteArray host = m_url.host(QUrl::FullyEncoded).toLatin1();
    // A colon in the host means an IPv6 address, which QUrl returns without the brackets the Host
    // header needs.
    if (host.contains(':'))
        host = '[' + host + ']';
    // port() is -1 when the URL names none; the default port is then left out.
    if (m_url.port() != -1)
        host += ':' + QByteArray::number(m_url.port());
    head += "Host: " + host + "\r\n";
    bool agent = false;
    for (const auto& [name, value] : m_requestHeaders) {
        agent = agent || name.compare("User-Agent", Qt::CaseInsensitive) == 0;
        head += name + ": " + value + "\r\n";
    }
    // A present but empty body still sends a length of 0; only a missing one sends no field.
    if (m_body.has_value())
        head += "Content-Length: " + QByteArray::number(m_body->size()) + "\r\n";
    QList<QByteArray> cookies;
    for (const QNetworkCookie& cookie : HttpCookieJar().cookiesForUrl(m_url))
        cookies.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
    if (!cookies.isEmpty())
        head += "Cookie: " + cookies.join("; ") + "\r\n";
    // The codings offered must be ones ReadHead has inflated; any other would reach the owner
    // still encoded.
    head += "Connection: Keep-Alive\r\nAccept-Encoding: gzip, deflate\r\nAccept-Language: " + AcceptLanguage() + "\r\n";
    if (!agent)
        head += "User-Agent: Mozilla/5.0\r\n";
    head += "\r\n";
    if (m_body.has_value())
        head += *m_body;
    // Head and body are counted as one, and before the write, so that bytesWritten counts down
    // from the full size.
    m_toWrite = head.size();
    m_socket->write(head);
}

void CHttpExchange::OnBytesWritten()
{
    if (m_finished)
        return;
    if (auto handler = m_handlers.uploadProgress)
        handler();
    // Tested again because the uploadProgress handler may have ended the exchange; m_sent keeps
    // the report to once per connection.
    if (m_toWrite <= 0 && !m_sent && !m_finished) {
        m_sent = true;
        if (auto handler = m_handlers.requestSent)
            handler();
    }
}

// False means that more bytes are needed or that the exchange is over; the caller stops in both
// cases.
bool CHttpExchange::ReadHead()
{
    for (;;) {
        // Finds the empty line, with CRLF or bare LF; the earlier match counts, as the body may
        // contain the other. For "HTTP/1.1 200 OK\r\nA: b\r\n\r\nxyz" end is 22, and removing 22 +
        // 3 bytes leaves "xyz". The CRs left on the lines go with trimmed().
        qsizetype end = m_input.indexOf("\n\r\n");
        qsizetype skip = 3;
        const qsizetype bare = m_input.indexOf("\n\n");
        if (bare >= 0 && (end < 0 || bare < end)) {
            end = bare;
            skip = 2;
        }
        if (end < 0) {
            if (m_input.size() > kMaxHeadBytes)
                Fail("The reply's headers are too long");
            return false;
        }
        const QList<QByteArray> lines = m_input.left(end).split('\n');
        m_input.remove(0, end + skip);
        const QByteArray status = lines.front().trimmed();
        const QList<QByteArray> words = status.split(' ');
        bool number = false;
        const int code = words.size() >= 2 ? words[1].toInt(&number) : 0;
        if (!status.startsWith("HTTP/1.") || !number || code < 100 || code > 999) {
            Fail("The reply's status line is malformed: " + Quoted(status.toStdString()));
            return false;
        }
        // An interim reply's fields must not mix with those of the final one.
        m_headers.clear();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray& line = lines[i];
            // A line that starts with a blank continues the value before it.
            if ((line.startsWith(' ') || line.startsWith('\t')) && !m_headers.empty()) {
                m_headers.back().second += ' ' + line.trimmed();
                continue;
            }
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                Fail("A header line of the reply is malformed: " + Quoted(line.toStdString()));
                return false;
            }
            m_headers.emplace_back(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        }
        // An interim reply: the final one follows.
        if (code < 200 && code != 101)
            continue;
        m_status = code;
        // Finish keeps connections of HTTP/1.1 replies only.
        m_http11 = status.startsWith("HTTP/1.1 ");
        break;
    }
    const QByteArray coding = Header("Content-Encoding").trimmed().toLower();
    const bool inflate = coding == "gzip" || coding == "x-gzip" || coding == "deflate";
    // These statuses have no body, whatever their headers announce; waiting for one would hang
    // until the connection ends.
    if (m_status == 204 || m_status == 304) {
        m_reader = std::make_unique<CHttpBodyReader>(CHttpBodyReader::kLength, 0, false);
    } else if (!Header("Transfer-Encoding").isEmpty()) {
        // Tested before Content-Length, which is ignored when both are present. The last coding
        // decides: unless it is chunked, only the connection's end marks the body's end.
        const QList<QByteArray> codings = Header("Transfer-Encoding").toLower().split(',');
        const bool chunked = codings.back().trimmed() == "chunked";
        m_reader = std::make_unique<CHttpBodyReader>(chunked ? CHttpBodyReader::kChunked : CHttpBodyReader::kUntilClose,
                                                     0, inflate);
    } else if (const QByteArray length = Header("Content-Length"); !length.isEmpty()) {
        // Repeated fields must agree, each only digits.
        std::optional<uint64_t> value;
        // Header joins repeated fields with commas, so "5, 5" is accepted as 5 while "5, 6" or
        // "5," fails.
        for (const QByteArray& part : length.split(',')) {
            const QByteArray digits = part.trimmed();
            // Nineteen digits always fit into 64 bits, whose largest value has twenty.
            bool ok = !digits.isEmpty() && digits.size() <= 19 &&
                      std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
            const uint64_t one = ok ? digits.toULongLong(&ok) : 0;
            if (!ok || (value.has_value() && *value != one)) {
                Fail("The reply's Content-Length is malformed: " + Quoted(length.toStdString()));
                return false;
            }
            value = one;
        }
        // The length as transferred; an inflated body usually comes out longer.
        m_contentLength = value;
        m_reader = std::make_unique<CHttpBodyReader>(CHttpBodyReader::kLength, *value, inflate);
    } else {
        m_reader = std::make_unique<CHttpBodyReader>(CHttpBodyReader::kUntilClose, 0, inflate);
    }
    // Before the metaData handler, so that a request started from there already carries the new
    // cookies.
    StoreCookies();
    if (auto handler = m_handlers.metaData)
        handler();
    return !m_finished;
}

void CHttpExchange::StoreCookies()
{
    QList<QNetworkCookie> cookies;
    // Each field is parsed by itself, not through Header: cookie dates contain commas, so a joined
    // value could not be split again.
    for (const auto& [name, value] : m_headers)
        if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
            cookies.append(QNetworkCookie::parseCookies(value));
    if (!cookies.isEmpty())
        HttpCookieJar().setCookiesFromUrl(cookies, m_url);
}

QByteArray CHttpExchange::Header(const QByteArray& name) const
{
    // Repeated fields are joined with ", " in their order. An absent field and an empty one both
    // give an empty result.
    QByteArray joined;
    bool found = false;
    for (const auto& [key, value] : m_headers) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (found)
            joined += ", ";
        joined += value;
        found = true;
    }
    return joined;
}

QByteArray CHttpExchange::ReadAll()
{
    // The swap leaves m_decoded empty, so each byte is handed out once.
    QByteArray taken;
    taken.swap(m_decoded);
    return taken;
}

void CHttpExchange::OnReadyRead()
{
    if (m_finished || m_socket == nullptr)
        return;
    const QByteArray read = m_socket->readAll();
    // From the first byte on, Retried no longer repeats the request.
    m_received = m_received || !read.isEmpty();
    m_input += read;
    if (m_reader == nullptr && !ReadHead())
        return;
    // Measured after ReadHead, whose metaData handler may already have called ReadAll.
    const qsizetype before = m_decoded.size();
    // Asked even without input: a reply with no body is kDone as soon as its head is read, and
    // must finish here.
    CHttpBodyReader::EState state = m_reader->State();
    if (!m_input.isEmpty())
        state = m_reader->Feed(m_input.constData(), static_cast<size_t>(m_input.size()), m_decoded);
    // Bytes past the reply's end: the connection is not kept.
    m_surplus = m_surplus || (state == CHttpBodyReader::kDone && m_reader->Surplus());
    m_input.clear();
    // Bytes decoded before the break stay in m_decoded, where ReadAll still finds them.
    if (state == CHttpBodyReader::kBroken)
        return Fail(m_reader->Problem());
    if (m_decoded.size() > before)
        if (auto handler = m_handlers.readyRead)
            handler();
    if (state == CHttpBodyReader::kDone)
        Finish();
}

void CHttpExchange::OnDisconnected()
{
    if (m_finished)
        return;
    // What came before the end is read first.
    OnReadyRead();
    // The read may have completed the reply, or a handler ended it. After a repeat m_socket is the
    // new connection, and nothing more may be done for the old one.
    if (m_finished || Retried())
        return;
    if (m_reader == nullptr)
        return Fail("The connection ended before the reply's headers");
    if (m_reader->Closed() == CHttpBodyReader::kBroken)
        return Fail(m_reader->Problem());
    Finish();
}

void CHttpExchange::Fail(const std::string& reason)
{
    if (m_finished)
        return;
    // A failure always leaves a text in m_error.
    m_error = reason.empty() ? "The transfer failed" : reason;
    m_finished = true;
    if (m_socket != nullptr) {
        // Before abort, whose disconnected signal would otherwise come back into OnDisconnected.
        // The socket itself remains a child of the exchange and goes with it.
        m_socket->disconnect(this);
        m_socket->abort();
    }
    if (auto handler = m_handlers.finished)
        handler();
}

void CHttpExchange::Abort() { Fail("The transfer was aborted"); }

void CHttpExchange::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // The socket may pass to the pool next, and its later signals must no longer reach this
    // exchange.
    m_socket->disconnect(this);
    // Reusable only when both sides are through: the reply ended by its own framing with nothing
    // behind it, the whole request is written, and the server did not announce a close. Otherwise
    // leftovers would mix with the next exchange.
    const bool keep = m_reader != nullptr && m_reader->Framed() && !m_surplus && m_toWrite <= 0 && m_http11 &&
                      !Header("Connection").toLower().contains("close") &&
                      m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0;
    if (keep) {
        // The pool is the new owner; clearing m_socket keeps this exchange from touching it again.
        IdleConnections().Put(PoolKey(), m_socket);
        m_socket = nullptr;
    } else {
        m_socket->disconnectFromHost();
    }
    // Called last, with the connection already handed over, so a request started from the handler
    // can reuse it.
    if (auto handler = m_handlers.finished)
        handler();
}

}  // namespace ravelo
