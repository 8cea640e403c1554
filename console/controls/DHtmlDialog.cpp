/*
 * Shows one HTML page at a time, read from a local file or fetched over the network. Navigate
 * first drops any request still running, then either loads the file at once or leaves the rest to
 * the reply's finished handler. Success and failure both end in Loaded, which counts the page and
 * calls OnDocumentComplete with the address last asked for.
 */
#include "console/controls/DHtmlDialog.h"

#include <utility>

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace ravelo {

CDHtmlDialog::CDHtmlDialog(QWidget* parent) : QTextBrowser(parent)
{
    setWindowFlags(parent != nullptr ? Qt::Widget : Qt::Tool | Qt::FramelessWindowHint);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A clicked link does not change the page by itself; pages change through Navigate.
    setOpenLinks(false);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

CDHtmlDialog::~CDHtmlDialog()
{
    if (m_pPending != nullptr) {
        // Disconnecting comes before abort(), because abort() emits finished and would run the
        // handler on an object being destroyed.
        m_pPending->disconnect();
        m_pPending->abort();
        m_pPending->deleteLater();
    }
}

void CDHtmlDialog::Navigate(const std::string& url)
{
    m_location = url;
    if (m_pPending != nullptr) {
        QNetworkReply* old = std::exchange(m_pPending, nullptr);
        old->disconnect();
        old->abort();
        old->deleteLater();
    }
    const QUrl address(QString::fromStdString(url));
    if (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https")) {
        if (m_pNetwork == nullptr)
            m_pNetwork = new QNetworkAccessManager(this);
        m_pPending = m_pNetwork->get(QNetworkRequest(address));
        QObject::connect(m_pPending, &QNetworkReply::finished, this, [this] {
            // m_pPending is cleared before Loaded runs, so an OnDocumentComplete that calls
            // Navigate does not abort this finished reply.
            QNetworkReply* reply = std::exchange(m_pPending, nullptr);
            reply->deleteLater();
            if (reply->error() != QNetworkReply::NoError) {
                ShowError(reply->errorString());
                return;
            }
            document()->setBaseUrl(reply->url());
            setHtml(QString::fromUtf8(reply->readAll()));
            Loaded();
        });
        return;
    }
    // Addresses of files are taken as written (a path with spaces, not percent-encoded, as the
    // sequence's folder gives it); an encoded one is decoded when the plain reading finds nothing.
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
    const QUrl source = QUrl::fromLocalFile(file.absoluteFilePath());
    // setSource does not read a page again when its address is already the current one, hence
    // reload.
    if (source == this->source())
        reload();
    else
        setSource(source, QTextDocument::HtmlResource);
    Loaded();
}

void CDHtmlDialog::ShowError(const QString& reason)
{
    // Clearing the source makes the next Navigate to the same file go through setSource, not
    // reload.
    setSource(QUrl());
    // Both values go in with one arg call, so the "%20" of an encoded address is not taken for a
    // place marker.
    setHtml(QStringLiteral("<html><body><h3>This page cannot be shown</h3><p>%1</p><p>%2</p></body></html>")
                .arg(QString::fromStdString(m_location).toHtmlEscaped(), reason.toHtmlEscaped()));
    Loaded();
}

void CDHtmlDialog::Loaded()
{
    ++m_nLoads;
    OnDocumentComplete(m_location);
}

}  // namespace ravelo
