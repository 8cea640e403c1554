// One end of a kernel link against a peer that speaks the wire format byte
// by byte: the hello, the frame layout, payload lengths, keep-alives, the
// give-up of a silent or stopped peer, failed opens and closing.

#include <gtest/gtest.h>

#include <fstream>

#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/SocketPair.h"
#include "tests/support/LinkTestSupport.h"

namespace ravelo::test {
namespace {

using Clock = std::chrono::steady_clock;

// All eight bytes differ, so a swapped byte order or a value cut to 32 bits cannot pass unnoticed.
constexpr int64_t kPeerComputer = 0x1122334455667788ll;
constexpr uint32_t kPeerKernel = 4242;

// Shortens the tick and leaves the tick counts at their defaults: 5 ticks then take 100 ms and 30
// ticks 600 ms. The handshake keeps a generous 2 s, so that a slow machine does not fail it.
SLinkTimings Fast()
{
    SLinkTimings t;
    t.tickMs = 20;
    t.handshakeMs = 2000;
    return t;
}

// Tests hold their links as local objects, which are destroyed before the fixture's members. The
// queue a link points to therefore outlives the link.
class SocketPairTest : public ::testing::Test {
protected:
    // A fixed name makes the bytes of the link's hello predictable.
    void SetUp() override { env.Package().SetHostName("testhost"); }
    void TearDown() override
    {
        // Both settings are static and would otherwise carry over into later tests: a payload cap
        // of 1024 would break the tests with large frames.
        CSocketPair::SetTimings(SLinkTimings{});
        CSocketPair::SetMaxPayload(CSocketPair::kDefaultMaxPayload);
    }

    // An outgoing link to the raw server whose peer has answered with a
    // server's hello; the peer's socket is returned.
    std::unique_ptr<RawClient> Open(CSocketPair& link)
    {
        // The link sends its hello without waiting for the peer's, so the peer can read first and
        // answer afterwards. Reading all 85 bytes here matters: anything left over would be taken
        // for the start of the first frame. The checks are EXPECT because the fatal ASSERT forms
        // need a function that returns void.
        EXPECT_TRUE(link.Connect(server.Port()));
        auto peer = std::make_unique<RawClient>(server.Accept(), true);
        uint8_t hello[85];
        EXPECT_TRUE(peer->Read(hello, sizeof hello));
        RawHello answer;
        answer.programType = 0;
        answer.computerId = kPeerComputer;
        answer.kernelId = kPeerKernel;
        answer.name = "peerhost";
        EXPECT_TRUE(peer->Send(answer.Bytes()));
        // Waits until the link is open, so that callers can push and send frames right away.
        EXPECT_NE(queue.WaitFor(CONNECTION_OPENED), nullptr);
        return peer;
    }

    // The peer's computer and kernel are given as unknown. The link learns them from the hello,
    // and later uses them to address its keep-alives.
    std::unique_ptr<CSocketPair> MakeLink()
    {
        return std::make_unique<CSocketPair>(255, 3, "", CSocketPair::kUnknownComputer, Loopback(),
                                             CSocketPair::kUnknownKernel, &queue);
    }

    TestEnvironment env;
    RecordingQueue queue;
    RawServer server;
};

TEST_F(SocketPairTest, HelloAndFramesKeepTheirByteLayout)
{
    auto link = MakeLink();
    ASSERT_TRUE(link->Connect(server.Port()));
    RawClient peer(server.Accept(), true);
    uint8_t hello[85];
    // The hello is 4 bytes of protocol, 1 of product, 4 of program type, 8 of computer, 4 of
    // kernel and 64 of name, 85 in all. The name therefore starts at offset 21.
    ASSERT_TRUE(peer.Read(hello, sizeof hello));
    EXPECT_EQ(GetLe(hello, 4), kProtocol);
    EXPECT_EQ(hello[4], kProduct);
    EXPECT_EQ(GetLe(hello + 5, 4), 3u);
    EXPECT_EQ(static_cast<int64_t>(GetLe(hello + 9, 8)), kTestComputer);
    EXPECT_EQ(GetLe(hello + 17, 4), env.Pid());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(hello + 21)), "testhost");
    // "testhost" fills 8 of the 64 bytes; the terminator and the rest of the field must be zero,
    // so no leftover memory goes out on the wire.
    EXPECT_TRUE(std::all_of(hello + 21 + 8, hello + 85, [](uint8_t b) { return b == 0; }));

    RawHello answer;
    answer.programType = 0;
    answer.computerId = kPeerComputer;
    answer.kernelId = kPeerKernel;
    answer.name = "peerhost";
    ASSERT_TRUE(peer.Send(answer.Bytes()));

