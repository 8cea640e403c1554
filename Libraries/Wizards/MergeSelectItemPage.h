#pragma once
// The full merge wizard's selection page: the runs and merges the merge combines, picked from an
// event's tree, each with an optional filter (points or position range, classes, qualified only),
// or one filter for all. Every add, remove and filter change goes into the definition at once.
// The page holds the competitors of the runs and the rows of the merges whose classes it lists
// (their notifications it ignores) until it is destroyed. GUI thread only.

#include <string>

#include "Libraries/Wizards/MergeDefinition.h"
#include "console/controls/ImageList.h"
#include "console/controls/ZTLWizardDialog.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CRMComm;

class CMergeSelectItemPage : public CZTLWizardPageCallback, public CMergeRowsObserver, public CCompetitorsObserver {
public:
    static constexpr unsigned kTemplateId = 16116;
    static constexpr int kEventId = 16164;
    static constexpr int kTreeId = 16165;
    static constexpr int kAddId = 16153;
    static constexpr int kRemoveId = 16175;
    static constexpr int kListId = 16177;
    static constexpr int kFilterId = 16167;
    static constexpr int kMinLabelId = 16185;
    static constexpr int kMinId = 16182;
    static constexpr int kMaxLabelId = 16163;
    static constexpr int kMaxId = 16161;
    static constexpr int kClassLabelId = 16180;
    static constexpr int kClassTreeId = 16158;
    static constexpr int kSameId = 16178;

    CMergeSelectItemPage(CRMComm* comm, CMergeDefinition& definition, QWidget* parent);

    // The bitmap of the run and merge pictures; before the page is created.
    void SetImageStrip(unsigned bitmapId) { m_imageStrip = bitmapId; }
    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return m_definition.GetItemCount() > 0; }
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

    void OnAddItem();
    void OnRemoveItem();
    void SelectCurrentItem();
    void ApplyFilter(bool typeOnly);

private:
    void FillEventPicker();
    void FillList();
    void ShowFilter();
    void FillClassTree();

    CRMComm* m_pRMComm;
    CMergeDefinition& m_definition;
    unsigned m_imageStrip = 0;
    CImageList m_classImages;
    CMergeSelectedItem* m_current = nullptr;
    bool m_busy = false;
};

}  // namespace ravelo
