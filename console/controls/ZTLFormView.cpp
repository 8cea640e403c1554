/*
 * Turns a dialog template into a child view and gives its line edits a button-face background
 * while disabled. OnInitialUpdate has to run first: it builds the controls, colours them and
 * installs the event filter that colours a control again whenever its enabled state changes.
 */
#include "console/controls/ZTLFormView.h"

#include <QEvent>
#include <QLineEdit>

namespace ravelo {

CZTLFormView::CZTLFormView(unsigned templateId, QWidget* parent)
    : CZTLDialog(templateId, parent),
      m_crBackground(GetSysColor(COLOR_BTNFACE)),
      m_crText(GetSysColor(COLOR_WINDOWTEXT)),
      m_nUserValue(templateId)
{
    // Undoes the window flag a dialog starts with, so the view is embedded in its parent.
    setWindowFlags(Qt::Widget);
}

CZTLFormView::~CZTLFormView() = default;

void CZTLFormView::OnInitialUpdate()
{
    Create();
    setProperty("userData", m_nUserValue);
    // Controls created after this are not watched.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
        OnCtlColor(child);
    }
}

unsigned CZTLFormView::GetUserData(const QWidget* window)
{
    return window != nullptr ? window->property("userData").toUInt() : 0;
}

void CZTLFormView::OnCtlColor(QWidget* control)
{
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (edit == nullptr)
        return;
    // Only the disabled state changes: an enabled field keeps the default base.
    QPalette colours = edit->palette();
    colours.setColor(QPalette::Disabled, QPalette::Base, ToQColor(GetSysColor(COLOR_BTNFACE)));
    edit->setPalette(colours);
}

bool CZTLFormView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        if (auto* widget = qobject_cast<QWidget*>(watched))
            OnCtlColor(widget);
    return CZTLDialog::eventFilter(watched, event);
}

}  // namespace ravelo
