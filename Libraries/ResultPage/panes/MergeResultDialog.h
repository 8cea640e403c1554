#pragma once
// The result pane of one merge: the band, a search over every column of the merge list (hidden
// ones too) with "lgButton_ShowAll", and the merge list. While a merge shows, the pane observes
// its rows and its event's competitors, which keeps them loaded in the console's data.
//
// Thread: the GUI thread.
#include <cstdint>
#include <string>

#include "console/controls/ImageList.h"
#include "console/controls/ZTLDialog.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CBaseMerge;
class CBaseModule;
class CMergeResultListCtrl;
class CRMComm;
class CResultHeaderCtrl;
class CUTF8Edit;

class CMergeResultDialog : public CZTLDialog, public CCompetitorsObserver, public CMergeRowsObserver {
public:
    static constexpr unsigned kTemplateId = 10114;
    static constexpr int kSearchId = 10030;
    static constexpr int kShowAllId = 10034;
    static constexpr int kListId = 10020;
    static constexpr unsigned kImages = 10095;

    explicit CMergeResultDialog(QWidget* parent = nullptr);
    ~CMergeResultDialog() override;

    bool OnInitDialog() override;
    void SetComm(CBaseModule* mainModule, CRMComm* comm);
    void ShowMerge(CBaseMerge* merge, const std::string& classFilter);
    void Clear();
    void ApplySearch();
    void ShowAll();

    CBaseMerge* GetMerge() const { return m_merge; }
    CMergeResultListCtrl* GetList() const { return m_list; }
    CResultHeaderCtrl* GetHeader() const { return m_header; }
    CUTF8Edit* GetSearch() const { return m_search; }
    QWidget* GetShowAll() const { return m_showAll; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Detach();
    void Layout();

    CBaseModule* m_main = nullptr;
    CRMComm* m_comm = nullptr;
    CBaseMerge* m_merge = nullptr;
    CResultHeaderCtrl* m_header = nullptr;
    CUTF8Edit* m_search = nullptr;
    QWidget* m_showAll = nullptr;
    CMergeResultListCtrl* m_list = nullptr;
    CImageList m_images;
};

}  // namespace ravelo
