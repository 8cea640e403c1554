// The kernel link on loopback between this process (a console kernel with a
// bench module) and a server kernel in another process (LinkPeer), each
// figure beside bare loopback TCP between two threads, measured in the same
// round:
//   round trips of 100 B and 1 MiB: the bench module's synchronous request
//   to the server's echo module and its answer, the whole road through both
//   kernels, both links and both module threads  -  beside a bare TCP round
//   trip (write, echo, read);
//   100 B echo stream: the bench module keeps kEchoWindow echoes under way
//   -  beside bare TCP: one thread writes 100-byte messages, another echoes
//   what it reads, a third reads the echoes;
//   1 MiB stream: 1 MiB messages to the server's sink, kSinkWindow under way,
//   each answered with a few bytes  -  beside bare TCP writes of 64 KiB.
// MB are 10^6 bytes.
//
//   LinkBench [--rounds N] [--only trip|stream]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "bench/BenchSupport.h"
#include "tests/support/LinkTestSupport.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;
using bench::NowNs;

// A rig starts the server process, a console kernel with the bench module, and the link between
// them, then posts one start message per measurement. The module does the timing on its own side,
// leaves the result in a shared global and writes "bench-done" to the journal, which the main
// thread waits for before it reads. Global and journal serve one measurement at a time, so runs
// must follow one another. The bare TCP baselines use a fresh socket pair and their own threads,
// with the same message sizes and counts as the link.
constexpr uint16_t kBenchModule = 0x109;
constexpr uint16_t kServerModule = 4;
// To the bench module: u32 count, u32 size, u16 type (kEcho or kSink),
// u32 window, u32 server kernel.
constexpr uint16_t kStreamBench = 120;

constexpr uint32_t kSmall = 100;
constexpr uint32_t kLarge = 1u << 20;
constexpr uint32_t kSmallTrips = 20000;
constexpr uint32_t kLargeTrips = 300;
constexpr uint32_t kSmallStream = 300000;
constexpr uint32_t kLargeStream = 600;
// With 100-byte messages this puts at most 102,400 payload bytes under way; the sink's 8 messages
// of 1 MiB make 8 MiB.
constexpr uint32_t kEchoWindow = 1024;
constexpr uint32_t kSinkWindow = 8;
constexpr size_t kBareWrite = 64 * 1024;

// What the bench module measured; read by the main thread after the
// journal says "bench-done".
struct SRun {
    std::vector<double> micros;
    bool failed = false;
    uint32_t left = 0;      // stream messages still to send
    uint32_t received = 0;  // stream answers
    uint32_t total = 0;
    uint32_t size = 0;
    uint16_t type = 0;
    uint32_t serverKernel = 0;
    std::vector<uint8_t> payload;
    int64_t startNs = 0;
    int64_t endNs = 0;
};

// Written by the bench module and replaced whole at each start. The main thread may touch it only
// between "bench-done" and its next start message.
SRun g_run;

// The bytes repeat every 256 places, since 31 is odd: index 9 gives 279, stored as 23.
std::vector<uint8_t> Pattern(uint32_t size)
{
    std::vector<uint8_t> payload(size);
    for (uint32_t i = 0; i < size; ++i)
        payload[i] = static_cast<uint8_t>(i * 31);
    return payload;
}