    CMessage* opened = queue.WaitFor(LINK_OPENED);
    ASSERT_NE(opened, nullptr);
    SLinkDescription d;
    ASSERT_TRUE(d.Read(*opened));
    // The reference is how the receiver of the message tells which of its links has opened.
    EXPECT_EQ(d.reference, link->GetReference());
    EXPECT_EQ(d.protocolVersion, kProtocol);
    EXPECT_EQ(d.productId, kProduct);
    EXPECT_EQ(d.programType, 0u);
    EXPECT_EQ(d.name, "peerhost");
    EXPECT_EQ(d.computerId, kPeerComputer);
    EXPECT_EQ(d.ip, Loopback());
    EXPECT_EQ(d.kernelId, kPeerKernel);
    ASSERT_NE(queue.WaitFor(CONNECTION_OPENED), nullptr);
    // rfind with position 0 matches at the very start or not at all, so this is a test for a
    // prefix. The text after 0x is not compared.
    EXPECT_EQ(
        queue.LogLine("socketopened").rfind("Socket opened connection to Data Server [peerhost, 127.0.0.1, 0x", 0), 0u);

    // Outgoing: every header field at its offset, then the payload.
    auto* out = new CMessage(0x1234, 0x0102, 0x03040506u, 0x0708090A0B0C0D0Ell);
    out->SetSource(0x1112, 0x13141516u, 0x1718191A1B1C1D1Ell);
    out->SetOrigin(0x2122, 0x23242526u, 0x2728292A2B2C2D2Ell);
    out->SetContext(0x3132333435363738ll);
    out->SetFlags(true, false, 0, 0x41424344u);
    out->WriteText("abc");
    // Push takes the message over; the test neither uses nor deletes it afterwards.
    link->Push(out);
    RawFrame f;
    ASSERT_TRUE(peer.ReadFrame(f));
    EXPECT_EQ(f.type, 0x1234);
    EXPECT_EQ(f.destModule, 0x0102);
    EXPECT_EQ(f.destKernel, 0x03040506u);
    EXPECT_EQ(f.destComputer, 0x0708090A0B0C0D0Ell);
    EXPECT_EQ(f.sourceModule, 0x1112);
    EXPECT_EQ(f.sourceKernel, 0x13141516u);
    EXPECT_EQ(f.sourceComputer, 0x1718191A1B1C1D1Ell);
    EXPECT_EQ(f.version, 0x41424344u);
    EXPECT_EQ(f.context, 0x3132333435363738ll);
    EXPECT_EQ(f.originModule, 0x2122);
    EXPECT_EQ(f.originKernel, 0x23242526u);
    EXPECT_EQ(f.originComputer, 0x2728292A2B2C2D2Ell);
    EXPECT_EQ(f.request, 1);
    EXPECT_EQ(f.noAnswer, 0);
    // WriteText puts a 4-byte length before the characters: 4 + 3 = 7. The explicit 7 in the
    // expected string is needed because the zero bytes would otherwise end it after the first
    // byte.
    EXPECT_EQ(f.length, 7);
    EXPECT_EQ(std::string(f.payload.begin(), f.payload.end()), std::string("\x03\0\0\0abc", 7));

    // Incoming: the same fields, the reserved byte taken over as it came.
    RawFrame in;
    in.type = 0x5152;
    in.destModule = 0x0038;
    in.destKernel = 7;
    in.destComputer = 8;
    in.sourceModule = 0x0004;
    in.sourceKernel = kPeerKernel;
    in.sourceComputer = kPeerComputer;
    in.version = 0x61626364u;
    // Negative, so that a conversion that lost the sign or the upper half would show.
    in.context = -2;
    in.originModule = 9;
    in.originKernel = 10;
    in.originComputer = 11;
    // The reverse of the outgoing frame, which had request set and noAnswer clear, so flags that
    // changed places are caught in both directions.
    in.noAnswer = 1;
    in.reserved = 7;
    in.payload = {1, 2, 3, 4, 5};
    in.length = 5;
    ASSERT_TRUE(peer.Send(in.Bytes()));
    CMessage* got = queue.WaitFor(0x5152);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->GetDestination(), (SMessageAddress{0x38, 7, 8}));
    EXPECT_EQ(got->GetSource(), (SMessageAddress{4, kPeerKernel, kPeerComputer}));
    EXPECT_EQ(got->GetOrigin(), (SMessageAddress{9, 10, 11}));
    EXPECT_EQ(got->GetVersion(), 0x61626364u);
    EXPECT_EQ(got->GetContext(), -2);
    EXPECT_FALSE(got->IsRequest());
    EXPECT_TRUE(got->IsNoAnswer());
    EXPECT_EQ(got->GetReserved(), 7);
    ASSERT_EQ(got->GetLength(), 5u);
    EXPECT_EQ(std::vector<uint8_t>(got->GetData(), got->GetData() + 5), in.payload);
    // Fixed to its payload: a read beyond it fails.
    uint64_t tooMuch = 0;
    // Asks for 8 bytes where the payload has 5.
    got->Read(tooMuch);
    EXPECT_TRUE(got->IsReadFailed());

    link->Close(false);
}

