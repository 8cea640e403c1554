/*
 * Maps a flag to a pair of theme colour ids, then looks the ids up in the current theme.
 */
#include "console/widgets/FlagColors.h"

#include "console/controls/UITheme.h"

namespace ravelo {

bool GetFlagColorIds(int type, int kind, uint32_t& background, uint32_t& text)
{
    // A text id is this base plus a background id. Usually both come from one pair: type 4 of kind
    // 0 gives 5 and 0x10000005. White and finish take each other's text.
    constexpr uint32_t kText = 0x10000000;
    switch (kind) {
    case 1:  // white: the text of the finish pair
        background = 7;
        text = kText + 6;
        return true;
    case 2:  // finish: the text of the white pair
        background = 6;
        text = kText + 7;
        return true;
    case 3:
        background = 8;
        text = kText + 8;
        return true;
    case 0:
        if (type < 0 || type > 4)
            return false;
        background = static_cast<uint32_t>(type + 1);
        text = kText + background;
        return true;
    default:
        return false;
    }
}

void GetFlagColors(int type, int kind, COLORREF& background, COLORREF& text)
{
    // Looked up into locals, so the caller's colours stay untouched when there is no pair or no
    // theme.
    uint32_t backgroundId = 0;
    uint32_t textId = 0;
    if (!GetFlagColorIds(type, kind, backgroundId, textId) || g_pUITheme == nullptr)
        return;
    background = g_pUITheme->GetColor(backgroundId);
    text = g_pUITheme->GetColor(textId);
}

}  // namespace ravelo
