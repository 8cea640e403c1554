/*
 * Sets both separators to two bytes in the constructor, before LoadSettings uses the record
 * separator as its fallback value.
 */
#include "server/feeds/OutputStreamRISFeed.h"

namespace ravelo {

COutputStreamRISFeed::COutputStreamRISFeed(CBaseModule& module, std::string section, std::string feedName,
                                           uint16_t tcpPort)
    : COutputStreamMLFeed(module, std::move(section), std::move(feedName), tcpPort)
{
    m_recordSeparator = "\xC2\xA6";
    m_defaultSeparator = m_recordSeparator;
}

}  // namespace ravelo
