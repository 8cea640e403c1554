#include "Libraries/SetupPage/settings/SettingsPage.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "framework/kernel/Languages.h"

namespace ravelo {

std::string SettingsText(const char* key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

std::string SettingsText(const char* key, int64_t number)
{
    if (g_pLanguages != nullptr)
        return g_pLanguages->TranslateFormat(std::string_view(key), number);
    return key;
}

QGroupBox* GroupBehind(CZTLDialog& d, QGridLayout* grid, int id, const char* key, int row, int rows, int columns)
{
    auto* group = DialogControl<QGroupBox>(d, id, key);
    grid->addWidget(group, row, 0, rows, columns);
    // Room for the caption above the first row, and a margin on both sides and below.
    grid->setRowMinimumHeight(row, 18);
    grid->setRowMinimumHeight(row + rows - 1, 8);
    grid->setColumnMinimumWidth(0, 10);
    grid->setColumnMinimumWidth(columns - 1, 10);
    return group;
}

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
    band->setAutoFillBackground(true);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);
    band->setFixedHeight(56);
    header->addWidget(band, 0, 0, 1, 2);
    auto* picture = DialogControl<QLabel>(d, pictureId);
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
