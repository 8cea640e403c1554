#pragma once
// A group box framing controls that stay direct children of their dialog, where the dialog finds
// them by id: the box and the controls' layout share one cell of the dialog's grid.

#include <QGridLayout>
#include <QGroupBox>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

inline void FramedGroup(CZTLDialog& dialog, QGridLayout& grid, int row, int id, const char* text, QLayout* inner)
{
    // A box without an id of its own is a static control (-1): its text is translated as well.
    auto* group = DialogControl<QGroupBox>(dialog, id != 0 ? id : -1, text);
    grid.addWidget(group, row, 0);
    // Under the controls it frames, which were made before it, so that clicks reach them.
    group->lower();
    inner->setContentsMargins(12, 24, 12, 10);
    grid.addLayout(inner, row, 0);
}

}  // namespace ravelo
