// The XML error report: its sections, the report files, C++ exceptions caught
// by a guard, and fatal signals in child processes.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/kernel/ErrorReport.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ProductPackage.h"
#include "framework/kernel/ZTLMessageQueue.h"
#include "platform/CrashHandler.h"
#include "platform/StackWalk.h"
#include "tests/kernel/PackageTestEnvironment.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/Xmllint.h"

#if defined(__SANITIZE_THREAD__)
// A fatal signal's report is written inside the signal's handler, allocations
// and all, and the watchdog ends a report that hangs; ThreadSanitizer is not
// to list those calls as faults in the children these tests end that way.
extern "C" const char* __tsan_default_options() { return "report_signal_unsafe=0"; }
#endif

namespace ravelo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// --- Functions whose names the reports must show ------------------------------

volatile int g_sink = 0;

// The volatile read hides from the compiler that the throw is certain, and noinline gives the
// function a real call. Its frame is already unwound when the guard reports, so it is not the
// location the report names.
__attribute__((noinline)) void ThrowRuntimeError()
{
    if (g_sink >= 0)
        throw std::runtime_error("handler failed");
}

// The guard: catches and reports, as a module container does.
__attribute__((noinline)) int ReportFromGuard(CZTLMessageQueue* target)
{
    try {
        ThrowRuntimeError();
    } catch (...) {
        // Called inside the handler, where current_exception is still set. The stack walk starts
        // in this function, which is why the tests expect ReportFromGuard as the first frame and
        // GuardCaller as the second.
        return WriteExceptionReport(std::current_exception(), target, true);
    }
    return 0;
}

__attribute__((noinline)) int GuardCaller(CZTLMessageQueue* target)
{
    const int result = ReportFromGuard(target);
    g_sink = result;  // no tail call: this frame stays on the stack
    return result;
}

__attribute__((noinline)) int DereferenceNull()
{
    // The pointer itself is volatile, so the compiler cannot see the null and replace the
    // undefined read with something else; a real load from address 0 raises SIGSEGV.
    int* volatile pointer = nullptr;
    return *pointer;
}

__attribute__((noinline)) int CrashCaller()
{
    const int value = DereferenceNull();
    // Using the value after the call keeps the call from becoming a jump, so this caller keeps its
    // frame under DereferenceNull.
    g_sink = value;
    return value;
}

__attribute__((noinline)) int DivideByZero()
{
    // Volatile keeps the division from being worked out at compile time; the processor has to run
    // it and trap.
    volatile int zero = 0;
    return 100 / zero;
}

// Gives the recursion an end as far as the compiler can tell, so it cannot treat the function as
// endless and drop the calls.
volatile bool g_recurse = true;

__attribute__((noinline)) int Recurse(int depth)
{
    // Makes each call use at least 512 bytes of stack. Adding frame[0] after the recursive call
    // returns keeps the compiler from turning the recursion into a loop, which would never
    // overflow.
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return g_recurse ? Recurse(depth + 1) + frame[0] : 0;
}

void* OverflowThread(void*)
{
    // A signal handler cannot run on the stack that has just overflowed. An alternate stack
    // belongs to one thread, so the thread has to set it up itself before it recurses.
    platform::EnableAlternateSignalStack();
    g_sink = Recurse(0);
    return nullptr;
}

// Overflows the stack of a thread with a small stack and its alternate stack.
int OverflowTheStack()
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // With at least 512 bytes a call, 256 KiB are used up after at most 512 calls, so the overflow
    // comes quickly.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, OverflowThread, nullptr) != 0)
        return 1;
    // Returns only if the overflow did not end the process; the child then leaves with status 3
    // and the test fails.
    pthread_join(thread, nullptr);
    return 0;
}

// --- Helpers ------------------------------------------------------------------

std::vector<fs::path> ReportFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    // With the error_code form a missing folder gives an empty list instead of an exception; tests
    // count reports before the Log folder exists.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The logging service keeps its own "error-" reports and ".log" files in the same folder;
        // the prefix and extension leave those out.
        if (name.rfind("ExtraErrorLog-", 0) == 0 && entry.path().extension() == ".xml")
            files.push_back(entry.path());
    }
    // The stamp in the name has a fixed width, so sorting by name is also sorting by time, then by
    // number.
    std::sort(files.begin(), files.end());
    return files;
}

// The four texts of an ADD_LOG_ERROR message, in message order.
std::vector<std::string> ReportTexts(CMessage& msg)
{
    // Reading moves the message's position, so it starts over to get the texts from the first one
    // whatever was read before.
    msg.Rewind();
    std::vector<std::string> texts(4);
    // The order in the message is message, system, stack, registers; the file puts the registers
    // before the stack. A fifth text would show up as remaining bytes below.
    for (std::string& text : texts)
        msg.ReadText(text);
    EXPECT_FALSE(msg.IsReadFailed());
    EXPECT_EQ(msg.GetRemaining(), 0u);
    return texts;
}

