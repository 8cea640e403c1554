#pragma once
// The competitor lists' search: the rows of the list's view in which any column (but the key
// columns) holds the text, ignoring case. GUI thread only.
#include <string>

namespace ravelo {

class CRMListCtrl;

// Reloads the view's rows first, so a new text searches all of them.
void FilterBySearchText(CRMListCtrl& list, const std::string& text);

}  // namespace ravelo
