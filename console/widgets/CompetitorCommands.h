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

// The status commands: active 34005, did not start 34006, did not finish keeping position 34008,
// losing it 34009, disqualified keeping position 34011, losing it 34012; the lists number "did not
// finish, keeps the best lap" and "garage" each their own way.
struct SStatusCommands {
    unsigned dnfKeepsBestLap;
    unsigned garage;
    // The DNF and DQ pop-ups show this picture while the status is one of theirs (none: null).
    const QImage* strip = nullptr;
    int statusImage = -1;
};
// The status (0-7) a command sets; -1 for any other command.
int StatusOfCommand(unsigned command, const SStatusCommands& commands);
// Active, did not start, the DNF and DQ pop-ups and garage, the status checked (-1: none).
void AppendStatusEntries(CZTLMenu& menu, int status, const SStatusCommands& commands);
// Sets the status of every selected competitor still in the run, in one commit.
void SetStatusOfSelectedCompetitors(CRMListCtrl& list, uint32_t runId, uint8_t status);

}  // namespace ravelo
