#pragma once

#include "Libraries/DecoderPage/TSPassingSink.h"

namespace ravelo {

class CDMComm;

// The passings through another sink (the result side), the manual-passing requests to the
// decoder manager through its client (message 321).
// Thread: the simulator's thread, which is also the client's owner thread.
class CTSDecoderManagerSink : public CTSPassingSink {
public:
    CTSDecoderManagerSink(CTSPassingSink& passings, CDMComm& decoderManager)
        : m_passings(passings), m_decoderManager(decoderManager)
    {
    }

    std::optional<uint32_t> GetActiveRunId() const override { return m_passings.GetActiveRunId(); }
    CModifyPassing* NewPassing() override { return m_passings.NewPassing(); }
    void CommitPassings(uint32_t context1, uint32_t context2) override
    {
        m_passings.CommitPassings(context1, context2);
    }
    void RequestManualPassing() override;

private:
    CTSPassingSink& m_passings;
    CDMComm& m_decoderManager;
};

}  // namespace ravelo
