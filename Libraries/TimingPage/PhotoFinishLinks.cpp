/*
 * Connects a passing to photo finish systems in two ways: it fills an address template and opens
 * the result in the browser, or it sends an image command over TCP and checks the reply. The TCP
 * functions block, so the link class runs the sending on a worker thread and returns the result to
 * its own thread through a queued call. Only one send runs at a time, and the wake object lets the
 * destructor cut a waiting worker short.
 */
#include "Libraries/TimingPage/PhotoFinishLinks.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <QMetaObject>
#include <QUrl>

#include "console/controls/Profile.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMCommInterface.h"
#include "platform/BrowserLink.h"
#include "platform/HostLookup.h"
#include "platform/ThreadName.h"

namespace ravelo {

namespace {

// Applies to each wait separately, so connecting and waiting for the reply can take 3 seconds
// each.
constexpr int kTimeoutMs = 3000;
constexpr size_t kAnswerSize = 512;

// Unreserved characters stay; with keepDelimiters also the delimiters an address is made of.
std::string PercentEncode(const std::string& text, bool keepDelimiters)
{
    static constexpr char kDelimiters[] = ":/?#[]@!$&()*+,;=";
    std::string out;
    for (const char ch : text) {
        // isalnum needs a value in the range of unsigned char, and a negative char would also
        // print more than two hex digits. A space becomes %20 and the byte 0xE9 becomes %E9.
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool unreserved = std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
        // 17 is the number of delimiters without the terminating null.
        if (unreserved || (keepDelimiters && c != 0 && std::char_traits<char>::find(kDelimiters, 17, ch) != nullptr)) {
            out += ch;
            continue;
        }
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        out += escaped;
    }
    return out;
}

// Replaces one occurrence only; a text without the placeholder stays as it is.
void ReplaceFirst(std::string& text, const std::string& placeholder, const std::string& value)
{
    const size_t at = text.find(placeholder);
    if (at != std::string::npos)
        text.replace(at, placeholder.size(), value);
}

// A connected socket, or none.
std::optional<platform::SocketHandle> Connect(const std::string& host, uint16_t port, const platform::CSocketWake* wake)
{
    // Port 0 is refused before a socket is created, which also covers port texts that
    // FinishLynxPort could not read.
    const std::optional<uint32_t> address = platform::ResolveIPv4(host);
    if (!address || port == 0)
        return std::nullopt;
    auto socket = platform::CreateTcpSocket();
    if (!socket)
        return std::nullopt;
    if (!platform::ConnectTcp(*socket, *address, port, kTimeoutMs, wake)) {
        // A failed connection closes its socket here. After success the caller owns the handle and
        // must close it.
        platform::CloseSocket(*socket);
        return std::nullopt;
    }
    return *socket;
}

}  // namespace

std::string BuildAlKamelUrl(const std::string& urlTemplate, const std::string& host, int64_t utcTime, uint32_t flags,
                            int64_t passingMinusUtc)
{
    std::string url = urlTemplate;
    // Encoding turns a percent sign in the host into %25, so the host cannot bring in a
    // placeholder that the next replacements would fill.
    ReplaceFirst(url, "%h", PercentEncode(host, true));
    // Bit 11 (value 2048) of the flags chooses between the two version texts.
    ReplaceFirst(url, "%p", (flags & (1u << 11)) != 0 ? "3.0.0" : "1.0.0");
    // The division drops the remainder: 1234567 becomes 1234.
    ReplaceFirst(url, "%g", std::to_string(passingMinusUtc / 1000));
    ReplaceFirst(url, "%t", std::to_string(utcTime / 1000));
    return url;
}

std::string GetAlKamelUrlTemplate() { return AppProfile().GetProfileString("General", "ALKamelCameraServerRegex", ""); }

// Reads the entry with the default as fallback and writes the result back, so the entry appears in
// the profile and a value already set is kept.
void EnsureAlKamelUrlTemplate()
{
    const std::string value =
        AppProfile().GetProfileString("General", "ALKamelCameraServerRegex", kDefaultAlKamelUrlTemplate);
    AppProfile().WriteProfileString("General", "ALKamelCameraServerRegex", value);
}

bool OpenAlKamelUrl(const std::string& url, CBaseModule* module)
{
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    // The template comes from the profile and could name another scheme. Only a strictly valid
    // http or https address with a host reaches the browser.
    if (!parsed.isValid() || (scheme != "http" && scheme != "https") || parsed.host().isEmpty()) {
        if (module != nullptr)
            module->WriteLog("alkamel", "Refused to open an address that is not http or https: " + url, 10, 0);
        return false;
    }
    return static_cast<bool>(platform::OpenInBrowser(url));
}

// Uses three decimals regardless of the display setting for times.
std::string FinishLynxImageDrawCommand(int64_t passingTime)
{
    char time[64];
    FormatTime(time, sizeof time, passingTime, true, 3, false);
    return std::string("Command=ImageDraw;HashTime=") + time + "%;Center=1;\n";
}

// Succeeds only if the whole command goes out in one call, data arrives in time and the answer
// contains "Reply=Ok". Once connected, each outcome passes the close at the end.
bool SendFinishLynxImageDraw(int64_t passingTime, const std::string& host, uint16_t port,
                             const platform::CSocketWake* wake)
{
    const std::optional<platform::SocketHandle> socket = Connect(host, port, wake);
    if (!socket)
        return false;
    const std::string command = FinishLynxImageDrawCommand(passingTime);
    bool ok = false;
    auto sent = platform::SendSome(*socket, command.data(), command.size(), nullptr, 0);
    if (sent && *sent == command.size()) {
        auto ready = platform::WaitReadable(*socket, kTimeoutMs, wake);
        if (ready && *ready == platform::WaitResult::kReady) {
            char answer[kAnswerSize];
            auto received = platform::ReceiveSome(*socket, answer, sizeof answer);
            // The expected text has eight characters, so a shorter answer cannot contain it.
            ok = received && *received >= 8 && std::string(answer, *received).find("Reply=Ok") != std::string::npos;
        }
    }
    platform::CloseSocket(*socket);
    return ok;
}

// Shows only that the port accepts a connection; no command is sent.
bool TestFinishLynxConnection(const std::string& host, uint16_t port)
{
    const std::optional<platform::SocketHandle> socket = Connect(host, port, nullptr);
    if (!socket)
        return false;
    platform::CloseSocket(*socket);
    return true;
}

// Text that does not start with a number gives 0.
uint16_t FinishLynxPort(const std::string& text) { return static_cast<uint16_t>(std::atoi(text.c_str())); }

void SetResultManagerParameter(CRMCommInterface* comm, const std::string& key, const std::string& value)
{
    if (comm != nullptr)
        comm->SetParameter(key, value);
}

CFinishLynxLink::~CFinishLynxLink()
{
    // The signal comes before the join, so a worker waiting on the network stops early and the
    // join does not last until the timeout.
    m_wake.Signal();
    if (m_worker.joinable())
        m_worker.join();
}

bool CFinishLynxLink::Send(int64_t passingTime, const std::string& host, uint16_t port)
{
    if (m_busy)
        return false;
    // A finished thread stays joinable, and assigning a new one over it would end the program.
    // m_busy is cleared only by the worker's last step, so this join is short.
    if (m_worker.joinable())
        m_worker.join();
    m_busy = true;
    // Host and port are captured by value because the caller's strings may be gone while the
    // worker runs.
    m_worker = std::thread([this, passingTime, host, port] {
        platform::SetCurrentThreadName("finishlynx");
        const bool ok = SendFinishLynxImageDraw(passingTime, host, port, &m_wake);
        // The destructor joins this thread before the object goes, so the call is delivered or
        // dropped with the object.
        QMetaObject::invokeMethod(
            this, [this, ok] { Finish(ok); }, Qt::QueuedConnection);
    });
    return true;
}

void CFinishLynxLink::Finish(bool ok)
{
    // Cleared before the callback, so m_done may already call Send again.
    m_busy = false;
    if (!ok && m_pModule != nullptr)
        m_pModule->WriteLog("finishlynx", "Failed to send command to the FinishLynx software", 10, 0);
    if (m_done)
        m_done(ok);
}

}  // namespace ravelo
