#pragma once
// What the test console's dialog steps look for: the open modal dialog of a class, and the file
// dialog a command shows.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "console/controls/ZTLDialog.h"
#include "tests/support/PostedCommand.h"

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

// The condition of a posted command (its PostCommand condition `settled`) that opens a dialog T:
// once T is shown, `answer` fills and closes it, once; then true when the command has settled.
template <typename T>
std::function<bool()> AnswerThenSettle(std::function<bool()> settled, std::function<void(T&)> answer)
{
    return [settled = std::move(settled), answer = std::move(answer), answered = false]() mutable {
        if (T* dialog = OpenModal<T>(); !answered && dialog != nullptr && dialog->isVisible()) {
            answer(*dialog);
            answered = true;
        }
        return settled();
    };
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
