/*
 * Stamps a log record from the running package and moves it between two forms: a buffer, where
 * position alone identifies a field, and a row, where each field has a name. Both methods run in
 * either direction, chosen by read, so a new field has to be added to both branches of each.
 */
#include "framework/kernel/LogItem.h"

#include "framework/kernel/Package.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

namespace {

int64_t PackageTimeNow()
{
    // Items can be made before a package exists; their stamp then comes from CPackage's static
    // counter.
    return g_pPackage != nullptr ? g_pPackage->GetCurrentTime() : CPackage::GetSteadyMicroseconds();
}

}  // namespace

CLogItem::CLogItem() : m_timeOfDay(PackageTimeNow()) {}

CLogItem::CLogItem(const std::string& label, const std::string& text, uint8_t priority, uint32_t userField)
    : m_timeOfDay(PackageTimeNow()),
      m_kernelState(g_pPackage != nullptr ? static_cast<int32_t>(g_pPackage->GetProgramType())
                                          : static_cast<int32_t>(CPackage::kProgramConsole)),
      m_label(label),
      m_message(text),
      m_priority(priority),
      m_userField(userField)
{
    // Without a package both names stay empty.
    if (g_pPackage != nullptr) {
        m_hostName = g_pPackage->GetHostName();
        m_userName = g_pPackage->GetUserName();
    }
}

void CLogItem::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        buffer.Read(m_moduleId)
            .Read(m_timeOfDay)
            .ReadText(m_label)
            .ReadText(m_message)
            .Read(m_priority)
            .Read(m_userField)
            .Read(m_kernelState)
            .ReadText(m_hostName)
            .ReadText(m_userName);
        return;
    }
    // The reading branch does not take this field: a reader that leaves it in place gets every
    // later field four bytes off.
    buffer.Write(static_cast<uint32_t>(0))
        .Write(m_moduleId)
        .Write(m_timeOfDay)
        .WriteText(m_label)
        .WriteText(m_message)
        .Write(m_priority)
        .Write(m_userField)
        .Write(m_kernelState)
        .WriteText(m_hostName)
        .WriteText(m_userName);
}

void CLogItem::SerializeRow(CParameters& row, bool read, uint32_t flags)
{
    if (read) {
        // Read at 32 bits and then narrowed, so 0x12345 would become 0x2345. When GetUInt returns
        // false, the item keeps the module id it had.
        uint32_t number = 0;
        if (row.GetUInt("moduleid", number))
            m_moduleId = static_cast<uint16_t>(number);
        row.GetInt64("timeofday", m_timeOfDay);
        row.GetString("label", m_label);
        row.GetString("message", m_message);
        row.GetUInt8("priority", m_priority);
        row.GetUInt("userfield", m_userField);
        row.GetInt("kernelstate", m_kernelState);
        row.GetString("hostname", m_hostName);
        row.GetString("username", m_userName);
        return;
    }
    // Only bit 0 of flags counts: 1 or 3 writes the module id, 0 or 2 leaves it out. Reading
    // ignores flags.
    if ((flags & 1) != 0)
        row.SetUInt16("moduleid", m_moduleId);
    row.SetInt64("timeofday", m_timeOfDay);
    row.SetString("label", m_label);
    row.SetString("message", m_message);
    row.SetUInt8("priority", m_priority);
    row.SetUInt("userfield", m_userField);
    row.SetInt("kernelstate", m_kernelState);
    row.SetString("hostname", m_hostName);
    row.SetString("username", m_userName);
}

}  // namespace ravelo