// A small pattern match: '#' stands for one or more decimal digits, '$' for
// one or more hexadecimal digits, '*' for any text; anything else for itself.
bool Matches(const char* text, const char* pattern)
{
    // Works one pattern character at a time and calls itself for the rest. The end of the pattern
    // matches only the end of the text, so the whole text has to fit, not just a part of it.
    switch (*pattern) {
    case '\0':
        return *text == '\0';
    case '*':
        // Tries the rest of the pattern at each position, beginning with '*' standing for nothing
        // and ending with it taking the whole text.
        for (const char* t = text;; ++t) {
            if (Matches(t, pattern + 1))
                return true;
            if (*t == '\0')
                return false;
        }
    case '#':
    case '$': {
        const auto digit = [&](char c) {
            return *pattern == '#' ? std::isdigit(static_cast<unsigned char>(c)) != 0
                                   : std::isxdigit(static_cast<unsigned char>(c)) != 0;
        };
        if (!digit(*text))
            return false;
        const char* t = text;
        // Takes the entire run of digits and never gives one back: "#%" matches "47%", but "#7"
        // could not match "47".
        while (digit(*t))
            ++t;
        return Matches(t, pattern + 1);
    }
    default:
        return *text == *pattern && Matches(text + 1, pattern + 1);
    }
}

bool Matches(const std::string& text, const char* pattern) { return Matches(text.c_str(), pattern); }

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    // Cuts at each CR LF and keeps empty lines; text after the last CR LF is dropped, so "a\r\nb"
    // gives just "a".
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The func texts of the frame lines, in order.
std::vector<std::string> FrameFunctions(const std::string& report)
{
    std::vector<std::string> functions;
    for (const std::string& line : Lines(report)) {
        if (line.rfind("<frame ", 0) != 0)
            continue;
        EXPECT_TRUE(Matches(line, "<frame addr=\"0x$\" func=\"*\"/>")) << line;
        // Skips the six characters of func=" and leaves out the closing three, "/>. In <frame
        // addr="0x1" func="f"/>, 28 characters long, from is 24 and the length 28 - 3 - 24 = 1
        // gives "f".
        const size_t from = line.find("func=\"") + 6;
        functions.push_back(line.substr(from, line.size() - 3 - from));
    }
    return functions;
}

// The address in "at cccc:aaaaaaaa." of a message text; 0 when missing.
uintptr_t MessageAddress(const std::string& message)
{
    // The module name is empty in these reports, hence the two spaces. The colon is searched from
    // here on, so an earlier colon in the text cannot be taken for the one between segment and
    // address.
    const size_t at = message.find(" in module  at ");
    const size_t colon = at == std::string::npos ? at : message.find(':', at);
    if (colon == std::string::npos)
        return 0;
    // The number ends at the full stop: "at 0033:0000000000401000." gives 0x401000.
    return static_cast<uintptr_t>(std::strtoull(message.c_str() + colon + 1, nullptr, 16));
}

// A return address points behind the call and may already lie in the next function, so the lookup
// must be told which kind it gets: true for an address from a guard's report, false for a failing
// instruction.
std::string NameAt(uintptr_t address, bool returnAddress)
{
    char name[platform::kMaxFunctionName + 1];
    platform::FunctionNameAt(address, returnAddress, name, sizeof name);
    return name;
}

