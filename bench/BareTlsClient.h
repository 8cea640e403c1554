#pragma once
// A plain OpenSSL client of the test appliance on loopback (no verification, no login): the
// baseline reader of the SDK's stream figures.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace ravelo::bench {

class CBareTlsClient {
public:
    explicit CBareTlsClient(uint16_t port)
    {
        m_context = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_max_proto_version(m_context, TLS1_2_VERSION);
        SSL_CTX_set_cipher_list(m_context, "AES128-SHA:@SECLEVEL=0");
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_tls = SSL_new(m_context);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      SSL_set_fd(m_tls, m_fd) && SSL_connect(m_tls) == 1;
    }
    ~CBareTlsClient()
    {
        SSL_free(m_tls);
        ::close(m_fd);
        SSL_CTX_free(m_context);
    }
    CBareTlsClient(const CBareTlsClient&) = delete;
    CBareTlsClient& operator=(const CBareTlsClient&) = delete;

    bool IsConnected() const { return m_connected; }
    // SSL_read: the bytes read, 0 or less at the end or on an error.
    int Read(char* buffer, int size) { return SSL_read(m_tls, buffer, size); }

private:
    SSL_CTX* m_context = nullptr;
    SSL* m_tls = nullptr;
    int m_fd = -1;
    bool m_connected = false;
};

}  // namespace ravelo::bench
