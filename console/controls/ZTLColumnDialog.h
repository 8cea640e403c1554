#pragma once
// The column chooser of a report list (template 15008): every column definition of the list as an
// item with a check box, under group headings in key order; each click shows or hides that column
// at once. Internal columns are offered only while they are shown. One button closes it; what was
// changed stays. GUI thread only.

#include <array>

#include <QImage>

#include "console/controls/ZTLDialog.h"

class QListWidget;
class QListWidgetItem;

namespace ravelo {

class CZTLHeaderColumn;
class CZTLListCtrl;

class CZTLColumnDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 15008;
    static constexpr int kListId = 13602;
    static const std::array<const char*, 19> kInternalNames;

    // No parent window: the owner list runs it modally.
    explicit CZTLColumnDialog(CZTLListCtrl* owner);

    bool OnInitDialog() override;
    // Empties and fills the list from the owner's definitions.
    void FillList();
    QListWidget* GetListView() const;
    // A click (or double click) on an item: flips its column.
    void OnItemClicked(QListWidgetItem* item);

    static bool IsInternalName(const std::string& name);

private:
    void AddItem(const CZTLHeaderColumn& column, int group);

    CZTLListCtrl* m_pOwner;
    std::array<QImage, 2> m_checkImages;  // empty box, ticked box
};

}  // namespace ravelo
