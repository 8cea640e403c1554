#pragma once
// A control of a diagnostics dialog template at its place in dialog units. GUI thread.

#include <string>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

template <typename T>
T* PlaceControl(CZTLDialog& d, int id, int x, int y, int cx, int cy, const std::string& text = {})
{
    T* control = DialogControl<T>(d, id, text.empty() ? nullptr : text.c_str());
    control->setGeometry(DialogUnits(d, x, y, cx, cy));
    return control;
}

}  // namespace ravelo
