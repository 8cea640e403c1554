/*
 * Narrows a competitor list to the rows that match a search text, by pairing the text with each
 * column of the open view that is not a key column and requerying the view so that one matching
 * column is enough.
 */
#include "Libraries/RegistrationPage/CompetitorSearch.h"

#include <vector>

#include "console/widgets/RMListCtrl.h"
#include "framework/views/TTView.h"

namespace ravelo {

namespace {

// The search never looks into the keys of a row.
bool IsKeyColumn(const std::string& key)
{
    for (const char* column :
         {"lgHeader_Run", "lgHeader_Group", "lgHeader_RunID", "lgHeader_GroupID", "lgHeader_CompetitorID"})
        if (key == column)
            return true;
    return false;
}

}  // namespace

void FilterBySearchText(CRMListCtrl& list, const std::string& text)
{
    CTTView* view = list.GetOpenView();
    std::vector<std::string> keys;
    if (view != nullptr)
        for (int index = 0; index < view->GetColumnCount(); ++index)
            if (const std::string& key = view->GetColumn(index)->GetKey(); !IsKeyColumn(key))
                keys.push_back(key);
    // One copy of the text per collected key; without an open view both vectors stay empty.
    std::vector<std::string> values(keys.size(), text);
    list.Reload();
    list.RequeryView(std::move(keys), std::move(values), CTTView::kFilterAnyMatches, 1);
    list.SelectAll(false);
}

}  // namespace ravelo
