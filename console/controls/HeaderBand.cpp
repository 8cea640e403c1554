/*
 * Lays out the top of a settings dialog as a column of a two-column grid with a line under it. The
 * band, the picture and the two texts share the grid's single row, and the overlap makes the texts
 * appear on white. The band is made before the controls because later siblings are drawn above
 * earlier ones.
 */
#include "console/controls/HeaderBand.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>

#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

QLayout* HeaderBand(CZTLDialog& d, int pictureId, int titleId, const char* titleKey, int subtitleId,
                    const char* subtitleKey)
{
    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    // The band lies under the header's controls in one grid cell, so they stay the dialog's own
    // children and are drawn over it.
    auto* header = new QGridLayout();
    header->setContentsMargins(0, 0, 0, 0);
    auto* band = new QFrame(&d);
    // A plain child frame paints no background of its own, so without this the white palette would
    // not show.
    band->setAutoFillBackground(true);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);
    band->setFixedHeight(56);
    header->addWidget(band, 0, 0, 1, 2);
    auto* picture = DialogControl<QLabel>(d, pictureId);
    // A 48 pixel picture centred in the 56 pixel band leaves 4 pixels above and below.
    picture->setFixedSize(48, 48);
    header->addWidget(picture, 0, 0, Qt::AlignVCenter);
    header->setColumnMinimumWidth(0, 60);
    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 4, 8, 4);
    texts->addWidget(DialogControl<CUTF8Static>(d, titleId, titleKey));
    texts->addWidget(DialogControl<CUTF8Static>(d, subtitleId, subtitleKey));
    header->addLayout(texts, 0, 1);
    header->setColumnStretch(1, 1);
    column->addLayout(header);
    auto* line = new QFrame(&d);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    return column;
}

}  // namespace ravelo
