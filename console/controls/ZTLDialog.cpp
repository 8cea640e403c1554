/*
 * Builds dialogs from builders registered by template id, translates their texts, runs them
 * modally and keeps their placement in the profile. DoModal and Create both go through Initialise,
 * which runs the builder once and then the virtual OnInitDialog, whose base version translates the
 * controls. While a modal run lasts, the dialog stands in a shared list that CloseAllModalDialogs
 * walks from the newest back. That call and DoModal work together through m_closedFromOutside,
 * m_cancelAfterLoop and m_loopLevel, which decide the result and when OnCancel runs.
 */
#include "console/controls/ZTLDialog.h"

#include <algorithm>
#include <map>

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QGroupBox>
#include <QScreen>
#include <QThread>

#include "console/controls/Profile.h"
#include "console/controls/ZTLButton.h"
#include "framework/kernel/Languages.h"

namespace ravelo {

namespace {

// A function-local static, built at first use, so a builder may also be registered from another
// file's static initialiser, whatever order those run in.
std::map<unsigned, DialogTemplateBuilder>& Templates()
{
    static std::map<unsigned, DialogTemplateBuilder> templates;
    return templates;
}

// In order of opening, the newest last. The pointers are not owned: DoModal adds and removes its
// dialog, and the destructor removes one that goes earlier.
std::vector<CZTLDialog*>& OpenModalDialogs()
{
    static std::vector<CZTLDialog*> dialogs;
    return dialogs;
}

std::string Translate(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

}  // namespace

void RegisterDialogTemplate(unsigned templateId, DialogTemplateBuilder builder)
{
    Templates()[templateId] = std::move(builder);
}

// Four horizontal units are one average character width and eight vertical units one character
// height. With a width of 7 and a height of 16, x = 10 gives 10 * 7 / 4 = 17 (truncated) and cy =
// 14 gives 28.
QRect DialogUnits(const QWidget& dialog, int x, int y, int cx, int cy)
{
    const QFontMetrics metrics(dialog.font());
    const int bx = std::max(metrics.averageCharWidth(), 1);
    const int by = std::max(metrics.height(), 1);
    return QRect(x * bx / 4, y * by / 8, cx * bx / 4, cy * by / 8);
}

// An object name that is empty or no number leaves ok false and yields 0, which makes
// TranslateControls pass the widget over.
int GetControlId(const QWidget* widget)
{
    bool ok = false;
    const int id = widget->objectName().toInt(&ok);
    return ok ? id : 0;
}

QString GetControlText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    return {};
}

void SetControlText(QWidget* widget, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
}

// The row is returned without a place: the builder has to add it to the dialog's layout. The
// clicks call the virtual OnOK and OnCancel, so a derived dialog's overrides run.
QHBoxLayout* DialogOkCancel(CZTLDialog& dialog, bool withCancel)
{
    auto* row = new QHBoxLayout();
    row->addStretch();
    auto* ok = DialogControl<CZTLButton>(dialog, IDOK, "lgButton_OK");
    ok->setDefault(true);
    ok->setMinimumWidth(80);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog] { dialog.OnOK(); });
    row->addWidget(ok);
    if (withCancel) {
        auto* cancel = DialogControl<CZTLButton>(dialog, IDCANCEL, "lgButton_Cancel");
        cancel->setMinimumWidth(80);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.OnCancel(); });
        row->addWidget(cancel);
    }
    return row;
}

CZTLDialog::CZTLDialog(unsigned templateId, QWidget* parent) : CUTF8Dialog(parent), m_nTemplateId(templateId) {}

CZTLDialog::~CZTLDialog()
{
    auto& open = OpenModalDialogs();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

bool CZTLDialog::Initialise()
{
    if (m_initialised)
        return true;
    // Set before the builder runs, so a nested call cannot build the controls twice. Later calls
    // return true whatever OnInitDialog returned the first time.
    m_initialised = true;
    const auto builder = Templates().find(m_nTemplateId);
    if (builder != Templates().end())
        builder->second(*this);
    return OnInitDialog();
}

bool CZTLDialog::Create() { return Initialise(); }

void CZTLDialog::ShowBesideModal()
{
    QWidget* before = QApplication::activeWindow();
    show();
    if (QApplication::activeModalWidget() != nullptr && before != nullptr && before != this) {
        before->raise();
        before->activateWindow();
        setEnabled(true);
    }
}

int CZTLDialog::DoModal()
{
    if (m_initialised && m_initEveryOpen)
        OnInitDialog();
    else
        Initialise();
    auto& open = OpenModalDialogs();
    open.push_back(this);
    m_closedFromOutside = false;
    m_cancelAfterLoop = false;
    // loopLevel() counts the loops already running and exec() adds one: opened from the main loop
    // alone (1), the dialog's own level is 2.
    m_loopLevel = QThread::currentThread()->loopLevel() + 1;
    const int result = exec();
    const auto entry = std::find(open.begin(), open.end(), this);
    if (entry != open.end())
        open.erase(entry);
    // CloseAllModalDialogs put this off while a nested loop was running; that loop and the code
    // that waited on it have returned by now. The result stays the one exec() gave.
    if (m_cancelAfterLoop) {
        m_cancelAfterLoop = false;
        OnCancel();
    }
    return result;
}

bool CZTLDialog::OnInitDialog()
{
    setProperty("templateId", m_nTemplateId);
    TranslateControls();
    return true;
}

void CZTLDialog::CloseAllModalDialogs()
{
    // A copy: each dialog leaves the list only when its own DoModal returns.
    const std::vector<CZTLDialog*> open = OpenModalDialogs();
    // An example: main loop 1, dialog A 2, a question opened from A 3. Called inside the question,
    // level is 3, above A's 2, so A's OnCancel waits; called from A's own loop, level is 2 and
    // OnCancel runs at once.
    const int level = QThread::currentThread()->loopLevel();
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        CZTLDialog* dialog = *it;
        // Set first, because done() reads it and turns whatever result OnCancel passes into
        // IDCANCEL.
        dialog->m_closedFromOutside = true;
        // Its OnOK or Next may wait under a question: what they use stays until they have returned,
        // and its OnCancel runs once its own loop has (in DoModal).
        if (level > dialog->m_loopLevel)
            dialog->m_cancelAfterLoop = true;
        else
            dialog->OnCancel();
        // Needed as well as OnCancel, which may have been put off or overridden without ending the
        // dialog.
        dialog->done(IDCANCEL);
    }
}

