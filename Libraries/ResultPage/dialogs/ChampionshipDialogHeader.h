#pragma once
// The header band of the championship dialogs: a bold title, its subtitle under it and the
// picture on the right, each a child of the dialog found by its id. The two texts lie over the
// band with a transparent background.

#include <QGridLayout>

#include "console/controls/UITheme.h"
#include "console/controls/ZTLDialog.h"
#include "console/controls/ZTLStatic.h"

namespace ravelo {

inline QGridLayout* ChampionshipDialogHeader(CZTLDialog& d, int title, const char* titleKey, int subtitle,
                                             const char* subtitleKey, int picture)
{
    auto* grid = new QGridLayout();
    auto* heading = DialogControl<CZTLStatic>(d, title, titleKey);
    grid->addWidget(heading, 0, 0);
    // A header without a subtitle passes 0.
    if (subtitle != 0) {
        auto* note = DialogControl<CZTLStatic>(d, subtitle, subtitleKey);
        note->setWordWrap(true);
        note->setContentsMargins(12, 0, 0, 0);
        grid->addWidget(note, 1, 0);
    }
    auto* image = DialogControl<CZTLStatic>(d, picture);
    image->setFixedSize(48, 48);
    grid->addWidget(image, 0, 1, 2, 1, Qt::AlignCenter);
    grid->setColumnStretch(0, 1);
    return grid;
}

// The title in the theme's bold header font, the picture from its PNG resource.
inline void SetChampionshipDialogHeader(CZTLDialog& d, int title, int picture, unsigned png)
{
    if (g_pUITheme != nullptr)
        d.GetDlgItem<CZTLStatic>(title)->SetFont(&g_pUITheme->m_pFontBold);
    d.GetDlgItem<CZTLStatic>(picture)->SetPng(png);
}

}  // namespace ravelo
