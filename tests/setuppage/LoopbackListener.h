#pragma once
// A loopback TCP listener on a free port whose queue can be filled, so that a new connect hangs.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace ravelo::test {

// A loopback listener on a free port; backlog as given.
struct LoopbackListener {
    explicit LoopbackListener(int backlog)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(fd, backlog);
        socklen_t length = sizeof(address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~LoopbackListener()
    {
        for (int f : fillers)
            ::close(f);
        ::close(fd);
    }
    // Connections never accepted, until the queue is full and new ones hang.
    void Fill()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        for (int i = 0; i < 8; ++i) {
            int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(f, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            fillers.push_back(f);
        }
    }
    int fd = -1;
    uint16_t port = 0;
    std::vector<int> fillers;
};

}  // namespace ravelo::test
