// The only translation unit that includes websocketpp (standalone asio); compiled as C++17.

#define ASIO_STANDALONE
#include "server/connectors/WsClient.h"

#include <mutex>
#include <ostream>
#include <streambuf>
#include <utility>

#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_no_tls_client.hpp>

namespace ravelo {

namespace {

using Client = websocketpp::client<websocketpp::config::asio_client>;

// Hands every finished line of the library's log to a callback.
class CLineBuffer : public std::streambuf {
public:
    // The sink is kept by value, and an empty one is allowed: finished lines are then dropped.
    explicit CLineBuffer(std::function<void(const std::string&)> sink) : m_sink(std::move(sink)) {}

protected:
    // No put area is ever set, so the stream passes its characters here one by one. Text gathers
    // in m_line until a newline hands it over without the newline itself; "ab\ncd" gives the sink
    // "ab" and leaves "cd" waiting for the next newline.
    int_type overflow(int_type c) override
    {
        if (c == traits_type::eof())
            return c;
        if (c == '\n') {
            if (m_sink)
                m_sink(m_line);
            m_line.clear();
        } else {
            m_line += static_cast<char>(c);
        }
        return c;
    }

private:
    std::function<void(const std::string&)> m_sink;
    std::string m_line;
};

}  // namespace

// Member order matters. The client is declared after the log stream and its buffer, so it is
// destroyed before them and can still write log lines while it goes.
struct CWsClient::SImpl {
    // The buffer copies onLog from the handlers member, since h is already moved from by then;
    // that needs handlers to be declared first.
    SImpl(SHandlers h) : handlers(std::move(h)), logBuffer(handlers.onLog), log(&logBuffer) {}

    // Reads how the connection ended while the library still knows it. A handle that no longer
    // leads to a connection gives both codes as 0 and an empty text.
    CWsClient::SEnd EndOf(websocketpp::connection_hdl hdl)
    {
        CWsClient::SEnd end;
        websocketpp::lib::error_code ec;
        Client::connection_ptr con = client.get_con_from_hdl(hdl, ec);
        if (!ec && con) {
            end.remoteCode = con->get_remote_close_code();
            end.localCode = con->get_local_close_code();
            end.text = con->get_ec().message();
        }
        return end;
    }

    SHandlers handlers;
    CLineBuffer logBuffer;
    std::ostream log;
    Client client;
    // Needed because Close may come from another thread while Connect replaces the handle.
    std::mutex mutex;                        // guards connection
    websocketpp::connection_hdl connection;  // the current attempt's
};

CWsClient::CWsClient(SHandlers handlers, SLimits limits) : m_impl(std::make_unique<SImpl>(std::move(handlers)))
{
    Client& client = m_impl->client;
    // Both logs are redirected before init_asio and the channel choice, so the library's lines
    // reach onLog and not the process's standard streams.
    client.get_alog().set_ostream(&m_impl->log);
    client.get_elog().set_ostream(&m_impl->log);
    client.set_access_channels(websocketpp::log::alevel::all);
    client.clear_access_channels(websocketpp::log::alevel::frame_payload);
    client.set_error_channels(websocketpp::log::elevel::all);
    client.init_asio();
    client.set_max_message_size(limits.maxMessageBytes);
    client.set_open_handshake_timeout(limits.openHandshakeMs);
    client.set_close_handshake_timeout(limits.closeHandshakeMs);
    // The handlers capture the heap-allocated SImpl, not this. It owns the client that calls them,
    // so the pointer holds for as long as they can run.
    SImpl* impl = m_impl.get();
    client.set_open_handler([impl](websocketpp::connection_hdl) {
        if (impl->handlers.onOpen)
            impl->handlers.onOpen();
    });
    client.set_close_handler([impl](websocketpp::connection_hdl hdl) {
        if (impl->handlers.onClose)
            impl->handlers.onClose(impl->EndOf(hdl));
    });
    client.set_fail_handler([impl](websocketpp::connection_hdl hdl) {
        if (impl->handlers.onFail)
            impl->handlers.onFail(impl->EndOf(hdl));
    });
    client.set_message_handler([impl](websocketpp::connection_hdl, Client::message_ptr message) {
        if (impl->handlers.onMessage)
            impl->handlers.onMessage(message->get_payload());
    });
}

// Defined here because the unique_ptr can delete SImpl only where that type is complete.
CWsClient::~CWsClient() = default;

CWsClient::SFailure CWsClient::Connect(const std::string& url)
{
    websocketpp::lib::error_code ec;
    Client::connection_ptr con = m_impl->client.get_connection(url, ec);
    // A URL the library can't use ends here, before any handler is involved. Code 0 means no
    // failure to the caller, so -1 would take its place.
    if (ec)
        return {ec.value() != 0 ? ec.value() : -1, ec.message()};
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        // Stored before the connect, so that a Close from another thread finds this attempt from
        // its start. The handle is a weak reference and doesn't keep the connection alive.
        m_impl->connection = con->get_handle();
    }
    m_impl->client.connect(con);
    return {};
}

void CWsClient::Run()
{
    try {
        m_impl->client.run();
    } catch (const websocketpp::exception& e) {
        m_impl->client.reset();
        throw CWsError(e.what());
    }
    // An asio loop that has ended or been stopped returns from run at once until it is reset;
    // without this the next Run would do nothing.
    m_impl->client.reset();
}

CWsClient::SFailure CWsClient::Send(const std::string& text)
{
    websocketpp::connection_hdl hdl;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        hdl = m_impl->connection;
    }
    websocketpp::lib::error_code ec;
    m_impl->client.send(hdl, text, websocketpp::frame::opcode::text, ec);
    if (ec)
        return {ec.value(), ec.message()};
    return {};
}

void CWsClient::Close(uint16_t code, const std::string& reason)
{
    websocketpp::connection_hdl hdl;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        hdl = m_impl->connection;
    }
    SImpl* impl = m_impl.get();
    // Posted so that the connection is only touched on the loop's thread. The handle was copied at
    // the call, so a Connect made in the meantime isn't hit by this older Close.
    asio::post(impl->client.get_io_service(), [impl, hdl, code, reason]() {
        websocketpp::lib::error_code ec;
        Client::connection_ptr con = impl->client.get_con_from_hdl(hdl, ec);
        if (ec || !con)
            return;
        // An attempt still under way ends as a failure; an open connection gets the close handshake.
        if (con->get_state() == websocketpp::session::state::connecting)
            con->terminate(websocketpp::lib::error_code());
        else
            con->close(code, reason, ec);
    });
}

// Breaks the loop off without a close handshake; Close is the call that ends a connection in
// order.
void CWsClient::Stop() { m_impl->client.stop(); }

}  // namespace ravelo
