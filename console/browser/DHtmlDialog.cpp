#include "console/browser/DHtmlDialog.h"

#if defined(RAVELO_BROWSER_PLACEHOLDER)
#include <QTimer>
#else
#include <QFileInfo>
#include <QShowEvent>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#endif

namespace ravelo {

#if defined(RAVELO_BROWSER_PLACEHOLDER)

CDHtmlDialog::CDHtmlDialog(QWidget* parent) : QLabel(parent)
{
    setWindowFlags(parent != nullptr ? Qt::Widget : Qt::Tool | Qt::FramelessWindowHint);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setFrameShape(QFrame::Box);
    hide();
}

CDHtmlDialog::~CDHtmlDialog() { *m_pAlive = false; }

void CDHtmlDialog::Navigate(const std::string& url)
{
    m_location = url;
    const unsigned navigation = ++m_nNavigation;
    setText(QStringLiteral("Web page (not shown in this build):\n%1").arg(QString::fromStdString(url)));
    QTimer::singleShot(0, this, [this, alive = m_pAlive, navigation] {
        if (!*alive || navigation != m_nNavigation)
            return;
        m_text.clear();
        ++m_nLoads;
        OnDocumentComplete(m_location);
    });
}

void CDHtmlDialog::RunScript(const QString&) {}

#else

// Asks the window before each navigation.
class CDHtmlDialog::CPage : public QWebEnginePage {
public:
    explicit CPage(CDHtmlDialog& view) : QWebEnginePage(&view), m_view(view) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        return m_view.OnBeforeNavigate(url.toString().toStdString());
    }

private:
    CDHtmlDialog& m_view;
};

CDHtmlDialog::CDHtmlDialog(QWidget* parent) : QWebEngineView(parent)
{
    setWindowFlags(parent != nullptr ? Qt::Widget : Qt::Tool | Qt::FramelessWindowHint);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

CDHtmlDialog::~CDHtmlDialog() { *m_pAlive = false; }

void CDHtmlDialog::showEvent(QShowEvent* event)
{
    // Before the view's own handling, which tells the page it is shown (and would make a default one).
    if (!m_bEngine) {
        MakeEngine();
        if (m_bKept)
            Load();
    }
    QWebEngineView::showEvent(event);
}

void CDHtmlDialog::MakeEngine()
{
    m_bEngine = true;
    setPage(new CPage(*this));
    QWebEngineSettings* options = settings();
    // A failed load shows this window's own error page, not the engine's.
    options->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    options->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    options->setDefaultTextEncoding(QStringLiteral("utf-8"));
    QObject::connect(page(), &QWebEnginePage::loadingChanged, this,
                     [this](const QWebEngineLoadingInfo& info) { LoadingChanged(info); });
}

void CDHtmlDialog::Navigate(const std::string& url)
{
    m_location = url;
    if (m_bEngine)
        Load();
    else
        m_bKept = true;
}

void CDHtmlDialog::Load()
{
    const std::string& url = m_location;
    ++m_nNavigation;
    m_bErrorPage = false;
    const QUrl address(QString::fromStdString(url));
    QUrl target;
    if (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https")) {
        target = address;
    } else {
        // Addresses of files are taken as written (a path with spaces, not percent-encoded, as the
        // sequence's folder gives it); an encoded one is decoded when the plain reading finds
        // nothing.
        QString path = QString::fromStdString(url);
        if (path.startsWith(QLatin1String("file://")))
            path = path.mid(7);
        else if (path.startsWith(QLatin1String("file:")))
            path = path.mid(5);
        if (!QFileInfo(path).isFile())
            path = QUrl::fromPercentEncoding(path.toUtf8());
        const QFileInfo file(path);
        if (!file.isFile() || !file.isReadable()) {
            ShowError(QStringLiteral("The file cannot be read."));
            return;
        }
        target = QUrl::fromLocalFile(file.absoluteFilePath());
    }
    // The same address again (a rewritten page, a live page) is read anew, not from a cache.
    if (target == QWebEngineView::url())
        triggerPageAction(QWebEnginePage::ReloadAndBypassCache);
    else
        load(target);
}

void CDHtmlDialog::RunScript(const QString& script)
{
    if (m_bEngine)
        page()->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

void CDHtmlDialog::LoadingChanged(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        ReadText();
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // Also an HTTP error status: the server's page for it is not shown.
        if (!m_bErrorPage)
            ShowError(info.errorString());
        break;
    default:
        // Started, or stopped for a newer navigation.
        break;
    }
}

void CDHtmlDialog::ShowError(const QString& reason)
{
    ++m_nNavigation;
    m_bErrorPage = true;
    setHtml(QStringLiteral("<html><body><h3>This page cannot be shown</h3><p>%1</p><p>%2</p></body></html>")
                .arg(QString::fromStdString(m_location).toHtmlEscaped(), reason.toHtmlEscaped()));
}

void CDHtmlDialog::ReadText()
{
    page()->toPlainText([this, alive = m_pAlive, navigation = m_nNavigation](const QString& text) {
        if (!*alive || navigation != m_nNavigation)
            return;
        m_text = text.toStdString();
        ++m_nLoads;
        OnDocumentComplete(m_location);
    });
}

#endif

}  // namespace ravelo