TEST_F(SocketPairTest, AHostNameIsCutTo63Characters)
{
    // Replaces the name from SetUp, and has to do so before the link connects and sends its hello.
    env.Package().SetHostName(std::string(70, 'h'));
    auto link = MakeLink();
    ASSERT_TRUE(link->Connect(server.Port()));
    RawClient peer(server.Accept(), true);
    uint8_t hello[85];
    ASSERT_TRUE(peer.Read(hello, sizeof hello));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(hello + 21)), std::string(63, 'h'));
    // The last byte of the 64-byte field: 63 characters fill offsets 21 to 83, and the terminator
    // must still fit behind them.
    EXPECT_EQ(hello[84], 0);
}

struct LengthCase {
    const char* name;
    // Signed, as in the frame header, so a peer can send negative lengths.
    int32_t length;
    // Differs from length where the link must not wait for a payload: lengths that are refused and
    // negative ones are sent as a bare header.
    uint32_t sent;  // payload bytes that follow the header
    bool kept;
};

// The base fixture is already a ::testing::Test, so the parameter is added through the interface
// class and not through TestWithParam.
class PayloadLengthTest : public SocketPairTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(PayloadLengthTest, OnlyALengthAboveTheCapEndsTheLink)
{
    const LengthCase& c = GetParam();
    // Set before the link exists, so that the cap holds from its first frame. The cap itself is
    // still allowed: 1024 passes and 1025 ends the link.
    CSocketPair::SetMaxPayload(1024);
    auto link = MakeLink();
    auto peer = Open(*link);
    RawFrame frame;
    frame.type = 0x4444;
    frame.destModule = 0x38;
    frame.sourceModule = 4;
    frame.length = c.length;
    frame.payload.assign(c.sent, 0x5A);
    ASSERT_TRUE(peer->Send(frame.Bytes()));
    if (c.kept) {
        CMessage* got = queue.WaitFor(0x4444);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->GetLength(), c.sent);
        EXPECT_TRUE(link->IsRunning());
    } else {
        // No payload byte follows the header in these cases, so the link has to refuse on the
        // length alone. If it first waited for the bytes, this wait would run out.
        ASSERT_NE(queue.WaitFor(CONNECTION_CLOSE), nullptr);
        EXPECT_EQ(queue.Count(0x4444), 0);
        EXPECT_EQ(queue.LogLine("failreceive", 0ms).rfind("Refused a frame of " + std::to_string(c.length), 0), 0u);
        EXPECT_FALSE(link->IsRunning());
    }
    link->Close(false);
}

// MinusOne read as unsigned would be 4294967295 and far above the cap. It is expected to arrive as
// an empty message and to leave the link running, and so is INT32_MIN.
INSTANTIATE_TEST_SUITE_P(Lengths, PayloadLengthTest,
                         ::testing::Values(LengthCase{"Empty", 0, 0, true}, LengthCase{"Small", 5, 5, true},
                                           LengthCase{"AtTheLimit", 1024, 1024, true},
                                           LengthCase{"AboveTheLimit", 1025, 0, false},
                                           LengthCase{"Huge", 0x7FFFFFFF, 0, false},
                                           LengthCase{"MinusOne", -1, 0, true},
                                           LengthCase{"MostNegative", INT32_MIN, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SocketPairTest, FramesWithoutPayloadTakeNoBytesOfTheNextFrame)
{
    auto link = MakeLink();
    auto peer = Open(*link);
    std::vector<uint8_t> bytes;
    const int32_t lengths[] = {0, -1, INT32_MIN};
    for (size_t i = 0; i < std::size(lengths); ++i) {
        RawFrame empty;
        // Each frame gets a type of its own, 0x4441 to 0x4443, and the normal one below gets
        // 0x4444, so each can be waited for by type.
        empty.type = static_cast<uint16_t>(0x4441 + i);
        empty.destModule = 0x38;
        empty.sourceModule = 4;
        empty.length = lengths[i];
        const std::vector<uint8_t> frame = empty.Bytes();
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    RawFrame normal;
    normal.type = 0x4444;
    normal.destModule = 0x38;
    normal.sourceModule = 4;
    // Serves as a marker: if the receiver had skipped or swallowed bytes for one of the empty
    // frames, this header would be read from the wrong place and the value would not match.
    normal.context = 0x0102030405060708ll;
    normal.payload = {'a', 'b', 'c'};
    normal.length = 3;
    const std::vector<uint8_t> last = normal.Bytes();
    bytes.insert(bytes.end(), last.begin(), last.end());
    // All in one write: the receiver must find each header where the frame before it ends.
    ASSERT_TRUE(peer->Send(bytes));

    for (size_t i = 0; i < std::size(lengths); ++i) {
        // Adds the length under test to a failure message, since the checks are the same for each
        // round.
        SCOPED_TRACE(lengths[i]);
        CMessage* got = queue.WaitFor(static_cast<uint16_t>(0x4441 + i));
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->GetLength(), 0u);
    }
    CMessage* got = queue.WaitFor(0x4444);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->GetContext(), 0x0102030405060708ll);
    ASSERT_EQ(got->GetLength(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got->GetData()), 3), "abc");
    EXPECT_TRUE(link->IsRunning());
    EXPECT_EQ(queue.Count(CONNECTION_CLOSE), 0);
    link->Close(false);
}

