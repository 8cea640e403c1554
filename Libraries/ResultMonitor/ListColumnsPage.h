#pragma once
// The "Columns" tab of a result table: every column of the view the table shows, grouped as the
// view groups them, with a check box each; the checked ones are the table's columns. A change of
// a box applies at once; a click on the row of a checked column opens its style dialog; the link
// opens the preview that sets the columns' widths and order. Six internal columns are offered
// only while the table uses them.
//
// Thread: the GUI thread.

#include <array>
#include <string>

#include "Libraries/ResultMonitor/BaseSettingsPage.h"

class QLabel;
class QTreeWidgetItem;

namespace ravelo {

class CListCtrlHiddenSB;
class CResultListCtrl;
class CTTView;

class CListColumnsPage : public CBaseSettingsPage {
public:
    static constexpr unsigned kTemplateId = 19576;
    static constexpr int kList = 19504;
    static constexpr int kLink = 19607;
    static constexpr int kCaptionColumn = 0;
    static constexpr int kKeyColumn = 1;
    static const std::array<const char*, 6> kHiddenKeys;

    explicit CListColumnsPage(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void Apply() override;
    void Refresh() override { Fill(); }
    void SetControl(CResultControl* control) override;
    std::string GetCaption() override;

    // The width-and-order link.
    void OnLinkClicked();

private:
    // The table's view once its columns are known; null before.
    const CTTView* ShownView() const;
    void Fill();
    // False for an internal column left out.
    bool AddItem(const std::string& caption, const std::string& key, int group, bool checked);
    void OnItemChanged();
    void OnItemClicked(QTreeWidgetItem* item);

    CResultListCtrl* m_pList = nullptr;
    CListCtrlHiddenSB* m_pColumns = nullptr;
    QLabel* m_pLink = nullptr;
    bool m_bFilling = false;
    // Set by a box that changed during the click now ending: that click only checked.
    bool m_bChecked = false;
};

}  // namespace ravelo