// Measures in two ways: round trips run in one loop that waits for each reply, while a stream is
// driven by its own answers, each arriving echo or sink answer releasing the next message.
class BenchModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        switch (msg->GetType()) {
        case kBench:
            RoundTrips(*msg);
            break;
        case kStreamBench: {
            uint32_t window = 0;
            // The reset must come before the read, which fills the fields of the new run directly.
            g_run = SRun{};
            msg->Read(g_run.total).Read(g_run.size).Read(g_run.type).Read(window).Read(g_run.serverKernel);
            g_run.payload = Pattern(g_run.size);
            g_run.left = g_run.total;
            g_run.startNs = NowNs();
            // Sends the first window only. From then on each answer sends one more, so the number
            // under way holds until nothing is left: of 300,000 echoes 1,024 go out here and
            // 298,976 from the answers.
            for (uint32_t i = 0; i < window && g_run.left > 0; ++i)
                SendOne();
            break;
        }
        case kEcho:
        case kSink:
            // An echo must come back at full size, a sink answer with 4 bytes. A wrong one marks
            // the run as failed but is still counted, so the run reaches its end and the waiting
            // thread is released.
            if (msg->GetType() != g_run.type || msg->GetLength() != (g_run.type == kEcho ? g_run.size : 4u))
                g_run.failed = true;
            // Only the last answer ends the run, so a stream needs a count of at least 1. The
            // final window of answers finds nothing left to send and just counts up to the total.
            if (++g_run.received == g_run.total) {
                g_run.endNs = NowNs();
                TheJournal().Add("bench-done");
            } else if (g_run.left > 0) {
                SendOne();
            }
            break;
        default:
            break;
        }
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }

private:
    // Callers check that messages are left first, because the unsigned counter would wrap at zero.
    // The message is handed over to SendMessage and not deleted here.
    void SendOne()
    {
        auto* msg = new CMessage(g_run.type, kServerModule, g_run.serverKernel, kOtherComputer);
        msg->WriteRaw(g_run.payload.data(), g_run.size);
        SendMessage(msg);
        --g_run.left;
    }

    void RoundTrips(CMessage& msg)
    {
        uint32_t rounds = 0;
        uint32_t size = 0;
        uint16_t module = 0;
        uint32_t kernel = 0;
        int64_t computer = 0;
        msg.Read(rounds).Read(size).Read(module).Read(kernel).Read(computer);
        const std::vector<uint8_t> payload = Pattern(size);
        g_run = SRun{};
        g_run.micros.reserve(rounds);
        // One request at a time: the next is built only after the reply to the last has been
        // checked and deleted.
        for (uint32_t i = 0; i < rounds; ++i) {
            auto* request = new CMessage(kEcho, module, kernel, computer);
            request->WriteRaw(payload.data(), size);
            // The request is already built and filled, so copying up to 1 MiB of payload into it
            // stays outside the measured time.
            const auto start = std::chrono::steady_clock::now();
            CMessage* reply = SendRequest(request);
            const auto end = std::chrono::steady_clock::now();
            // No reply or one of the wrong length stops the loop. Deleting a null reply does
            // nothing, so both cases share this path.
            if (reply == nullptr || reply->GetLength() != size) {
                g_run.failed = true;
                delete reply;
                break;
            }
            delete reply;
            g_run.micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        // Also written after a failure, so that the main thread wakes at once and sees the failed
        // flag instead of waiting out its time limit.
        TheJournal().Add("bench-done");
    }
};

CBaseModule* MakeBench() { return new BenchModule(); }

// --- Bare loopback TCP ------------------------------------------------------

struct SBarePair {
    int client = -1;
    int server = -1;