// Many frames back to back, of mixed sizes from nothing to 1 MiB, arrive
// whole and in order: sent by the link (gathered sends, a peer that reads in
// big pieces or one byte at a time) and received by it (read-ahead, payloads
// read straight into their messages, a peer that writes all at once or in
// small pieces).
enum class EDirection { kOut, kIn };

struct SFramesCase {
    std::string name;
    EDirection direction;
    size_t peerPiece;  // bytes per peer send or receive; 0: as many as there are
    std::vector<uint32_t> sizes;
    // Out: pushed with PushNow, which writes at once what finds the link idle.
    bool now = false;
};

// Sizes just below, at and just above powers of two, where buffer limits are likely to lie, with
// empty frames between them so that one header directly follows another. The largest is 1048576
// and has to stay within the default payload cap, or the link would refuse it.
const std::vector<uint32_t> kMixedSizes = {0, 1,     62,     63,      64,    100,   4095,   4096, 4097,
                                           0, 32767, 32768,  65535,   65536, 65537, 100,    7,    1048575,
                                           0, 1,     300000, 1048576, 63,    2,     131072, 0,    99};
// About 1.2 million bytes, against 2.8 million in kMixedSizes. Reading byte by byte costs a system
// call for each one, so the total is kept down while one large payload remains.
const std::vector<uint32_t> kOneLargeAmongSmall = {0, 1, 63, 100, 4095, 4096, 4097, 65536, 1048576, 0, 5, 70000, 3};
const std::vector<uint32_t> kSmallSizes = {0, 1, 2, 62, 63, 64, 100, 0, 1000, 4097, 7, 0, 255};

// Frame i has type kFirstFrameType + i, so the type alone tells its place in the order: 27 frames
// use 0x6000 to 0x601A.
constexpr uint16_t kFirstFrameType = 0x6000;

// The frame number shifts the whole pattern, so a payload that ended up in another message is
// noticed. The first two terms alone would repeat every 256 bytes; offset / 251 breaks that, so a
// lost or doubled block of 256 bytes shows. Frame 2, offset 300: 262 + 2100 + 1 = 2363, which is
// 59 in one byte.
uint8_t PatternByte(size_t frame, size_t offset)
{
    return static_cast<uint8_t>(frame * 131 + offset * 7 + offset / 251);
}

std::vector<uint8_t> FramePayload(size_t frame, uint32_t size)
{
    std::vector<uint8_t> payload(size);
    for (size_t i = 0; i < size; ++i)
        payload[i] = PatternByte(frame, i);
    return payload;
}

// True for an empty payload, whose data pointer is then never read.
bool HasPattern(const uint8_t* data, size_t frame, uint32_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != PatternByte(frame, i))
            return false;
    }
    return true;
}

