/*
 * Checks that a kernel module is bound to its container, then turns its convenience calls into
 * kernel messages or callback invocations. Log items, connection, hot key and timer requests pass
 * through SendToKernel, which builds a message, lets a lambda fill it and hands it to SendMessage.
 * The typed setting overloads convert to and from text and end in the string forms, which call the
 * kernel's callbacks. CanCall guards the callbacks, so a call made before the container has bound
 * them fails with a printed line instead of throwing from an empty std::function.
 */
#include "framework/kernel/BaseModule.h"

#include <charconv>
#include <memory>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/LogItem.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/TextConversion.h"

namespace ravelo {

namespace {

// True only for a text that is a whole decimal number (blanks around allowed).
bool WholeDecimal(const std::string& text, long long& value)
{
    // An empty or all-blank text gives npos here and is refused before it is used as an offset.
    size_t begin = text.find_first_not_of(" \t\r\n");
    size_t end = text.find_last_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return false;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    // std::from_chars does not accept a leading plus, so it is stepped over; a lone + then leaves
    // no digits and fails.
    if (*first == '+')
        ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // The end check refuses trailing characters: 12abc parses as 12 but stops before last. A
    // number too large for long long fails through ec.
    return ec == std::errc() && ptr == last;
}

}  // namespace

bool CBaseModule::CanCall(bool bound, const char* callbackName) const
{
    if (m_pContainer == nullptr) {
        DebugPrint("Error: %s\n", "m_pContainer not assigned");
        return false;
    }
    if (!bound) {
        DebugPrint("Error: %s\n", callbackName);
        return false;
    }
    return true;
}

void CBaseModule::WriteLog(const std::string& label, const std::string& text, uint8_t priority, uint32_t userField)
{
    // The limit itself still passes: with the default maximum of 50, priority 50 is sent and 51 is
    // dropped.
    if (priority > m_maxLogPriority)
        return;
    CLogItem item(label, text, priority, userField);
    // Capturing item by reference is sound because SendToKernel runs the lambda before it returns.
    SendToKernel(ADD_LOG, [&item](CMessage& msg) { msg << item; });
}

bool CBaseModule::SendMessage(CMessage* msg)
{
    // Takes ownership at once, so each early return deletes the message. A null message fails
    // without a printed line, since CanCall is then not evaluated.
    std::unique_ptr<CMessage> owned(msg);
    if (!owned || !CanCall(static_cast<bool>(KernelSendMessage), "KernelSendMessage not assigned"))
        return false;
    // release() passes ownership to the callback, which must dispose of the message even when it
    // returns false.
    return KernelSendMessage(owned.release());
}

CMessage* CBaseModule::SendRequest(CMessage* msg)
{
    std::unique_ptr<CMessage> owned(msg);
    if (!owned || !CanCall(static_cast<bool>(KernelSendRequest), "KernelSendRequest not assigned"))
        return nullptr;
    return KernelSendRequest(owned.release());
}

bool CBaseModule::PostToSelf(CMessage* msg)
{
    std::unique_ptr<CMessage> owned(msg);
    if (!owned || !CanCall(static_cast<bool>(ThreadSendMessage), "ThreadSendMessage not assigned"))
        return false;
    return ThreadSendMessage(owned.release());
}

CMessage* CBaseModule::TakeQueuedMessage(const std::function<bool(const CMessage&)>& wanted)
{
    if (!CanCall(static_cast<bool>(ThreadTakeMessage), "ThreadTakeMessage not assigned"))
        return nullptr;
    return ThreadTakeMessage(wanted);
}

bool CBaseModule::GetSetting(const std::string& key, std::string& value, const std::string& defaultValue)
{
    if (!CanCall(static_cast<bool>(KernelGetSetting), "KernelGetSetting not assigned")) {
        value = defaultValue;
        return false;
    }
    if (KernelGetSetting(key, value, defaultValue))
        return true;
    // Written again after a failed lookup, so that nothing the callback may have left in value
    // reaches the caller.
    value = defaultValue;
    return false;
}

bool CBaseModule::GetSetting(const std::string& key, int& value, int defaultValue)
{
    std::string text;
    // The default applies only when the key is not found. A setting that exists but holds no
    // number gives 0 and true.
    if (!GetSetting(key, text, std::string())) {
        value = defaultValue;
        return false;
    }
    value = ParseWholeNumber(text);
    return true;
}

bool CBaseModule::GetSetting(const std::string& key, uint8_t& value, uint8_t defaultValue)
{
    int number = 0;
    const bool found = GetSetting(key, number, static_cast<int>(defaultValue));
    // Keeps the low 8 bits: a stored 300 becomes 44 and -1 becomes 255, both still reported as
    // found.
    value = static_cast<uint8_t>(number);
    return found;
}

bool CBaseModule::GetSetting(const std::string& key, bool& value, bool defaultValue)
{
    std::string text;
    long long number = 0;
    // The value is parsed strictly here, unlike the integer form: " 1 " gives true, while 2, 1x
    // and yes give the default and false.
    if (GetSetting(key, text, std::string()) && WholeDecimal(text, number) && (number == 0 || number == 1)) {
        value = number == 1;
        return true;
    }
    value = defaultValue;
    return false;
}

bool CBaseModule::SetSetting(const std::string& key, const std::string& value)
{
    if (!CanCall(static_cast<bool>(KernelSetSetting), "KernelSetSetting not assigned"))
        return false;
    return KernelSetSetting(key, value);
}

bool CBaseModule::SetSetting(const std::string& key, const char* value)
{
    // A null pointer is stored as an empty text. The explicit std::string selects the string
    // overload; passing the pointer on would call this one again.
    return SetSetting(key, std::string(value != nullptr ? value : ""));
}

bool CBaseModule::SetSetting(const std::string& key, int value) { return SetSetting(key, std::to_string(value)); }

bool CBaseModule::SetSetting(const std::string& key, uint8_t value)
{
    return SetSetting(key, std::to_string(static_cast<unsigned>(value)));
}

bool CBaseModule::SetSetting(const std::string& key, uint32_t value) { return SetSetting(key, std::to_string(value)); }

bool CBaseModule::SetSetting(const std::string& key, bool value)
{
    return SetSetting(key, std::string(value ? "1" : "0"));
}

bool CBaseModule::SendToKernel(uint16_t type, const std::function<void(CMessage&)>& fill)
{
    auto msg = std::make_unique<CMessage>(type, 0, 0, 0);
    // The fill runs synchronously, and the message is still owned here, so an exception thrown
    // while writing the body does not leak it. A null fill sends an empty body.
    if (fill)
        fill(*msg);
    return SendMessage(msg.release());
}

bool CBaseModule::SendWaitingMessage(uint32_t value)
{
    return SendToKernel(WAITING_MESSAGE, [value](CMessage& msg) { msg.Write(value); });
}

bool CBaseModule::OpenConnection(uint32_t address, uint16_t port)
{
    // The body has no field names: the receiver must read the fields in this order and with these
    // widths, 32 bits of address and then 16 of port.
    return SendToKernel(CONNECTION_OPEN, [=](CMessage& msg) { msg.Write(address).Write(port); });
}

bool CBaseModule::CloseConnection(int64_t computerId, uint32_t kernelId)
{
    return SendToKernel(CONNECTION_CLOSE, [=](CMessage& msg) { msg.Write(computerId).Write(kernelId); });
}

bool CBaseModule::ResolveKernels() { return SendToKernel(RESOLVE_KERNELS, nullptr); }

bool CBaseModule::RegisterHotKey(uint32_t key, bool enable)
{
    return SendToKernel(REGISTER_HOT_KEY,
                        [=](CMessage& msg) { msg.Write(static_cast<uint32_t>(enable ? 1 : 0)).Write(key); });
}

bool CBaseModule::RegisterTimer(uint32_t periodMs)
{
    // The module's address serves as the key, so two modules alive at the same time send different
    // keys.
    const auto key = static_cast<int64_t>(reinterpret_cast<uintptr_t>(this));
    return SendToKernel(TIMER_MESSAGES, [=](CMessage& msg) { msg.Write(key).Write(periodMs); });
}

// Without a container the result is 0, the same value as after a successful write.
int CBaseModule::SaveSettingsNow() { return m_pContainer != nullptr ? m_pContainer->SaveSettings() : 0; }

}  // namespace ravelo