    SBarePair()
    {
        uint16_t port = 0;
        // The listener takes a connection into its backlog before anyone accepts it, so one thread
        // can connect and then accept without blocking itself.
        const int listener = ListenOnLoopback(port, 1);
        client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = Loopback();
        at.sin_port = htons(port);
        if (::connect(client, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0)
            server = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(listener);
        const int on = 1;
        // Without this, Nagle's algorithm could hold back small writes until earlier data is
        // acknowledged, and the 100-byte figures would measure that delay.
        for (int fd : {client, server})
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~SBarePair()
    {
        ::close(client);
        ::close(server);
    }
    // Must be asked before use: a failed connect or accept leaves the server end at -1.
    bool Valid() const { return client >= 0 && server >= 0; }
};

// Sends at most piece bytes per call and goes on after partial sends; 1 MiB in pieces of 64 KiB
// takes at least 16 calls. MSG_NOSIGNAL makes a closed peer an error return here instead of a
// SIGPIPE that would end the process.
bool WriteAll(int fd, const uint8_t* data, size_t size, size_t piece)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, std::min(size, piece), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// TCP keeps no message boundaries, so one message may arrive in several parts. A peer that closes
// early makes recv return 0, which counts as failure.
bool ReadAll(int fd, uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Round trips of size bytes: microseconds each.
std::vector<double> BareRoundTrips(uint32_t size, uint32_t rounds)
{
    SBarePair pair;
    std::vector<double> micros;
    if (!pair.Valid())
        return micros;
    // Reads the whole message before it writes any of it back, so a trip covers the full message
    // each way, one after the other.
    std::thread echo([&] {
        std::vector<uint8_t> buffer(size);
        for (uint32_t i = 0; i < rounds; ++i) {
            if (!ReadAll(pair.server, buffer.data(), size) || !WriteAll(pair.server, buffer.data(), size, kBareWrite))
                return;
        }
    });
    std::vector<uint8_t> out = Pattern(size);
    std::vector<uint8_t> in(size);
    micros.reserve(rounds);
    for (uint32_t i = 0; i < rounds; ++i) {
        const int64_t start = NowNs();
        if (!WriteAll(pair.client, out.data(), size, kBareWrite) || !ReadAll(pair.client, in.data(), size))
            break;
        micros.push_back(static_cast<double>(NowNs() - start) / 1000.0);
    }
    echo.join();
    return micros;
}

// count messages of size bytes written back to back and echoed: messages/s.
double BareEchoStream(uint32_t size, uint32_t count)
{
    SBarePair pair;
    if (!pair.Valid())
        return 0;
    // Widened before the multiplication: 4,096 messages of 1 MiB would already overflow 32 bits.
    const size_t total = size_t{size} * count;
    const int64_t start = NowNs();
    std::thread echo([&] {
        std::vector<uint8_t> buffer(kBareWrite);
        size_t done = 0;
        while (done < total) {
            // Passes on whatever has arrived, without regard to message borders; only the byte
            // total decides when it is done.
            const ssize_t n = ::recv(pair.server, buffer.data(), buffer.size(), 0);
            if (n <= 0 || !WriteAll(pair.server, buffer.data(), static_cast<size_t>(n), kBareWrite))
                return;
            done += static_cast<size_t>(n);
        }
    });
    // Writing needs a thread of its own. If one thread wrote everything before reading, the echoes
    // would fill the socket buffers, the echo thread would block, and then the writer too.
    std::thread writer([&] {
        const std::vector<uint8_t> message = Pattern(size);
        for (uint32_t i = 0; i < count; ++i) {
            // The piece equals the message size, so each 100-byte message gets its own send call.
            if (!WriteAll(pair.client, message.data(), size, size))
                return;
        }
    });
    std::vector<uint8_t> buffer(kBareWrite);
    size_t got = 0;
    while (got < total) {
        const ssize_t n = ::recv(pair.client, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    // The clock stops at the last byte read, before the threads are joined.
    const double seconds = static_cast<double>(NowNs() - start) / 1e9;
    writer.join();
    echo.join();
    // The integer division counts whole messages only: 250 bytes received at size 100 make 2.
    return static_cast<double>(got / size) / seconds;
}

// count messages of size bytes written in 64 KiB writes and read by another
// thread: MB/s.
double BareStream(uint32_t size, uint32_t count)
{
    SBarePair pair;
    if (!pair.Valid())
        return 0;
    const size_t total = size_t{size} * count;
    const int64_t start = NowNs();
    std::thread writer([&] {
        const std::vector<uint8_t> message = Pattern(size);
        for (uint32_t i = 0; i < count; ++i) {
            if (!WriteAll(pair.client, message.data(), size, kBareWrite))
                return;
        }
    });
    std::vector<uint8_t> buffer(kBareWrite);
    size_t got = 0;
    while (got < total) {
        // The reader sends nothing back, so this baseline is one-way, while the link answers each
        // message with 4 bytes.
        const ssize_t n = ::recv(pair.server, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    const double seconds = static_cast<double>(NowNs() - start) / 1e9;
    writer.join();
    return static_cast<double>(got) / 1e6 / seconds;
}

// --- The link -------------------------------------------------------------------

class CLinkRig {
public:
    // Brings things up in the order they depend on each other: server process, own kernel, bench
    // module, connection. If the server does not become ready, the constructor stops there and the
    // rig stays unlinked.
    CLinkRig() : m_env(CPackage::kProgramConsole), m_base(FreeKernelPortBase()), m_server(PeerOptions{}, m_base)
    {
        m_serverKernel = m_server.WaitReady();
        if (m_serverKernel == 0)
            return;
        m_host.StartKernel();
        m_host.RunUntil([&] { return m_host.ready == 1; });
        ModuleDescriptor d = Descriptor(kBenchModule, "Bench", 0);
        d.factory = &MakeBench;
        m_host.Kernel().AddModule(d);
        m_host.Kernel().StartModule(kBenchModule, true);
        // The connection is opened only after the module has reported itself initialised.
        m_host.RunUntil([&] { return m_host.initialized.size() == 1; });
        m_host.Kernel().OpenConnection(Loopback(), KernelPort(m_base, 0));
        // The host learns of the link once the kernel has registered it.
        const std::string opened = ":" + std::to_string(m_serverKernel);
        m_linked = m_host.RunUntil(
            [&] {
                // The colon in the searched ending keeps kernel 5 from matching an entry for
                // kernel 15.
                for (const std::string& entry : TheJournal().Entries())
                    if (entry.rfind("host-opened:", 0) == 0 && entry.ends_with(opened))
                        return true;
                return false;
            },
            10s);
        // The condition is never true, so the host simply runs for 200 ms and can handle what is
        // still queued before the first measurement.
        m_host.RunUntil([] { return false; }, 200ms);
    }
    ~CLinkRig()
    {
        // A kernel was started only if the server reported ready. It must have stopped all its
        // modules before it is deleted, and the server process goes last, so the link's far end is
        // there during the shutdown.
        if (m_serverKernel != 0) {
            m_host.Kernel().RequestShutdown(1);
            m_host.RunUntil([&] { return m_host.allStopped == 1; });
            m_host.DeleteKernel();
        }
        m_server.Stop();
    }
    bool Linked() const { return m_linked; }

    // Microseconds of each round trip; empty when the link failed.
    std::vector<double> RoundTrips(uint32_t rounds, uint32_t size)
    {
        auto* start = new CMessage(kBench, kBenchModule, 0, 0);
        // Order and types must match the reads in the module's RoundTrips: rounds, size, module,
        // kernel, computer.
        start->Write(rounds).Write(size).Write(kServerModule).Write(m_serverKernel).Write(kOtherComputer);
        if (!Run(start) || g_run.failed)
            return {};
        return g_run.micros;
    }

    // Seconds for count messages of size bytes of that type, window under
    // way; 0 when the link failed.
    double Stream(uint32_t count, uint32_t size, uint16_t type, uint32_t window)
    {
        auto* start = new CMessage(kStreamBench, kBenchModule, 0, 0);
        // The module reads these in the same order, the type as 16 bits and the rest as 32.
        start->Write(count).Write(size).Write(type).Write(window).Write(m_serverKernel);
        if (!Run(start) || g_run.failed)
            return 0;
        // Taken from the module's own clock readings, first send to last answer, so posting the
        // start message and waiting on the journal do not count.
        return static_cast<double>(g_run.endNs - g_run.startNs) / 1e9;
    }

private:
    bool Run(CMessage* start)
    {
        // Cleared before the start message is posted; an old "bench-done" would otherwise end the
        // wait at once and the previous result would be read as the new one.
        TheJournal().Clear();
        PostFromTest(m_host.Kernel(), start);
        return m_host.RunUntil([] { return TheJournal().Has("bench-done"); }, std::chrono::minutes(5));
    }

    TestEnvironment m_env;
    // Must stay ahead of m_server, whose initialiser uses the port base. m_host comes later still,
    // so it is destroyed before the server object.
    uint32_t m_base;
    PeerProcess m_server;
    uint32_t m_serverKernel = 0;
    LinkHost m_host;
    bool m_linked = false;
};

double Mean(const std::vector<double>& values)
{
    // An empty list, as a failed run returns, gives 0 instead of a division by zero.
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// Each baseline runs right before its link counterpart, so both meet much the same machine load.
// The p99 of 20,000 small trips rests on the slowest 200; with 300 large trips it would rest on 3,
// and the mean is given there.
void TripFigures(CReport& report, CLinkRig& rig)
{
    const std::vector<double> bareSmall = BareRoundTrips(kSmall, kSmallTrips);
    const std::vector<double> small = rig.RoundTrips(kSmallTrips, kSmall);
    const std::vector<double> bareLarge = BareRoundTrips(kLarge, kLargeTrips);
    const std::vector<double> large = rig.RoundTrips(kLargeTrips, kLarge);
    report.Add("link round trip 100 B p50", "us", EBetter::kLower, "bare TCP p50", bench::Median(small),
               bench::Median(bareSmall));
    report.Add("link round trip 100 B p99", "us", EBetter::kLower, "bare TCP p99", bench::Percentile(small, 0.99),
               bench::Percentile(bareSmall, 0.99));
    report.Add("link round trip 1 MiB p50", "us", EBetter::kLower, "bare TCP p50", bench::Median(large),
               bench::Median(bareLarge));
    report.Add("link round trip 1 MiB mean", "us", EBetter::kLower, "bare TCP mean", Mean(large), Mean(bareLarge));
}

void StreamFigures(CReport& report, CLinkRig& rig)
{
    const double bareEcho = BareEchoStream(kSmall, kSmallStream);
    const double echoSeconds = rig.Stream(kSmallStream, kSmall, kEcho, kEchoWindow);
    const double bareLarge = BareStream(kLarge, kLargeStream);
    const double largeSeconds = rig.Stream(kLargeStream, kLarge, kSink, kSinkWindow);
    // A failed stream comes back as 0 seconds and is reported as 0 instead of being divided by.
    report.Add("link stream, 100 B echoes", "msgs/s", EBetter::kHigher, "bare TCP 100 B echoes",
               echoSeconds > 0 ? kSmallStream / echoSeconds : 0, bareEcho);
    // 600 messages of 1 MiB are 629.1 MB, so 0.5 seconds would give about 1,258 MB/s.
    report.Add("link stream, 1 MiB messages", "MB/s", EBetter::kHigher, "bare TCP, 64 KiB writes",
               largeSeconds > 0 ? static_cast<double>(kLarge) * kLargeStream / 1e6 / largeSeconds : 0, bareLarge);
}

int Main(int argc, char** argv)
{
    const bench::SArguments arguments(argc, argv);
    CReport report("Kernel link on loopback");
    {
        CLinkRig rig;
        if (!rig.Linked()) {
            std::printf("no link\n");
            return 1;
        }
        // The times are dropped; first-use costs of both kernels and the link fall here and not
        // into the first round.
        rig.RoundTrips(1000, kSmall);  // warm-up
        for (int round = 0; round < arguments.rounds; ++round) {
            if (arguments.Runs("trip"))
                TripFigures(report, rig);
            if (arguments.Runs("stream"))
                StreamFigures(report, rig);
        }
    }
    // The inner block has ended by now, so the kernel and the server process are stopped before
    // the table is printed.
    report.Print();
    return 0;
}

}  // namespace
}  // namespace ravelo::test

int main(int argc, char** argv) { return ravelo::test::Main(argc, argv); }
