#pragma once
// The two outside camera systems that show the photo of a passing: the Al Kamel camera system,
// opened in the user's browser at an address built from a template in the profile, and the
// FinishLynx software, told over TCP to draw the image of a time. The hosts are result-manager
// parameters, so that every console of a site uses the same cameras.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <QObject>

#include "platform/Socket.h"

namespace ravelo {

class CBaseModule;
class CRMCommInterface;

inline constexpr const char* kAlKamelHostKey = "AlKamelCameraHostURLKey";
inline constexpr const char* kFinishLynxHostKey = "FinishLynxHostKey";
inline constexpr const char* kFinishLynxPortKey = "FinishLynxTCPPort";
inline constexpr const char* kDefaultAlKamelUrlTemplate =
    "%h/Show_Event_TM?Event_Time=%t&Event_Circuit_Point=%p&GMT=%g";

// The template with "%h" (the host), "%p" (the circuit point: "3.0.0" for a pit lap, flags bit 11,
// else "1.0.0"), "%g" (local offset in milliseconds) and "%t" (UTC time in milliseconds) each
// replaced at its first occurrence, in that order. The values are percent-encoded: the host keeps
// the characters an address may hold, so that it cannot add blanks, quotes or placeholders.
std::string BuildAlKamelUrl(const std::string& urlTemplate, const std::string& host, int64_t utcTime, uint32_t flags,
                            int64_t passingMinusUtc);
// "General"/"ALKamelCameraServerRegex" of the profile; empty when absent.
std::string GetAlKamelUrlTemplate();
// Writes the template back with the built-in default, so that the profile always holds one.
void EnsureAlKamelUrlTemplate();
// Opens an http or https address in the desktop's browser; any other address is refused and
// logged ("alkamel") through the module when there is one. False when refused or not opened.
bool OpenAlKamelUrl(const std::string& url, CBaseModule* module);

// The command line that draws the image of a time of day (microseconds).
std::string FinishLynxImageDrawCommand(int64_t passingTime);
// One exchange: connect (3 s at most), the command in one send, one answer of at most 512 bytes
// within 3 s; true when the answer holds "Reply=Ok". A signalled wake ends the wait at once.
// Blocks its caller: the console runs it on a worker (CFinishLynxLink).
bool SendFinishLynxImageDraw(int64_t passingTime, const std::string& host, uint16_t port,
                             const platform::CSocketWake* wake = nullptr);
// True when a TCP connection to the host and port opens within 3 s (it is closed at once).
bool TestFinishLynxConnection(const std::string& host, uint16_t port);
// The port parameter as the camera software's settings write it: a leading decimal number, else 0.
uint16_t FinishLynxPort(const std::string& text);

// Stores a named parameter of the result-manager data.
void SetResultManagerParameter(CRMCommInterface* comm, const std::string& key, const std::string& value);

// The FinishLynx exchange off the GUI thread: one request at a time on the worker "finishlynx";
// the answer comes back on the GUI thread, and a failure is logged through the module
// ("finishlynx"). Lives on the GUI thread; its destructor wakes and joins the worker.
class CFinishLynxLink : public QObject {
public:
    explicit CFinishLynxLink(CBaseModule* module) : m_pModule(module) {}
    ~CFinishLynxLink() override;
    CFinishLynxLink(const CFinishLynxLink&) = delete;
    CFinishLynxLink& operator=(const CFinishLynxLink&) = delete;

    // False when a request is still under way (this one is dropped).
    bool Send(int64_t passingTime, const std::string& host, uint16_t port);
    bool IsBusy() const { return m_busy; }
    // Called on the GUI thread with each answer.
    void SetDoneHandler(std::function<void(bool)> done) { m_done = std::move(done); }

private:
    void Finish(bool ok);

    CBaseModule* m_pModule;  // not owned
    std::thread m_worker;
    platform::CSocketWake m_wake;
    bool m_busy = false;
    std::function<void(bool)> m_done;
};

}  // namespace ravelo
