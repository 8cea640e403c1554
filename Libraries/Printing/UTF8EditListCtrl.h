#pragma once
// The list a table of a print template is edited in: the designer lays it over the table, bound
// to the table's result view, and the user shows, hides, orders and sizes the view's columns as
// in any result list, opens a column's properties by clicking its header and changes the row
// height from the right-click menu. Ending the editing copies the list's arrangement back into the
// table's columns; rows cannot be selected.
//
// Threads: the window thread only, like the table and the designer window.

#include <memory>
#include <string>
#include <vector>

#include "console/controls/LogFont.h"
#include "console/widgets/RMListCtrl.h"

namespace ravelo {

class CMainWnd;
class CTable;
class CZTLMenu;

class CUTF8EditListCtrl : public CRMListCtrl {
public:
    static constexpr int kColumnSettingsCommand = 33401;
    static constexpr int kEndEditingCommand = 33402;
    static constexpr int kRowHeightCommand = 33403;
    static constexpr int kHintLength = 79;

    explicit CUTF8EditListCtrl(QWidget* parent = nullptr);
    ~CUTF8EditListCtrl() override;

    // Once, by the table: the clients, the table and the designer window (none owned).
    void AttachTable(CDMComm* dmComm, CRMComm* rmComm, CTable* table, CMainWnd* window);
    // The table is going: nothing of it is touched any more.
    void ForgetTable();
    // The list's columns take the widths (- 1) and header alignments of the table's columns.
    void ApplyTableColumns();
    // Copies the arrangement back into the table, then closes.
    void EndEditing();
    // Closes without copying anything back.
    void CloseEditing();
    // The table's row and header heights from its column fonts (120 % of the character height),
    // and the rows per page that fit.
    static void UpdateRowMetrics(CTable& table);
    void SetListFont(const LOGFONTW& font);
    const LOGFONTW& GetListFont() const { return m_listFont; }

    // The commands of the right-click menu (33401-33403).
    void OnCommand(int commandId);
    // The menu the right button shows.
    std::unique_ptr<CZTLMenu> BuildMenu() const;
    // The column properties of the table column at the list column's index, then the metrics.
    void OnHeaderClick(int column);

    // The list's arrangement in display order: widths (+1), the shown view columns' keys and the
    // header texts.
    struct SArrangement {
        std::vector<int> order;
        std::vector<int> widths;
        std::vector<std::string> keys;
        std::vector<std::string> captions;
    };
    SArrangement ReadArrangement() const;

    void OnViewOpened(CTTView& view) override;

protected:
    void NotifyColumnClick(int column) override;
    void NotifyRClick() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void RowHeightDialog();

    CTable* m_table = nullptr;     // not owned
    CMainWnd* m_window = nullptr;  // not owned
    LOGFONTW m_listFont;
};

}  // namespace ravelo