// Local "%Y%m%d-%H%M%S" stamps from a second before now to a few after.
std::set<std::string> StampsAroundNow(int after = 3)
{
    std::set<std::string> stamps;
    const time_t now = ::time(nullptr);
    // By default this makes five stamps, from now - 1 to now + 3. The second before now covers a
    // file named just before the clock was read here.
    for (time_t t = now - 1; t <= now + after; ++t) {
        tm local{};
        ::localtime_r(&t, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
        stamps.insert(text);
    }
    return stamps;
}

std::string StampOf(const fs::path& file)
{
    // ExtraErrorLog-YYYYMMDD-HHMMSS-n.xml
    const std::string name = file.filename().string();
    // The prefix "ExtraErrorLog-" has 14 characters and the stamp 8 + 1 + 6 = 15, so a name must
    // be longer than 29. A shorter one gives an empty stamp, which matches none of the expected
    // ones.
    return name.size() > 29 ? name.substr(14, 15) : std::string();
}

class ErrorReportTest : public PackageEnvironment {
protected:
    void SetUp() override
    {
        PackageEnvironment::SetUp();
        m_package = std::make_unique<CProductPackage>();
        // Done before Init, so the name is already noted for removal if Init fails and the ASSERT
        // leaves SetUp.
        RemoveLater(m_package->GetTimeBaseMemoryName());
        ASSERT_TRUE(m_package->Init());
        m_current.emplace(m_package.get());
    }
    void TearDown() override
    {
        // The guard goes first: it keeps g_pPackage pointing at the package, which must not be
        // destroyed while it is still the current one.
        m_current.reset();
        m_package.reset();
        PackageEnvironment::TearDown();
    }

    // Only names the folder. It need not exist yet, and one test puts a plain file in its place.
    fs::path LogFolder() const { return fs::path(m_root) / "data" / "Log"; }

    // A report message as WriteErrorReport makes it, without a file.
    std::unique_ptr<CMessage> MakeReport()
    {
        CZTLMessageQueue queue;
        platform::SExceptionInfo info;
        info.code = platform::kCodeAccessViolation;
        ucontext_t context{};
        ::getcontext(&context);
        // The report gets just a pointer, so the context has to stay alive until WriteErrorReport
        // has returned.
        info.context = &context;
        WriteErrorReport(info, &queue, false);
        // The report is already queued when WriteErrorReport returns, so there is no need to wait;
        // the caller owns the message and gets null if none was posted.
        return std::unique_ptr<CMessage>(queue.Pop(false));
    }

    std::unique_ptr<CProductPackage> m_package;
    std::optional<PackageGuard> m_current;
};

// --- Texts ----------------------------------------------------------------------

TEST(ErrorReportTexts, DescriptionsOfExceptionCodes)
{
    const struct {
        uint32_t code;
        // Includes the article, because the message puts this text directly after "caused ", as in
        // "caused an Access Violation (0xc0000005)".
        const char* description;
        // clang-format off
    } cases[] = {
        {0xC0000005, "an Access Violation"},      {0xC00000FD, "a Stack Overflow"},
        {0xC0000094, "an Integer Divide by Zero"}, {0xC000008C, "a Array Bounds Exceeded"},
        {0x80000002, "a Datatype Misalignment"},  {0xE06D7363, "a Microsoft C++ Exception"},
        {0xC0000017, "a No Memory"},              {0x40010005, "a Control-C"},
        {0x40000015, "an Unknown exception type"}, {0x12345678, "an Unknown exception type"},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_STREQ(ExceptionDescription(c.code), c.description) << std::hex << c.code;
}

TEST(ErrorReportTexts, CodesOfSignals)
{
    // The stack pointer at the fault. SIGSEGV alone does not tell an overflow from a bad pointer,
    // so the code depends on how near the address is: sp - 8 and sp + 16 count as stack overflow,
    // 64 MiB below sp as an access violation.
    constexpr uintptr_t sp = 0x7ffd00100000;
    const struct {
        const char* name;
        int signal;
        int code;
        uintptr_t address;
        uint32_t expected;
        // clang-format off
    } cases[] = {
        {"null pointer", SIGSEGV, SEGV_MAPERR, 0, platform::kCodeAccessViolation},
        {"wild pointer", SIGSEGV, SEGV_ACCERR, 0x1000, platform::kCodeAccessViolation},
        {"push below the stack", SIGSEGV, SEGV_ACCERR, sp - 8, platform::kCodeStackOverflow},
        {"store into a new frame", SIGSEGV, SEGV_MAPERR, sp + 16, platform::kCodeStackOverflow},
        {"far below the stack", SIGSEGV, SEGV_MAPERR, sp - 64 * 1024 * 1024, platform::kCodeAccessViolation},
        {"misaligned", SIGBUS, BUS_ADRALN, 0x1001, platform::kCodeDatatypeMisalignment},
        {"mapped file cut short", SIGBUS, BUS_ADRERR, 0x1000, platform::kCodeInPageError},
        {"integer division", SIGFPE, FPE_INTDIV, 0, platform::kCodeIntegerDivideByZero},
        {"float overflow", SIGFPE, FPE_FLTOVF, 0, platform::kCodeFloatOverflow},
        {"invalid operation", SIGFPE, FPE_FLTINV, 0, platform::kCodeFloatInvalidOperation},
        {"illegal opcode", SIGILL, ILL_ILLOPC, 0, platform::kCodeIllegalInstruction},
        {"privileged opcode", SIGILL, ILL_PRVOPC, 0, platform::kCodePrivilegedInstruction},
        {"abort", SIGABRT, SI_TKILL, 0, platform::kCodeAbort},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(platform::ExceptionCodeOfSignal(c.signal, c.code, c.address, sp), c.expected) << c.name;
}

TEST(ErrorReportTexts, XmlTextKeepsTheFileWellFormed)
{
    const struct {
        std::string input;
        std::string expected;
        // clang-format off
    } cases[] = {
        {"a<b>&'\"", "a&lt;b&gt;&amp;&apos;&quot;"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},  // UTF-8 passes
        {"bad\xFF\xC3", "bad??"},                                   // broken UTF-8
        {"\xED\xA0\x80", "???"},                                    // a surrogate
        {std::string("ctl\x01\x1F\t", 6), "ctl??\t"},
    };
    // clang-format on
    for (const auto& c : cases) {
        char storage[64];
        CReportText text(storage, sizeof storage);
        text.AppendXml(c.input.data(), c.input.size());
        EXPECT_EQ(std::string(text.View()), c.expected);
    }
    // Full storage drops the rest and says so, and stays terminated.
    char small[8];
    // Eight bytes hold seven characters and the terminator, so "0123456789" ends after '6'.
    CReportText text(small, sizeof small);
    text.Append("0123456789");
    EXPECT_EQ(std::string(text.Data()), "0123456");
    EXPECT_TRUE(text.IsTruncated());
}

// --- Stack dump -------------------------------------------------------------------

class StackDumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        // Four readable pages, then one that cannot be read.
        m_size = 5 * m_page;
        void* mapping = ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(mapping, MAP_FAILED);
        m_base = static_cast<uint8_t*>(mapping);
        // Touching the fifth page now faults, which gives the dump a known place where readable
        // memory ends.
        ASSERT_EQ(::mprotect(m_base + 4 * m_page, m_page, PROT_NONE), 0);
    }
    void TearDown() override { ::munmap(m_base, m_size); }

    static std::string Address(const void* p)
    {
        char text[32];
        // Always as wide as a full pointer, 16 digits on a 64-bit system, with capital letters;
        // the dumped words use small ones.
        std::snprintf(text, sizeof text, "0x%0*llX", static_cast<int>(2 * sizeof(void*)),
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
        return text;
    }
    std::string Dump(const uint8_t* from)
    {
        // Large enough that truncation cannot pass for the end of a dump: a full line is 18 + 4 *
        // 9 + 16 + 2 = 72 bytes with 64-bit addresses, and 3072 words make 768 lines, about 55 KB.
        std::vector<char> storage(256 * 1024);
        CReportText text(storage.data(), storage.size());
        AppendStackDump(text, reinterpret_cast<uintptr_t>(from));
        return std::string(text.View());
    }
    // The first byte that cannot be read; a dump started n bytes before it has exactly n bytes to
    // show.
    uint8_t* End() const { return m_base + 4 * m_page; }

    size_t m_page = 0;
    size_t m_size = 0;
    uint8_t* m_base = nullptr;
};

TEST_F(StackDumpTest, LinesOfFourWordsAsHexAndCharacters)
{
    // Words appear as little-endian numbers and characters in memory order, so bytes 61 62 63 64
    // read 64636261 on the left and abcd on the right. In the last case the '>' after "]]" becomes
    // '.', because "]]>" would close the CDATA section that holds the dump.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;  // at the start of the last readable page
        std::string firstLine;       // after the address
        // clang-format off
    } cases[] = {
        {"letters and zeros", {0x61, 0x62, 0x63, 0x64}, "64636261 00000000 00000000 00000000 abcd............\r\n"},
        {"printable range", {0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xFF, 0x41, 0x5A},
         "7f7e201f 5a41ff80 00000000 00000000 . ~...AZ........\r\n"},
        {"no early CDATA end", {']', ']', '>', ']', ']', '>', 'x', 'y'},
         "5d3e5d5d 79783e5d 00000000 00000000 ]].]].xy........\r\n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        uint8_t* start = End() - m_page;
        std::memset(start, 0, m_page);
        std::memcpy(start, c.bytes.data(), c.bytes.size());
        const std::string dump = Dump(start);
        EXPECT_EQ(dump.substr(0, dump.find("\r\n") + 2), Address(start) + c.firstLine) << c.name;
        // The whole page, a line per 16 bytes, then the closing line end.
        EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), static_cast<long>(m_page / 16 + 1)) << c.name;
        EXPECT_EQ(dump.substr(dump.size() - 4), "\r\n\r\n") << c.name;
    }
}

