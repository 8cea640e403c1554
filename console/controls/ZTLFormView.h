#pragma once
// The form view: a dialog template shown as a child view, with a background colour and brush and a
// text colour that derived views colour their controls with. A disabled edit field shows on the
// button face; everything else keeps its default colours. GUI thread only.

#include "console/controls/Colors.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CZTLFormView : public CZTLDialog {
public:
    CZTLFormView(unsigned templateId, QWidget* parent);
    ~CZTLFormView() override;

    // Builds the template and keeps the template id as the window's user data ("userData").
    virtual void OnInitialUpdate();
    // The colours a control is drawn with: a disabled edit field gets the button face.
    void OnCtlColor(QWidget* control);

    // Which view a window is: the template id, 0 for a window that is no form view.
    static unsigned GetUserData(const QWidget* window);

    COLORREF m_crBackground;
    COLORREF m_crText;
    unsigned m_nUserValue;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ravelo
