#pragma once
// A result-table view that the result manager (module 5) fills: the first
// observer subscribes it (0x8021 with the view key), the last one ends the
// subscription (0x8022 with the view id, an empty name and an empty
// parameter set). The view stays in its list until the result manager's
// 0x8022, a data reset or the end of the client.
//
// Thread: the thread of the module that owns the result-manager client.

#include <cstdint>
#include <string>

#include "framework/views/TTView.h"

namespace ravelo {

class CBaseModule;
class CRMData;

class CRMView : public CTTView {
public:
    CRMView(std::string name, uint32_t id, bool isPrivate, const CParameters& parameters, uint32_t grouping,
            bool rawRows, CRMData& data);

    void AddObserver(CTTViewObserver* observer) override;
    void RemoveObserver(CTTViewObserver* observer) override;

private:
    void SendKey(uint16_t type);

    CRMData& m_data;  // addresses and sends the view's messages
};

}  // namespace ravelo
