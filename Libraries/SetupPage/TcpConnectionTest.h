#pragma once
// The camera connection test: resolve the host, open a TCP connection, shut it down and close it.
// The console runs it off the GUI thread and gives up after a bounded time, so neither a slow
// resolver nor a connect that hangs can stop the window.

#include <cstdint>
#include <memory>
#include <string>

namespace ravelo {

// True when host resolves and a TCP connection to port is made within timeoutMs (the connect
// alone; negative: as long as the system tries). An empty or malformed host is false.
bool TestTcpConnection(const std::string& host, uint16_t port, int timeoutMs = -1);

// One test on a thread of its own ("connection test"); the answer is read when it is there, and
// a test that outlives its owner ends by itself.
class CTcpConnectionTest {
public:
    static constexpr int kLimitMs = 3000;

    CTcpConnectionTest(const std::string& host, uint16_t port);
    bool IsDone() const;
    bool Succeeded() const;  // false while not done

private:
    struct SState;
    std::shared_ptr<SState> m_state;
};

}  // namespace ravelo