TEST_F(StackDumpTest, ShortLastLineIsPaddedToFourWords)
{
    // Just two words remain before the unreadable page, so the dump breaks off in the middle of a
    // line.
    uint8_t* start = End() - 8;
    const uint8_t words[] = {0x44, 0x43, 0x42, 0x41, 0x45, 0x00, 0x00, 0x00};
    std::memcpy(start, words, sizeof words);
    // A missing word leaves nine spaces, eight digits and a separator, so two make 18 and the
    // character column stays in place.
    EXPECT_EQ(Dump(start), Address(start) + "41424344 00000045 " + std::string(18, ' ') + "DCBAE...\r\n\r\n");

    // A single word: three words of padding.
    EXPECT_EQ(Dump(End() - 4), Address(End() - 4) + "00000045 " + std::string(27, ' ') + "E...\r\n\r\n");
}

TEST_F(StackDumpTest, DumpStopsAtTheWordLimitOrAtUnreadableMemory)
{
    // 16 KiB are readable from the base; the dump takes 3072 words of them.
    const std::string limited = Dump(m_base);
    // 3072 words are 12 KiB, which ends before the unreadable page, so the limit stops the dump
    // and not a fault: 3072 / 4 + 1 = 769 line feeds.
    EXPECT_EQ(std::count(limited.begin(), limited.end(), '\n'), static_cast<long>(kStackDumpWords / 4 + 1));
    EXPECT_EQ(limited.find("Exception"), std::string::npos);

    // Not even the first word can be read.
    EXPECT_EQ(Dump(End()), "Exception encountered during stack dump.\r\n");
    EXPECT_EQ(Dump(nullptr), "Exception encountered during stack dump.\r\n");
}

// --- Sections and files -------------------------------------------------------------

