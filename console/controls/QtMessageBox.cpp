/*
 * Translates between the system's message box types and answers and those of QMessageBox. One
 * table of button pairs, chosen by the type, serves both ways: MakeMessageBox offers its buttons
 * and MessageBoxAnswer looks the result up in it. The same type must therefore be passed to both
 * calls.
 */
#include "console/controls/QtMessageBox.h"

#include <vector>

#include <QMessageBox>

#include "platform/MessageBox.h"

namespace ravelo {

namespace {

struct SButton {
    QMessageBox::StandardButton button;
    int id;
};

// The low four bits of the type choose the button set; an unknown set gets a lone OK button.
std::vector<SButton> ButtonsOf(uint32_t type)
{
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

// The next four bits choose the icon, independently of the buttons.
QMessageBox::Icon IconOf(uint32_t type)
{
    switch (type & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

}  // namespace

QMessageBox* MakeMessageBox(const std::string& text, const std::string& caption, uint32_t type)
{
    auto* box = new QMessageBox(IconOf(type), QString::fromStdString(caption), QString::fromStdString(text));
    const std::vector<SButton> buttons = ButtonsOf(type);
    QMessageBox::StandardButtons set;
    for (const SButton& b : buttons)
        set |= b.button;
    box->setStandardButtons(set);
    const int defaultId = platform::DefaultMessageBoxButton(type);
    // The default is matched by ID, so only a button the box really has can become it.
    for (const SButton& b : buttons)
        if (b.id == defaultId)
            box->setDefaultButton(b.button);
    return box;
}

int MessageBoxAnswer(uint32_t type, int result)
{
    for (const SButton& b : ButtonsOf(type))
        if (b.button == result)
            return b.id;
    // A result that matches no button of the type counts as cancelled, even for a Yes/No box, as
    // when the dialog was ended by code with Rejected.
    return IDCANCEL;
}

}  // namespace ravelo
