#pragma once
// The competitor commands the run result list and the report lists share: modify the selected
// competitors in the car/driver dialog, and delete them after the operator's yes.
#include <cstdint>

class QImage;

namespace ravelo {

class CRMListCtrl;
class CZTLMenu;
class CBaseCompetitor;

// Loads every selected competitor still in the run into the car/driver dialog, then runs it once.
void ModifySelectedCompetitors(CRMListCtrl& list, uint32_t runId);
// Asks first; unless answered No, deletes the selected competitors in one commit.
void DeleteSelectedCompetitors(CRMListCtrl& list, uint32_t runId);
// The modify (34003) and delete (34004) entries for the selection: with one row selected they
// name its competitor (null: no name). Nothing without a selection.
void AppendCompetitorEntries(CZTLMenu& menu, const CRMListCtrl& list, const CBaseCompetitor* single);
// The result lists' 16 x 16 strip on magenta (bitmap 18042), loaded once: the menus' icons.
const QImage& ResultListStrip();
// The entries every result list ends its menu with: print, export, choose columns.
void AppendResultListEntries(CZTLMenu& menu);

}  // namespace ravelo