TEST_F(ErrorReportTest, ExceptionReportGoesToTheKernelAndIntoTheFile)
{
    CZTLMessageQueue kernel;
    EXPECT_EQ(GuardCaller(&kernel), 1);

    ASSERT_EQ(kernel.GetCount(), 1u);
    std::unique_ptr<CMessage> msg(kernel.Pop(false));
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->GetType(), ADD_LOG_ERROR);
    EXPECT_EQ(msg->GetDestModule(), 0);
    EXPECT_EQ(msg->GetDestKernel(), 0u);
    const std::vector<std::string> texts = ReportTexts(*msg);
    const std::string& message = texts[0];
    const std::string& system = texts[1];
    const std::string& stack = texts[2];
    const std::string& registers = texts[3];

    EXPECT_TRUE(Matches(message,
                        "<message>\r\nRavelo caused a Microsoft C++ Exception (0xe06d7363) in module  at "
                        "$:$.</message>\r\n"))
        << message;
    // The last colon is the one between segment and address. A space five characters before it
    // means the segment has exactly four digits.
    const size_t colon = message.rfind(':');
    EXPECT_EQ(message.substr(colon - 5, 1), " ") << "four digits of code segment";
    EXPECT_GE(message.find('.', colon) - colon - 1, 8u) << "at least eight digits of address";
    // The failing location is where the guard called the report.
    EXPECT_NE(NameAt(MessageAddress(message), true).find("ReportFromGuard"), std::string::npos) << message;
    EXPECT_EQ(system.rfind("<system>\r\n", 0), 0u);
#if defined(__x86_64__)
    const std::vector<std::string> registerLines = Lines(registers);
    // Twenty registers between the opening and closing tag.
    ASSERT_EQ(registerLines.size(), 22u) << registers;
    EXPECT_EQ(registerLines.front(), "<registers>");
    EXPECT_EQ(registerLines.back(), "</registers>");
    // Compares lengths only: each value has all 16 digits, leading zeros included.
    EXPECT_EQ(registerLines[1].size(), std::string("<RDI value=\"0x0123456789abcdef\"/>").size());
    for (size_t i = 1; i + 1 < registerLines.size(); ++i)
        EXPECT_TRUE(Matches(registerLines[i], "<* value=\"0x$\"/>")) << registerLines[i];
    EXPECT_NE(registers.find("<RIP value=\"0x"), std::string::npos);
#endif
    EXPECT_EQ(stack.rfind("<stack>\r\n<dump>\r\n<![CDATA[\r\n0x", 0), 0u);

    // The failing location comes first, then the guard's caller.
    const std::vector<std::string> functions = FrameFunctions(stack);
    ASSERT_GE(functions.size(), 2u) << stack;
    EXPECT_NE(functions[0].find("ReportFromGuard"), std::string::npos) << functions[0];
    EXPECT_NE(functions[1].find("GuardCaller"), std::string::npos) << functions[1];
    // TestBody is the method GoogleTest makes from this test, so finding it shows the walk went on
    // past the two helper functions.
    EXPECT_TRUE(std::any_of(functions.begin(), functions.end(),
                            [](const std::string& f) { return f.find("TestBody") != std::string::npos; }));

    // The file holds the registers before the stack, every line ending with CR LF.
    const std::vector<fs::path> files = ReportFiles(LogFolder());
    ASSERT_EQ(files.size(), 1u);
    // The name up to the stamp is 29 characters long; the rest shows that the first report of a
    // second gets number 0.
    EXPECT_EQ(files[0].filename().string().substr(29), "-0.xml");
    EXPECT_EQ(StampsAroundNow().count(StampOf(files[0])), 1u) << files[0];
    const std::string content = ReadWholeFile(files[0]);
    EXPECT_EQ(content, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<errorreport>\r\n" + message + system +
                           registers + stack + "</errorreport>\r\n");
    for (size_t at = content.find('\n'); at != std::string::npos; at = content.find('\n', at + 1))
        ASSERT_EQ(content[at - 1], '\r') << "bare line feed at " << at;
    std::string lint;
    EXPECT_TRUE(XmllintAccepts(files[0].string(), lint)) << lint;
}

TEST_F(ErrorReportTest, ExceptionKindsTargetsAndTheWriteFlag)
{
    const struct {
        const char* name;
        // An allocation failure has a code of its own; any other exception here, a thrown int or
        // an empty pointer included, is reported as a C++ exception.
        std::exception_ptr exception;
        const char* caused;
        // clang-format off
    } cases[] = {
        {"bad_alloc", std::make_exception_ptr(std::bad_alloc()), "caused a No Memory (0xc0000017)"},
        {"runtime_error", std::make_exception_ptr(std::runtime_error("x")),
         "caused a Microsoft C++ Exception (0xe06d7363)"},
        {"int", std::make_exception_ptr(7), "caused a Microsoft C++ Exception (0xe06d7363)"},
        {"none", std::exception_ptr(), "caused a Microsoft C++ Exception (0xe06d7363)"},
    };
    // clang-format on
    for (const auto& c : cases) {
        CZTLMessageQueue kernel;
        EXPECT_EQ(WriteExceptionReport(c.exception, &kernel, false), 1) << c.name;
        std::unique_ptr<CMessage> msg(kernel.Pop(false));
        ASSERT_NE(msg, nullptr) << c.name;
        EXPECT_NE(ReportTexts(*msg)[0].find(c.caused), std::string::npos) << c.name;
    }
    // Without the write flag no file; without a target the message is simply dropped.
    EXPECT_TRUE(ReportFiles(LogFolder()).empty());
    EXPECT_EQ(WriteExceptionReport(std::exception_ptr(), nullptr, false), 1);
    EXPECT_TRUE(ReportFiles(LogFolder()).empty());
}

