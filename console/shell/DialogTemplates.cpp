/*
 * Fills the console shell's dialogs with their controls in code. A Build function receives the
 * dialog, creates numbered controls through Control and, except for the splash, arranges them in a
 * Qt layout. RegisterConsoleDialogTemplates ties each builder to its template id and has to run
 * before a dialog with that id is created. The control ids are the contract with the code that
 * drives the dialogs, so changing one here means changing it there too. Buttons that end a dialog
 * are connected here to OnOK or OnCancel; several others get no handler here.
 */
#include "console/shell/DialogTemplates.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QPlainTextEdit>

#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLDialog.h"
#include "console/controls/ZTLStatic.h"

namespace ravelo {

namespace {

template <typename T>
T* Control(CZTLDialog& dialog, int id, const char* text = nullptr)
{
    return DialogControl<T>(dialog, id, text);
}

// The combo box 265 and the status text 241 share one place in the row. A hidden widget takes no
// room in a Qt layout, so the list has the space while the status is hidden. Showing both would
// need at least 260 + 260 + 110 = 630 pixels, more than the fixed width of 400; show one and hide
// the other.
void BuildConnectServer(CZTLDialog& d)
{
    auto* row = new QHBoxLayout(&d);
    row->setContentsMargins(0, 0, 0, 0);
    auto* list = Control<CUTF8ComboBox>(d, 265);
    list->setEditable(true);
    list->setMinimumWidth(260);
    auto* status = Control<CZTLStatic>(d, 241);
    status->setMinimumWidth(260);
    status->hide();
    auto* button = Control<CZTLButton>(d, 251, "lgButton_Connect");
    button->setMinimumWidth(110);
    row->addWidget(list, 1);
    row->addWidget(status, 1);
    row->addWidget(button);
    d.setFixedSize(400, 28);
}

void BuildLanguage(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Select_Language"));
    auto* grid = new QGridLayout(&d);
    auto* picture = Control<CZTLStatic>(d, 229);
    picture->setFixedSize(48, 48);
    // The picture spans rows 0 and 1, so the two texts stack beside it, while the combo box and
    // the buttons get rows of their own.
    grid->addWidget(picture, 0, 0, 2, 1);
    grid->addWidget(Control<CZTLStatic>(d, 201, "lgTitle_Select_Language"), 0, 1);
    grid->addWidget(Control<CZTLStatic>(d, 202, "lgLabel_Select_Language"), 1, 1);
    grid->addWidget(Control<CUTF8ComboBox>(d, 200), 2, 1);
    grid->addLayout(DialogOkCancel(d), 3, 0, 1, 2);
}

// Three columns: picture, labels, edits. Texts 241 and 242 and the check box span columns 1 and 2,
// and the button row spans all three, so the labels alone set the width of column 1.
void BuildSetPassword(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgLabel_Specify_Password"));
    auto* grid = new QGridLayout(&d);
    auto* picture = Control<CZTLStatic>(d, 162);
    picture->setFixedSize(48, 48);
    grid->addWidget(picture, 0, 0, 2, 1);
    grid->addWidget(Control<CZTLStatic>(d, 241), 0, 1, 1, 2);
    grid->addWidget(Control<CZTLStatic>(d, 242), 1, 1, 1, 2);
    grid->addWidget(Control<QCheckBox>(d, 238), 2, 1, 1, 2);
    grid->addWidget(Control<CZTLStatic>(d, 243, "lgLabel_Password"), 3, 1);
    auto* password = Control<CUTF8Edit>(d, 236);
    password->setEchoMode(QLineEdit::Password);
    grid->addWidget(password, 3, 2);
    grid->addWidget(Control<CZTLStatic>(d, 244, "lgLabel_Confirm_Password"), 4, 1);
    auto* confirmation = Control<CUTF8Edit>(d, 237);
    confirmation->setEchoMode(QLineEdit::Password);
    grid->addWidget(confirmation, 4, 2);
    grid->addLayout(DialogOkCancel(d), 5, 0, 1, 3);
}

// No layout is set, so nothing moves the controls after the splash has placed them. The text of
// 214 holds a %s that has to be filled in before it is shown.
void BuildSplash(CZTLDialog& d)
{
    // Placed by the splash itself over its picture.
    for (int id : {217, 214, 215, 180, 181, 233})
        Control<CZTLStatic>(d, id, id == 214 ? "Copyright (c) %s Quelto" : nullptr);
}

void BuildAbout(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("About"));
    auto* column = new QVBoxLayout(&d);
    column->addWidget(Control<CZTLStatic>(d, 252));
    // The order of this list is the order on screen, because each control is appended to the
    // column.
    for (int id : {180, 181, 233, 261})
        column->addWidget(Control<CZTLStatic>(d, id));
    column->addWidget(Control<CZTLStatic>(d, 214, "Copyright (c) %s Quelto"));
    auto* notice = Control<CZTLStatic>(d, 215);
    notice->setWordWrap(true);
    column->addWidget(notice);
    auto* row = new QHBoxLayout();
    auto* agreement = Control<CZTLButton>(d, 234, "lgButton_License_Agreement");
    row->addWidget(agreement);
    row->addStretch();
    auto* ok = Control<CZTLButton>(d, IDOK, "lgButton_OK");
    ok->setDefault(true);
    ok->setMinimumWidth(80);
    // Passing &d as the context object ends the connection when the dialog is destroyed, so the
    // captured reference is not used after that. The same holds for the other connections below.
    QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    row->addWidget(ok);
    column->addLayout(row);
}

// The band of the online dialogs: picture 162 beside the title 241 and its note 242.
QHBoxLayout* HeaderBand(CZTLDialog& d)
{
    // The band is created without a parent. The caller has to add it to a layout of the dialog,
    // which then takes ownership of it.
    auto* band = new QHBoxLayout();
    auto* picture = Control<CZTLStatic>(d, 162);
    picture->setFixedSize(48, 48);
    band->addWidget(picture, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->addWidget(Control<CZTLStatic>(d, 241));
    auto* note = Control<CZTLStatic>(d, 242);
    note->setWordWrap(true);
    texts->addWidget(note);
    // The stretch takes up spare height, which keeps the title and the note together at the top,
    // level with the picture.
    texts->addStretch();
    band->addLayout(texts, 1);
    return band;
}

// The width is a minimum, not a fixed size, so a longer caption can still widen the button.
CZTLButton* Button(CZTLDialog& d, int id, const char* text, int width = 100)
{
    auto* button = Control<CZTLButton>(d, id, text);
    button->setMinimumWidth(width);
    return button;
}

void BuildVersionCheck(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgLabel_Check_For_Updates"));
    d.setMinimumWidth(460);
    auto* column = new QVBoxLayout(&d);
    column->addLayout(HeaderBand(d));
    auto* status = Control<CZTLStatic>(d, 273);
    status->setWordWrap(true);
    status->setMinimumHeight(64);
    status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The status text has the stretch factor, so extra height goes to it and the button row keeps
    // its size. Its minimum of 64 pixels reserves room for several lines before any text is set.
    column->addWidget(status, 1);
    auto* row = new QHBoxLayout();
    row->addWidget(Button(d, 275, "lgButton_TryAgain"));
    row->addWidget(Button(d, 271, "lgButton_DownloadUpdate", 130));
    row->addStretch();
    auto* close = Button(d, IDCANCEL, "lgButton_Close", 80);
    QObject::connect(close, &QPushButton::clicked, &d, [&d] { d.OnCancel(); });
    row->addWidget(close);
    column->addLayout(row);
}

void BuildUpdatesAvailable(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgobsLabel_Updates_Available"));
    d.setMinimumWidth(420);
    auto* column = new QVBoxLayout(&d);
    column->addLayout(HeaderBand(d));
    auto* text = Control<CZTLStatic>(d, 277);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* row = new QHBoxLayout();
    row->addStretch();
    // Yes and No reuse IDOK and IDCANCEL, so the answer arrives through the ordinary OnOK and
    // OnCancel path.
    auto* yes = Button(d, IDOK, "lgLabel_Yes", 80);
    yes->setDefault(true);
    QObject::connect(yes, &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    auto* no = Button(d, IDCANCEL, "lgLabel_No", 80);
    QObject::connect(no, &QPushButton::clicked, &d, [&d] { d.OnCancel(); });
    row->addWidget(yes);
    row->addWidget(no);
    column->addLayout(row);
}

void BuildBetaFeedback(CZTLDialog& d)
{
    d.setMinimumWidth(460);
    auto* column = new QVBoxLayout(&d);
    column->addLayout(HeaderBand(d));
    column->addWidget(Control<CZTLStatic>(d, 279));
    auto* moods = new QHBoxLayout();
    // The three buttons get neither text nor a click handler here, just a fixed square size.
    for (int id : {286, 287, 288}) {
        auto* mood = Control<CZTLButton>(d, id);
        mood->setFixedSize(56, 56);
        moods->addWidget(mood);
    }
    moods->addStretch();
    column->addLayout(moods);
    column->addWidget(Control<CZTLStatic>(d, 282));
    auto* message = Control<QPlainTextEdit>(d, 281);
    message->setMinimumHeight(120);
    column->addWidget(message, 1);
    auto* row = new QHBoxLayout();
    row->addStretch();
    // Send is the dialog's OnOK. The builder adds no cancel button.
    auto* send = Button(d, IDOK, "lgobsLabel_Send", 80);
    QObject::connect(send, &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    row->addWidget(send);
    column->addLayout(row);
}

}  // namespace

void RegisterConsoleDialogTemplates()
{
    RegisterDialogTemplate(kConnectServerTemplate, BuildConnectServer);
    RegisterDialogTemplate(kLanguageTemplate, BuildLanguage);
    RegisterDialogTemplate(kSetPasswordTemplate, BuildSetPassword);
    RegisterDialogTemplate(kSplashTemplate, BuildSplash);
    RegisterDialogTemplate(kAboutTemplate, BuildAbout);
    RegisterDialogTemplate(kVersionCheckTemplate, BuildVersionCheck);
    RegisterDialogTemplate(kUpdatesAvailableTemplate, BuildUpdatesAvailable);
    RegisterDialogTemplate(kBetaFeedbackTemplate, BuildBetaFeedback);
}

}  // namespace ravelo
