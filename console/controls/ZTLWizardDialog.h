#pragma once
// The frame of every console wizard: a header band with picture, title and subtitle, one page
// dialog at a time over the page frame, and Back, Next (Finish, OK) and Cancel. The frame moves
// only as its pages allow: skipped pages are passed over both ways, a page may advance by itself
// (polled every 100 ms), and the close box closes only where the page finishes or allows cancel.
// GUI thread only.

#include <memory>
#include <string>
#include <vector>

#include "console/controls/ZTLDialog.h"

class QTimer;

namespace ravelo {

class CZTLWizardDialog;

class CZTLWizardPageCallback : public CZTLDialog {
public:
    CZTLWizardPageCallback(unsigned templateId, QWidget* parent) : CZTLDialog(templateId, parent) {}

    // The value the wizard's pages share (its data or client), set before the page is made.
    virtual void SetContext(void* context) { m_pContext = context; }
    virtual void SetWizard(CZTLWizardDialog* wizard) { m_pWizard = wizard; }
    virtual bool IsSkipped() { return false; }
    virtual void Activate(bool active) = 0;
    virtual bool Validate() { return true; }
    virtual bool CanGoBack() = 0;
    virtual bool CanGoNext() = 0;
    virtual bool CanCancel() = 0;
    virtual bool IsFinish() { return false; }
    virtual bool AutoAdvance() { return false; }
    virtual std::string GetTitle() = 0;
    virtual std::string GetSubtitle() = 0;

    // Enter and Esc in a page act as the wizard's Next and Cancel.
    void OnOK() override;
    void OnCancel() override;

protected:
    CZTLWizardDialog* m_pWizard = nullptr;
    void* m_pContext = nullptr;
};

class CZTLWizardDialog : public CZTLDialog {
public:
    static constexpr unsigned TEMPLATE_ID = 15007;
    static constexpr int ID_SUBTITLE = 15000;
    static constexpr int ID_TITLE = 15001;
    static constexpr int ID_PICTURE = 15002;
    static constexpr int ID_NEXT = 15003;
    static constexpr int ID_PAGE_FRAME = 15004;
    static constexpr int ID_BACK = 15005;
    static constexpr int ID_HEADER = 15006;
    static constexpr unsigned TIMER_ID = 0xCAFECAFE;
    static constexpr int TIMER_MS = 100;

    explicit CZTLWizardDialog(QWidget* parent = nullptr);
    ~CZTLWizardDialog() override;

    // Takes the page (a child of this frame) and places it over the page frame.
    void AddPage(CZTLWizardPageCallback* page);
    // button: the operator pressed Next (a page advancing by itself passes false).
    void Next(bool button);
    void Back();
    void ShowCurrentPage();
    void UpdateButtons();

    int GetCurrentIndex() const { return m_nCurrent; }
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CZTLWizardPageCallback* GetCurrentPage() const;

    bool OnInitDialog() override;

protected:
    virtual void CreatePages() = 0;
    // For a wizard whose pages use its own members: its destructor deletes the pages while those
    // members still live (the frame's own destructor runs after them).
    void DeletePages();
    void closeEvent(QCloseEvent* event) override;

private:
    void OnTimer();

    std::vector<std::unique_ptr<CZTLWizardPageCallback>> m_pages;
    int m_nCurrent = 0;
    QTimer* m_timer = nullptr;  // child: the 100 ms poll
};

}  // namespace ravelo
