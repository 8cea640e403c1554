#pragma once
// The common base of the competitor database window and the event competitor search (template
// 10100): a banner with the search box and "Show All", the task side bar, the database class
// list that filters the competitor list, the competitor list itself (put in place of control
// 10006 by the derived dialog) and the count label above it. A search shows the rows in which
// any column but the five key columns contains the text, without regard to case; while a search
// is shown the class filter waits for the next change of the class selection.
//
// Thread: the GUI thread, with the result-manager client of its lists.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/controls/ImageList.h"
#include "console/controls/ZTLDialog.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CBaseModule;
class CDBClassListCtrl;
class CDatabaseCompetitorListCtrl;
class CRMComm;
class CZTLTasksControl;

class CCompetitorDatabaseDialog : public CZTLDialog, public CCompetitorsObserver {
public:
    static constexpr unsigned kTemplateId = 10100;
    static constexpr uint32_t kDatabaseOwner = 0x80000000;
    enum EControl : int {
        kBanner = 10038,
        kPicture = 10019,
        kTitle = 10015,
        kSubtitle = 10013,
        kSearchLabel = 10031,
        kSearch = 10030,
        kShowAll = 10034,
        kClassLabel = 10003,
        kClassList = 10002,
        kCountLabel = 10007,
        kCompetitorList = 10006,
        kSeparator = 10016,
        kClose = 10004,
        kTasks = 1000,
    };
    static constexpr int kChooseColumnsCommand = 34004;
    static constexpr unsigned kTaskBitmap = 10091;
    static constexpr unsigned kBannerPicture = 10127;
    static constexpr unsigned kWindowIcon = 10197;

    // countKey: the language key of the count label, three numbers.
    CCompetitorDatabaseDialog(QWidget* parent, std::string countKey);
    ~CCompetitorDatabaseDialog() override;

    virtual void SetupControls();
    // The class list's selection, once it has settled: the competitor list shows those classes
    // (all without one); nothing while a drag from the competitor list is under way or a search
    // is shown.
    void ApplyClassFilter(const std::vector<std::string>& classes);
    void UpdateCountLabel();
    // The class list's selection changed or its menu opened: the next class filter applies.
    void ClearSearchFlag() { m_bSearch = false; }
    bool IsSearchShown() const { return m_bSearch; }
    // The class new competitors start with: the first class of the filter.
    const std::string& GetNewCompetitorClass() const { return m_strNewClass; }
    void OnSearchChanged();
    void OnShowAll();
    virtual void OnCommand(int command);

    CDatabaseCompetitorListCtrl* GetCompetitorList() const { return m_pCompetitorList; }
    CDBClassListCtrl* GetClassList() const;
    CZTLTasksControl* GetTasks() const { return m_pTasks; }
    const CImageList& GetClassImages() const { return m_classImages; }

    // A modeless window: Close and Escape hide it.
    void OnOK() override {}
    void OnCancel() override { hide(); }

protected:
    // Puts the list in place of control 10006; the dialog owns it as its child.
    void SetCompetitorList(CDatabaseCompetitorListCtrl* list);

    CBaseModule* m_pModule = nullptr;      // not owned
    CRMComm* m_pRMComm = nullptr;          // not owned
    CZTLTasksControl* m_pTasks = nullptr;  // child
    CImageList m_classImages;
    CImageList m_taskImages;
    std::string m_strNewClass;

private:
    CDatabaseCompetitorListCtrl* m_pCompetitorList = nullptr;  // child
    std::string m_strCountKey;
    bool m_bSearch = false;
};

}  // namespace ravelo
