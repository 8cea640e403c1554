#pragma once
// The competitor import's column page (which field of the file feeds which column, a preview of
// the first rows, the templates menu) and its selection page (the rows to import, ticked and
// sorted; Next creates the competitors), and the dialog naming a new template. GUI thread only.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "console/controls/UTF8ListCtrl.h"
#include "console/controls/ZTLDialog.h"
#include "console/controls/ZTLWizardDialog.h"

class QCheckBox;
class QComboBox;

namespace ravelo {

class CBaseModule;
class CImageList;
class CImportCompetitor;
class CImportTemplate;
class CImportTemplateList;
class CRMComm;
class CWFComm;
class CZTLMenu;

// The sixteen columns the pages show and assign, in the lists' order.
const std::array<const char*, 16>& ImportPageColumns();

// The preview and the selection list: sixteen columns over the import's rows.
class CImportRowsListCtrl : public CUTF8ListCtrl {
public:
    CImportRowsListCtrl(QWidget* parent = nullptr);

    // preview: row k shows the field the column's combo box chooses; otherwise the mapped field.
    void Bind(CImportCompetitor* import, bool preview, const std::array<QComboBox*, 16>* combos);
    // The column titles: the first eight keys, then the custom competitor fields' names.
    void SetColumns(CRMComm* comm);

    // A click on a row (after the selection moved), and a right click on the rows.
    std::function<void()> onRowClick;
    std::function<void()> onRightClick;

protected:
    void OnLButtonUp(const QPoint& point) override;
    void NotifyRClick() override;
    bool NotifyGetDispInfo(LVITEMW& item) const override;
    int NotifyCustomDraw(NMLVCUSTOMDRAW& draw) const override;
    void NotifyColumnClick(int column) override;

private:
    int FieldOf(int column) const;

    CImportCompetitor* m_pImport = nullptr;  // not owned
    bool m_preview = false;
    const std::array<QComboBox*, 16>* m_pCombos = nullptr;
    int m_sortColumn = -1;
    bool m_ascending = true;
};

class CImportCompetitorFormatPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 16106;
    static constexpr int kFirstComboId = 1101;  // to 1116, in the order of ImportPageColumns
    static constexpr int kFirstLabelId = 1121;
    static constexpr int kSkipFirstRowId = 1141;
    static constexpr int kTemplateButtonId = 1142;
    static constexpr int kPreviewId = 1143;
    static constexpr unsigned kLoadCommand = 33000;
    static constexpr unsigned kNewCommand = 34000;
    static constexpr unsigned kSaveCommand = 34001;
    static constexpr unsigned kDeleteCommand = 35000;
    static constexpr const char* kLastTemplateSetting = "Import/LastTemplate";

    CImportCompetitorFormatPage(CBaseModule* module, CWFComm* fileComm, CRMComm* comm, CImportCompetitor& import,
                                QWidget* parent);
    ~CImportCompetitorFormatPage() override;

    bool OnInitDialog() override;
    bool IsSkipped() override;
    void Activate(bool active) override;
    // Stores the chosen fields in the import's column map.
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

    // The template menu at the button; its command carried out.
    void OnTemplateButton();
    void OnMenuCommand(unsigned command);
    void ApplyTemplate(const CImportTemplate& item);
    void FillTemplate(CImportTemplate& item) const;
    CImportTemplateList* GetTemplates() const { return m_templates.get(); }
    QComboBox* Combo(int index) const { return m_combos[static_cast<size_t>(index)]; }
    void RefreshPreview();

private:
    CImportTemplate* TemplateAt(int index) const;

    CBaseModule* m_pModule;
    CWFComm* m_pFileComm;
    CRMComm* m_pComm;
    CImportCompetitor& m_import;
    std::unique_ptr<CImportTemplateList> m_templates;
    std::array<QComboBox*, 16> m_combos{};
    CImportRowsListCtrl* m_preview = nullptr;
};

class CImportCompetitorCreatePage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 16103;
    static constexpr int kListId = 1151;
    static constexpr int kSelectAllId = 1152;
    static constexpr int kDeselectAllId = 1153;
    static constexpr unsigned kSelectCommand = 10000;
    static constexpr unsigned kDeselectCommand = 10001;

    CImportCompetitorCreatePage(CRMComm* comm, CImportCompetitor& import, QWidget* parent);
    ~CImportCompetitorCreatePage() override;

    bool OnInitDialog() override;
    void Activate(bool active) override;
    // Creates the competitors; the wizard moves on when the import took the rows.
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

    // Every selected row's tick toggled, or set to the value.
    void ToggleSelected();
    void SetSelected(int import);
    void SetAll(int import);
    CImportRowsListCtrl* List() const;

private:
    CRMComm* m_pComm;
    CImportCompetitor& m_import;
    std::unique_ptr<CImageList> m_images;
};

class CImportCompetitorSaveDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 16109;
    static constexpr int kNameId = 1161;

    explicit CImportCompetitorSaveDialog(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    std::string m_name;
};

}  // namespace ravelo