// Exactly n bytes from a blocking socket, piece bytes per receive (0: as
// many as come).
bool ReceivePieces(int fd, uint8_t* data, size_t n, size_t piece)
{
    size_t done = 0;
    while (done < n) {
        // recv may return less than asked for, so the rest is worked out anew each time. 3000
        // bytes in pieces of 1021 are asked for as 1021, 1021 and 958. With n at 0 the loop never
        // runs, which is what an empty payload needs.
        const size_t want = piece == 0 ? n - done : std::min(piece, n - done);
        const ssize_t got = ::recv(fd, data + done, want, 0);
        // 0 means the peer has closed and a negative value is an error; either way the n bytes can
        // no longer be completed.
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

class ManyFramesTest : public SocketPairTest, public ::testing::WithParamInterface<SFramesCase> {};

TEST_P(ManyFramesTest, ArriveWholeAndInOrder)
{
    const SFramesCase& c = GetParam();
    auto link = MakeLink();
    auto peer = Open(*link);
    if (c.direction == EDirection::kOut) {
        if (c.peerPiece != 0) {
            // A small send buffer: gathered sends end part-way through a
            // header or a payload, again and again.
            const int small = 4096;
            ::setsockopt(link->GetSocket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        }
        // Queued all at once, so that the send thread finds many to gather.
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            auto* msg = new CMessage(static_cast<uint16_t>(kFirstFrameType + i), 4, kPeerKernel, kPeerComputer);
            msg->SetContext(static_cast<int64_t>(i));
            const std::vector<uint8_t> payload = FramePayload(i, c.sizes[i]);
            msg->WriteRaw(payload.data(), c.sizes[i]);
            if (c.now)
                link->PushNow(msg);
            else
                link->Push(msg);
        }
        // Reading starts after everything has been pushed, on the same thread. Pushing therefore
        // must not block until the peer reads, or the test would hang once the socket buffers were
        // full.
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            uint8_t header[CSocketPair::kHeaderSize];
            ASSERT_TRUE(ReceivePieces(peer->Fd(), header, sizeof header, c.peerPiece));
            const RawFrame f = RawFrame::Parse(header);
            ASSERT_EQ(f.type, kFirstFrameType + i);
            EXPECT_EQ(f.context, static_cast<int64_t>(i));
            EXPECT_EQ(f.destModule, 4);
            // Fatal, because the next receive takes as many bytes as the test expects. With a
            // wrong length the following header would be read from the middle of a payload.
            ASSERT_EQ(f.length, static_cast<int32_t>(c.sizes[i]));
            std::vector<uint8_t> payload(c.sizes[i]);
            ASSERT_TRUE(ReceivePieces(peer->Fd(), payload.data(), payload.size(), c.peerPiece));
            EXPECT_TRUE(HasPattern(payload.data(), i, c.sizes[i]));
        }
    } else {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            RawFrame f;
            f.type = static_cast<uint16_t>(kFirstFrameType + i);
            f.destModule = 0x38;
            f.sourceModule = 4;
            f.context = static_cast<int64_t>(i);
            f.payload = FramePayload(i, c.sizes[i]);
            f.length = static_cast<int32_t>(c.sizes[i]);
            const std::vector<uint8_t> frame = f.Bytes();
            bytes.insert(bytes.end(), frame.begin(), frame.end());
        }
        // 0 stands for a single send of the whole stream. Otherwise the cuts fall at fixed
        // distances, regardless of where frames begin or end.
        const size_t piece = c.peerPiece == 0 ? bytes.size() : c.peerPiece;
        for (size_t done = 0; done < bytes.size(); done += piece) {
            const size_t n = std::min(piece, bytes.size() - done);
            ASSERT_TRUE(peer->Send(std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(done),
                                                        bytes.begin() + static_cast<std::ptrdiff_t>(done + n))));
        }
        const auto last = static_cast<uint16_t>(kFirstFrameType + c.sizes.size() - 1);
        // Waits until messages of all the expected types are there, and only then fetches them, so
        // the loop below can index them safely and compare their order.
        ASSERT_TRUE(WaitUntil([&] { return queue.Messages(kFirstFrameType, last).size() == c.sizes.size(); }, 20s));
        const std::vector<CMessage*> got = queue.Messages(kFirstFrameType, last);
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            ASSERT_EQ(got[i]->GetType(), kFirstFrameType + i);
            EXPECT_EQ(got[i]->GetContext(), static_cast<int64_t>(i));
            ASSERT_EQ(got[i]->GetLength(), c.sizes[i]);
            EXPECT_TRUE(HasPattern(got[i]->GetData(), i, c.sizes[i]));
            // Fixed to its payload, as every received message is.
            EXPECT_FALSE(got[i]->IsGrowable());
        }
    }
    // Ending the link over a frame would also be a failure, even if all the messages had already
    // arrived.
    EXPECT_TRUE(link->IsRunning());
    EXPECT_EQ(queue.Count(CONNECTION_CLOSE), 0);
    link->Close(false);
}

