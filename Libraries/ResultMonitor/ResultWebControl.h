#pragma once
// The "web" control: a web page on a pane, either by address (a web address, a "file:" address
// or a file beside the sequence) or as an HTML fragment the control wraps into a page of its own.
// Full screen, the page shows in a borderless browser window laid over the control's rectangle
// (no mouse pointer over it); the designer only draws the address or fragment as text.
//
// A fragment is written to one temporary page per control (mode 0600 in TMPDIR), rewritten at
// each reload and deleted with the control.
//
// Thread: the GUI thread.

#include <memory>
#include <string>

#include "Libraries/ResultMonitor/ResultControl.h"
#include "console/browser/DHtmlDialog.h"

namespace ravelo {

class CResultWebDialog : public CDHtmlDialog {
public:
    explicit CResultWebDialog(QWidget* parent) : CDHtmlDialog(parent) {}

protected:
    void OnDocumentComplete(const std::string& url) override;
};

class CResultWebControl : public CResultControl {
public:
    enum EWebMode : int { kAddress = 0, kCode = 1 };

    CResultWebControl(CResultTheme* theme, CRMComm* comm, QObject* window);
    ~CResultWebControl() override;

    // After reading, Reload.
    void Serialize(CXmlDocument& document, bool load) override;
    void AddPropertyPages(std::vector<EResultPage>& pages) override { pages.push_back(EResultPage::kWebStyle); }
    std::string GetElementName() const override { return "web"; }
    void OnShow() override { ShowBrowser(); }
    void OnHide() override;
    void Draw(CDC* dc, const QRect& rect) override;
    bool HasContent() const override { return m_nMode == kCode ? !m_code.empty() : !m_url.empty(); }

    // Full screen only: the browser made at the first showing, then shown.
    void ShowBrowser();
    void Reload();

    // The page the wrapper makes of a fragment.
    static std::string WrapCode(const std::string& code);
    CResultWebDialog* GetBrowser() const { return m_pBrowser.get(); }
    const std::string& GetTempPage() const { return m_tempPage; }

    std::string m_url;
    std::string m_code;
    int m_nMode = kAddress;
    bool m_bLocalUrl = false;

private:
    // The browser's place: the control's rectangle in the sequence window.
    void PlaceBrowser();
    bool WriteTempPage(const std::string& page);

    std::unique_ptr<CResultWebDialog> m_pBrowser;
    std::string m_tempPage;
};

}  // namespace ravelo