TEST_F(ErrorReportTest, SystemSectionDescribesThisComputer)
{
    std::vector<char> storage(64 * 1024);
    CReportText text(storage.data(), storage.size());
    // The texts of the package are taken by each report.
    WriteExceptionReport(std::exception_ptr(), nullptr, false);
    AppendSystemInfo(text);
    const std::string system(text.View());

    // Gives the text between an element's tags. In <count>8</count> the tag at 0 takes 5 + 2
    // characters, so one character is read from position 7. A missing element gives "(missing)",
    // which fails comparisons and makes stoull in number throw.
    const auto value = [&](const std::string& element) -> std::string {
        const size_t open = system.find("<" + element + ">");
        const size_t close = system.find("</" + element + ">\r\n");
        if (open == std::string::npos || close == std::string::npos)
            return "(missing)";
        return system.substr(open + element.size() + 2, close - open - element.size() - 2);
    };
    const auto number = [&](const std::string& element) { return std::stoull(value(element)); };

    const std::string time = value("time");
    // Hours and minutes may be left out, so three forms are accepted.
    EXPECT_TRUE(Matches(time, "#:#:#.#") || Matches(time, "#:#.#") || Matches(time, "#.#")) << time;
    // The point and exactly three digits after it.
    EXPECT_EQ(time.size() - time.find('.'), 4u) << time;
    EXPECT_EQ(value("modulename"), fs::canonical("/proc/self/exe").string());
    EXPECT_EQ(value("username"), m_package->GetUserName());
    EXPECT_EQ(number("count"), static_cast<unsigned long long>(::sysconf(_SC_NPROCESSORS_ONLN)));
#if defined(__x86_64__)
    EXPECT_EQ(value("type"), "8664");
#endif
    EXPECT_TRUE(Matches(value("inuse"), "#%"));
    // stoul stops at the percent sign.
    EXPECT_LE(std::stoul(value("inuse")), 100u);
    EXPECT_GT(number("physical"), 0u);
    EXPECT_LE(number("physicalfree"), number("physical"));
    EXPECT_GT(number("pagingfile"), 0u);
    EXPECT_LE(number("pagingfilefree"), number("pagingfile"));
    EXPECT_GT(number("totalvirtual"), number("physical") / 1024);
    // Strictly less, since the running process already takes up some of its address space.
    EXPECT_LT(number("totalvirtualfree"), number("totalvirtual"));

    // The elements were checked one by one above; this fixes their order and nesting, and that
    // nothing stands between them.
    EXPECT_TRUE(Matches(system,
                        "<system>\r\n<time>*</time>\r\n<modulename>*</modulename>\r\n"
                        "<username>*</username>\r\n<processor>\r\n<count>#</count>\r\n"
                        "<type>#</type>\r\n</processor>\r\n<memory>\r\n"
                        "<inuse>#%</inuse>\r\n<physical>#</physical>\r\n"
                        "<physicalfree>#</physicalfree>\r\n<pagingfile>#</pagingfile>\r\n"
                        "<pagingfilefree>#</pagingfilefree>\r\n"
                        "<totalvirtual>#</totalvirtual>\r\n"
                        "<totalvirtualfree>#</totalvirtualfree>\r\n</memory>\r\n"
                        "</system>\r\n"))
        << system;
}

