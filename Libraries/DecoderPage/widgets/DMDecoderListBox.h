#pragma once
// Owner-drawn list boxes to choose a decoder or a decoder type. CDMDecoderListBox lists the
// decoders of the decoder-manager client that pass a list mode, a set of device kinds and a
// type-text filter, each with its picture, names and network identity; a context menu opens the
// decoder settings, reconnects, or deletes a loop. CDMDecoderTypeListBox offers the decoder types.
//
// Items keep the decoder id and look the decoder up at each use; a reset of the client empties
// the box. GUI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/controls/ZTLListBox.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMCommObserver.h"

namespace ravelo {

class CBaseTimeline;
class CQRVImages;
class CZTLMenu;

class CDMDecoderItem : public CZTLListBoxItem {
public:
    static constexpr int kHeight = 60;

    CDMDecoderItem(CDMComm* comm, uint32_t decoderId, int listMode, const CBaseTimeline* reference, CQRVImages* images);

    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int reserved, bool isLast) override;
    int GetId() override { return static_cast<int>(m_decoderId); }
    int64_t GetSortKey() override;
    int GetHeight() override { return kHeight; }

private:
    CDMComm* m_comm;
    uint32_t m_decoderId;
    int m_listMode;
    bool m_hasReference;
    uint32_t m_referenceId;
    uint8_t m_referenceOrder;
    CQRVImages* m_images;
};

class CDMDecoderListBox : public CZTLListBox, public CDMCommObserver {
public:
    explicit CDMDecoderListBox(QWidget* parent = nullptr);
    ~CDMDecoderListBox() override;

    // False, and nothing bound, without device kinds.
    bool Initialize(CDMComm* comm, const std::vector<uint8_t>& deviceKinds, int listMode, const std::string& filter);
    bool Initialize(CDMComm* comm, uint8_t deviceKind, int listMode, const CBaseTimeline* reference,
                    const std::string& filter);

    // -1 when none is selected or the client dropped the decoder.
    int GetSelectedDecoderId() const;
    CDMDecoderItem* FindDecoderItem(uint32_t decoderId) const;

    void BuildContextMenu(CZTLMenu& menu) const;
    void OnCommand(unsigned command);

    void OnDecodersLoaded() override;
    void OnDecoderAdded(CDMDecoder* decoder) override { OnDecoder(*decoder); }
    void OnDecoderChanged(CDMDecoder* decoder) override { OnDecoder(*decoder); }
    void OnReset() override { RemoveAllItems(); }

    // A double click on a decoder, for the box's host (the connect wizard goes on with it).
    std::function<void(int)> onDblClk;

protected:
    void OnRButtonUp(const QPoint& point) override;
    void OnDblClk(int index) override
    {
        if (onDblClk)
            onDblClk(index);
    }
    void paintEvent(QPaintEvent* event) override;

private:
    void OnDecoder(CDMDecoder& decoder);
    // Removes the items whose decoder the client no longer holds.
    void DropLostItems();
    bool Bind(CDMComm* comm, const std::vector<uint8_t>& kinds, int listMode, const CBaseTimeline* reference,
              const std::string& filter);

    CDMComm* m_comm = nullptr;
    int m_listMode = 1;
    std::vector<uint8_t> m_kinds;
    std::string m_filter;
    std::unique_ptr<CBaseTimeline> m_reference;  // a copy: the track's own may go
    CQRVImages* m_images = nullptr;
    std::unique_ptr<CZTLMenu> m_menu;
};

class CDMDecoderTypeItem : public CZTLListBoxItem {
public:
    explicit CDMDecoderTypeItem(uint8_t type, CQRVImages* images) : m_type(type), m_images(images) {}

    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int reserved, bool isLast) override;
    int GetId() override { return m_type; }
    int64_t GetSortKey() override { return m_type; }
    int GetHeight() override { return m_bSelected != 0 ? 100 : 60; }

private:
    uint8_t m_type;
    CQRVImages* m_images;
};

class CDMDecoderTypeListBox : public CZTLListBox {
public:
    explicit CDMDecoderTypeListBox(QWidget* parent = nullptr) : CZTLListBox(parent) {}
    // Types 3, 6 and 10, and 32 with the flag; the selected place survives.
    void Fill(bool trackSideBox);
};

// The common look of a decoder-widget row: background and text colour by selection.
void DrawItemBackground(CDC* dc, const QRect& rect, bool selected);
// The 1-pixel separator along the bottom edge.
void DrawItemSeparator(CDC* dc, int left, int right, int bottom);

}  // namespace ravelo
