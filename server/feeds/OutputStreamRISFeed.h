#pragma once
// The RIS feed's stream (feed "RIS"): the multiloop stream with the UTF-8
// form of U+00A6 as its built-in separator.

#include "server/feeds/OutputStreamMLFeed.h"

namespace ravelo {

class COutputStreamRISFeed : public COutputStreamMLFeed {
public:
    COutputStreamRISFeed(CBaseModule& module, std::string section, std::string feedName, uint16_t tcpPort);
};

}  // namespace ravelo
