#include "sdk/core/LogItem.h"

#include <cstdarg>
#include <cstring>

#include "sdk/core/Parameters.h"
#include "sdk/core/SdkLog.h"
#include "sdk/core/TTLogWriter.h"

namespace quelto {

CLogItem::CLogItem(uint32_t id) : m_id(id) { m_typeName = "logitem"; }

CLogItem::CLogItem(int64_t utcTime, const char* label, const char* message, uint8_t level, int64_t userField)
    : m_utcTime(utcTime),
      m_label(label == nullptr ? "" : label),
      m_message(message == nullptr ? "" : message),
      m_level(level),
      m_userField(userField)
{
    m_typeName = "logitem";
}

void CLogItem::Serialize(CTTBuffer& buffer, bool read)
{
    if (read)
        buffer.Read(m_moduleId).Read(m_utcTime).Read(m_label).Read(m_message).Read(m_level).Read(m_userField);
    else
        buffer.Write(m_id)
            .Write(m_moduleId)
            .Write(m_utcTime)
            .Write(m_label)
            .Write(m_message)
            .Write(m_level)
            .Write(m_userField);
}

void CLogItem::SerializeParameters(CParameters& parameters, bool read)
{
    if (!read) {
        parameters.SetUInt("id", m_id);
        if ((parameters.GetFieldMask() & 1) != 0)
            parameters.SetInt("moduleid", static_cast<int32_t>(m_moduleId));
        parameters.SetInt64("utctime", m_utcTime);
        parameters.SetString("label", m_label);
        parameters.SetString("message", m_message);
        parameters.SetInt("level", static_cast<int32_t>(m_level));
        parameters.SetInt64("userfield", m_userField);
        return;
    }
    parameters.GetUInt("id", m_id);
    parameters.GetUInt("moduleid", m_moduleId);
    parameters.GetInt64("utctime", m_utcTime);
    parameters.GetString("label", m_label);
    parameters.GetString("message", m_message);
    parameters.GetUInt("level", m_level);
    parameters.GetInt64("userfield", m_userField);
}

void CTTLogWriter::WriteLog(const char* label, uint8_t level, int64_t userField, const char* format, ...)
{
    if (level > m_maxLevel)
        return;
    char text[4096];
    va_list args;
    va_start(args, format);
    const size_t n = FormatBounded(text, sizeof text, format, args);
    va_end(args);
    if (n > 255)
        text[255] = '\0';
    CLogItem item(GetUTC(), label, text, level, userField);
    OutputLogItem(item);
}

const std::string& CTTLogWriter::Profile(const char* name, bool restart)
{
    const int64_t now = MonotonicMicroseconds();
    if (name != nullptr) {
        char text[256];
        FormatBoundedArgs(text, sizeof text, "PROFILE: %-20s [ELAP: %8.3f ms]", name,
                          static_cast<double>(now - m_profileStart) / 1000.0);
        m_profile = text;
    }
    if (restart)
        m_profileStart = now;
    return m_profile;
}

}  // namespace quelto
