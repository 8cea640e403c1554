/*
 * Builds an error report as four texts (message, system, registers, stack), which can go to an XML
 * file and, packed into one message, to a kernel queue. Ordinary reports use heap storage and a
 * walk lock; the fatal path, run by the crash handler, works in static storage with a reader of
 * its own until its file is written. InstallErrorReport comes first, because it fills the cached
 * names, log folder and zone offset that the fatal path only reads. After saving, the fatal path
 * pushes the message and waits for NoteErrorReportPassedOn to raise a counter.
 */
#include "framework/kernel/ErrorReport.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/kernel/ZTLMessageQueue.h"
#include "platform/Folders.h"
#include "platform/ProcessInfo.h"
#include "platform/SystemInfo.h"

namespace ravelo {

// ---------------------------------------------------------------------------
// CReportText

namespace {

// Bytes of the valid UTF-8 sequence at text, or 0 when it is not one.
size_t Utf8SequenceLength(const unsigned char* text, size_t available)
{
    const unsigned char lead = text[0];
    size_t length;
    uint32_t value;
    // C0 and C1 are left out because they could only start overlong forms, and F5 upwards because
    // they would exceed 0x10FFFF. A continuation byte in the lead position also ends in the 0
    // result.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (length > available)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits. E2 82 AC starts with 2, becomes 0x82 and then
        // 0x20AC, so the result is 3.
        value = (value << 6) | (text[i] & 0x3F);
    }
    static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by length and rejects overlong forms: E0 80 80 decodes to 0, below the
    // 0x800 that three bytes must reach. Surrogates, 0xFFFE and 0xFFFF are refused because XML 1.0
    // does not allow them as characters.
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE ||
        value == 0xFFFF)
        return 0;
    return length;
}

}  // namespace

// The storage stays the caller's and must outlive this object. One byte is set aside for the
// terminator, so m_length may reach m_capacity and the text still ends in a zero. With capacity 0
// nothing is ever written to storage.
CReportText::CReportText(char* storage, size_t capacity) : m_data(storage), m_capacity(capacity > 0 ? capacity - 1 : 0)
{
    if (capacity > 0)
        m_data[0] = '\0';
}

CReportText& CReportText::Append(const char* text) { return text != nullptr ? Append(text, std::strlen(text)) : *this; }

CReportText& CReportText::Append(const char* text, size_t length)
{
    size_t n = length;
    // m_length never exceeds m_capacity, so the subtraction cannot wrap. What fits is kept: with 7
    // usable bytes and 5 in use, appending 4 copies 2 and sets the truncated flag, which then
    // stays set until Clear.
    if (n > m_capacity - m_length) {
        n = m_capacity - m_length;
        m_truncated = true;
    }
    std::memcpy(m_data + m_length, text, n);
    m_length += n;
    if (m_capacity > 0)
        m_data[m_length] = '\0';
    return *this;
}

CReportText& CReportText::AppendRepeated(char c, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Append(&c, 1);
    return *this;
}

CReportText& CReportText::AppendDecimal(uint64_t value)
{
    char digits[24];
    size_t n = 0;
    // Digits are filled in from the end of the array: 305 stores 5, 0 and 3 in the last three
    // places and appends from there. The loop runs at least once, so 0 gives one digit, and the 20
    // digits of the largest value fit in 24.
    do {
        digits[sizeof digits - 1 - n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return Append(digits + sizeof digits - n, n);
}

CReportText& CReportText::AppendHex(uint64_t value, int digits, bool upperCase)
{
    const char* alphabet = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    char text[16];
    int n = 0;
    do {
        text[15 - n++] = alphabet[value & 0xF];
        value >>= 4;
    } while (value != 0 && n < 16);
    // The digits argument is a minimum width, not a limit: 5 with 8 digits gives 00000005, while a
    // longer value is written in full. A caller that needs a fixed width has to mask the value
    // first.
    for (int pad = digits - n; pad > 0; --pad)
        Append("0", 1);
    return Append(text + 16 - n, static_cast<size_t>(n));
}

CReportText& CReportText::AppendXml(const char* text)
{
    return text != nullptr ? AppendXml(text, std::strlen(text)) : *this;
}

// EscapeXml builds a new string; this one must not allocate, and it also
// keeps the file well-formed whatever bytes a path or name holds.
CReportText& CReportText::AppendXml(const char* text, size_t length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            switch (c) {
            case '<':
                Append("&lt;");
                break;
            case '&':
                Append("&amp;");
                break;
            case '>':
                Append("&gt;");
                break;
            case '\'':
                Append("&apos;");
                break;
            case '"':
                Append("&quot;");
                break;
            default:
                // XML 1.0 has no way to write the other control characters, not even escaped, so
                // each is shown as a question mark.
                if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    Append("?", 1);
                else
                    Append(text + i, 1);
            }
            ++i;
            continue;
        }
        const size_t n = Utf8SequenceLength(bytes + i, length - i);
        if (n == 0) {
            // Only one byte is skipped after a bad sequence, so that valid text right behind it
            // survives: E2 82 41 gives two question marks and then A.
            Append("?", 1);
            ++i;
        } else {
            Append(text + i, n);
            i += n;
        }
    }
    return *this;
}

