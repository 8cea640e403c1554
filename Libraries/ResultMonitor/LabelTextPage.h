#pragma once
// The "Text" tabs of a result label. The full page adds and removes texts and chooses for each a
// fixed text or a view and column; the simple page changes only the words of the fixed texts.
// Both keep the texts in their list while the dialog is open (each row with its text's view row,
// so that a view text keeps showing the row it showed) and rebuild the label's texts on Apply.
//
// Thread: the GUI thread.

#include <string>
#include <vector>

#include "Libraries/ResultMonitor/BaseSettingsPage.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CResultLabel;
class CUTF8ListCtrl;

// What both pages share: the text list, the edit of a fixed text and Apply.
class CLabelTextListPage : public CBaseSettingsPage {
public:
    static constexpr int kList = 19519;
    static constexpr int kText = 19565;
    // The list's columns: type caption, name, column key, their translations; and the view row.
    enum EColumn { kTypeColumn, kNameColumn, kKeyColumn, kNameShown, kKeyShown, kRowColumn };

    CLabelTextListPage(unsigned templateId, QWidget* parent) : CBaseSettingsPage(templateId, parent) {}

    void Apply() override;
    void SetControl(CResultControl* control) override;
    std::string GetCaption() override;

protected:
    // The list's columns, styles and rows, row 0 selected; the text edit connected.
    void InitList();
    // The first selected row, -1 when none.
    int SelectedRow() const;
    CUTF8ListCtrl* List() const;
    // Called after every change of the list's selection.
    virtual void ShowSelectedRow() = 0;
    void AppendRow(int type, const std::string& name, const std::string& key, int32_t row);

    CResultLabel* m_pLabel = nullptr;
};

class CLabelTextPage : public CLabelTextListPage, public CTTViewObserver {
public:
    static constexpr unsigned kTemplateId = 19513;
    static constexpr int kType = 19523;
    static constexpr int kAdd = 19527;
    static constexpr int kRemove = 19528;
    static constexpr int kViews = 19505;
    static constexpr int kColumns = 19566;

    explicit CLabelTextPage(QWidget* parent = nullptr);
    ~CLabelTextPage() override;

    bool OnInitDialog() override;

    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int, CTTView&) override {}
    void OnViewDeleted(CTTView& view) override;

    void OnAdd();
    void OnRemove();
    void OnViewSelected();
    void OnColumnSelected();

    static const std::vector<std::string>& GetViewNames();
    CTTView* GetOpenedView() const { return m_pView; }

protected:
    void ShowSelectedRow() override;

private:
    void OpenSelectedView();

    std::vector<std::string> m_columnKeys;
    CTTView* m_pView = nullptr;
};

class CSimpleLabelTextPage : public CLabelTextListPage {
public:
    static constexpr unsigned kTemplateId = 19579;

    explicit CSimpleLabelTextPage(QWidget* parent = nullptr);

    bool OnInitDialog() override;

protected:
    void ShowSelectedRow() override;
};

}  // namespace ravelo