// 1021 is not a divisor of the usual buffer sizes, so the cuts move through headers and payloads
// from one piece to the next. The one-byte receive case uses kSmallSizes, 5651 payload bytes in
// all, because the peer makes a separate send for each byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManyFramesTest,
    ::testing::Values(SFramesCase{"SentPeerReadsBigPieces", EDirection::kOut, 0, kMixedSizes},
                      SFramesCase{"SentPeerReadsOneByteAtATime", EDirection::kOut, 1, kOneLargeAmongSmall},
                      SFramesCase{"SentPeerReadsOddPieces", EDirection::kOut, 1021, kMixedSizes},
                      // Written at once until the socket is full, the rest of a
                      // frame it took in part before everything queued behind it.
                      SFramesCase{"WrittenAtOncePeerReadsBigPieces", EDirection::kOut, 0, kMixedSizes, true},
                      SFramesCase{"WrittenAtOncePeerReadsOddPieces", EDirection::kOut, 1021, kMixedSizes, true},
                      SFramesCase{"WrittenAtOncePeerReadsOneByteAtATime", EDirection::kOut, 1, kOneLargeAmongSmall,
                                  true},
                      SFramesCase{"ReceivedAllInOneWrite", EDirection::kIn, 0, kMixedSizes},
                      SFramesCase{"ReceivedInOddPieces", EDirection::kIn, 1021, kMixedSizes},
                      SFramesCase{"ReceivedOneByteAtATime", EDirection::kIn, 1, kSmallSizes}),
    [](const auto& info) { return info.param.name; });

TEST_F(SocketPairTest, ASilentPeerIsAskedEveryFiveTicksAndGivenUpAfterThirty)
{
    // Must come before the link is made and connected, so that it runs with the short ticks from
    // the start.
    CSocketPair::SetTimings(Fast());
    auto link = MakeLink();
    auto peer = Open(*link);
    const auto start = Clock::now();
    int requests = 0;
    RawFrame f;
    // The peer reads but never sends, and that is what makes it silent to the link. The loop ends
    // when the link closes the connection or the queue already holds CONNECTION_CLOSE.
    while (peer->ReadFrame(f, 3s)) {
        ASSERT_EQ(f.type, KEEP_ALIVE);
        EXPECT_EQ(f.destModule, 0);
        EXPECT_EQ(f.destKernel, kPeerKernel);
        EXPECT_EQ(f.destComputer, kPeerComputer);
        EXPECT_EQ(f.sourceModule, 0);
        EXPECT_EQ(f.sourceKernel, env.Pid());
        EXPECT_EQ(f.sourceComputer, kTestComputer);
        ASSERT_EQ(f.length, 4);
        // A payload holding the number 1 marks a request for an answer; the answer itself has no
        // payload.
        EXPECT_EQ(GetLe(f.payload.data(), 4), 1u);
        ++requests;
        if (queue.Count(CONNECTION_CLOSE) > 0)
            break;
    }
    CMessage* close = queue.WaitFor(CONNECTION_CLOSE);
    const auto elapsed = Clock::now() - start;
    ASSERT_NE(close, nullptr);
    // After 5, 10, 15, 20 and 25 silent ticks; the 30th gives up.
    EXPECT_EQ(requests, 5);
    // Thirty ticks are 600 ms. The bound is 28 ticks, 560 ms, because the link may have begun
    // counting shortly before start was taken.
    EXPECT_GE(elapsed, 28 * 20ms);
    int64_t computer = 0;
    uint32_t kernel = 0;
    // The message names the lost peer by the ids from its hello, as the link itself was created
    // without them.
    close->Read(computer).Read(kernel);
    EXPECT_EQ(computer, kPeerComputer);
    EXPECT_EQ(kernel, kPeerKernel);
    const std::string line = queue.LogLine("connectionnoresponse", 0ms);
    EXPECT_EQ(line.rfind("No response from the socket Data Server [peerhost, 127.0.0.1, 0x", 0), 0u) << line;
    link->Close(false);
}

TEST_F(SocketPairTest, KeepAliveRequestsAreAnsweredAndAnswersAreNot)
{
    auto link = MakeLink();
    auto peer = Open(*link);
    RawFrame request;
    request.type = KEEP_ALIVE;
    request.sourceKernel = kPeerKernel;
    request.sourceComputer = kPeerComputer;
    request.length = 4;
    // The number 1 in little-endian form, the same request the link sends to a silent peer.
    request.payload = {1, 0, 0, 0};
    ASSERT_TRUE(peer->Send(request.Bytes()));
    RawFrame answer;
    ASSERT_TRUE(peer->ReadFrame(answer));
    EXPECT_EQ(answer.type, KEEP_ALIVE);
    EXPECT_EQ(answer.length, 0);
    EXPECT_EQ(answer.destKernel, kPeerKernel);
    EXPECT_EQ(answer.destComputer, kPeerComputer);
    EXPECT_EQ(answer.sourceModule, 0);
    EXPECT_EQ(answer.sourceKernel, env.Pid());

    // An answer is not answered; neither reaches the kernel. A KEEP_ALIVE
    // from a module is an ordinary message.
    RawFrame empty = request;
    empty.length = 0;
    empty.payload.clear();
    ASSERT_TRUE(peer->Send(empty.Bytes()));
    RawFrame fromModule = empty;
    fromModule.sourceModule = 5;
    ASSERT_TRUE(peer->Send(fromModule.Bytes()));
    // Frames are handled in order, so once this one has arrived the two before it have been dealt
    // with. The count of 1 below then shows that neither of them was passed on.
    CMessage* passed = queue.WaitFor(KEEP_ALIVE);
    ASSERT_NE(passed, nullptr);
    EXPECT_EQ(passed->GetSourceModule(), 5);
    EXPECT_FALSE(peer->ReadFrame(answer, 200ms));
    EXPECT_EQ(queue.Count(KEEP_ALIVE), 1);
    link->Close(false);
}

