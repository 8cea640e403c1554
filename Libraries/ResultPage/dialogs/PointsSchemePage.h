#pragma once
// The points wizard's first page: one row per class of the run or merge (with more than one
// class, first a row for one scheme for all classes), each with the scheme chosen for it; rows
// can be combined into one class group, and a run can carry the schemes for live points. The
// choice stored with the run or merge, or with another run of its event, is shown once the
// scheme files are in.
//
// Threads: the window thread only.

#include <memory>
#include <set>
#include <string>

#include "Libraries/ResultPage/PointsCallback.h"
#include "console/controls/ImageList.h"
#include "console/controls/ZTLWizardDialog.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CClassGroupListCtrl;
class CPoints;
class CPointsScheme;
class CPointsSchemeList;
class CRMComm;
class CUTF8ListCtrl;
class CWFComm;

class CPointsSchemePage : public CZTLWizardPageCallback, public CPointsCallback {
public:
    static constexpr unsigned kTemplateId = 16122;
    static constexpr int kList = 16213;
    static constexpr int kCombine = 16215;
    static constexpr int kLivePoints = 12109;
    static constexpr int kKeyColumn = 2;

    explicit CPointsSchemePage(QWidget* parent);
    ~CPointsSchemePage() override;

    using CZTLWizardPageCallback::SetContext;
    void SetContext(CWFComm* files, CRMComm* comm, CPoints* points);

    bool OnInitDialog() override;
    void Activate(bool) override {}
    // Leaving for the finish page: the rows with a scheme become the class groups.
    bool Validate() override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override;
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

    void OnSchemesLoaded() override;

    void FillClasses();
    void ApplyStoredAssignment();
    void RefreshSchemeColumn();
    // The click on the list: the chooser for the one selected row.
    void OnListClick();
    void OnCombine();
    // Enabled while more than one row is selected.
    void UpdateCombine();

    CPointsScheme* GetRowScheme(int row) const;
    void SetRowScheme(int row, CPointsScheme* scheme);
    CUTF8ListCtrl* List() const;
    CPointsSchemeList* GetSchemeList() const { return m_schemes.get(); }
    // More than one class: rows 0 to 2 are the one-scheme row, a gap and the per-class heading.
    bool HasHeadRows() const { return m_bHeadRows; }

private:
    // Keeps the run's competitors in the console's data while the page is open: when they arrive
    // after the page opened, or bring another class, the class rows are made again.
    struct SRunCompetitors : CCompetitorsObserver {
        explicit SRunCompetitors(CPointsSchemePage& page) : page(page) {}
        void Update(int, CCompetitorsSubject*, int, int) override { page.OnCompetitorsChanged(); }
        CPointsSchemePage& page;
    };
    void OnCompetitorsChanged();
    // The distinct classes of the run's shown competitors or the merge's rows, by bytes.
    std::set<std::string> CollectClasses() const;

    std::set<std::string> m_classes;  // those of the rows

    SRunCompetitors m_competitors{*this};
    bool m_bSchemesLoaded = false;
    CWFComm* m_pFiles = nullptr;
    CRMComm* m_pComm = nullptr;
    CPoints* m_pPoints = nullptr;
    std::unique_ptr<CPointsSchemeList> m_schemes;
    CImageList m_images;
    bool m_bHeadRows = false;
};

}  // namespace ravelo
