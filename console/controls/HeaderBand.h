#pragma once
// The white header band of the settings dialogs: picture, title and subtitle over a white band,
// with a line under it; the three controls stay the dialog's own children, found by their ids.

class QLayout;

namespace ravelo {

class CZTLDialog;

// Returns the layout to put at the top of the dialog's column.
QLayout* HeaderBand(CZTLDialog& d, int pictureId, int titleId, const char* titleKey, int subtitleId,
                    const char* subtitleKey);

}  // namespace ravelo
