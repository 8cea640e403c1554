#pragma once
// What the registration's competitor lists (a run's or group's, the database's) show alike: the
// row's picture and text in icon and report mode, the info tip, the grey row-number column and
// the text a drag of the selection carries.
//
// Thread: the GUI thread, with the list's client.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/controls/UTF8ListCtrl.h"

class QEvent;
class QImage;
class QKeyEvent;

namespace ravelo {

class CBaseCompetitor;
class CRMListCtrl;
class CZTLListCtrl;

// Fills a display request for the competitor's row: in icon mode its class picture and
// "<number> <name>" cut to maxText bytes; in report mode the view's text, with the class picture
// in the view column classColumn.
void FillCompetitorItem(const CRMListCtrl& list, LVITEMW* item, const CBaseCompetitor& competitor, bool iconMode,
                        size_t maxText, int classColumn);
// "<number> <name>\r\n<class>".
std::string CompetitorInfoTip(const CBaseCompetitor& competitor);
// A tool-tip event shows the tip of the row under the mouse (none for an empty tip); false for
// any other event.
bool ShowRowInfoTip(CZTLListCtrl& list, QEvent* event, const std::function<std::string(int row)>& tip);
// The row-number column "#" in black on light grey; false for any other column.
bool DrawRowNumberCell(const CZTLListCtrl& list, NMLVCUSTOMDRAW* draw);
// The drag caption of the selection: `multiple` for several rows, else "<number>  <name>" of the
// row's view cells with "&" doubled; empty without a selection.
std::string CompetitorDragText(const CRMListCtrl& list, const std::string& multiple);
// The row keys of the selected rows that show a view row, in list order.
std::vector<uint32_t> SelectedRowKeys(const CRMListCtrl& list);
// The lists' 16 x 16 menu icons (bitmap 10087), loaded once.
const QImage& CompetitorMenuStrip();
// After the operator's yes the selected competitors of the owner that `resets` takes lose their
// transponders, in one commit; nothing without a selection.
void ResetSelectedTransponders(CRMListCtrl& list, uint32_t owner,
                               const std::function<bool(const CBaseCompetitor&)>& resets);

// Icon mode: one 200-pixel column under the name's header carries each row's picture and
// "<number> <name>", in class order. The report's columns are kept in reportColumns while the
// icons show and come back with report mode.
void ApplyCompetitorIconLayout(CRMListCtrl& list, bool iconMode, std::vector<unsigned long>& reportColumns);

// The list commands of accelerator table 10113 for a key: Insert and Ctrl+Insert new (35000),
// Delete and Ctrl+Delete delete (35001), Enter and Shift+Insert edit (35002), Ctrl+A select all
// (35003); 0 for any other key.
constexpr unsigned kAccelNew = 35000;
constexpr unsigned kAccelDelete = 35001;
constexpr unsigned kAccelEdit = 35002;
constexpr unsigned kAccelSelectAll = 35003;
unsigned ListAcceleratorCommand(const QKeyEvent& key);

}  // namespace ravelo
