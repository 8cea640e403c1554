#include "Libraries/Printing/OwnFontDialog.h"

#include <algorithm>
#include <cmath>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "console/controls/FontConversion.h"
#include "framework/kernel/TextConversion.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

struct ScriptCharset {
    const char* script;
    uint8_t charset;
};

constexpr ScriptCharset kScripts[] = {
    {"Ansi", 0},        {"Western", 0},   {"Default", 1},      {"Symbol", 2},           {"MAC", 77},
    {"Shift Jis", 128}, {"Hangul", 129},  {"Johab", 130},      {"Gb2312", 134},         {"Chinese Big5", 136},
    {"Greek", 161},     {"Turkish", 162}, {"Vietnamese", 163}, {"Hebrew", 177},         {"Arabic", 178},
    {"Baltic", 186},    {"Russian", 204}, {"Thai", 222},       {"Eastern Europe", 238}, {"OEM", 255},
    {"OEM/DOS", 255},
};

// The text of a list, its selected item when the text is empty, else the fallback.
QString ListText(const QComboBox& list, const char* fallback)
{
    QString text = list.currentText();
    if (text.isEmpty() && list.currentIndex() >= 0)
        text = list.itemText(list.currentIndex());
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

template <typename T>
T* Named(T* control, int id)
{
    control->setObjectName(QString::number(id));
    return control;
}

}  // namespace

COwnFontDialog::COwnFontDialog(const LOGFONTW* font, uint32_t flags, void* printerDc, QWidget* parent)
    : CUTF8Dialog(parent), m_initial(font != nullptr ? *font : LOGFONTW())
{
    (void)flags;
    (void)printerDc;
    if (font != nullptr)
        m_faceName = WideStringToUtf8(font->lfFaceName);
    auto* grid = new QGridLayout(this);
    auto* faceLabel = new QLabel(QStringLiteral("&Font:"), this);
    auto* sizeLabel = new QLabel(QStringLiteral("&Size:"), this);
    grid->addWidget(faceLabel, 0, 0);
    grid->addWidget(sizeLabel, 0, 1);
    m_faces = Named(new QComboBox(this), kFaceList);
    m_faces->setEditable(true);
    m_faces->setMinimumWidth(220);
    grid->addWidget(m_faces, 1, 0);
    m_sizes = Named(new QComboBox(this), kSizeList);
    m_sizes->setEditable(true);
    grid->addWidget(m_sizes, 1, 1);
    faceLabel->setBuddy(m_faces);
    sizeLabel->setBuddy(m_sizes);
    m_scripts = Named(new QComboBox(this), kScriptList);
    m_scripts->hide();
    auto* group = Named(new QGroupBox(QStringLiteral("Sample"), this), kSampleGroup);
    auto* groupLayout = new QVBoxLayout(group);
    m_sample = Named(new QLabel(group), kSample);
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setMinimumHeight(60);
    groupLayout->addWidget(m_sample);
    grid->addWidget(group, 2, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 3, 0, 1, 2);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(kSampleDelayMs);
    connect(m_timer, &QTimer::timeout, this, [this] { UpdateSample(); });
    // A selection change or typing in a list: the sample follows once the changes pause.
    for (QComboBox* list : {m_faces, m_sizes, m_scripts})
        connect(list, &QComboBox::currentTextChanged, this, [this] {
            if (m_initialised)
                m_timer->start();
        });
}

uint8_t COwnFontDialog::CharsetOfScript(const std::string& script)
{
    for (const ScriptCharset& entry : kScripts)
        if (CompareNoCase(script, entry.script) == 0)
            return entry.charset;
    return 1;
}

bool COwnFontDialog::HasRegularFace(const QString& family)
{
    const QStringList styles = QFontDatabase::styles(family);
    return std::any_of(styles.begin(), styles.end(), [&family](const QString& style) {
        return !QFontDatabase::italic(family, style) && QFontDatabase::weight(family, style) <= 500;
    });
}

void COwnFontDialog::Initialise()
{
    if (m_initialised)
        return;
    setWindowTitle(QString::fromStdString(m_title));
    for (const QString& family : QFontDatabase::families())
        if (HasRegularFace(family))
            m_faces->addItem(family);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        if ((m_sizeMin == 0 || size >= m_sizeMin) && (m_sizeMax == 0 || size <= m_sizeMax))
            m_sizes->addItem(QString::number(size));
    for (const ScriptCharset& entry : kScripts)
        if (m_scripts->findText(QString::fromLatin1(entry.script)) < 0)
            m_scripts->addItem(QString::fromLatin1(entry.script));
    m_scripts->setCurrentText(QStringLiteral("Western"));
    int face = m_faces->findText(QString::fromStdString(m_faceName), Qt::MatchFixedString);
    if (face < 0 && m_faces->count() > 0)
        face = 0;
    m_faces->setCurrentIndex(face);
    int points = 10;
    if (m_initial.lfHeight != 0)
        points = static_cast<int>(std::lround(std::abs(m_initial.lfHeight) * 72.0 / logicalDpiY()));
    m_sizes->setCurrentText(QString::number(points));
    UpdateSample();
    m_initialised = true;
    m_timer->start();
}

void COwnFontDialog::SetSizeLimits(int minimum, int maximum)
{
    m_sizeMin = minimum;
    m_sizeMax = maximum;
}

void COwnFontDialog::accept()
{
    bool ok = false;
    const int size = ListText(*m_sizes, "10").toInt(&ok);
    if (!ok || size <= 0 || (m_sizeMin != 0 && size < m_sizeMin) || (m_sizeMax != 0 && size > m_sizeMax)) {
        const int low = m_sizeMin != 0 ? m_sizeMin : 1;
        const int high = m_sizeMax != 0 ? m_sizeMax : 1638;
        platform::ShowMessageBox(
            this, "Size must be between " + std::to_string(low) + " and " + std::to_string(high) + " points.", m_title,
            MB_OK | MB_ICONWARNING);
        m_sizes->setFocus();
        return;
    }
    CUTF8Dialog::accept();
}

int COwnFontDialog::DoModal()
{
    Initialise();
    return exec();
}

LOGFONTW COwnFontDialog::CurrentFont() const
{
    LOGFONTW font;
    const QString face = ListText(*m_faces, "Courier New");
    const int size = ListText(*m_sizes, "10").toInt();
    font.lfHeight = -static_cast<int32_t>(std::lround(size * logicalDpiY() / 72.0));
    font.lfWeight = 400;
    font.lfCharSet = CharsetOfScript(ListText(*m_scripts, "Western").toStdString());
    font.lfFaceName = face.left(static_cast<qsizetype>(kFaceNameMax)).toStdU16String();
    return font;
}

void COwnFontDialog::UpdateSample()
{
    m_timer->stop();
    m_sampleFont = CurrentFont();
    ++m_sampleUpdates;
    m_sample->setFont(FontFromLogFont(m_sampleFont));
    m_sample->setText(QString::fromStdString(m_sampleText));
}

void COwnFontDialog::GetCurrentFont(LOGFONTW* font) const
{
    if (font != nullptr)
        *font = CurrentFont();
}

}  // namespace ravelo
