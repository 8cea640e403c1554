#pragma once
// The list of points schemes: managing them (new, edit, delete) from the results console, or
// choosing one for a class group in the points wizard. Built-in schemes come after the table
// schemes and are never deleted.
//
// Threads: the window thread only.

#include <string>
#include <vector>

#include "Libraries/ResultPage/PointsCallback.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CRMComm;
class CPointsScheme;
class CPointsSchemeList;
class CSchemeListCtrl;

class CPointSchemesDialog : public CZTLDialog, public CPointsCallback {
public:
    static constexpr unsigned kTemplateId = 16121;
    static constexpr int kList = 16210;
    static constexpr int kNew = 16208;
    static constexpr int kEdit = 16204;
    static constexpr int kDelete = 16197;
    static constexpr int kMaxShownPoints = 30;

    explicit CPointSchemesDialog(QWidget* parent = nullptr);

    void SetContext(CRMComm* comm, CPointsSchemeList* list, CPointsScheme* selected);
    CPointsScheme* GetSelected() const { return m_pSelected; }
    // 1: managing the schemes; 0: choosing one.
    int m_bManage = 1;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnNew();
    void OnEdit();
    void OnDelete();
    void OnDoubleClick();

    void OnSchemesLoaded() override;
    // A refused store or deletion is said; the dialog stays open.
    void OnSchemeFileRefused(const std::string& fileName, bool deleting, const std::string& reason) override;

    // Table schemes, then ascending, then descending; then by name, case aside.
    static bool CompareSchemes(const CPointsScheme* a, const CPointsScheme* b);
    // Column 0 the name, column 1 the first points of its table.
    static std::string ItemText(const CPointsScheme& scheme, int column);
    const std::vector<CPointsScheme*>& GetShown() const { return m_shown; }

private:
    void FillList();
    // The editor on a scheme, none for a new one; on OK its scheme is selected.
    void RunEditor(CPointsScheme* scheme);
    int SelectedItem() const;
    CSchemeListCtrl* List() const;

    std::vector<CPointsScheme*> m_shown;  // in display order; the list owns them
    CRMComm* m_pComm = nullptr;
    CPointsSchemeList* m_pList = nullptr;
    CPointsScheme* m_pSelected = nullptr;
};

}  // namespace ravelo
