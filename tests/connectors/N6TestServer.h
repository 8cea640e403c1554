#pragma once
// The stand-in N6 server of n6_test_server.py on an address of its own in 127.0.0.0/8, at the
// fixed port of the N6 link, and the connector's messages to its owner as text lines.

#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "framework/kernel/Message.h"
#include "server/connectors/DecoderRecords.h"
#include "server/connectors/N6LinkConnector.h"
#include "tests/support/ScriptPeer.h"

namespace ravelo::test {

using namespace std::chrono_literals;

// A loopback address that no other test process uses: the index in the second byte, the low 16
// bits of this process's id in the last two (processes that run at the same time differ there).
inline std::string N6Address(int index)
{
    const unsigned pid = static_cast<unsigned>(::getpid());
    return "127." + std::to_string(64 + static_cast<unsigned>(index) % 190) + "." + std::to_string((pid >> 8) & 0xFF) +
           "." + std::to_string(pid & 0xFF);
}

class N6TestServer : public ScriptPeer {
public:
    // extra: further arguments of the script (--password, --answer, --lines ...).
    N6TestServer(const std::string& host, const std::vector<std::string>& extra) : ScriptPeer(Arguments(host, extra))
    {
        m_ready = !WaitLine("READY", kProgramWait).empty();
    }
    bool Ready() const { return m_ready; }

    // Sends a command and waits for its "DONE" line.
    bool Command(const std::string& command)
    {
        const std::string verb = command.substr(0, command.find(' '));
        return Send(command) && WaitLine("DONE " + verb, kProgramWait) == "DONE " + verb;
    }

private:
    static std::vector<std::string> Arguments(const std::string& host, const std::vector<std::string>& extra)
    {
        std::vector<std::string> args = {
            N6_PYTHON, std::string(RAVELO_SOURCE_DIR) + "/tests/connectors/n6_test_server.py", "--host", host};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    bool m_ready = false;
};

// The connector's message to its owner as one line: "state 5", "record <host>|<address>|<user>|
// <connected>|<allow>", "lines <n> <id>:<name>:<type>...", "geo <line> <id> <name> <time>".
inline std::string DescribeHandover(CMessage& m)
{
    m.Rewind();
    switch (m.GetType()) {
    case N6_LINK_STATE: {
        uint32_t state = 0;
        m.Read(state);
        return "state " + std::to_string(state);
    }
    case N6_LINK_CONNECTION: {
        SConnectionRecord r;
        r.Read(m);
        return "record " + r.hostName + "|" + r.hostAddress + "|" + r.userName + "|" + std::to_string(r.connected) +
               "|" + std::to_string(r.allowN6ServerChanges);
    }
    case N6_LINK_CONFIGURATION: {
        uint32_t count = 0;
        m.Read(count);
        std::string text = "lines " + std::to_string(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t id = 0;
            std::string name;
            std::string type;
            m.Read(id).ReadText(name).ReadText(type);
            text += " " + std::to_string(id) + ":" + name + ":" + type;
        }
        return text;
    }
    case N6_LINK_GEOTRIGGER: {
        uint32_t line = 0;
        uint32_t id = 0;
        std::string name;
        uint64_t time = 0;
        m.Read(line).Read(id).ReadText(name).Read(time);
        return "geo " + std::to_string(line) + " " + std::to_string(id) + " " + name + " " + std::to_string(time);
    }
    default:
        return "type " + std::to_string(m.GetType());
    }
}

}  // namespace ravelo::test