void CReportText::Clear()
{
    m_length = 0;
    m_truncated = false;
    if (m_capacity > 0)
        m_data[0] = '\0';
}

// ---------------------------------------------------------------------------
// Descriptions

const char* ExceptionDescription(uint32_t code)
{
    // Each text brings its own article because it is placed right after the word "caused". All are
    // literals, so the fatal path can call this without allocating. An unlisted code is still
    // identifiable, since the message section prints the number beside the text.
    switch (code) {
    case 0x40010005:
        return "a Control-C";
    case 0x40010008:
        return "a Control-Break";
    case 0x80000002:
        return "a Datatype Misalignment";
    case 0x80000003:
        return "a Breakpoint";
    case 0xC0000005:
        return "an Access Violation";
    case 0xC0000006:
        return "an In Page Error";
    case 0xC0000017:
        return "a No Memory";
    case 0xC000001D:
        return "an Illegal Instruction";
    case 0xC0000025:
        return "a Noncontinuable Exception";
    case 0xC0000026:
        return "an Invalid Disposition";
    case 0xC000008C:
        return "a Array Bounds Exceeded";
    case 0xC000008D:
        return "a Float Denormal Operand";
    case 0xC000008E:
        return "a Float Divide by Zero";
    case 0xC000008F:
        return "a Float Inexact Result";
    case 0xC0000090:
        return "a Float Invalid Operation";
    case 0xC0000091:
        return "a Float Overflow";
    case 0xC0000092:
        return "a Float Stack Check";
    case 0xC0000093:
        return "a Float Underflow";
    case 0xC0000094:
        return "an Integer Divide by Zero";
    case 0xC0000095:
        return "an Integer Overflow";
    case 0xC0000096:
        return "a Privileged Instruction";
    case 0xC00000FD:
        return "a Stack Overflow";
    case 0xC0000142:
        return "a DLL Initialization Failed";
    case 0xE06D7363:
        return "a Microsoft C++ Exception";
    default:
        return "an Unknown exception type";
    }
}