void CZTLDialog::done(int result) { CUTF8Dialog::done(m_closedFromOutside ? IDCANCEL : result); }

bool CZTLDialog::ClosedFromOutside(const QWidget* widget)
{
    const QWidget* window = widget != nullptr ? widget->window() : nullptr;
    const auto* dialog = dynamic_cast<const CZTLDialog*>(window);
    return dialog != nullptr && dialog->m_closedFromOutside;
}

const std::vector<CZTLDialog*>& CZTLDialog::GetOpenModalDialogs() { return OpenModalDialogs(); }

void CZTLDialog::TranslateControls()
{
    SetWindowTextUTF8(Translate(QStringToUtf8(windowTitle())).c_str());
    // Direct children only: a control whose parent is a group box is not reached by this loop.
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow() || GetControlId(widget) == 0)
            continue;
        const QString text = GetControlText(widget);
        if (text.startsWith(QLatin1String("lg")) || text.startsWith(QLatin1String("oobe"))) {
            QString key = text;
            // The key is looked up without its colon, which is put back after the translation:
            // "lgName:" looks up "lgName" and shows the translated text followed by ":".
            const qsizetype colon = key.indexOf(QLatin1Char(':'));
            if (colon >= 0)
                key.remove(colon, 1);
            QString shown = Utf8ToQString(Translate(QStringToUtf8(key)));
            if (colon >= 0)
                shown += QLatin1Char(':');
            SetControlText(widget, shown);
        } else if (text.startsWith(QLatin1String("<a>"))) {
            QString key = text.mid(3);
            const qsizetype end = key.indexOf(QLatin1String("</a>"));
            if (end >= 0)
                key.remove(end, 4);
            const std::string translated = g_pLanguages != nullptr
                                               ? g_pLanguages->TranslateFormat(std::string_view(QStringToUtf8(key)))
                                               : QStringToUtf8(key);
            // The platform's buffer held 1024 characters.
            SetControlText(widget,
                           (QLatin1String("<a>") + Utf8ToQString(translated) + QLatin1String("</a>")).left(1023));
        }
    }
}

void CZTLDialog::SavePlacement(const std::string& name)
{
    const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
    CProfile& profile = AppProfile();
    profile.WriteProfileInt("Window", name + "Top", r.top());
    profile.WriteProfileInt("Window", name + "Left", r.left());
    // Bottom and Right are stored one past the last pixel, unlike QRect::bottom(): top 100 and
    // height 50 store 150, from which RestorePlacement gets 50 again.
    profile.WriteProfileInt("Window", name + "Bottom", r.top() + r.height());
    profile.WriteProfileInt("Window", name + "Right", r.left() + r.width());
}

void CZTLDialog::RestorePlacement(const std::string& name, bool positionOnly)
{
    const QRect current = geometry();
    const int width = current.width();
    const int height = current.height();
    CProfile& profile = AppProfile();
    const int top = profile.GetProfileInt("Window", name + "Top", current.top());
    const int left = profile.GetProfileInt("Window", name + "Left", current.left());
    int bottom = top + height;
    int right = left + width;
    if (!positionOnly) {
        bottom = profile.GetProfileInt("Window", name + "Bottom", current.top() + height);
        right = profile.GetProfileInt("Window", name + "Right", current.left() + width);
    }
    const QScreen* screen = QApplication::primaryScreen();
    const QSize largest = screen != nullptr ? screen->virtualSize() : QSize(1024, 768);
    // On a 1920 by 1080 desktop this spans 40 to 1880 and 40 to 1040, so a dialog with only its
    // outer edge on the screen counts as lost: a stored left of 1900 fails.
    const QRect visible(QPoint(40, 40), QPoint(largest.width() - 40, largest.height() - 40));
    const QRect restored(QPoint(left, top), QSize(right - left, bottom - top));
    if (restored.intersects(visible)) {
        setGeometry(restored);
        return;
    }
    // A stored place off every screen is not used: the dialog is centred on its parent.
    const QWidget* parent = parentWidget();
    const QRect around = parent != nullptr ? parent->frameGeometry() : QRect(QPoint(0, 0), largest);
    setGeometry(QRect(QPoint(around.center().x() - width / 2, around.center().y() - height / 2), QSize(width, height)));
}

}  // namespace ravelo
