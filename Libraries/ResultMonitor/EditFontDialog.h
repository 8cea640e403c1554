#pragma once
// One theme font, new or existing: named as a colour is in CEditColorDialog; the sample, clicked,
// picks the font in the font dialog and shows it at once. OK gives the entry the chosen font and
// keeps its name and description; Cancel changes nothing.
//
// Thread: the GUI thread.

#include <QFont>

#include "console/controls/LogFont.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CFontInfo;
class CResultTheme;

class CEditFontDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 19503;
    static constexpr unsigned kHeaderPng = 19516;
    static constexpr int kSample = 19539;

    // entry null: a new font, which starts from the console's normal font.
    CEditFontDialog(CResultTheme* theme, CFontInfo* entry, QWidget* parent);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnSample();
    CFontInfo* GetEntry() const { return m_pEntry; }
    const LOGFONTW& GetWorkingFont() const { return m_logFont; }

private:
    void ShowSample();

    CResultTheme* m_pTheme;
    CFontInfo* m_pEntry;
    LOGFONTW m_logFont;
    QFont m_font;
};

}  // namespace ravelo
