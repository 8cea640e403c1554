#pragma once
// The passings of an event-data subscription, with the appliance's passing information (0x3005B)
// and the results of passing requests (0x3006F items, 0x3006E end).
//
// Threads: the thread that pumps the SDK object.

#include <cstdint>
#include <map>
#include <memory>

#include "sdk/hardware/EventContainer.h"

namespace quelto {

class CPassingContainer final : public CEventContainer<CModifyContainer<uint32_t, CHMPassing, CHMModifyPassing>,
                                                       &CHMEventDataObserver::OnPassings> {
public:
    static constexpr uint32_t kPassingInfoId = 0x3005B;
    static constexpr uint32_t kRequestItemsId = 0x3006F;
    static constexpr uint32_t kRequestEndId = 0x3006E;

    explicit CPassingContainer(CHMEventDataObserver* owner);

    // The version passings are written and requested with, for the hardware manager's version:
    // capped at 0x1000044, and 0x1000043 written in the layout of 0x1000042.
    static uint32_t PassingVersion(uint32_t hardwareManagerVersion);
    // The table's connection with the version PassingVersion gives.
    void SetConnection(CMessageSink* sink, uint32_t connectionId, uint32_t contextId, uint32_t hardwareManagerVersion);

    bool SubscribePassingInfo(bool on, bool ready, uint32_t setupId);
    // One record (u32 low, u32 high, the block); ignored while no passings are kept.
    void ReadPassingInfo(CMessage& message);
    void OnRequestItems(CMessage& message) { RelayRequestItems<&CHMEventDataObserver::OnPassingRequestItems>(message); }
    void OnRequestEnd(CMessage& message) { RelayRequestEnd<&CHMEventDataObserver::OnPassingRequestEnd>(message); }

    CPassingInfo* FindPassingInfo(uint32_t recordId) const;
    uint32_t GetPassingInfoCount() const { return static_cast<uint32_t>(m_passingInfo.size()); }
    bool IsPassingInfoWanted() const { return m_passingInfoWanted; }
    bool IsPassingInfoSubscribed() const { return m_passingInfoSubscribed; }

protected:
    // The family's clear, then the passing information goes and its request counts as not sent.
    void ClearTable(bool forgetSetup) override;

private:
    std::map<uint32_t, std::unique_ptr<CPassingInfo>> m_passingInfo;
    bool m_passingInfoWanted = false;
    bool m_passingInfoSubscribed = false;
};

}  // namespace quelto
