/*
 * Supplies the parts the simulator's option dialogs are built from: a header band, titled groups
 * and the reading of number edits. A dialog's builder adds the band first and then its groups,
 * since both append to the layout they are given. Text comes through SimulatorText.
 */
#include "Libraries/DecoderPage/simulator/OptionsHeader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

#include "Libraries/DecoderPage/simulator/SimulatorTexts.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLStatic.h"

namespace ravelo {

namespace {

constexpr int kPictureSize = 40;

}  // namespace

void AddOptionsHeader(CZTLDialog& dialog, QVBoxLayout& layout, const char* captionKey, unsigned pictureId)
{
    dialog.setWindowTitle(QString::fromStdString(SimulatorText(captionKey)));
    auto* title = DialogControl<CUTF8Static>(dialog, kOptionsTitle, SimulatorText("lgLabel_Simulator_Options").c_str());
    QFont font = title->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 3);
    title->setFont(font);
    auto* subtitle =
        DialogControl<CUTF8Static>(dialog, kOptionsSubtitle, SimulatorText("lgLabel_Simulator_Options_Extra").c_str());
    // The casts give the list one element type; the loop could not deduce it from two different
    // pointers.
    for (QWidget* w : {static_cast<QWidget*>(title), static_cast<QWidget*>(subtitle)})
        w->setAttribute(Qt::WA_TranslucentBackground);
    auto* picture = DialogControl<CZTLStatic>(dialog, kOptionsPicture, nullptr);
    picture->SetPng(pictureId);
    picture->setFixedSize(kPictureSize, kPictureSize);
    auto* texts = new QVBoxLayout();
    texts->addWidget(title);
    texts->addWidget(subtitle);
    auto* band = new QHBoxLayout();
    band->addWidget(picture);
    // The stretch of 1 hands the spare width to the texts, as the picture's size is fixed.
    band->addLayout(texts, 1);
    layout.addLayout(band);
}

QGridLayout* AddOptionsGroup(CZTLDialog& dialog, QBoxLayout& layout, const char* titleKey)
{
    auto* box = new QVBoxLayout();
    auto* title = new QLabel(QString::fromStdString(SimulatorText(titleKey)), &dialog);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    auto* line = new QFrame(&dialog);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    box->addWidget(title);
    box->addWidget(line);
    auto* grid = new QGridLayout();
    grid->setContentsMargins(12, 0, 0, 6);
    box->addLayout(grid);
    layout.addLayout(box);
    // The grid already belongs to the dialog's layout, so the caller fills it but must not delete
    // it.
    return grid;
}

int ReadEditNumber(const QString& text)
{
    const std::string s = QStringToUtf8(text);
    // Reading into 64 bits first lets the clamp work before the narrowing: "3000000000" gives
    // 2147483647, and "12ab" gives 12.
    const long long value = std::strtoll(s.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace ravelo
