#pragma once
// One theme colour, new or existing: a new colour is named in the edit (blanks stored as "_", an
// existing name changes that entry, a name the theme refuses keeps the dialog open); the sample,
// clicked, picks the colour in the colour dialog. OK stores the colour as "rgb(r, g, b)" and keeps
// the entry's name and description; Cancel changes nothing.
//
// Thread: the GUI thread.

#include "console/controls/Colors.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CColorInfo;
class CResultTheme;

class CEditColorDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 19518;
    static constexpr unsigned kHeaderPng = 19517;
    static constexpr int kSample = 19540;

    // entry null: a new colour.
    CEditColorDialog(CResultTheme* theme, CColorInfo* entry, QWidget* parent);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnSample();
    // After OK: the edited or newly made entry.
    CColorInfo* GetEntry() const { return m_pEntry; }

private:
    void ShowSample();

    CResultTheme* m_pTheme;
    CColorInfo* m_pEntry;
    // Black unless the entry's value is a colour of its own.
    COLORREF m_color = 0;
};

}  // namespace ravelo
