#pragma once
// The colours of a flag as the flag report and the passing lists draw it.
#include "console/controls/Colors.h"

namespace ravelo {

// Theme colours by flag kind (1 white, 2 finish, 3 stop) or, for kind 0, by flag type (0 warm-up
// to 4 red); any other kind, or kind 0 with a type above 4, leaves both colours as they are.
void GetFlagColors(int type, int kind, COLORREF& background, COLORREF& text);

// The theme pair ids behind GetFlagColors; false where it leaves the colours.
bool GetFlagColorIds(int type, int kind, uint32_t& background, uint32_t& text);

}  // namespace ravelo
