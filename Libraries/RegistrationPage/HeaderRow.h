#pragma once
// The top row of the registration dialogs' templates: their 32 x 32 header picture, to which the
// template adds its title texts.

#include <QBoxLayout>
#include <QLabel>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

inline QHBoxLayout* DialogHeaderRow(CZTLDialog& d, int pictureId)
{
    auto* header = new QHBoxLayout();
    auto* picture = DialogControl<QLabel>(d, pictureId);
    picture->setFixedSize(32, 32);
    header->addWidget(picture);
    return header;
}

}  // namespace ravelo