TEST_F(ErrorReportTest, ReportsOfOneSecondAreAllKept)
{
    // Made once and without a file, so the files counted below come from the threads alone.
    std::unique_ptr<CMessage> msg = MakeReport();
    ASSERT_NE(msg, nullptr);
    const size_t before = ReportFiles(LogFolder()).size();

    // Reports that start together all get a file of their own.
    constexpr int kReports = 8;
    std::atomic<int> ready{0};
    std::atomic<int> saved{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kReports; ++i) {
        threads.emplace_back([&] {
            ready.fetch_add(1);
            // Holds each thread until all eight have started, so that the saves collide on the
            // same second and the same first number. Numbers run from 0 to 9, so eight reports fit
            // into one second.
            while (ready.load() < kReports)
                std::this_thread::yield();
            // All threads pass the same message without a lock, so the test depends on
            // SaveErrorReport allowing simultaneous calls on one message.
            if (SaveErrorReport(*msg))
                saved.fetch_add(1);
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(saved.load(), kReports);
    const std::vector<fs::path> files = ReportFiles(LogFolder());
    ASSERT_EQ(files.size(), before + kReports);
    const std::string expected = ReadWholeFile(files.back());
    // The closing tag has 14 characters and CR LF two.
    EXPECT_EQ(expected.substr(expected.size() - 16), "</errorreport>\r\n");
    // All files come from one message, so a shorter file would be one that was cut off or
    // overwritten.
    for (const fs::path& file : files)
        EXPECT_EQ(ReadWholeFile(file).size(), expected.size()) << file;
}

TEST_F(ErrorReportTest, TenReportsInOneSecondAreTheMost)
{
    std::unique_ptr<CMessage> msg = MakeReport();
    ASSERT_NE(msg, nullptr);
    // Every name of the next seconds is taken already.
    fs::create_directories(LogFolder());
    // Five stamps with ten numbers each make 50 files, enough as long as the save below starts
    // within about three seconds.
    for (const std::string& stamp : StampsAroundNow())
        for (int n = 0; n <= 9; ++n)
            std::ofstream(LogFolder() / ("ExtraErrorLog-" + stamp + "-" + std::to_string(n) + ".xml")) << "taken";
    const size_t before = ReportFiles(LogFolder()).size();
    // With all ten numbers in use the save gives up; it neither overwrites a file nor moves on to
    // a number 10.
    EXPECT_FALSE(SaveErrorReport(*msg));
    const std::vector<fs::path> files = ReportFiles(LogFolder());
    EXPECT_EQ(files.size(), before);
    for (const fs::path& file : files)
        EXPECT_EQ(ReadWholeFile(file), "taken") << file;
}

TEST_F(ErrorReportTest, ReportWithoutAFileStillReachesTheKernel)
{
    // A file where the Log folder should be: no report file can be made.
    ASSERT_TRUE(fs::is_directory(fs::path(m_root) / "data"));
    std::ofstream(LogFolder()) << "not a folder";

    CZTLMessageQueue kernel;
    // The result is still 1: failing to write the file does not count as failing to report.
    EXPECT_EQ(WriteExceptionReport(std::exception_ptr(), &kernel, true), 1);
    EXPECT_EQ(kernel.GetCount(), 1u);
    std::unique_ptr<CMessage> msg(kernel.Pop(false));
    ASSERT_NE(msg, nullptr);
    EXPECT_FALSE(SaveErrorReport(*msg));
    EXPECT_EQ(ReadWholeFile(LogFolder()), "not a folder");

    // A payload that is not four texts is refused.
    CMessage broken(ADD_LOG_ERROR, 0, 0, 0);
    broken.WriteText("<message>only one</message>");
    EXPECT_FALSE(SaveErrorReport(broken));
}

TEST_F(ErrorReportTest, WalkStackNeedsAContextAndKeepsItsLimit)
{
    std::vector<platform::SStackFrame> frames(3);
    // The three entries put in beforehand show that the list is emptied even when the call throws.
    EXPECT_THROW(WalkStack(frames, nullptr, 0), dbg::stack_error);
    EXPECT_TRUE(frames.empty());

    // A context of no frame on this stack: every frame is listed, up to the limit.
    ucontext_t context{};
    ::getcontext(&context);
    WalkStack(frames, &context, 2);
    EXPECT_EQ(frames.size(), 2u);
    // A limit of 0 stands for the built-in one, kMaxReportFrames, not for an empty list.
    WalkStack(frames, &context, 0);
    EXPECT_GT(frames.size(), 2u);
    EXPECT_LE(frames.size(), static_cast<size_t>(kMaxReportFrames));
}

// --- Fatal signals --------------------------------------------------------------------

struct FatalCase {
    const char* name;
    // Run in the child and expected never to return; the int is there just to fit the functions
    // above.
    std::function<int()> fail;
    // The child must really die of this signal, so the handler may not end the process with an
    // ordinary exit after writing its report.
    int signal;
    const char* caused;
    const char* firstFrame;  // part of the first listed function; "" = not checked
    const char* failingIn;   // the function of the failing instruction; "" = not checked
};

TEST_F(ErrorReportTest, FatalSignalWritesTheReportAndEndsTheProcess)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer handles fatal signals itself";
#endif
    // clang-format off
    const FatalCase cases[] = {
        {"null pointer", CrashCaller, SIGSEGV, "caused an Access Violation (0xc0000005)", "DereferenceNull",
         "DereferenceNull"},
        {"division by zero", DivideByZero, SIGFPE, "caused an Integer Divide by Zero (0xc0000094)", "", "DivideByZero"},
        {"abort", [] { std::abort(); return 0; }, SIGABRT, "caused an Unknown exception type (0x40000015)", "", ""},
        {"stack overflow", OverflowTheStack, SIGSEGV, "caused a Stack Overflow (0xc00000fd)", "Recurse", "Recurse"},
    };
    // clang-format on
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // Each case expects exactly one report, so the file of the case before has to go.
        fs::remove_all(LogFolder(), ignored);
        const fs::path posted = fs::path(m_root) / "posted.txt";
        // An old text left here could hide that this case posted nothing.
        fs::remove(posted, ignored);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A kernel that writes down the report it receives.
            auto* kernel = new CZTLMessageQueue;
            std::thread([kernel, posted] {
                // Waits on a second thread, because the failing thread is busy in its signal
                // handler when the report is posted.
                std::unique_ptr<CMessage> msg(kernel->Pop(true));
                if (msg && msg->GetType() == ADD_LOG_ERROR) {
                    std::string message;
                    msg->ReadText(message);
                    // The temporary stream closes at the end of this statement, so the text is in
                    // the file before the report is noted as passed on and the process can end.
                    std::ofstream(posted) << message;
                }
                // As the logging service does once it has stored a report.
                NoteErrorReportPassedOn();
            }).detach();
            // The target is set before the handlers are installed, so a report always finds its
            // queue.
            SetErrorReportTarget(kernel);
            if (!InstallErrorReport())
                ::_exit(2);
            // Coming back from here leads to exit status 3, and status 2 means the handlers could
            // not be installed; either shows up in the WIFSIGNALED check below.
            c.fail();
            ::_exit(3);
        }

        int status = 0;
        if (!WaitForChild(child, status, 60s))
            FAIL() << "the failing child did not end";
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), c.signal);

        const std::vector<fs::path> files = ReportFiles(LogFolder());
        ASSERT_EQ(files.size(), 1u);
        std::string lint;
        EXPECT_TRUE(XmllintAccepts(files[0].string(), lint)) << lint;
        const std::string report = ReadWholeFile(files[0]);
        EXPECT_NE(report.find("<message>\r\nRavelo " + std::string(c.caused) + " in module  at "), std::string::npos)
            << report.substr(0, 400);
        EXPECT_NE(report.find("</registers>\r\n<stack>\r\n"), std::string::npos);
        // The address in a signal's message is the failing instruction itself, hence the lookup
        // with false, unlike the exception report's return address.
        if (*c.failingIn != '\0') {
            // The child is a copy of this process: the addresses mean the same here.
            EXPECT_NE(NameAt(MessageAddress(report), false).find(c.failingIn), std::string::npos)
                << report.substr(0, 400);
        }
        const std::vector<std::string> functions = FrameFunctions(report);
        ASSERT_FALSE(functions.empty());
        if (*c.firstFrame != '\0') {
            EXPECT_NE(functions[0].find(c.firstFrame), std::string::npos) << functions[0];
        }
        // The file and the post are separate paths, so a report that reached the disk does not
        // prove that the kernel got it.
        EXPECT_NE(ReadWholeFile(posted).find(c.caused), std::string::npos) << "not posted to the kernel";
    }
}

