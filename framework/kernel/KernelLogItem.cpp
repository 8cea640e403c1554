#include "framework/kernel/KernelLogItem.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

#include "framework/kernel/Package.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/kernel/Utf.h"

namespace ravelo {

namespace {

constexpr int kConsoleState = static_cast<int>(CPackage::kProgramConsole);
constexpr int kServerState = static_cast<int>(CPackage::kProgramServer);
constexpr int kSecondServerState = static_cast<int>(CPackage::kProgramSecondServer);

// Host, user and label are short by nature; capping them leaves the rest of
// a line to the message.
constexpr size_t kShortFieldMax = 255;
constexpr size_t kFieldCount = 9;

const char* ProgramKind(int32_t kernelState)
{
    if (kernelState == kConsoleState)
        return "Console";
    if (kernelState == kServerState)
        return "Server ";
    return "";
}

// Every control character would break the one-line-per-item form.
std::string OneLine(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return result;
}

std::string Number(uint64_t value, int base)
{
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value, base);
    std::string text(digits, result.ptr);
    for (char& c : text)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

template <typename T>
bool ParseNumber(const std::string& text, T& value, int base)
{
    if (text.empty())
        return false;
    uint64_t number = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), number, base);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || number > std::numeric_limits<T>::max())
        return false;
    value = static_cast<T>(number);
    return true;
}

bool IsTimeText(const std::string& text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == ':' || c == '.'))
            return false;
    return true;
}

}  // namespace

CKernelLogItem::CKernelLogItem(const std::string& label, const std::string& message, uint8_t priority,
                               uint32_t userField)
    : CLogItem(label, message, priority, userField)
{
}

char* CKernelLogItem::FormatLine(char* buffer, int size) const
{
    if (buffer == nullptr || size <= 0)
        return buffer;
    const size_t target = static_cast<size_t>(size) - 1;

    char timeText[32] = "";
    FormatTime(timeText, sizeof timeText, GetTimeOfDay(), false, 3, false);
    const std::string kind = ProgramKind(GetKernelState());
    const std::string priority = Number(GetPriority(), 10);
    const std::string module = Number(GetModuleId(), 10);
    const std::string user = Number(GetUserField(), 16);

    std::string host = OneLine(GetHostName());
    std::string userName = OneLine(GetUserName());
    std::string label = OneLine(GetLabel());
    std::string message = OneLine(GetMessage());
    CutUtf8(host, kShortFieldMax);
    CutUtf8(userName, kShortFieldMax);
    CutUtf8(label, kShortFieldMax);

    const size_t fixed =
        std::strlen(timeText) + kind.size() + priority.size() + module.size() + user.size() + (kFieldCount - 1) + 2;
    const size_t shortFields = host.size() + userName.size() + label.size();
    CutUtf8(message, target > fixed + shortFields ? target - fixed - shortFields : 0);

    std::string line;
    line.reserve(fixed + shortFields + message.size());
    line.append(timeText).append(1, '\t');
    line.append(host).append(1, '\t');
    line.append(kind).append(1, '\t');
    line.append(userName).append(1, '\t');
    line.append(label).append(1, '\t');
    line.append(message).append(1, '\t');
    line.append(priority).append(1, '\t');
    line.append(module).append(1, '\t');
    line.append(user);
    // Only a buffer too small for the fields themselves gets here with a
    // line that is still too long: the line end is kept whatever is lost.
    if (line.size() + 2 > target)
        CutUtf8(line, target >= 2 ? target - 2 : 0);
    if (target >= line.size() + 2)
        line.append("\r\n");

    std::memcpy(buffer, line.data(), line.size());
    buffer[line.size()] = '\0';
    return buffer;
}

bool CKernelLogItem::ParseLine(const std::string& line, int64_t dayStart)
{
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();

    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = text.find('\t', start);
        fields.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    if (fields.size() != kFieldCount || !IsTimeText(fields[0]))
        return false;

    uint8_t priority = 0;
    uint16_t module = 0;
    uint32_t user = 0;
    if (!ParseNumber(fields[6], priority, 10) || !ParseNumber(fields[7], module, 10) ||
        !ParseNumber(fields[8], user, 16))
        return false;

    int32_t state = kSecondServerState;
    if (fields[2] == "Console")
        state = kConsoleState;
    else if (fields[2] == "Server " || fields[2] == "Server")
        state = kServerState;

    SetTimeOfDay(dayStart + ParseTime(fields[0].c_str()));
    SetHostName(fields[1]);
    SetKernelState(state);
    SetUserName(fields[3]);
    SetLabel(fields[4]);
    SetMessage(fields[5]);
    SetPriority(priority);
    SetModuleId(module);
    SetUserField(user);
    return true;
}

}  // namespace ravelo
