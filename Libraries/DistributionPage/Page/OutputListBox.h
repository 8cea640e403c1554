#pragma once
// The distribution page's list of outputs: one 65-pixel line per output with its picture, name,
// detail text and an on or off picture. A click on a line sends the page the line's command; a
// click below the last line only clears the selection. GUI thread.

#include <cstdint>
#include <functional>
#include <string>

#include "console/controls/ZTLListBox.h"
#include "console/controls/ZTLPng.h"

namespace ravelo {

class COutputListItem : public CZTLListBoxItem {
public:
    static constexpr int kHeight = 65;
    static constexpr unsigned kOnPicture = 18592;
    static constexpr unsigned kOffPicture = 18593;

    // name is a language key, translated here.
    COutputListItem(const std::string& name, int commandId, unsigned pictureId);

    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int reserved, bool isLast) override;
    int GetId() override { return m_commandId; }
    int64_t GetSortKey() override { return m_commandId; }
    int GetHeight() override { return kHeight; }

    void SetDetail(const std::string& text) { m_detail = text; }
    const std::string& GetDetail() const { return m_detail; }
    const std::string& GetName() const { return m_name; }

    int32_t m_enabled = 0;

private:
    std::string m_name;
    int m_commandId;
    std::string m_detail;
    CZTLPng m_picture;
    CZTLPng m_on;
    CZTLPng m_off;
};

class COutputListBox : public CZTLListBox {
public:
    explicit COutputListBox(QWidget* parent = nullptr) : CZTLListBox(parent) {}

    // The command of a clicked line goes here (the page's command handler).
    std::function<void(int)> OnCommand;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace ravelo
