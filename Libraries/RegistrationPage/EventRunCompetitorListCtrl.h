#pragma once
// The registration view's competitor list: the competitors of the run or group selected in the
// event tree ("lgView_Competitors", optionally of one class), with new, edit, delete (a run's
// start positions renumbered), reset transponders, select all, print and the column chooser; run
// competitors without a start position get the next ones; database competitors dropped on it join
// the run (and its group) or the group, with the duplicate and transponder rules. Its rows drag
// onto the event tree.
//
// Thread: the GUI thread, with the client whose view it shows.
#include <cstdint>
#include <string>
#include <vector>

#include "console/widgets/RMListCtrl.h"

namespace ravelo {

class CBaseCompetitor;
class CBaseModule;
class CImageList;
class CZTLMenu;

class CEventRunCompetitorListCtrl : public CRMListCtrl {
public:
    static constexpr uint32_t kNoOwner = 0xFFFFFFFF;
    static constexpr uint32_t kDatabaseOwner = 0x80000000;
    static constexpr const char* kListName = "EventRunCompetitor";
    static constexpr const char* kIconViewSetting = "RegistrationPage/IconView";
    enum ECommand : unsigned {
        kNew = 33400,
        kEdit = 33401,
        kDelete = 33402,
        kResetTransponders = 33403,
        kSelectAll = 33404,
        kPrint = 33408,
        kChooseColumns = 33409,
    };

    explicit CEventRunCompetitorListCtrl(QWidget* parent = nullptr);
    // Keeps the column settings and the mode.
    ~CEventRunCompetitorListCtrl() override;

    void Init(CBaseModule* module, CRMComm* comm, const CImageList* classImages);
    // kNoOwner shows nothing; a class text shows only that class.
    void SetOwner(uint32_t owner, const std::string& classText);
    uint32_t GetOwner() const { return m_owner; }
    void SetIconView(bool icon);
    bool IsIconView() const { return m_bIconView; }
    // The drop of the source list's selected database competitors.
    void AddCompetitorsFrom(const CRMListCtrl& source);
    // The same for the database competitors of those ids, in that order.
    void AddDatabaseCompetitors(const std::vector<uint32_t>& keys);
    void OnCommand(unsigned command);
    void BuildContextMenu(CZTLMenu& menu) const;
    // "<number> <name>\r\n<class>"; empty for a row without competitor.
    std::string GetInfoTip(int row) const;
    // Null for a row without competitor.
    const CBaseCompetitor* CompetitorAt(int row) const;
    const std::string& GetDragText() const { return m_strDragText; }

    int OnDragOver(QWidget* source, int x, int y) override;
    void OnDrop(QWidget* source) override;
    int OnBeginDrag(int item) override;
    int GetDispInfo(LVITEMW* item) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;
    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void NotifyRClick() override;
    bool event(QEvent* event) override;

private:
    bool IsRunOwner() const { return m_owner != kNoOwner && (m_owner & kDatabaseOwner) == 0; }
    void NewCompetitor();
    void EditSelected();
    void DeleteSelected();
    void ResetTransponders();
    void Print();
    void NumberUnplaced();
    void FitDefaultColumns();
    void SaveColumns();

    CBaseModule* m_pModule = nullptr;            // not owned
    const CImageList* m_pClassImages = nullptr;  // not owned
    uint32_t m_owner = kNoOwner;
    std::string m_classFilter;
    bool m_bIconView = false;
    std::vector<unsigned long> m_reportColumns;  // while the icons show
    int m_nClassColumn = -1;
};

}  // namespace ravelo
