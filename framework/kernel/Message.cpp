/*
 * Builds kernel messages, copies addresses, flags and payload between them, and renders a message
 * as a trace line. A new message has an empty source until SetSource fills it in and stamps the
 * version; SetFlags replaces that version together with the flags. The reply constructor turns a
 * request's route round, while the forwarding constructor keeps type and origin under a new
 * destination. Describe joins the small text helpers and the two name tables into one line.
 * Allocation goes through block caches chosen by size, so new and delete must choose alike.
 */
#include "framework/kernel/Message.h"

#include <charconv>

#include "framework/kernel/BlockCache.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TimeTexts.h"

namespace ravelo {

namespace {

struct SName {
    uint16_t id;
    const char* name;
};

// clang-format off
constexpr SName kTypeNames[] = {
    {1, "ALL_MODULES"},
    {2, "MODIFY_MODULE"},
    {3, "MODULE_INITIALIZE"},
    {4, "MODULE_INITIALIZED"},
    {6, "SHUTDOWN_REQUESTED"},
    {7, "SHUTDOWN_SERVER_REQUESTED"},
    {48, "TIMER_MESSAGES"},
    {49, "TIMER_EVENT"},
    {52, "WAITING_MESSAGE"},
    {53, "MONITOR_MESSAGES"},
    {54, "RESOLVE_KERNELS"},
    {55, "AVAILABLE_KERNEL"},
    {57, "GET_LOG_HISTORY"},
    {58, "ADD_LOG"},
    {59, "ADD_LOG_REMOTE"},
    {60, "ADD_LOG_ERROR"},
    {61, "GET_SETTING"},
    {62, "SET_SETTING"},
    {4097, "CONNECTION_ACCEPT"},
    {4098, "CONNECTION_OPEN"},
    {4099, "CONNECTION_OPENED"},
    {4100, "CONNECTION_FAILED"},
    {4101, "CONNECTION_CLOSED"},
    {4102, "CONNECTION_CLOSE"},
    {4103, "CONNECTION_CLOSE_ALL"},
    {4112, "REQUEST_SHUTDOWN"},
    {4113, "MODULE_CONFIGURATION"},
    {4114, "MODULE_START_ALL"},
    {4115, "MODULE_START"},
    {4116, "MODULE_STOP"},
    {4117, "MODULE_MODIFY_REMOTE"},
    {4118, "MODULE_MODIFY_LOCAL"},
    {4123, "MODIFY_LANGUAGE"},
    {4124, "MODIFY_PASSWORD"},
    {4125, "BROADCAST_LOCAL_MESSAGE"},
    {4126, "BROADCAST_REMOTE_MESSAGE"},
    {4130, "MODIFY_KOR_CONNECTION"},
    {4138, "MODULE_STOP_ALL"},
};
// clang-format on

// clang-format off
constexpr SName kModuleNames[] = {
    {0, "K"},      {1, "FILE"},   {3, "DecM"},   {4, "DatM"},   {5, "ResM"},
    {9, "CDeM"},   {18, "DBG"},   {19, "N6DM"},  {32, "DF"},    {33, "DFI"},
    {0x38, "Main"}, {0x106, "RM"}, {0x108, "Diag"}, {0x205, "TSim"},
    {0x208, "Anou"}, {0x209, "CAMM"}, {0x20B, "CAMR"},
};
// clang-format on

constexpr const char* kUnknownName = "----";

uint32_t ProgramVersion() { return g_pPackage != nullptr ? g_pPackage->GetProductVersion() : 0; }

// h:mm:ss.mmm with hours always shown.
std::string TimeText(int64_t now)
{
    char text[32] = {};
    FormatTime(text, sizeof text, now, false, 3, false);
    return text;
}

// Twelve hexadecimal digits, lowest byte first.
std::string MacText(int64_t computer)
{
    // Unsigned before the shift, so that the sign of the id cannot spread into the upper bits. The
    // low 32 bits and the next 16 make up the address; the top 16 bits are not shown.
    uint64_t bits = static_cast<uint64_t>(computer);
    char text[16] = {};
    FormatMacAddress(text, sizeof text, static_cast<uint32_t>(bits), static_cast<uint16_t>(bits >> 32), false);
    return text;
}

// Right-aligns text in a field of width characters, as "%*s" does.
void AppendPadded(std::string& out, const std::string& text, size_t width)
{
    // Text that already fills the field is appended whole, never cut, so a long name shifts the
    // columns after it.
    if (text.size() < width) {
        out.append(width - text.size(), ' ');
    }
    out += text;
}

// "%6u", "%6.1f" without the process locale.
std::string SizeText(uint32_t length)
{
    // Each result is a six-character field and a three-character unit with separator: 1023 gives "
    // 1023 | ", 1024 gives "   1.0k| ". The largest length still fits, as "4096.0M| ".
    char digits[32];
    std::to_chars_result result;
    const char* unit;
    if (length < 1024) {
        result = std::to_chars(digits, digits + sizeof digits, length);
        std::string out;
        AppendPadded(out, std::string(digits, result.ptr), 6);
        return out + " | ";
    }
    // 126975 is one byte short of 124 * 1024 and shows as " 124.0k| "; the next length, 126976,
    // changes unit and shows as "   0.1M| ".
    if (length <= 126975) {
        result = std::to_chars(digits, digits + sizeof digits, length / 1024.0, std::chars_format::fixed, 1);
        unit = "k| ";
    } else {
        result = std::to_chars(digits, digits + sizeof digits, length / 1048576.0, std::chars_format::fixed, 1);
        unit = "M| ";
    }
    std::string out;
    AppendPadded(out, std::string(digits, result.ptr), 6);
    return out + unit;
}

// "%04X" of the low 16 bits.
std::string Hex4(uint32_t value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(4, '0');
    for (int i = 0; i < 4; ++i) {
        // Filled from the right, lowest nibble first. Bits above 16 are dropped, so a kernel id of
        // 0x12345 reads "2345" in the trace.
        out[3 - i] = kDigits[(value >> (4 * i)) & 0xF];
    }
    return out;
}

// A linear search that takes the first match, so the tables need no sorting, but an id entered
// twice would show only its first name.
template <size_t N>
const char* FindName(const SName (&table)[N], uint16_t id)
{
    for (const SName& entry : table) {
        if (entry.id == id) {
            return entry.name;
        }
    }
    return kUnknownName;
}

// The cache for objects of that size: those of CMessage and of the small
// classes derived from it; null for larger ones, for which a cache would
// hold too much, and in the sanitizer builds.
CBlockCache* MessageBlocks(std::size_t size)
{
    // The 64 extra bytes are the room a derived class may add and still be cached. Both operators
    // call this with the object's size, and the answer must depend on nothing that changes between
    // them, or a block would go back to the wrong allocator.
    constexpr std::size_t kLargestCached = sizeof(CMessage) + 64;
    return CBlockCache::kEnabled && size <= kLargestCached ? CBlockCache::ForSize(size) : nullptr;
}

}  // namespace

void* CMessage::operator new(std::size_t size)
{
    if (CBlockCache* cache = MessageBlocks(size)) {
        return cache->Allocate();
    }
    return ::operator new(size);
}

// The virtual destructor makes the compiler pass the size of the real object even when it is
// deleted through a CMessage pointer, so a derived object returns to the cache it came from.
void CMessage::operator delete(void* block, std::size_t size)
{
    if (CBlockCache* cache = MessageBlocks(size)) {
        cache->Free(block);
    } else {
        ::operator delete(block);
    }
}

// Source, origin, version and flags keep their zero defaults; a sender adds its address with
// SetSource before posting if the receiver is to know it.
CMessage::CMessage(uint16_t type, uint16_t destModule, uint32_t destKernel, int64_t destComputer)
    : CTTBuffer(kInitialPayloadSize), m_type(type), m_destination{destModule, destKernel, destComputer}
{
}

// The request flag is carried over, which lets a waiting requester recognise the reply. The source
// becomes the address the request was sent to, which may still hold zeros; SetSource replaces it
// with real ids. The requester is also recorded as the origin.
CMessage::CMessage(uint16_t type, const CMessage& request)
    : CTTBuffer(kInitialPayloadSize),
      m_type(type),
      m_destination(request.m_source),
      m_source(request.m_destination),
      m_context(request.m_context),
      m_request(request.m_request),
      m_origin(request.m_source)
{
}

// The source, version and flags of the other message are not taken over: the forwarded one counts
// as neither request nor empty reply until SetFlags says so.
CMessage::CMessage(const CMessage& other, uint16_t destModule, uint32_t destKernel, int64_t destComputer)
    : CTTBuffer(SSharingBodyOf{other}),
      m_type(other.m_type),
      m_destination{destModule, destKernel, destComputer},
      m_context(other.m_context),
      m_origin(other.m_origin)
{
}

void CMessage::SetSource(uint16_t module, uint32_t kernel, int64_t computer)
{
    m_source = {module, kernel, computer};
    // Call this before SetFlags when the version is to be kept: SetFlags overwrites it, so callers
    // pass GetVersion() back in.
    m_version = ProgramVersion();
}

void CMessage::SetOrigin(uint16_t module, uint32_t kernel, int64_t computer) { m_origin = {module, kernel, computer}; }

void CMessage::SetDestination(uint16_t module, uint32_t kernel, int64_t computer)
{
    m_destination = {module, kernel, computer};
}

void CMessage::SetFlags(bool request, bool noAnswer, uint8_t reserved, uint32_t version)
{
    m_request = request;
    m_noAnswer = noAnswer;
    m_reserved = reserved;
    m_version = version;
}

void CMessage::CopyBody(const CMessage& other)
{
    // Copying onto itself would hand AssignBody its own storage as the source. The content is
    // already right, so only the position is rewound.
    if (&other == this) {
        Rewind();
        return;
    }
    AssignBody(other.GetData(), other.GetLength());
    m_context = other.m_context;
    m_origin = other.m_origin;
}

void CMessage::ShareBody(const CMessage& other)
{
    CTTBuffer::ShareBody(other);
    m_context = other.m_context;
    m_origin = other.m_origin;
}

std::string CMessage::Describe(int64_t now) const
{
    constexpr uint16_t kTimerEvent = 49;
    // Module 0 as the source marks the kernel's own timer tick; the same type number from another
    // module is still traced.
    if (m_source.module == 0 && m_type == kTimerEvent) {
        return {};
    }
    std::string line;
    line.reserve(128);
    line += TimeText(now);
    line += " | ";
    line += Hex4(m_type);
    line += ": ";
    AppendPadded(line, GetModuleName(m_source.module), 4);
    line += " -> ";
    AppendPadded(line, GetModuleName(m_destination.module), 4);
    line += ' ';
    // SizeText brings its own closing separator, so none is added before the kernel ids.
    line += SizeText(GetLength());
    line += Hex4(m_source.kernel);
    line += " -> ";
    line += Hex4(m_destination.kernel);
    line += " | ";
    line += MacText(m_source.computer);
    line += " -> ";
    line += MacText(m_destination.computer);
    line += " | ";
    line += m_request ? "Req. | " : "Send | ";
    // The type table holds kernel message types, so a name is looked up only if one end is module
    // 0; between two other modules the same number could mean something else and the column stays
    // empty.
    if (m_source.module == 0 || m_destination.module == 0) {
        line += GetTypeName(m_type);
    }
    line += "\r\n";
    return line;
}

std::string CMessage::Describe() const { return Describe(g_pPackage != nullptr ? g_pPackage->GetCurrentTime() : 0); }

const char* CMessage::GetTypeName(uint16_t type) { return FindName(kTypeNames, type); }

const char* CMessage::GetModuleName(uint16_t module) { return FindName(kModuleNames, module); }

}  // namespace ravelo
