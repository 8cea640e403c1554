#pragma once
// A list of connection targets (picture, title, subtitle, address) with one optional manual
// entry, whose host name is typed into an edit box inside the list. Typed names are resolved off
// the window thread, waited for at most 3 seconds while the window thread goes on with its
// events. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLListBox.h"
#include "console/controls/ZTLPng.h"

namespace ravelo {

class CZTLConnectionListItem : public CZTLListBoxItem {
public:
    // address in network byte order; 0 is the manual entry.
    CZTLConnectionListItem(unsigned pictureId, const std::string& title, const std::string& subtitle, uint32_t address,
                           uint16_t port, int extra);

    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int reserved, bool isLast) override;
    int GetId() override { return static_cast<int>(m_address); }
    // The address as held (on a little-endian machine the last part weighs most); the manual
    // entry after every address.
    int64_t GetSortKey() override { return m_address == 0 ? 0xFFFFFFFFll : static_cast<int64_t>(m_address); }
    int GetHeight() override { return 70; }

    uint32_t GetAddress() const { return m_address; }
    uint16_t GetPort() const { return m_port; }
    int GetExtra() const { return m_extra; }

private:
    std::unique_ptr<CZTLPng> m_picture;
    std::string m_title;
    std::string m_subtitle;
    uint32_t m_address;
    uint16_t m_port;
    int m_extra;
};

class CZTLConnectionListBox : public CZTLListBox {
public:
    static constexpr int EDIT_ID = 10000;

    using CZTLListBox::CZTLListBox;

    // Nothing is added while an item of this address is listed.
    void AddConnection(unsigned pictureId, const std::string& title, const std::string& subtitle, uint32_t address,
                       uint16_t port, int extra);
    void AddManualEntry(unsigned pictureId, const std::string& title, const std::string& subtitle, uint16_t port);
    // Shows and places the edit box on the manual entry, hides it for any other selection.
    void UpdateEdit();
    // False without a selection, or for a manual name of 2 characters or fewer or one that does
    // not resolve.
    bool GetSelectedAddress(uint32_t& address, uint16_t& port);
    CUTF8Edit* GetEdit() const { return m_edit; }

private:
    CUTF8Edit* m_edit = nullptr;  // a child of the viewport, once a manual entry was added
};

}  // namespace ravelo
