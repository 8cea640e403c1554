#pragma once
// The base of every console dialog: the template's language keys are translated when the dialog
// opens, the template id is kept, every running modal dialog is listed so that the console can
// close them all at once, and a dialog can keep its placement in the profile under a name.
//
// Templates are builders registered by template id; a builder creates the dialog's controls as
// children whose object names are their control ids. GUI thread only.

#include <functional>
#include <string>
#include <vector>

#include <QRect>

class QHBoxLayout;

#include "console/controls/UTF8Controls.h"
#include "platform/MessageBox.h"

namespace ravelo {

class CZTLDialog;

using DialogTemplateBuilder = std::function<void(CZTLDialog&)>;
// Replaces an earlier builder of the id.
void RegisterDialogTemplate(unsigned templateId, DialogTemplateBuilder builder);

// Dialog units of the dialog's font to pixels.
QRect DialogUnits(const QWidget& dialog, int x, int y, int cx, int cy);

// The control id of a child (its object name as a number); 0 when it has none.
int GetControlId(const QWidget* widget);
// The text a control shows (label, button, group box, line edit); empty for other widgets.
QString GetControlText(const QWidget* widget);
void SetControlText(QWidget* widget, const QString& text);

// A control of a template builder: a child of the dialog named by its id, with its language key.
template <typename T>
T* DialogControl(CZTLDialog& dialog, int id, const char* text = nullptr);

// The right-aligned "lgButton_OK" (default) and "lgButton_Cancel" row of a template, wired to
// OnOK and OnCancel; OK alone without the cancel button.
QHBoxLayout* DialogOkCancel(CZTLDialog& dialog, bool withCancel = true);

class CZTLDialog : public CUTF8Dialog {
public:
    CZTLDialog(unsigned templateId, QWidget* parent);
    ~CZTLDialog() override;

    unsigned GetTemplateId() const { return m_nTemplateId; }

    // Builds the template (once), initialises the dialog and runs it modally; the button id or the
    // value given to EndDialog (IDOK, IDCANCEL, ...).
    virtual int DoModal();
    // Builds and initialises the dialog for modeless use (pages, child dialogs, the launch pad).
    bool Create();
    // Shows a modeless window; over an open modal dialog that one keeps the foreground and this
    // one still takes input.
    void ShowBesideModal();
    virtual bool OnInitDialog();
    // A settings page that refuses keeps its settings dialog open.
    virtual bool OnApply() { return true; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    void EndDialog(int result) { done(result); }
    // A run closed from outside ends cancelled, whatever an OK still under its question says.
    void done(int result) override;

    // Newest first: each dialog's OnCancel, then the end of its modal loop. A dialog with a loop
    // open above it (a question in its OK or Next, a dialog it opened) cleans up only once that
    // loop has returned: its OnCancel runs when its own DoModal's loop returns.
    static void CloseAllModalDialogs();
    // Whether CloseAllModalDialogs closed the run of the dialog window this one is or lies in (a
    // wizard's page: its wizard): the code after each of its questions ends its command then.
    // False again at the window's next DoModal.
    bool IsClosedFromOutside() const { return ClosedFromOutside(this); }
    // The same for any widget; false outside a dialog window.
    static bool ClosedFromOutside(const QWidget* widget);
    static const std::vector<CZTLDialog*>& GetOpenModalDialogs();

    void TranslateControls();
    void RestorePlacement(const std::string& name, bool positionOnly);
    void SavePlacement(const std::string& name);

    // A child control by id, or null.
    template <typename T = QWidget>
    T* GetDlgItem(int id) const
    {
        return findChild<T*>(QString::number(id), Qt::FindDirectChildrenOnly);
    }

protected:
    // For dialogs that learn their template only after construction (pages).
    void SetTemplateId(unsigned templateId) { m_nTemplateId = templateId; }
    // A dialog object kept between runs opens as a new window would: OnInitDialog runs at every
    // DoModal, on the controls built once.
    void InitialiseEveryOpen() { m_initEveryOpen = true; }
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

private:
    bool Initialise();

    unsigned m_nTemplateId;
    bool m_initialised = false;
    bool m_initEveryOpen = false;
    bool m_closedFromOutside = false;
    bool m_cancelAfterLoop = false;
    // The event-loop level of the dialog's own exec while it runs.
    int m_loopLevel = 0;
};

template <typename T>
T* DialogControl(CZTLDialog& dialog, int id, const char* text)
{
    auto* control = new T(&dialog);
    control->setObjectName(QString::number(id));
    if (text != nullptr)
        SetControlText(control, QString::fromUtf8(text));
    return control;
}

}  // namespace ravelo
