#pragma once
// The competitor list of the competitor database window: the database's competitors
// ("lgView_Competitors" of the owner 0x80000000, class placeholders left out by the view), with
// new (preset with the window's class), edit, delete, reset transponders, select all, print
// ("CompetitorsInDatabase.pmt"), the column chooser and the addition of the selected competitors
// to the group or run selected on the registration page. Its rows drag onto the registration
// view's competitor list and the database's class list. Icon mode (at first) shows one column of
// pictures and "<number> <name>" in class order; the mode lasts in "CompetitorDatabase/IconView",
// the report columns under "competitor_database".
//
// Thread: the GUI thread, with the client whose view it shows.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/widgets/RMListCtrl.h"

namespace ravelo {

class CBaseCompetitor;
class CBaseModule;
class CImageList;
class CZTLMenu;

class CDatabaseCompetitorListCtrl : public CRMListCtrl {
public:
    static constexpr uint32_t kNoTarget = 0xFFFFFFFF;
    static constexpr uint32_t kDatabaseOwner = 0x80000000;
    static constexpr const char* kListName = "competitor_database";
    static constexpr const char* kIconViewSetting = "CompetitorDatabase/IconView";
    static constexpr const char* kPrintTemplate = "CompetitorsInDatabase.pmt";
    static constexpr int kIconColumnWidth = 200;
    enum ECommand : unsigned {
        kNew = 33400,
        kEdit = 33401,
        kDelete = 33402,
        kResetTransponders = 33403,
        kSelectAll = 33404,
        kPrint = 33407,
        kChooseColumns = 33408,
        kAddToTarget = 33409,
    };

    explicit CDatabaseCompetitorListCtrl(QWidget* parent = nullptr);
    // Keeps the report columns (in report mode) and the mode.
    ~CDatabaseCompetitorListCtrl() override;

    void Init(CBaseModule* module, CRMComm* comm, const CImageList* classImages);
    // The group (bit 31) or run (bit 30) that additions go to; kNoTarget for none.
    void SetTarget(uint32_t owner) { m_target = owner; }
    uint32_t GetTarget() const { return m_target; }
    // The class new competitors start with.
    void SetPresetClass(const std::string& text) { m_presetClass = text; }
    const std::string& GetPresetClass() const { return m_presetClass; }
    virtual void SetIconView(bool icon);
    bool IsIconView() const { return m_bIconView; }
    // The list's default columns of the view, sorted by class; remembers the registration and
    // class columns.
    void ShowDefaultColumns(CTTView& view);
    void AddSelectedToTarget();
    void OnCommand(unsigned command);
    void BuildContextMenu(CZTLMenu& menu) const;
    // "<number> <name>\r\n<class>"; empty for a row without competitor.
    std::string GetInfoTip(int row) const;
    const std::string& GetDragText() const { return m_strDragText; }
    // The database competitor of the row; null beyond the rows or when the client lost it.
    const CBaseCompetitor* CompetitorAt(int row) const;

    int OnBeginDrag(int item) override;
    int GetDispInfo(LVITEMW* item) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;
    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;

    // The view's rows arrived or changed (the window's count label follows them).
    std::function<void()> OnRowsChanged;

protected:
    // The event search's list reads the database list's mode but keeps none of its settings.
    bool m_bKeepsSettings = true;

    // The view's own widths cut two-digit numbers and short names: every column at least 60.
    void WidenNarrowColumns();

    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void NotifyRClick() override;
    bool event(QEvent* event) override;

private:
    void NewCompetitor();
    void EditSelected();
    void DeleteSelected();
    void ResetTransponders();
    void Print();

    CBaseModule* m_pModule = nullptr;            // not owned
    const CImageList* m_pClassImages = nullptr;  // not owned
    uint32_t m_target = kNoTarget;
    std::string m_presetClass;
    bool m_bIconView = true;
    int m_nRegistrationColumn = -1;
    int m_nClassColumn = -1;
    // The report's columns while icon mode shows its one column.
    std::vector<unsigned long> m_reportColumns;
};

}  // namespace ravelo
