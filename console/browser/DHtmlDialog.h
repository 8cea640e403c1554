#pragma once
// A borderless window that shows one HTML page: the console's embedded browser, a Chromium view
// (Qt WebEngine). Pages come from "file:" addresses (pictures and style sheets beside them load
// too) or over the network for "http:" and "https:" addresses. A page that cannot be loaded shows
// an error page naming the address. Pages without a declared character set are read as UTF-8.
//
// A page counts as complete once it is loaded and its text has been read back from the engine,
// which answers asynchronously: the text is then there for a test to read.
//
// The engine's page (and with it Chromium's processes) is made when the window is first shown,
// itself or through a parent: a console page that is never opened costs nothing. Until then an
// address asked for is only kept, the last one wins, and it loads at the first showing.
//
// Under AddressSanitizer the window is a plain placeholder that names the page's address, and a
// page completes, without text, an event after it was asked for: Chromium's own allocations, made
// in the console's process, are reported by the leak check from modules already unloaded, which
// no suppression can name, so that build checks everything of the console but the engine.
//
// GUI thread only.

#include <memory>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define RAVELO_BROWSER_PLACEHOLDER 1
#include <QLabel>
#else
#include <QWebEngineView>
class QWebEngineLoadingInfo;
#endif

namespace ravelo {

#if defined(RAVELO_BROWSER_PLACEHOLDER)
using CDHtmlView = QLabel;
#else
using CDHtmlView = QWebEngineView;
#endif

class CDHtmlDialog : public CDHtmlView {
public:
    // Hidden at first.
    explicit CDHtmlDialog(QWidget* parent);
    ~CDHtmlDialog() override;

    // Loads the page of the address; it is complete some events later. The same address again
    // loads the page anew, past any cache. Before the first showing the address is only kept.
    void Navigate(const std::string& url);
    // The address of the page last asked for.
    const std::string& GetLocation() const { return m_location; }
    // The text of the page last completed.
    const std::string& GetPlainText() const { return m_text; }
    // Pages completed (error pages too) since the window was made.
    int GetLoadCount() const { return m_nLoads; }
    // Runs the script in the page last loaded, in a world of its own apart from the page's scripts.
    // Before the first showing there is no page: nothing runs.
    void RunScript(const QString& script);

protected:
    // A page is complete (also an error page).
    virtual void OnDocumentComplete(const std::string&) {}
    // Every navigation (this window's own loads, links, scripts) asks here before it starts; false
    // cancels it. The base follows every one.
    virtual bool OnBeforeNavigate(const std::string& /*url*/) { return true; }
#if !defined(RAVELO_BROWSER_PLACEHOLDER)
    void showEvent(QShowEvent* event) override;
#endif

private:
#if !defined(RAVELO_BROWSER_PLACEHOLDER)
    class CPage;

    void MakeEngine();
    void Load();
    void LoadingChanged(const QWebEngineLoadingInfo& info);
    void ShowError(const QString& reason);
    void ReadText();
#endif

    std::string m_location;
    std::string m_text;
    int m_nLoads = 0;
    // Which navigation an answer of the engine belongs to: answers for an older one are dropped.
    unsigned m_nNavigation = 0;
    bool m_bErrorPage = false;
#if !defined(RAVELO_BROWSER_PLACEHOLDER)
    // The page has been made (at the first showing).
    bool m_bEngine = false;
    // An address was asked for before that, to load then.
    bool m_bKept = false;
#endif
    // Cleared when the window goes: the engine may answer a text request after that.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};

}  // namespace ravelo
