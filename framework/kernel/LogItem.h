#pragma once

#include <cstdint>
#include <string>

#include "framework/kernel/TTObject.h"

namespace ravelo {

// One log record: what a module's WriteLog produces, what the kernel forwards
// to the logging service and what log histories are made of.
//
// Buffer form: u32 0, u16 module id, i64 time of day, text label, text message,
// u8 priority, u32 user field, i32 kernel state, text host name, text user name.
// Reading starts at the module id: the reader of a buffer takes the leading
// u32 itself first.
//
// Threads: a value, used by one thread at a time.
class CLogItem : public CTTObject {
public:
    // An empty item: time of day now, kernel state -1, priority 255.
    CLogItem();
    // An item of this program: time of day now, kernel state = the program
    // type, host and user name of the package, module id 0.
    CLogItem(const std::string& label, const std::string& text, uint8_t priority, uint32_t userField);

    void SerializeRow(CParameters& row, bool read, uint32_t flags) override;
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint16_t GetModuleId() const { return m_moduleId; }
    void SetModuleId(uint16_t moduleId) { m_moduleId = moduleId; }
    int64_t GetTimeOfDay() const { return m_timeOfDay; }
    void SetTimeOfDay(int64_t timeOfDay) { m_timeOfDay = timeOfDay; }
    int32_t GetKernelState() const { return m_kernelState; }
    void SetKernelState(int32_t kernelState) { m_kernelState = kernelState; }
    const std::string& GetHostName() const { return m_hostName; }
    void SetHostName(const std::string& hostName) { m_hostName = hostName; }
    const std::string& GetUserName() const { return m_userName; }
    void SetUserName(const std::string& userName) { m_userName = userName; }
    const std::string& GetLabel() const { return m_label; }
    void SetLabel(const std::string& label) { m_label = label; }
    const std::string& GetMessage() const { return m_message; }
    void SetMessage(const std::string& message) { m_message = message; }
    uint8_t GetPriority() const { return m_priority; }
    void SetPriority(uint8_t priority) { m_priority = priority; }
    uint32_t GetUserField() const { return m_userField; }
    void SetUserField(uint32_t userField) { m_userField = userField; }

private:
    uint16_t m_moduleId = 0;
    int64_t m_timeOfDay = 0;
    int32_t m_kernelState = -1;
    std::string m_hostName;
    std::string m_userName;
    std::string m_label;
    std::string m_message;
    uint8_t m_priority = 255;
    uint32_t m_userField = 0;
};

}  // namespace ravelo