namespace {

// ---------------------------------------------------------------------------
// What the report needs of the process, kept where the fatal path can read
// it without allocating: each text has two slots, and a writer fills the one
// not in use before switching.

constexpr size_t kMessageSize = 4 * 1024;
constexpr size_t kSystemSize = 32 * 1024;
constexpr size_t kRegistersSize = 4 * 1024;
constexpr size_t kStackSize = 512 * 1024;
constexpr size_t kDumpBytes = kStackDumpWords * 4;
constexpr int64_t kYear2000Micros = 946684800LL * 1000000;

// Readers take no lock and may be interrupting a writer. Writers must exclude each other, which
// RefreshEnvironment does with g_environmentLock, because two of them would fill the same spare
// slot.
template <size_t N>
class CCachedText {
public:
    void Set(const std::string& text)
    {
        const int current = m_current.load(std::memory_order_acquire);
        // An unchanged text leaves the slots alone. A pointer from Get therefore keeps its
        // contents through one change of the text and is overwritten only by the second.
        if (std::strncmp(m_slots[current], text.c_str(), N) == 0)
            return;
        const int next = 1 - current;
        const size_t n = text.size() < N - 1 ? text.size() : N - 1;
        std::memcpy(m_slots[next], text.data(), n);
        m_slots[next][n] = '\0';
        // The release store comes after the bytes and the terminator and pairs with the acquire
        // load in Get, so a reader that sees the new index also sees the complete text.
        m_current.store(next, std::memory_order_release);
    }
    const char* Get() const { return m_slots[m_current.load(std::memory_order_acquire)]; }

private:
    char m_slots[2][N] = {};
    std::atomic<int> m_current{0};
};

std::mutex g_environmentLock;
CCachedText<256> g_applicationName;
CCachedText<256> g_userName;
CCachedText<4096> g_logFolder;                // native path ending with '/'; "" = none
std::atomic<int64_t> g_zoneOffsetSeconds{0};  // local time - UTC, without a package

// Atomic because the signal handler reads it without a lock while other threads may set or clear
// it.
std::atomic<CZTLMessageQueue*> g_fatalTarget{nullptr};
// Reports passed on so far (NoteErrorReportPassedOn).
std::atomic<uint32_t> g_reportsPassedOn{0};
// How long the fatal path waits for its report to be passed on: the kernel thread of a loaded
// machine can take seconds, and the crash handler's watchdog (20 s) still bounds the wait.
constexpr int64_t kPassOnWaitNanoseconds = 10ll * 1000 * 1000 * 1000;

// The stack walk and the memory reader of ordinary reports run one at a time;
// the fatal path has a reader of its own and takes no lock.
std::mutex g_walkLock;
platform::CMemoryReader g_reader;
// Opened once by InstallErrorReport, whereas g_reader is opened under g_walkLock before each use.
// A crash in a thread that holds that lock can thus still read the stack.
platform::CMemoryReader g_fatalReader;

// Does the allocating and locking work in advance, so that the fatal path finds ready texts. It
// runs at installation and again with each ordinary report and each SaveErrorReport, which is how
// a package that appears later gets its names and folder into the cache.
void RefreshEnvironment()
{
    std::lock_guard<std::mutex> lock(g_environmentLock);
    std::string application;
    std::string user;
    std::string folder;
    if (g_pPackage != nullptr) {
        application = g_pPackage->GetApplicationName();
        user = g_pPackage->GetUserName();
        folder = g_pPackage->GetFolder(CPackage::kFolderSharedData);
    } else {
        application = program_invocation_short_name;
        user = platform::CurrentUserName();
    }
    g_applicationName.Set(application);
    g_userName.Set(user.empty() ? std::string("Unknown") : user);
    // Trailing separators go first, so that the Log part is joined with exactly one. A folder that
    // is empty afterwards is cached as an empty text, which makes SaveSections give up without
    // touching the disk.
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    g_logFolder.Set(folder.empty() ? std::string() : ToNativePath(folder + "\\Log\\"));

    const time_t now = ::time(nullptr);
    tm local{};
    // localtime_r may lock and read zone data, so it is called here and only its offset is kept.
    // The fatal path then works with the offset of the last refresh.
    if (::localtime_r(&now, &local) != nullptr)
        g_zoneOffsetSeconds.store(local.tm_gmtoff);
}

// Local time in microseconds since 1970: the package clock, else the system's.
int64_t LocalNowMicros()
{
    if (g_pPackage != nullptr) {
        // A package whose time base is not open yet only has its steady count.
        const int64_t now = g_pPackage->GetCurrentTime();
        if (now > kYear2000Micros)
            return now;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // With an offset of 7200 seconds, 12:00 UTC becomes 14:00. The offset is added before scaling
    // because it is in seconds, and nanoseconds are cut to whole microseconds.
    return (static_cast<int64_t>(now.tv_sec) + g_zoneOffsetSeconds.load()) * 1000000 + now.tv_nsec / 1000;
}

void AppendPadded(CReportText& text, uint64_t value, int width)
{
    uint64_t limit = 1;
    // Adds one zero for each power of ten the value stays below: 42 at width 4 passes 10 but is
    // below 100 and 1000, giving 0042. Zero at width 2 gives one pad and its own digit.
    for (int i = 1; i < width; ++i) {
        limit *= 10;
        if (value < limit)
            text.Append("0", 1);
    }
    text.AppendDecimal(value);
}

// "%Y%m%d-%H%M%S" of a local time, computed here: strftime may lock and
// allocate.
void AppendDateStamp(CReportText& text, int64_t localMicros)
{
    const int64_t seconds = localMicros / 1000000;
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Division truncates toward zero, so a time before 1970 leaves a negative rest. For -1 second,
    // day 0 and rest -1 become day -1 and rest 86399, the last second of the day before.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Civil date of a day number (days since 1970-01-01).
    const int64_t z = days + 719468;
    // Years are counted from 1 March, which puts the leap day at the end of a year, and 146097 is
    // the number of days in 400 years. Day 0 gives z 719468, era 4, day of era 135080, year of era
    // 369 and day of year 306.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. Day of year 306 gives mp 10 and day 1; 10 and 11 are January
    // and February, which belong to the next calendar year, hence the extra 1 that turns 369 +
    // 1600 into 1970.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);

    AppendPadded(text, static_cast<uint64_t>(year), 4);
    AppendPadded(text, static_cast<uint64_t>(month), 2);
    AppendPadded(text, static_cast<uint64_t>(day), 2);
    text.Append("-");
    AppendPadded(text, static_cast<uint64_t>(rest / 3600), 2);
    AppendPadded(text, static_cast<uint64_t>(rest / 60 % 60), 2);
    AppendPadded(text, static_cast<uint64_t>(rest % 60), 2);
}

// ---------------------------------------------------------------------------
// Sections

void AppendMessageSection(CReportText& text, const platform::SExceptionInfo& info)
{
    const uintptr_t instruction = info.context != nullptr ? platform::ContextInstruction(*info.context) : 0;
    const uint32_t segment = info.context != nullptr ? platform::ContextCodeSegment(*info.context) : 0;
    text.Append("<message>\r\n");
    text.AppendXml(g_applicationName.Get());
    text.Append(" caused ").Append(ExceptionDescription(info.code)).Append(" (0x");
    text.AppendHex(info.code, 8, false);
    // The module text stays empty.
    text.Append(") in module  at ");
    // The address is padded to at least 8 digits but never cut. Segment 0x33 and instruction
    // 0x401000 print as 0033:00401000; without a context both are zero.
    text.AppendHex(segment, 4, false).Append(":").AppendHex(instruction, 8, false);
    text.Append(".</message>\r\n");
}

void AppendElement(CReportText& text, const char* name, uint64_t value, const char* suffix = "")
{
    text.Append("<").Append(name).Append(">").AppendDecimal(value).Append(suffix);
    text.Append("</").Append(name).Append(">\r\n");
}

void AppendRegister(CReportText& text, const char* name, uint64_t value, int digits)
{
    text.Append("<").Append(name).Append(" value=\"0x").AppendHex(value, digits, false).Append("\"/>\r\n");
}

void AppendRegisters(CReportText& text, const ucontext_t* context)
{
    text.Append("<registers>\r\n");
    // Without a context, or on another processor type, the element is still written but stays
    // empty, so the report keeps its four-part form.
    if (context != nullptr) {
#if defined(__x86_64__)
        const greg_t* r = context->uc_mcontext.gregs;
        const auto reg = [r](int index) { return static_cast<uint64_t>(r[index]); };
        // One 64-bit word holds several 16-bit selectors: the lowest is taken as the code segment
        // and the highest as the stack segment. 0x002b000000000033 gives 0x33 and 0x2b.
        const uint64_t segments = reg(REG_CSGSFS);
        AppendRegister(text, "RDI", reg(REG_RDI), 16);
        AppendRegister(text, "RSI", reg(REG_RSI), 16);
        AppendRegister(text, "RAX", reg(REG_RAX), 16);
        AppendRegister(text, "RBX", reg(REG_RBX), 16);
        AppendRegister(text, "RCX", reg(REG_RCX), 16);
        AppendRegister(text, "RDX", reg(REG_RDX), 16);
        AppendRegister(text, "RIP", reg(REG_RIP), 16);
        AppendRegister(text, "RBP", reg(REG_RBP), 16);
        AppendRegister(text, "SegCs", segments & 0xFFFF, 8);
        // The mask is needed because AppendHex would print any higher bits beyond the 8 digits
        // asked for.
        AppendRegister(text, "EFlags", reg(REG_EFL) & 0xFFFFFFFF, 8);
        AppendRegister(text, "RSP", reg(REG_RSP), 16);
        AppendRegister(text, "SegSs", segments >> 48, 8);
        static const struct {
            const char* name;
            int index;
        } kExtended[] = {{"R8", REG_R8},   {"R9", REG_R9},   {"R10", REG_R10}, {"R11", REG_R11},
                         {"R12", REG_R12}, {"R13", REG_R13}, {"R14", REG_R14}, {"R15", REG_R15}};
        for (const auto& e : kExtended)
            AppendRegister(text, e.name, reg(e.index), 16);
#elif defined(__aarch64__)
        static const char* const kNames[] = {"X0",  "X1",  "X2",  "X3",  "X4",  "X5",  "X6",  "X7",
                                             "X8",  "X9",  "X10", "X11", "X12", "X13", "X14", "X15",
                                             "X16", "X17", "X18", "X19", "X20", "X21", "X22", "X23",
                                             "X24", "X25", "X26", "X27", "X28", "X29", "X30"};
        for (int i = 0; i < 31; ++i)
            AppendRegister(text, kNames[i], context->uc_mcontext.regs[i], 16);
        AppendRegister(text, "SP", context->uc_mcontext.sp, 16);
        AppendRegister(text, "PC", context->uc_mcontext.pc, 16);
        AppendRegister(text, "PSTATE", context->uc_mcontext.pstate, 8);
#endif
    }
    text.Append("</registers>\r\n");
}

void FormatStackDump(CReportText& text, uintptr_t start, const uint8_t* bytes, size_t count)
{
    // Only whole words are shown, so up to three bytes at the end of a partial read are dropped.
    // Fewer than four bytes count as a failed read and give the text line instead of a dump.
    const size_t words = count / 4;
    if (words == 0) {
        text.Append("Exception encountered during stack dump.\r\n");
        return;
    }
    for (size_t w = 0; w < words; ++w) {
        if (w % 4 == 0) {
            text.Append("0x");
            text.AppendHex(start + w * 4, static_cast<int>(2 * sizeof(void*)), true);
        }
        const uint8_t* b = bytes + w * 4;
        // Bytes are joined lowest first, whatever the processor: 78 56 34 12 is printed as
        // 12345678. The character column on the right keeps memory order.
        const uint32_t value = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
        text.AppendHex(value, 8, false).Append(" ");
        if (w % 4 == 3 || w == words - 1) {
            // Each missing word is replaced by the 9 columns it would take, eight digits and a
            // space. A last row with two words ends at w % 4 == 1 and gets 18 spaces, so its
            // character column lines up with the others.
            text.AppendRepeated(' ', 9 * (3 - w % 4));
            char column[16];
            size_t n = 0;
            for (size_t k = w - w % 4; k <= w; ++k) {
                for (size_t i = 0; i < 4; ++i) {
                    const uint8_t c = bytes[k * 4 + i];
                    char shown = c >= 32 && c <= 126 ? static_cast<char>(c) : '.';
                    // "]]>" would end the CDATA block early.
                    if (shown == '>' && n >= 2 && column[n - 1] == ']' && column[n - 2] == ']')
                        shown = '.';
                    column[n++] = shown;
                }
            }
            text.Append(column, n).Append("\r\n");
        }
    }
    text.Append("\r\n");
}

void AppendStackDumpWith(CReportText& text, uintptr_t stackPointer, platform::CMemoryReader& reader, uint8_t* buffer)
{
    // A zero stack pointer is never read; the count of 0 then leads FormatStackDump to its failure
    // line. A shorter read, as near the end of a mapping, simply gives a shorter dump.
    const size_t count = stackPointer != 0 ? reader.Read(stackPointer, buffer, kDumpBytes) : 0;
    FormatStackDump(text, stackPointer, buffer, count);
}

size_t CollectReportFrames(platform::SStackFrame* frames, size_t capacity, const ucontext_t& context, int frameLimit)
{
    // The limit can only lower the capacity, so a large one cannot overrun the array. Zero or a
    // negative value means no limit other than the array.
    if (frameLimit > 0 && static_cast<size_t>(frameLimit) < capacity)
        capacity = static_cast<size_t>(frameLimit);
    return platform::CollectFrames(frames, capacity, platform::ContextInstruction(context));
}

void AppendFrames(CReportText& text, const platform::SStackFrame* frames, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        text.Append("<frame addr=\"0x").AppendHex(frames[i].address, 8, true).Append("\" func=\"");
        // Function names need escaping, since C++ template names hold angle brackets that would
        // otherwise break the XML.
        text.AppendXml(frames[i].function[0] != '\0' ? frames[i].function : "[unknown function]");
        text.Append("\"/>\r\n");
    }
}

// Holds references only. The texts and their storage belong to the caller, which lets the fatal
// path and ordinary reports share BuildSections with different kinds of memory.
struct SSections {
    CReportText& message;
    CReportText& system;
    CReportText& registers;
    CReportText& stack;
};

// Everything but the stack walk, which the caller does (with or without the
// walk lock) and hands over as frames.
void BuildSections(SSections& s, const platform::SExceptionInfo& info, platform::CMemoryReader& reader,
                   uint8_t* dumpBuffer, const platform::SStackFrame* frames, size_t frameCount)
{
    AppendMessageSection(s.message, info);
    AppendSystemInfo(s.system);
    AppendRegisters(s.registers, info.context);
    s.stack.Append("<stack>\r\n<dump>\r\n<![CDATA[\r\n");
    // The reader must be open already. A report without a context passes 0 and still gets a
    // complete dump element with the failure line in it.
    AppendStackDumpWith(s.stack, info.context != nullptr ? platform::ContextStack(*info.context) : 0, reader,
                        dumpBuffer);
    s.stack.Append("]]>\r\n</dump>\r\n<frames>\r\n");
    AppendFrames(s.stack, frames, frameCount);
    s.stack.Append("</frames>\r\n</stack>\r\n");
}

// ---------------------------------------------------------------------------
// The file and the message

bool WriteAll(int fd, std::string_view data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        // A signal that arrives before any byte is written is no failure, so the write is
        // repeated. A short write moves on by what was taken, and a result of 0 counts as failure,
        // which keeps the loop from spinning.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The report file in the order message, system, registers, stack. Each name
// is claimed with O_EXCL, so two reports of one second never share a file.
bool SaveSections(std::string_view message, std::string_view system, std::string_view registers, std::string_view stack)
{
    const char* folder = g_logFolder.Get();
    if (folder[0] == '\0')
        return false;
    // The logging service makes the folder on a server; a console may not have it yet.
    if (!platform::CreateFolder(folder))
        return false;

    char stampStorage[32];
    CReportText stamp(stampStorage, sizeof stampStorage);
    // The stamp is taken once for all ten attempts, so only the number at the end of the name
    // varies. When numbers 0 to 9 of one second are all taken, the report is not saved.
    AppendDateStamp(stamp, LocalNowMicros());

    for (unsigned n = 0; n <= 9; ++n) {
        char pathStorage[4096 + 64];
        CReportText path(pathStorage, sizeof pathStorage);
        path.Append(folder).Append("ExtraErrorLog-").Append(stamp.Data()).Append("-").AppendDecimal(n).Append(".xml");
        // A path that was cut would name some other file, so nothing is opened.
        if (path.IsTruncated())
            return false;
        const int fd = ::open(path.Data(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            // Only a name already in use leads to the next number; any other error ends the
            // attempt.
            if (errno == EEXIST)
                continue;
            return false;
        }
        const bool written = WriteAll(fd, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<errorreport>\r\n") &&
                             WriteAll(fd, message) && WriteAll(fd, system) && WriteAll(fd, registers) &&
                             WriteAll(fd, stack) && WriteAll(fd, "</errorreport>\r\n");
        ::close(fd);
        return written;
    }
    return false;
}

// Message 60 to this program's kernel: message, system, stack, registers.
CMessage* MakeReportMessage(std::string_view message, std::string_view system, std::string_view registers,
                            std::string_view stack)
{
    auto* msg = new CMessage(ADD_LOG_ERROR, 0, 0, 0);
    if (g_pPackage != nullptr)
        msg->SetSource(0, OwnKernelId(), OwnComputerId());
    // Each text goes in as a 32-bit length and its bytes without a terminator. SaveErrorReport
    // reads this same layout, so the order and the length format must change in both places
    // together.
    for (std::string_view text : {message, system, stack, registers}) {
        msg->Write(static_cast<uint32_t>(text.size()));
        msg->WriteRaw(text.data(), static_cast<uint32_t>(text.size()));
    }
    return msg;
}

// ---------------------------------------------------------------------------
// The fatal path: fixed storage, used once by the one reporting thread.

char g_fatalMessage[kMessageSize];
// The four texts take 552 KB together, too much to count on from a signal stack, and the heap may
// be damaged or locked at the moment of a crash.
char g_fatalSystem[kSystemSize];
char g_fatalRegisters[kRegistersSize];
char g_fatalStack[kStackSize];
uint8_t g_fatalDump[kDumpBytes];
platform::SStackFrame g_fatalFrames[kMaxReportFrames];

// Runs in the crashed thread's signal context. Up to the save it must stay free of locks and heap
// use, because the interrupted thread may hold any lock, including the allocator's.
void OnFatalSignal(const platform::SExceptionInfo& info)
{
    CReportText message(g_fatalMessage, sizeof g_fatalMessage);
    CReportText system(g_fatalSystem, sizeof g_fatalSystem);
    CReportText registers(g_fatalRegisters, sizeof g_fatalRegisters);
    CReportText stack(g_fatalStack, sizeof g_fatalStack);
    SSections sections{message, system, registers, stack};
    const size_t frames =
        info.context != nullptr ? CollectReportFrames(g_fatalFrames, kMaxReportFrames, *info.context, 0) : 0;
    BuildSections(sections, info, g_fatalReader, g_fatalDump, g_fatalFrames, frames);
    // The file comes before the message, so a hang in the heap or the queue further down cannot
    // cost the report on disk. A failed save does not stop the message.
    SaveSections(message.View(), system.View(), registers.View(), stack.View());

    CZTLMessageQueue* target = g_fatalTarget.load();
    if (target == nullptr)
        return;
    // From here on the heap is used: worth it for the server's log, and the
    // crash handler's watchdog ends the process should it hang.
    const uint32_t passedBefore = g_reportsPassedOn.load();
    // The counter was read before this push. Read afterwards, it could already include this
    // report, and the loop would then sit out the full ten seconds.
    target->Push(MakeReportMessage(message.View(), system.View(), registers.View(), stack.View()));
    // The other threads still run: the kernel hands the report on, and the
    // logging service or the link to the log server says when it is done.
    // A busy machine may take its time, a dead kernel never answers.
    constexpr int64_t kStep = 10 * 1000 * 1000;
    // Sleeps in steps of 10 ms, so at most 1000 rounds. The counter is not tied to a particular
    // report: an ordinary one passed on meanwhile also ends the wait.
    for (int64_t waited = 0; waited < kPassOnWaitNanoseconds && g_reportsPassedOn.load() == passedBefore;
         waited += kStep) {
        timespec pause{0, kStep};
        ::nanosleep(&pause, nullptr);
    }
    // The last bytes of a file or a socket on their way.
    timespec grace{0, 50 * 1000 * 1000};
    ::nanosleep(&grace, nullptr);
}

uint32_t CodeOfException(const std::exception_ptr& exception)
{
    if (exception) {
        try {
            // An exception_ptr shows its type only when thrown again, so the handlers do the
            // sorting. A null pointer and every type other than bad_alloc end in the general C++
            // code.
            std::rethrow_exception(exception);
        } catch (const std::bad_alloc&) {
            return platform::kCodeNoMemory;
        } catch (...) {
        }
    }
    return platform::kCodeCppException;
}

}  // namespace

// ---------------------------------------------------------------------------
// Steps

void AppendSystemInfo(CReportText& text)
{
    // Shared by ordinary reports and the fatal path, hence the fixed arrays and the cached user
    // name in place of strings. Before the first refresh the cached name is empty and is shown as
    // Unknown.
    char time[32];
    FormatTime(time, sizeof time, LocalNowMicros(), true, 3, false);
    char path[4096];
    const bool havePath = platform::ProgramFilePath(path, sizeof path);
    const char* user = g_userName.Get();

    text.Append("<system>\r\n");
    text.Append("<time>").Append(time).Append("</time>\r\n");
    text.Append("<modulename>").AppendXml(havePath ? path : "Unknown").Append("</modulename>\r\n");
    text.Append("<username>").AppendXml(user[0] != '\0' ? user : "Unknown").Append("</username>\r\n");
    text.Append("<processor>\r\n");
    AppendElement(text, "count", platform::ProcessorCount());
    AppendElement(text, "type", platform::ProcessorTypeCode());
    text.Append("</processor>\r\n");
    platform::SMemoryStatus memory;
    platform::ReadMemoryStatus(memory);
    text.Append("<memory>\r\n");
    AppendElement(text, "inuse", memory.load, "%");
    AppendElement(text, "physical", memory.physical);
    AppendElement(text, "physicalfree", memory.physicalFree);
    AppendElement(text, "pagingfile", memory.pagingFile);
    AppendElement(text, "pagingfilefree", memory.pagingFileFree);
    AppendElement(text, "totalvirtual", memory.totalVirtual);
    AppendElement(text, "totalvirtualfree", memory.totalVirtualFree);
    text.Append("</memory>\r\n");
    text.Append("</system>\r\n");
}

void AppendStackDump(CReportText& text, uintptr_t stackPointer)
{
    // Allocated before the lock is taken, which keeps the time under g_walkLock short. A caller
    // must not hold that lock already, since a std::mutex cannot be locked twice by one thread.
    auto buffer = std::make_unique<uint8_t[]>(kDumpBytes);
    std::lock_guard<std::mutex> lock(g_walkLock);
    g_reader.Open();
    AppendStackDumpWith(text, stackPointer, g_reader, buffer.get());
}

void WalkStack(std::vector<platform::SStackFrame>& frames, const ucontext_t* context, int frameLimit)
{
    frames.clear();
    // The vector is cleared before this throw, so a caller that catches it holds no frames from an
    // earlier walk.
    if (context == nullptr)
        throw dbg::stack_error("no context to walk the stack from");
    platform::PrepareStackWalk();
    // Frames are collected in a separate full-size vector, then cut to the number found and
    // swapped in. An allocation failure here thus leaves the caller's vector empty.
    std::vector<platform::SStackFrame> found(kMaxReportFrames);
    size_t count;
    {
        std::lock_guard<std::mutex> lock(g_walkLock);
        count = CollectReportFrames(found.data(), found.size(), *context, frameLimit);
    }
    found.resize(count);
    frames.swap(found);
}

bool SaveErrorReport(const CTTBuffer& buffer)
{
    RefreshEnvironment();
    const uint8_t* data = buffer.GetData();
    const size_t length = buffer.GetLength();
    std::string_view texts[4];
    size_t offset = 0;
    for (std::string_view& text : texts) {
        // offset never passes length, so the subtraction cannot wrap. A buffer that ends before a
        // length field is refused before any file is made.
        if (data == nullptr || length - offset < 4)
            return false;
        const uint32_t n = uint32_t{data[offset]} | uint32_t{data[offset + 1]} << 8 | uint32_t{data[offset + 2]} << 16 |
                           uint32_t{data[offset + 3]} << 24;
        offset += 4;
        // The length is compared with what remains instead of being added to the offset, which
        // could overflow. With 20 bytes and offset 4, a length of 30 exceeds 16 and is refused.
        if (n > length - offset)
            return false;
        // The views point into the buffer and copy nothing, so the buffer has to stay unchanged
        // until the save returns. A length of 0 is accepted as an empty section.
        text = std::string_view(reinterpret_cast<const char*>(data + offset), n);
        offset += n;
    }
    // The message carries the stack before the registers; the file the other way round.
    return SaveSections(texts[0], texts[1], texts[3], texts[2]);
}

// ---------------------------------------------------------------------------
// Reports

int WriteErrorReport(const platform::SExceptionInfo& info, CZTLMessageQueue* target, bool writeFile)
{
    RefreshEnvironment();
    platform::PrepareStackWalk();

    auto messageStorage = std::make_unique<char[]>(kMessageSize);
    auto systemStorage = std::make_unique<char[]>(kSystemSize);
    auto registersStorage = std::make_unique<char[]>(kRegistersSize);
    auto stackStorage = std::make_unique<char[]>(kStackSize);
    auto dump = std::make_unique<uint8_t[]>(kDumpBytes);
    CReportText message(messageStorage.get(), kMessageSize);
    CReportText system(systemStorage.get(), kSystemSize);
    CReportText registers(registersStorage.get(), kRegistersSize);
    CReportText stack(stackStorage.get(), kStackSize);
    SSections sections{message, system, registers, stack};

    std::vector<platform::SStackFrame> frames;
    try {
        // WalkStack takes g_walkLock itself, so it has to finish before the block below locks it
        // again.
        WalkStack(frames, info.context, 0);
    } catch (const dbg::stack_error&) {
        frames.clear();  // the report goes out without frames
    }
    {
        std::lock_guard<std::mutex> lock(g_walkLock);
        g_reader.Open();
        BuildSections(sections, info, g_reader, dump.get(), frames.data(), frames.size());
    }

    std::unique_ptr<CMessage> msg(MakeReportMessage(message.View(), system.View(), registers.View(), stack.View()));
    // The file is written from the finished message, so both hold the same texts. This has to
    // happen before the release below, after which the message belongs to the queue. The result is
    // not used: the message goes out even when saving fails.
    if (writeFile)
        SaveErrorReport(*msg);
    // Without a target the unique_ptr deletes the message when the function returns.
    if (target != nullptr)
        target->Push(msg.release());
    return 1;
}

// Must not be inlined: the return address and the frame address describe this function's own
// frame, and inside a caller's body they would make the report start one level too far up.
__attribute__((noinline)) int WriteExceptionReport(std::exception_ptr exception, CZTLMessageQueue* target,
                                                   bool writeFile)
{
    ucontext_t context;
    platform::CaptureCallerContext(context, reinterpret_cast<uintptr_t>(__builtin_return_address(0)),
                                   reinterpret_cast<uintptr_t>(__builtin_dwarf_cfa()));
    platform::SExceptionInfo info;
    info.code = CodeOfException(exception);
    // A pointer to a local is enough, because WriteErrorReport finishes with the context before it
    // returns.
    info.context = &context;
    return WriteErrorReport(info, target, writeFile);
}

bool InstallErrorReport()
{
    RefreshEnvironment();
    platform::PrepareStackWalk();
    // The order matters: cache, stack walk and reader have to be ready before the handler is
    // installed, since a crash can come right after it and OnFatalSignal opens nothing itself.
    g_fatalReader.Open();
    return platform::InstallCrashHandler(OnFatalSignal);
}

void RemoveErrorReport() { platform::RemoveCrashHandler(); }

void SetErrorReportTarget(CZTLMessageQueue* target) { g_fatalTarget.store(target); }

// Clears the target only while it is still this queue. If A was replaced by B, releasing A leaves
// B in place. A queue must be released before it is deleted, or a crash would push into freed
// memory.
void ReleaseErrorReportTarget(CZTLMessageQueue* target) { g_fatalTarget.compare_exchange_strong(target, nullptr); }

// The fatal path only tests whether the count has changed, so the value itself and a wrap to 0 do
// not matter.
void NoteErrorReportPassedOn() { g_reportsPassedOn.fetch_add(1); }

}  // namespace ravelo
