#pragma once
// A pane's background: its colour (a theme colour or a custom one, which then stays instead of
// following the theme), its picture file and whether the picture keeps its own size. OK writes
// the three into the background; Cancel, or a dialog opened without a background, writes nothing.
//
// Thread: the GUI thread.

#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CResultBackground;
class CResultTheme;

class CEditBackgroundDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 19520;
    static constexpr int kHeaderPicture = kDesignerHeaderPicture;
    static constexpr unsigned kHeaderPng = 19517;
    static constexpr int kColor = 19544;
    static constexpr int kPicture = 19587;
    static constexpr int kBrowse = 19637;
    static constexpr int kOriginalSize = 19573;

    // background may be null.
    CEditBackgroundDialog(CResultTheme* theme, CResultBackground* background, QWidget* parent);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnBrowse();

    // A control of the dialog by id, also inside its group.
    template <typename T>
    T* Item(int id) const
    {
        return findChild<T*>(QString::number(id));
    }

private:
    CResultTheme* m_pTheme;
    CResultBackground* m_pBackground;
};

}  // namespace ravelo
