#pragma once
// The result panes' search: a text sought in the columns of a list's view, and the search box
// emptied without starting a search again.
//
// Threads: the GUI thread only, like the lists.

#include <string>

namespace ravelo {

class CRMListCtrl;
class CUTF8Edit;

// The rows of the list's view holding the text in a column: every column of the view, or only
// those the list shows. Nothing without an open view.
void FilterRowsByText(CRMListCtrl& list, const std::string& text, bool everyColumn);
void ClearSearchQuietly(CUTF8Edit& search);

}  // namespace ravelo
