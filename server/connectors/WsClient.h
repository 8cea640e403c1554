#pragma once
// A websocket client of text frames over plain TCP (ws://), one connection at a time, with its own
// event loop that its caller runs. This header is C++17 so that the one translation unit that holds
// the websocket library can be compiled as C++17; nothing of the library shows here.
//
// Thread: Connect, Run and Send run on the loop's thread, and the handlers are called there (inside
// Run). Close and Stop may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace ravelo {

// What the websocket library throws, as Run passes it on.
class CWsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CWsClient {
public:
    // How a connection ended.
    struct SEnd {
        int remoteCode = 0;
        int localCode = 0;
        std::string text;  // the connection's error text
    };
    // A failed call: code 0 means none.
    struct SFailure {
        int code = 0;
        std::string text;
    };
    struct SHandlers {
        std::function<void()> onOpen;
        std::function<void(const SEnd&)> onClose;
        std::function<void(const SEnd&)> onFail;
        std::function<void(const std::string&)> onMessage;
        // One line of the library's own diagnostic log (frame payloads are never in it).
        std::function<void(const std::string&)> onLog;
    };
    struct SLimits {
        size_t maxMessageBytes = 1 << 20;
        long openHandshakeMs = 5000;
        long closeHandshakeMs = 1000;
    };

    CWsClient(SHandlers handlers, SLimits limits);
    ~CWsClient();
    CWsClient(const CWsClient&) = delete;
    CWsClient& operator=(const CWsClient&) = delete;

    // Starts a connection to the URL; the handlers tell how it goes once Run runs.
    SFailure Connect(const std::string& url);
    // Runs the event loop until it has no more work (the attempt failed, or the connection opened
    // and closed) or Stop; then the loop can run again. A library exception comes out as CWsError;
    // any other exception of a handler passes unchanged.
    void Run();
    // One text frame on the current connection.
    SFailure Send(const std::string& text);
    // Closes the current connection (errors ignored); queued on the loop.
    void Close(uint16_t code, const std::string& reason);
    // Ends Run as soon as it can; a later Run starts afresh.
    void Stop();

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_impl;
};

}  // namespace ravelo
