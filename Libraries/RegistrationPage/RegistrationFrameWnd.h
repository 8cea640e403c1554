#pragma once
// The registration page's working area: the event pane and the registration view side by side in
// a splitter whose layout lasts in the profile ("Modules\ResultPage"/"EventSplitter"). The page's
// item selection reaches both panes through it; the event pane's selection goes to the page.
//
// Thread: the GUI thread.
#include <cstdint>
#include <functional>

#include <QWidget>

namespace ravelo {

class CBaseEvent;
class CBaseModule;
class CEventView;
class CRMComm;
class CRegistrationView;
class CZTLSplitterWnd;

class CRegistrationFrameWnd : public QWidget {
public:
    static constexpr int kSplitterId = 0xE900;
    static constexpr unsigned kSplitterCursor = 10014;
    static constexpr const char* kSection = "Modules\\ResultPage";
    static constexpr const char* kSplitterKey = "EventSplitter";
    static constexpr int kDefaultPaneSize = 200;

    // The page gets the event pane's selection, posted, through onSelect.
    CRegistrationFrameWnd(CBaseModule* module, CRMComm* comm, QWidget* page, std::function<void(uint32_t)> onSelect);
    // Keeps the splitter's layout.
    ~CRegistrationFrameWnd() override;

    void SelectEvent(CBaseEvent* event);
    void SelectItem(uint32_t id);
    void SwitchView();
    void Print();
    void ExportCompetitors();

    CZTLSplitterWnd* GetSplitter() const { return m_splitter; }
    CEventView* GetEventView() const { return m_eventView; }
    CRegistrationView* GetRegistrationView() const { return m_registrationView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CZTLSplitterWnd* m_splitter = nullptr;  // child
    // Owned by the splitter.
    CEventView* m_eventView = nullptr;
    CRegistrationView* m_registrationView = nullptr;
};

}  // namespace ravelo
