#include "sdk/core/MDNSLayer.h"

namespace quelto {

// Without a worker thread there is nothing to start, browse or stop.
void CMDNSLayer::Start(CZTLMessageQueue&, const CParameters&) {}

void CMDNSLayer::Browse(const std::string&, const std::string&) {}

void CMDNSLayer::Stop() {}

}  // namespace quelto