// The report of a fatal signal in a program whose kernel runs: the failing
// thread writes its own file, and the kernel hands the report to the server's
// logging service, which stores it and logs where.
TEST_F(ErrorReportTest, FatalSignalReachesTheLogThroughTheRunningKernel)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer handles fatal signals itself";
#endif
    std::error_code ignored;
    fs::remove_all(LogFolder(), ignored);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A server of its own ports, on the test's data folder.
        ::setenv(platform::kEnvKernelPortBase, std::to_string(FreeKernelPortBase()).c_str(), 1);
        ::setenv(platform::kEnvTimePortBase, std::to_string(FreeTimePortBase()).c_str(), 1);
        // The fixture's package, copied by the fork, was initialised before these port settings,
        // so the child makes one of its own and runs it as a server.
        auto* package = new CProductPackage();
        package->SetProgramType(CPackage::kProgramServer);
        // Each step that can fail has its own exit status: 5 for the package, 4 for a kernel not
        // ready in time, 2 for the handlers and 3 if the crash did not happen.
        if (!package->Init())
            ::_exit(5);
        g_pPackage = package;
        TestHost host;
        host.StartKernel();
        if (!host.RunUntil([&] { return host.ready == 1; }, 20s))
            ::_exit(4);
        // No target is set here, unlike in the test before: the report has to find the running
        // kernel without the test's help.
        if (!InstallErrorReport())
            ::_exit(2);
        CrashCaller();
        ::_exit(3);
    }

    int status = 0;
    if (!WaitForChild(child, status, 60s))
        FAIL() << "the failing child did not end";
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    // One crash leaves two reports, told apart by name: "ExtraErrorLog-" from the failing thread
    // and "error-" from the logging service.
    EXPECT_EQ(ReportFiles(LogFolder()).size(), 1u) << "the failing thread's own file";
    std::vector<fs::path> stored;
    for (const auto& entry : fs::directory_iterator(LogFolder(), ignored))
        if (entry.path().filename().string().rfind("error-", 0) == 0)
            stored.push_back(entry.path());
    ASSERT_EQ(stored.size(), 1u) << "not stored by the logging service";
    const std::string report = ReadWholeFile(stored[0]);
    EXPECT_NE(report.find("<message>\r\nRavelo caused an Access Violation (0xc0000005) in module  at "),
              std::string::npos)
        << report.substr(0, 400);
    std::string lint;
    EXPECT_TRUE(XmllintAccepts(stored[0].string(), lint)) << lint;
    std::string day;
    // Joins all log files, so the test need not know what the current one is called.
    for (const auto& entry : fs::directory_iterator(LogFolder(), ignored))
        if (entry.path().extension() == ".log")
            day += ReadWholeFile(entry.path());
    // The entry must name the very file found above, which ties the log line to the stored report.
    EXPECT_NE(day.find("\texception\tException occurred (report stored [" + stored[0].filename().string() + "])\t"),
              std::string::npos)
        << day;
}

}  // namespace
}  // namespace ravelo::test
