#pragma once
// What the test console's dialog steps look for: the open modal dialog of a class, and the file
// dialog a command shows.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>

#include <string>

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

// The shown file dialog answered as an operator does: filter number `filter` (from 1) chosen, the
// path typed, OK. False while no file dialog is shown.
inline bool AnswerFileDialog(const std::string& path, int filter)
{
    QFileDialog* dialog = VisibleFileDialog();
    if (dialog == nullptr)
        return false;
    dialog->selectNameFilter(dialog->nameFilters().at(filter - 1));
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(path));
    static_cast<QDialog*>(dialog)->accept();
    return true;
}

}  // namespace ravelo::test
