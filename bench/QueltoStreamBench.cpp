// QueltoSDK's stream, each figure beside a baseline from the same run:
//   reassembly of 100,000 frames cut into random chunks, beside copying the same chunks;
//   Decompress of a 50,000-transponder load, beside zlib inflating it into a ready buffer;
//   100 MB of frames from the test appliance through the socket thread, beside a bare OpenSSL
//   SSL_read loop on the same appliance.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "bench/BareTlsClient.h"
#include "sdk/core/EDSSocketLayer.h"
#include "sdk/core/EDSStreamClient.h"
#include "tests/sdk/support/StreamEvents.h"
#include "tests/sdk/support/TestAppliance.h"
#include "tests/support/EnvironmentGuard.h"

using namespace quelto;
using Clock = std::chrono::steady_clock;

namespace {

// Three measurements run one after another from main, and Report prints each pair of times as soon
// as both are known. The first two work on bytes built in memory on the calling thread; the third
// drives a test appliance over a connection, so it needs the certificates and the CA setting that
// main puts in place first. Frame makes the wire bytes for the reassembly, while the appliance
// makes its own on a posted command. In Throughput a failed start or connection prints a line and
// returns without a figure.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The ratio is measured time over baseline time, so 2.00 means the SDK took twice as long as the
// baseline.
void Report(const char* what, double ms, const char* baseline, double baseMs)
{
    std::printf("%-44s %10.2f ms   %-34s %10.2f ms   ratio %6.2f\n", what, ms, baseline, baseMs, ms / baseMs);
}

// The bytes are copied out by length, not as a C string, so zero bytes in the header survive and
// the result outlives the local message.
std::string Frame(uint32_t id, size_t bodySize, uint32_t context)
{
    CMessage m(id, 0, 0, 0x01000001);
    m.SetSource(0, context);
    std::string body(bodySize, 'p');
    m.WriteBlock(body.data(), body.size());
    return std::string(reinterpret_cast<const char*>(m.GetData()), m.GetDataLength());
}

void Reassembly()
{
    constexpr int kFrames = 100000;
    std::string stream;
    // Body sizes cycle from 40 to 119 bytes, so frame ends do not settle into a fixed step.
    for (int i = 0; i < kFrames; ++i)
        stream += Frame(0x110001, 40 + i % 80, 9);
    // The fixed seed gives the same cuts on each run, which keeps runs comparable.
    std::mt19937 random(7);
    std::vector<size_t> cuts;
    for (size_t at = 0; at < stream.size();) {
        // A cut is 1 to 4096 bytes, and the last is trimmed to what remains, so the cuts add up
        // exactly to the stream and both loops below stay inside it.
        const size_t n = std::min<size_t>(1 + random() % 4096, stream.size() - at);
        cuts.push_back(n);
        at += n;
    }
    ravelo::test::FakeSocket socket;
    CEDSStreamClient client(socket, 1, "bench");
    socket.SetDelegate(&client);
    const auto start = Clock::now();
    size_t at = 0;
    int events = 0;
    for (size_t n : cuts) {
        // The chunk is made inside the timed loop, so its allocation and fill count in the SDK's
        // figure.
        auto* chunk = new CMessage();
        chunk->WriteBlock(stream.data() + at, n);
        client.OnData(socket, chunk);
        at += n;
        // One chunk may finish many frames or none, so the queue is drained until Pop gives null.
        // Popped events belong to this loop, and deleting them is timed too.
        while (CMessage* e = socket.posted.Pop(false, 0)) {
            ++events;
            delete e;
        }
    }
    const double sdk = Ms(Clock::now() - start);
    // Sized, and so zero-filled, before the clock starts; the baseline then times the copying
    // alone.
    std::vector<char> target(stream.size());
    const auto copyStart = Clock::now();
    at = 0;
    for (size_t n : cuts) {
        std::memcpy(target.data() + at, stream.data() + at, n);
        at += n;
    }
    // The volatile read uses the copied data before the clock stops, so the compiler cannot drop
    // the copies as unused.
    volatile char sink = target[target.size() / 2];
    (void)sink;
    const double copy = Ms(Clock::now() - copyStart);
    if (events != kFrames)
        std::printf("reassembly gave %d events\n", events);
    Report("reassembly, 100,000 frames in random chunks", sdk, "memcpy of the chunks", copy);
}

void Decompression()
{
    constexpr int kTransponders = 50000;
    std::string load;
    // A record is 8 bytes of id, 24 of fields, then the name and ten zero bytes: 45 bytes for i =
    // 7.
    for (int i = 0; i < kTransponders; ++i) {
        const uint64_t id = 1000000 + static_cast<uint64_t>(i);
        const uint32_t fields[6] = {static_cast<uint32_t>(i % 7), 0xFFFFFFFFu, static_cast<uint32_t>(i * 3), 0, 42, 1};
        load.append(reinterpret_cast<const char*>(&id), 8);
        load.append(reinterpret_cast<const char*>(fields), sizeof fields);
        load += "TX" + std::to_string(i) + std::string(10, '\0');
    }
    // Room for the worst case, so that the single deflate call with Z_FINISH can take the whole
    // load.
    std::vector<unsigned char> deflated(compressBound(load.size()) + 16);
    z_stream out{};
    // Negative window bits mean raw deflate, without zlib header or checksum. The inflateInit2
    // below must use the same -15.
    deflateInit2(&out, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    out.next_in = reinterpret_cast<Bytef*>(load.data());
    out.avail_in = static_cast<uInt>(load.size());
    out.next_out = deflated.data();
    out.avail_out = static_cast<uInt>(deflated.size());
    deflate(&out, Z_FINISH);
    const size_t packed = out.total_out;
    deflateEnd(&out);

    constexpr int kRounds = 20;
    double sdk = 0;
    for (int r = 0; r < kRounds; ++r) {
        CMessage message(0x110002);
        // The unpacked length goes in front of the deflated bytes. Building the message stays
        // outside the clock.
        message.Write(static_cast<uint32_t>(load.size())).WriteBlock(deflated.data(), packed);
        message.SetWord16(44, 1);
        const auto start = Clock::now();
        if (!message.Decompress())
            std::printf("Decompress failed\n");
        sdk += Ms(Clock::now() - start);
    }
    // Exactly the unpacked size and reused in each round, so the baseline never pays for
    // allocating its output.
    std::vector<unsigned char> ready(load.size());
    double zlib = 0;
    for (int r = 0; r < kRounds; ++r) {
        const auto start = Clock::now();
        z_stream in{};
        inflateInit2(&in, -15);
        in.next_in = deflated.data();
        in.avail_in = static_cast<uInt>(packed);
        in.next_out = ready.data();
        in.avail_out = static_cast<uInt>(ready.size());
        inflate(&in, Z_FINISH);
        inflateEnd(&in);
        zlib += Ms(Clock::now() - start);
    }
    std::printf("(load %zu bytes, deflated %zu)\n", load.size(), packed);
    Report("Decompress, 50,000-transponder load (per run)", sdk / kRounds, "zlib inflate into a ready buffer",
           zlib / kRounds);
}

// 100 MB of 64 KiB frames from the appliance: through the SDK's socket thread to the owner queue,
// and read by a plain OpenSSL client.
void Throughput(const ravelo::test::TestCertificates& certificates)
{
    constexpr int kFrames = 1600;
    // With 48 bytes more, a frame is 65,536 bytes. The megabytes and the byte count awaited by the
    // bare client both rest on that; 1600 frames make 104,857,600 bytes, printed as 105 MB.
    constexpr int kSize = 65536 - 48;
    const double megabytes = kFrames * 65536.0 / 1e6;
    ravelo::test::TestAppliance appliance(certificates);
    if (!appliance.Started()) {
        std::printf("no test appliance\n");
        return;
    }
    // The id is 0x110001 in decimal, the same as in Reassembly, because JSON has no hexadecimal
    // numbers.
    const std::string flood = "{\"cmd\":\"flood\",\"id\":1114113,\"count\":" + std::to_string(kFrames) +
                              ",\"size\":" + std::to_string(kSize) + "}";
    double sdk = 0;
    {
        // Declared first, so the queue is destroyed after the layer and the events that refer to
        // it.
        CZTLMessageQueue owner;
        ravelo::test::StreamEvents events(owner);
        CEDSSocketLayer layer;
        layer.Start("bench", owner, 0, kStreamEventBase);
        layer.PostConnect(1, "127.0.0.1", appliance.Port(), "operator", "secret");
        // The clock starts only after streaming is reached, which leaves connecting and login out
        // of the figure.
        if (!events.WaitState(STREAM_STATE_STREAMING)) {
            std::printf("no stream\n");
            return;
        }
        const auto start = Clock::now();
        appliance.Post(flood);
        int got = 0;
        while (got < kFrames) {
            // The deadline is an absolute time, renewed for each message: 30 seconds of silence
            // end the loop, not 30 seconds in total.
            CMessage* m = owner.Pop(true, MonotonicMicroseconds() + 30000000);
            if (m == nullptr)
                break;
            // Other events are deleted as well but do not count as frames.
            got += m->GetId() == kStreamEventBase + STREAM_EVENT_DATA ? 1 : 0;
            delete m;
        }
        sdk = Ms(Clock::now() - start);
        if (got != kFrames)
            std::printf("socket thread gave %d frames\n", got);
    }
    // The first connection must be gone before the bare client connects, so the two do not share
    // the appliance.
    appliance.WaitNamed("closed");
    double bare = 0;
    {
        ravelo::bench::CBareTlsClient client(appliance.Port());
        if (!client.IsConnected()) {
            std::printf("bare client not connected\n");
            return;
        }
        appliance.WaitNamed("connected");
        const auto start = Clock::now();
        appliance.Post(flood);
        std::vector<char> buffer(1 << 16);
        size_t total = 0;
        const size_t want = static_cast<size_t>(kFrames) * 65536;
        while (total < want) {
            const int n = client.Read(buffer.data(), static_cast<int>(buffer.size()));
            if (n <= 0)
                break;
            total += static_cast<size_t>(n);
        }
        bare = Ms(Clock::now() - start);
    }
    char what[64];
    std::snprintf(what, sizeof what, "%.0f MB of frames through the socket thread", megabytes);
    Report(what, sdk, "bare OpenSSL SSL_read loop", bare);
}

}  // namespace

int main()
{
    Reassembly();
    Decompression();
    ravelo::test::TestCertificates certificates;
    // Declared after the certificates, so it is destroyed before them.
    ravelo::test::EnvironmentGuard ca("QUELTO_CA_FILE", certificates.CaFile());
    Throughput(certificates);
    return 0;
}