struct HelloCase {
    const char* name;
    enum { kCloseAtOnce, kOtherVersion, kHalfHello } peer;
    // 0 where no complete hello arrived, and otherwise the version the peer sent.
    uint32_t reported;  // protocol version in LINK_FAILED
};

class FailedHelloTest : public SocketPairTest, public ::testing::WithParamInterface<HelloCase> {};

TEST_P(FailedHelloTest, IsReportedAsAVersionMismatch)
{
    const HelloCase& c = GetParam();
    auto link = MakeLink();
    // Connect succeeds here although the link will fail: the outcome comes later, as a message in
    // the queue.
    ASSERT_TRUE(link->Connect(server.Port()));
    RawClient peer(server.Accept(), true);
    RawHello hello;
    if (c.peer == HelloCase::kOtherVersion)
        hello.protocol = 0x04020000;
    const std::vector<uint8_t> bytes = hello.Bytes();
    if (c.peer == HelloCase::kOtherVersion)
        peer.Send(bytes);
    else if (c.peer == HelloCase::kHalfHello)
        peer.Send(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40));
    // Ends the link's wait for the hello. With 40 of 85 bytes sent, or none, the link would
    // otherwise have to wait until the handshake time was over.
    peer.Close();

    CMessage* failed = queue.WaitFor(LINK_FAILED);
    ASSERT_NE(failed, nullptr);
    SLinkDescription d;
    ASSERT_TRUE(d.Read(*failed));
    EXPECT_EQ(d.protocolVersion, c.reported);
    EXPECT_EQ(d.reference, link->GetReference());
    EXPECT_EQ(queue.Count(LINK_OPENED), 0);
    // A peer that closes early is logged with the same text as one with another version.
    EXPECT_EQ(queue.LogLine("socketopenfailed", 0ms).rfind("Socket Failed to open connection (version mismatch)", 0),
              0u);
}

