#pragma once
// Hands out views by name, parameters and options: an existing shared view
// that fits, or a new one from the factory (the result-manager client makes
// views that subscribe to the server). Owns its views; ids count up from 0 and
// are never reused within one list.
//
// Thread: the thread that runs the owning client and its displays; no locks.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "framework/views/TTView.h"

namespace ravelo {

class CParameters;

class CTTViewList {
public:
    CTTViewList();
    // Deletes every view; each tells its observers.
    virtual ~CTTViewList();
    CTTViewList(const CTTViewList&) = delete;
    CTTViewList& operator=(const CTTViewList&) = delete;

    // A shared request gets the first view in id order with the same name
    // (byte for byte), equal parameters, the same grouping value and no
    // private flag; a private request, or one that nothing fits, gets a new
    // view with the next id. Never null.
    CTTView* GetView(const std::string& name, bool isPrivate, const CParameters& parameters, uint32_t grouping);
    // The same with an empty parameter set.
    CTTView* GetView(const std::string& name, bool isPrivate, uint32_t grouping);

    // The factory of GetView.
    virtual std::unique_ptr<CTTView> CreateView(const std::string& name, uint32_t id, bool isPrivate,
                                                const CParameters& parameters, uint32_t grouping, bool rawRows);

    // True while some view waits for its first whole row set.
    bool IsAnyViewWaiting() const;
    // Deletes every view in ascending id order.
    void DeleteAllViews();
    // Deletes the view with the id; nothing when there is none.
    void DeleteView(uint32_t id);

    // Null when no view has the id.
    CTTView* FindView(uint32_t id) const;
    int GetViewCount() const { return static_cast<int>(m_views.size()); }

private:
    uint32_t m_nextId = 0;
    std::map<uint32_t, std::unique_ptr<CTTView>> m_views;
};

}  // namespace ravelo
