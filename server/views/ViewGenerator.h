#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/views/BaseView.h"
#include "server/views/CellCache.h"

namespace ravelo {

class CBaseDataCommInterface;
class CBaseModule;
class CPracticeTable;

// Makes one view class for the module and its data store; null when the view cannot be made.
using ViewFactory = std::unique_ptr<CBaseView> (*)(CBaseModule& module, CBaseDataCommInterface& data);

// The named result views of module 5 and their subscribers. A client opens a view by name with
// its own key and a parameter set (0x8021: text name, u32 key, parameters); the generator makes
// the view on the first request and lets every later request of the same name and an equal
// parameter set share it. Each subscription gets the layout (0x8021) and all rows (0x8024), then
// the view's updates. 0x8022 (text name, u32 key) closes a subscription and is answered with
// 0x8022; an unknown name is answered so too. 0x8020 lists the 45 names in byte order. A view
// goes with its last subscription.
//
// Thread: the result manager's module thread only; no locks.
class CViewGenerator {
public:
    // The practice views show the practice table (none: they stay empty).
    CViewGenerator(CBaseModule& module, CBaseDataCommInterface& data, CPracticeTable* practice = nullptr);
    ~CViewGenerator();
    CViewGenerator(const CViewGenerator&) = delete;
    CViewGenerator& operator=(const CViewGenerator&) = delete;

    // 0x8020, 0x8021 and 0x8022; the reply to send back (0x8020 only) or null.
    std::unique_ptr<CMessage> OnMessage(CMessage& request);
    void OpenView(CMessage& request);
    void CloseView(CMessage& request);
    // kViewFillResumed: the view of the serial goes on filling; a view gone since is let be.
    void ResumeFill(CMessage& message);
    // 0x8022 (name, key) to the address.
    void SendViewClosed(const std::string& name, uint16_t moduleId, uint32_t kernelId, int64_t computerId,
                        uint32_t clientKey);
    // Removes one subscription of the address with the key from every view, any key for -1 (a
    // client that went away), and deletes every view left without a client.
    void RemoveClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int32_t clientKey);
    void DeleteAllViews();
    // At each timer step and at kViewLinkDrained: row changes held back for busy clients go to
    // those that take more now.
    void SendDeferredRows();
    // At each timer step: the views that follow a race and saw laps since send what changed.
    void FollowViews();

    // The factories by name, in the order 0x8020 lists them.
    const std::map<std::string, ViewFactory>& GetFactories() const { return m_factories; }
    const std::vector<std::unique_ptr<CBaseView>>& GetViews() const { return m_views; }

private:
    std::unique_ptr<CMessage> ListViewNames(const CMessage& request) const;
    CBaseView* FindView(const std::string& name, const CParameters& parameters) const;
    void RemoveSubscription(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int32_t clientKey, bool anyKey);

    CBaseModule& m_module;
    CBaseDataCommInterface& m_data;
    CPracticeTable* m_practice;  // the module's, outlives every view
    // std::string orders by unsigned bytes, a prefix first.
    std::map<std::string, ViewFactory> m_factories;
    // Shared by the rows of every view; goes after them.
    CCellCache m_cells;
    std::vector<std::unique_ptr<CBaseView>> m_views;  // in creation order
};

}  // namespace ravelo