INSTANTIATE_TEST_SUITE_P(Peers, FailedHelloTest,
                         ::testing::Values(HelloCase{"ClosesAtOnce", HelloCase::kCloseAtOnce, 0},
                                           HelloCase{"OtherVersion", HelloCase::kOtherVersion, 0x04020000},
                                           HelloCase{"HalfAHello", HelloCase::kHalfHello, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SocketPairTest, NobodyListeningFailsWithoutALogLine)
{
    auto link = std::make_unique<CSocketPair>(255, 3, "", CSocketPair::kUnknownComputer, Loopback(),
                                              CSocketPair::kUnknownKernel, &queue);
    // True even though nobody listens on that port, since the failure is reported by LINK_FAILED.
    // Unlike a failed hello, it must leave the log empty.
    ASSERT_TRUE(link->Connect(FreePort()));
    CMessage* failed = queue.WaitFor(LINK_FAILED);
    ASSERT_NE(failed, nullptr);
    SLinkDescription d;
    ASSERT_TRUE(d.Read(*failed));
    EXPECT_EQ(d.protocolVersion, 0u);
    EXPECT_TRUE(queue.LogLines().empty());
    // A link is never reused.
    EXPECT_FALSE(link->Connect(server.Port()));
}

TEST_F(SocketPairTest, TheConnectHasNoLimitOfItsOwnAndCloseEndsIt)
{
    // If this Linux setting is not 0, a full listener resets new connections, and the connect
    // would fail at once instead of staying under way. If the file cannot be read, the test goes
    // on.
    std::ifstream abortOnOverflow("/proc/sys/net/ipv4/tcp_abort_on_overflow");
    int aborts = 0;
    if (abortOnOverflow >> aborts && aborts != 0)
        GTEST_SKIP() << "the system refuses connections to a full listener at once";
    SLinkTimings timings = Fast();
    timings.handshakeMs = 100;
    CSocketPair::SetTimings(timings);
    // Backlog 0 holds one connection, which is never accepted: the system drops further
    // connection requests, and a connect stays under way for as long as the system retries.
    RawServer full(0);
    // Takes the one place in the backlog. It must be connected before the link tries, or the link
    // itself would get that place.
    RawClient filler(full.Port());
    ASSERT_TRUE(filler.Connected());
    auto link = MakeLink();
    ASSERT_TRUE(link->Connect(full.Port()));
    // Many handshake times later the connect is still under way.
    EXPECT_EQ(queue.WaitFor(LINK_FAILED, 6 * 100ms), nullptr);

    // Close has to break off the pending connect, and the failure must already be in the queue
    // when it returns, which is why the wait for LINK_FAILED is 0 ms.
    const auto start = Clock::now();
    link->Close(false);
    EXPECT_LT(Clock::now() - start, 700ms);
    EXPECT_NE(queue.WaitFor(LINK_FAILED, 0ms), nullptr);
    EXPECT_EQ(queue.Count(LINK_OPENED), 0);
}

TEST_F(SocketPairTest, CloseWakesEveryThreadAndNotifiesOnce)
{
    // Default times: a one-second wait that Close must not sit out.
    auto link = MakeLink();
    auto peer = Open(*link);
    auto start = Clock::now();
    link->Close(true);
    EXPECT_LT(Clock::now() - start, 700ms);
    // Waiting 0 ms means that the message and the log line must be there by the time Close
    // returns.
    EXPECT_NE(queue.WaitFor(CONNECTION_CLOSED, 0ms), nullptr);
    EXPECT_NE(queue.LogLine("socketclosed", 0ms), "");
    EXPECT_TRUE(peer->WaitClosed(1s));
    // Closing again must be harmless and must not notify a second time, whichever argument is
    // given.
    link->Close(true);
    link->Close(false);
    EXPECT_EQ(queue.Count(CONNECTION_CLOSED), 1);
    // CONNECTION_CLOSE is what the queue gets when a link gives up by itself, as with a silent
    // peer; a close that was asked for must not cause it.
    EXPECT_EQ(queue.Count(CONNECTION_CLOSE), 0);

    // A link still waiting for the peer's hello ends as promptly.
    CSocketPair::SetTimings(SLinkTimings{1000, 5, 30, 10000});
    auto waiting = MakeLink();
    ASSERT_TRUE(waiting->Connect(server.Port()));
    RawClient silent(server.Accept(), true);
    uint8_t hello[85];
    // Once the link's hello has been read, the link is past connecting and is waiting for an
    // answer that never comes.
    ASSERT_TRUE(silent.Read(hello, sizeof hello));
    start = Clock::now();
    // Destroys the link without a Close before it, so the destructor has to end the wait too.
    // Sitting out the handshake would take 10 s.
    waiting.reset();
    EXPECT_LT(Clock::now() - start, 700ms);
}

TEST_F(SocketPairTest, AStoppedPeerIsGivenUpWithTheLogLine)
{
    SLinkTimings timings = Fast();
    // Five ticks are now 200 ms and thirty are 1200 ms, which gives a real process more time to
    // answer than the 20 ms tick would.
    timings.tickMs = 40;
    CSocketPair::SetTimings(timings);
    const uint32_t base = FreeKernelPortBase();
    PeerProcess server(PeerOptions{}, base);
    ASSERT_NE(server.WaitReady(), 0u);
    CSocketPair link(255, 3, "", CSocketPair::kUnknownComputer, Loopback(), CSocketPair::kUnknownKernel, &queue);
    ASSERT_TRUE(link.Connect(KernelPort(server.PortBase(), 0)));
    ASSERT_NE(queue.WaitFor(CONNECTION_OPENED), nullptr);

    // A peer that answers keeps the link beyond the give-up time.
    std::this_thread::sleep_for(60 * 40ms);
    EXPECT_EQ(queue.Count(CONNECTION_CLOSE), 0);
    EXPECT_TRUE(link.IsRunning());

    // Stops the peer process while the system keeps its connection open. The link sees neither an
    // end nor an error, just missing answers.
    server.Signal(SIGSTOP);
    const auto start = Clock::now();
    ASSERT_NE(queue.WaitFor(CONNECTION_CLOSE, 8s), nullptr);
    // 800 ms, less than the full 1200 ms, because the silence counts from the last answer, which
    // may have come some ticks before the stop.
    EXPECT_GE(Clock::now() - start, 20 * 40ms);
    const std::string line = queue.LogLine("connectionnoresponse", 0ms);
    EXPECT_EQ(line.rfind("No response from the socket Data Server [", 0), 0u) << line;
    EXPECT_NE(line.find(", 127.0.0.1, 0x"), std::string::npos) << line;
    link.Close(false);
    // The process has to run again before Stop, as a stopped one could not end by itself with exit
    // code 0.
    server.Signal(SIGCONT);
    EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
}  // namespace ravelo::test
