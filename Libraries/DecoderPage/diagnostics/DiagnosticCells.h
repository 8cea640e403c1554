#pragma once
// What the diagnostics lists show of a run's passings and competitors, without Qt: the text,
// colours and picture of each cell and the commands a passing offers. The lists ask here per
// cell. Any thread; no state.

#include <cstdint>
#include <string>
#include <vector>

#include "console/controls/Colors.h"

namespace ravelo {

class CBaseCompetitor;
class CBasePassing;
class CBaseTrack;

// Commands of the passing list's pop-up menu.
constexpr unsigned kDeletePassings = 34000;
constexpr unsigned kUndeletePassings = 34001;
constexpr unsigned kInvalidatePassings = 34002;
constexpr unsigned kValidatePassings = 34003;
constexpr unsigned kImportDecoderLog = 34004;
// Commands of the competitor list.
constexpr unsigned kNewCompetitor = 34000;
constexpr unsigned kEditCompetitor = 34001;
constexpr unsigned kDeleteCompetitors = 34002;

struct SCellColors {
    COLORREF background;
    COLORREF text;
};

struct SPassingMenuItem {
    unsigned command;
    const char* key;
    int image;
};

// Local time of the seconds in the strftime pattern, the whole text; empty before 1970, where
// the conversion has no date.
std::string FormatLocalTime(int64_t seconds, const char* pattern);

// A time of the system's time decimals; compact leaves out leading zero hours and minutes.
std::string FormatPassingTime(int64_t time, bool compact);

// The flag name (translated) of a flag passing from the low byte of its calculated bits; codes
// outside the name table show as the number.
std::string GetPassingFlagName(uint32_t calculatedBits);
// Cells by column key (0 to 13); the track may be null.
std::string GetPassingCellText(const CBasePassing& passing, const CBaseTrack* track, int key);
SCellColors GetPassingCellColors(const CBasePassing& passing, const CBaseTrack* track, int key);
// The picture of column 0; -1 for none.
int GetPassingRowImage(const CBasePassing& passing);
// Delete or undelete, then (not for flag passings) invalidate or validate.
std::vector<SPassingMenuItem> GetPassingMenuItems(const CBasePassing& passing);
// Sets or clears the bit that the flag command names; false for another command.
bool ApplyPassingCommand(unsigned command, uint8_t& bits);

// Competitor cells: 0 to 5, then custom field i at 6 + i.
std::string GetCompetitorCellText(const CBaseCompetitor& competitor, int column);
SCellColors GetCompetitorCellColors(const CBaseCompetitor& competitor, int column);

}  // namespace ravelo
