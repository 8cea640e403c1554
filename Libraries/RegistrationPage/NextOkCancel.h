#pragma once
// The right-aligned "lgButton_Next", "lgButton_OK" and "lgButton_Cancel" row of an editor that
// steps through a queue, wired to the editor's OnNext, OnOK and OnCancel; the "lgButton_Close" row
// of a list dialog.

#include <QBoxLayout>
#include <QPushButton>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

template <class Editor>
QHBoxLayout* DialogNextOkCancel(CZTLDialog& d, int nextId)
{
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* next = DialogControl<CUTF8Button>(d, nextId, "lgButton_Next");
    auto* ok = DialogControl<CUTF8Button>(d, IDOK, "lgButton_OK");
    auto* cancel = DialogControl<CUTF8Button>(d, IDCANCEL, "lgButton_Cancel");
    auto* editor = static_cast<Editor*>(&d);
    QObject::connect(next, &QPushButton::clicked, &d, [editor] { editor->OnNext(); });
    QObject::connect(ok, &QPushButton::clicked, &d, [editor] { editor->OnOK(); });
    QObject::connect(cancel, &QPushButton::clicked, &d, [editor] { editor->OnCancel(); });
    buttons->addWidget(next);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    return buttons;
}

// Close (IDCANCEL) ends the dialog through OnCancel.
inline QHBoxLayout* DialogClose(CZTLDialog& d)
{
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* close = DialogControl<CUTF8Button>(d, IDCANCEL, "lgButton_Close");
    QObject::connect(close, &QPushButton::clicked, &d, [&d] { d.OnCancel(); });
    buttons->addWidget(close);
    return buttons;
}

}  // namespace ravelo
