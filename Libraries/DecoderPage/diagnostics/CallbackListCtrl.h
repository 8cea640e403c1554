/*
 * Forwards each text and colour request of the virtual list to two callbacks, with the list's
 * column position turned into a column key first. Until SetCells supplies them, both handlers
 * decline by returning 0.
 */
#pragma once
// A virtual report list whose cells (texts and colours by row and column key) come from its
// owner window: the analysis windows' lists. GUI thread.

#include <functional>
#include <string>

#include "Libraries/DecoderPage/diagnostics/DiagnosticCells.h"
#include "console/controls/ZTLListCtrl.h"

namespace ravelo {

class CCallbackListCtrl : public CZTLListCtrl {
public:
    using CellText = std::function<std::string(int row, int key)>;
    using CellColors = std::function<SCellColors(int row, int key)>;

    explicit CCallbackListCtrl(QWidget* parent = nullptr) : CZTLListCtrl(parent) { SetOwnerData(true); }
    // What the callbacks capture has to live as long as the list, which keeps calling them.
    void SetCells(CellText text, CellColors colors)
    {
        m_text = std::move(text);
        m_colors = std::move(colors);
    }

    int GetDispInfo(LVITEMW* item) const override
    {
        // The row is checked against the item count, so the callback is not asked for a row that
        // is gone.
        if (!m_text || item->iItem < 0 || item->iItem >= GetItemCount())
            return 0;
        item->pszText = QString::fromStdString(m_text(item->iItem, static_cast<int>(GetColumnParam(item->iSubItem))));
        return 1;
    }
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override
    {
        const int row = static_cast<int>(draw->dwItemSpec);
        if (!m_colors || row < 0 || row >= GetItemCount())
            return 0;
        const SCellColors c = m_colors(row, static_cast<int>(GetColumnParam(draw->iSubItem)));
        draw->clrTextBk = c.background;
        draw->clrText = c.text;
        return 1;
    }

private:
    CellText m_text;
    CellColors m_colors;
};

}  // namespace ravelo
