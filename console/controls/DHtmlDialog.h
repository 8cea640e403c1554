#pragma once
// A borderless window that shows one HTML page: the console's embedded browser. Pages come from
// "file:" addresses (pictures and style sheets beside them load too) or, for "http:" and
// "https:" addresses, over the network (the page itself; its pictures only when they are local).
// It renders the HTML and CSS subset of QTextBrowser and runs no scripts: the pages of a result
// screen are the operator's own fragments and local pages. A page that cannot be loaded shows
// an error page naming the address. The rendered text is there for a test to read.
//
// GUI thread only.

#include <string>

#include <QTextBrowser>

class QNetworkAccessManager;
class QNetworkReply;

namespace ravelo {

class CDHtmlDialog : public QTextBrowser {
public:
    // Hidden at first.
    explicit CDHtmlDialog(QWidget* parent);
    ~CDHtmlDialog() override;

    // Shows the page of the address: at once for a file, once its answer is in for the network.
    // The same address again loads the page anew.
    void Navigate(const std::string& url);
    // The address of the page last asked for.
    const std::string& GetLocation() const { return m_location; }
    std::string GetPlainText() const { return toPlainText().toStdString(); }
    // Pages loaded (error pages too) since the window was made.
    int GetLoadCount() const { return m_nLoads; }

protected:
    // A page is shown (also an error page).
    virtual void OnDocumentComplete(const std::string&) {}

private:
    void Loaded();
    void ShowError(const QString& reason);

    std::string m_location;
    QNetworkAccessManager* m_pNetwork = nullptr;
    QNetworkReply* m_pPending = nullptr;
    int m_nLoads = 0;
};

}  // namespace ravelo
