/*
 * Lays out and prepares the designer's small dialogs in two phases. While a template is built,
 * AddDesignerHeader sets the dialog's column and AddDesignerBody closes it with the group and
 * buttons, with language keys standing in as texts. When the dialog opens, TranslateDesignerTexts
 * replaces those keys, and only then should real data go into the controls. The themeentry
 * functions apply the same two phases to one kind of dialog, Build first and Init after it, and
 * find their controls again by id.
 */
#include "Libraries/ResultMonitor/DesignerDialog.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/ResultMonitorLanguageTexts.h"
#include "Libraries/ResultMonitor/ResultTexts.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLDialog.h"
#include "console/controls/ZTLStatic.h"
#include "platform/MessageBox.h"

namespace ravelo {

// The returned layout is already installed on the dialog, and a widget takes only one, so call
// this once per dialog and add further content to the result.
QVBoxLayout* AddDesignerHeader(CZTLDialog& d, int titleId, const char* titleKey, int subtitleId,
                               const char* subtitleKey)
{
    auto* column = new QVBoxLayout(&d);
    column->setContentsMargins(0, 0, 0, 8);
    auto* band = new QWidget(&d);
    // A plain child widget does not paint its own background, so without this the white set in the
    // palette would not show.
    band->setAutoFillBackground(true);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);
    auto* header = new QHBoxLayout(band);
    auto* picture = DialogControl<CZTLStatic>(d, kDesignerHeaderPicture);
    // Moving a control into the band does not hide it from lookups by id, since findChild searches
    // the whole tree below the dialog.
    picture->setParent(band);
    picture->setFixedSize(48, 48);
    header->addWidget(picture);
    auto* title = DialogControl<CZTLStatic>(d, titleId, titleKey);
    title->setParent(band);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    if (subtitleKey == nullptr) {
        header->addWidget(title, 1);
    } else {
        auto* texts = new QVBoxLayout;
        texts->addWidget(title);
        auto* subtitle = DialogControl<CZTLStatic>(d, subtitleId, subtitleKey);
        subtitle->setParent(band);
        texts->addWidget(subtitle);
        header->addLayout(texts, 1);
    }
    column->addWidget(band);
    auto* line = new QFrame(&d);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    return column;
}

void AddDesignerBody(CZTLDialog& d, QVBoxLayout* column, QGroupBox* group)
{
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 4);
    body->addWidget(group);
    column->addLayout(body);
    auto* buttons = DialogOkCancel(d);
    buttons->setContentsMargins(10, 0, 10, 0);
    column->addLayout(buttons);
}

// Must run before user data is loaded: a control text starting with "lg" counts as a key, so a
// name that happens to begin that way would be looked up too. The window title is not touched, as
// only child widgets are visited.
void TranslateDesignerTexts(CZTLDialog& d)
{
    for (QWidget* widget : d.findChildren<QWidget*>()) {
        const QString text = GetControlText(widget);
        if (text.startsWith(QLatin1String("lg")))
            SetControlText(widget, Utf8ToQString(DesignerText(QStringToUtf8(text))));
    }
    // Group titles are passed on without the prefix test, so a title that is not a key reaches
    // DesignerText as well.
    for (QGroupBox* group : d.findChildren<QGroupBox*>())
        group->setTitle(Utf8ToQString(DesignerText(QStringToUtf8(group->title()))));
}

namespace themeentry {

namespace {

// Gives a widget without a clicked signal a left-click action. A handled release is swallowed, so
// the watched widget never receives it; other events go on as usual.
class CClickFilter : public QObject {
public:
    CClickFilter(QObject* parent, std::function<void()> onClick) : QObject(parent), m_onClick(std::move(onClick)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_onClick();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onClick;
};

// Finds the edit that Build created; in a dialog laid out otherwise this is null, and the callers
// use it untested.
QLineEdit* NameEdit(const CZTLDialog& d) { return d.findChild<QLineEdit*>(QString::number(kName)); }

}  // namespace

// The caller creates the sample, and setParent hands it to the group, which then deletes it. Its
// object name must already be its id as a number, because Init looks it up that way.
void Build(CZTLDialog& d, const char* titleKey, const char* headerKey, const char* hintKey, QWidget* sample)
{
    d.setWindowTitle(QString::fromLatin1(titleKey));
    QVBoxLayout* column = AddDesignerHeader(d, 19512, headerKey);
    auto* group = new QGroupBox(QStringLiteral("lgLabel_General"), &d);
    auto* grid = new QGridLayout(group);
    grid->addWidget(DialogControl<CZTLStatic>(d, 19538, "lgLabel_Name:"), 0, 0);
    auto* name = DialogControl<CUTF8Edit>(d, kName);
    name->setMinimumWidth(220);
    grid->addWidget(name, 0, 1);
    sample->setParent(group);
    sample->setMinimumHeight(60);
    sample->setCursor(Qt::PointingHandCursor);
    grid->addWidget(sample, 1, 0, 1, 2);
    auto* hint = DialogControl<CZTLStatic>(d, 19541, hintKey);
    hint->setParent(group);
    grid->addWidget(hint, 2, 0, 1, 2);
    AddDesignerBody(d, column, group);
}

// A null name means a new entry, whose edit stays writable. Call it once per opened dialog, since
// a second call would install a second filter and run onClick twice per click.
void Init(CZTLDialog& d, const std::string* name, unsigned headerPng, int sampleId, std::function<void()> onClick)
{
    TranslateDesignerTexts(d);
    if (name != nullptr) {
        NameEdit(d)->setText(Utf8ToQString(ShownName(*name)));
        NameEdit(d)->setReadOnly(true);
    }
    d.findChild<CZTLStatic*>(QString::number(kDesignerHeaderPicture))->SetPng(headerPng);
    QWidget* sample = d.findChild<QWidget*>(QString::number(sampleId));
    // The filter is a child of the sample and dies with it; whatever onClick captures must last as
    // long.
    sample->installEventFilter(new CClickFilter(sample, std::move(onClick)));
}

std::string TypedName(const CZTLDialog& d) { return StoredName(QStringToUtf8(NameEdit(d)->text())); }

// Leaves the dialog open for another try. Focus is set after the message box has closed, and with
// the whole name selected the next key typed replaces it.
void RefuseName(CZTLDialog& d)
{
    d.MessageBoxUTF8(TranslateKey("lgMsgGeneral_Invalid_Theme_Name").c_str(), QStringToUtf8(d.windowTitle()).c_str(),
                     MB_OK | MB_ICONWARNING);
    NameEdit(d)->setFocus();
    NameEdit(d)->selectAll();
}

}  // namespace themeentry

}  // namespace ravelo
