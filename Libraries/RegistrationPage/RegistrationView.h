#pragma once
// The registration frame's right pane: the selected item's header, the search box and "Show
// All", the competitors of the selected run or group and its classes. The view observes the
// item's competitors so the item stays subscribed while it is shown. The list keys (Insert,
// Delete, Enter, Ctrl+A and their variants) act only while the competitor list has the focus.
//
// Thread: the GUI thread.
#include <cstdint>
#include <memory>
#include <string>

#include "console/controls/ZTLFormView.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CBaseModule;
class CClassListCtrl;
class CEventRunCompetitorListCtrl;
class CImageList;
class CRMComm;
class CRegistrationHeaderCtrl;
class CUTF8Button;
class CUTF8Edit;

class CRegistrationView : public CZTLFormView, public CCompetitorsObserver {
public:
    static constexpr unsigned kTemplateId = 10116;
    static constexpr int kSearchId = 10030;
    static constexpr int kShowAllId = 10034;
    static constexpr int kCompetitorListId = 10005;
    static constexpr int kClassListId = 10002;
    // The accelerators of table 10113.
    enum ECommand : unsigned {
        kNewCompetitor = 35000,
        kRemoveCompetitors = 35001,
        kEditCompetitors = 35002,
        kSelectAll = 35003,
    };

    explicit CRegistrationView(QWidget* parent = nullptr);
    ~CRegistrationView() override;

    void Init(CBaseModule* module, CRMComm* comm);
    void SelectItem(uint32_t id, const std::string& classText);
    uint32_t GetItem() const { return m_item; }
    void OnShowAll();
    void OnSearchChanged();
    // The accelerator's command on the competitor list; the list takes the focus.
    void OnAccelerator(unsigned command);
    // The icon/details menu at the mouse; no choice changes nothing.
    void SwitchView();
    void Print();
    void ExportCompetitors();

    CEventRunCompetitorListCtrl* GetCompetitorList() const { return m_competitors; }
    CClassListCtrl* GetClassList() const { return m_classes; }
    CRegistrationHeaderCtrl* GetHeader() const { return m_header; }
    CUTF8Edit* GetSearch() const { return m_search; }
    CUTF8Button* GetShowAll() const { return m_showAll; }

    void SubjectGone(CCompetitorsSubject* subject) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Observe(CCompetitorsSubject* subject);

    CBaseModule* m_pModule = nullptr;
    CRMComm* m_pRMComm = nullptr;
    std::unique_ptr<CImageList> m_images;
    CCompetitorsSubject* m_observed = nullptr;  // not owned
    uint32_t m_item = 0xFFFFFFFF;
    // Children.
    CRegistrationHeaderCtrl* m_header = nullptr;
    CUTF8Edit* m_search = nullptr;
    CUTF8Button* m_showAll = nullptr;
    CEventRunCompetitorListCtrl* m_competitors = nullptr;
    CClassListCtrl* m_classes = nullptr;
};

}  // namespace ravelo
