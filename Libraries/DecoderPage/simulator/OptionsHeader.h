#pragma once
// The header band the simulator's option dialogs share: the picture 15039 beside the title 15038
// and the subtitle 15037 on a transparent background. GUI thread.

#include <QGridLayout>
#include <QVBoxLayout>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

constexpr int kOptionsTitle = 15038;
constexpr int kOptionsSubtitle = 15037;
constexpr int kOptionsPicture = 15039;

// The band as the layout's first row, with the dialog's own picture; the dialog's caption from
// the key.
void AddOptionsHeader(CZTLDialog& dialog, QVBoxLayout& layout, const char* captionKey, unsigned pictureId);

// A titled group of controls below the rows before it: its grid, whose controls stay direct
// children of the dialog (controls are found by id among those).
QGridLayout* AddOptionsGroup(CZTLDialog& dialog, QBoxLayout& layout, const char* titleKey);

// A decimal number of an edit as "%d" reads it: 0 without digits, clamped to 32 bits.
int ReadEditNumber(const QString& text);

}  // namespace ravelo
