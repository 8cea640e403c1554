/*
 * Forwards manual-passing requests here, as the header only forward-declares CDMComm.
 */
#include "Libraries/DecoderPage/TSDecoderManagerSink.h"

#include "framework/views/DMComm.h"

namespace ravelo {

void CTSDecoderManagerSink::RequestManualPassing() { m_decoderManager.RequestManualPassing(); }

}  // namespace ravelo
