/*
 * Turns one search text into a view query by pairing it with the key of each column to be
 * searched.
 */
#include "Libraries/ResultPage/panes/ResultSearch.h"

#include <vector>

#include "console/controls/UTF8Controls.h"
#include "console/widgets/RMListCtrl.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"

namespace ravelo {

void FilterRowsByText(CRMListCtrl& list, const std::string& text, bool everyColumn)
{
    const CTTView* view = list.GetOpenView();
    if (view == nullptr)
        return;
    // Parallel vectors: texts[i] is sought in column keys[i], so both grow together.
    std::vector<std::string> keys;
    std::vector<std::string> texts;
    for (int i = 0; i < view->GetColumnCount(); ++i) {
        const CTTColumn* column = view->GetColumn(i);
        if (column != nullptr && (everyColumn || list.IsViewColumnShown(column->GetKey()))) {
            keys.push_back(column->GetKey());
            texts.push_back(text);
        }
    }
    list.Reload();
    list.RequeryView(std::move(keys), std::move(texts), 1, 1);
    // Drops the selection, which was made on the rows before the search.
    list.SelectAll(false);
}

void ClearSearchQuietly(CUTF8Edit& search)
{
    // Blocked signals keep clear() from reporting a text change.
    search.blockSignals(true);
    search.clear();
    search.blockSignals(false);
}

}  // namespace ravelo
