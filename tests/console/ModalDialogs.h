#pragma once
// What the test console's dialog steps look for: the open modal dialog of a class, and the file
// dialog a command shows.

#include <QApplication>
#include <QFileDialog>

#include "console/controls/ZTLDialog.h"

namespace ravelo::test {

// The newest open modal dialog of the class; null when none.
template <typename T>
T* OpenModal()
{
    for (CZTLDialog* d : CZTLDialog::GetOpenModalDialogs())
        if (auto* found = dynamic_cast<T*>(d))
            return found;
    return nullptr;
}

inline QFileDialog* VisibleFileDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QFileDialog*>(w); found != nullptr && found->isVisible())
            return found;
    return nullptr;
}

}  // namespace ravelo::test
