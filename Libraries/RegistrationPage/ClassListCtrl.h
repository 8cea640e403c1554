#pragma once
// The registration view's class list: the classes of the selected run or group
// ("lgView_CompetitorClass"), each as "<class> (<count>)" with its picture, with new, modify,
// delete (the class's competitors, after a question that counts them) and select all.
//
// Thread: the GUI thread, with the client whose view it shows.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QTimer>

#include "console/widgets/RMListCtrl.h"

namespace ravelo {

class CImageList;
class CZTLMenu;

class CClassListCtrl : public CRMListCtrl {
public:
    static constexpr uint32_t kNoOwner = 0xFFFFFFFF;
    static constexpr uint32_t kDatabaseOwner = 0x80000000;
    static constexpr int kColumnWidth = 180;
    static constexpr unsigned kMenuBitmap = 10087;
    enum ECommand : unsigned { kNew = 33404, kModify = 33405, kDelete = 33406, kSelectAll = 33407 };

    explicit CClassListCtrl(QWidget* parent = nullptr);
    ~CClassListCtrl() override;

    void Init(CRMComm* comm, const CImageList* classImages);
    void SetOwner(uint32_t owner);
    // The owner of the classes the commands work on; kNoOwner without one.
    virtual uint32_t GetOwner() const { return m_owner; }
    void CloseView() override;
    void OnViewOpened(CTTView& view) override;
    // The row's class text; empty beyond the rows.
    std::string GetClassAt(int row) const;
    virtual void OnCommand(unsigned command);
    virtual void BuildContextMenu(CZTLMenu& menu) const;

    int GetDispInfo(LVITEMW* item) const override;

    // Deletes every competitor of the owner whose class is one of the texts, after the operator's
    // yes to a question that says how many real competitors go (class placeholders not counted).
    // False when nothing was deleted.
    static bool DeleteClasses(CRMComm& comm, uint32_t owner, const std::vector<std::string>& classes, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void NotifyRClick() override;

    std::vector<std::string> SelectedClasses() const;

    int m_nClassWidth = kColumnWidth;  // of the first column when the view opens; 0: the view's

private:
    const CImageList* m_pClassImages = nullptr;  // not owned
    uint32_t m_owner = kNoOwner;
};

// The database window's side of the class filter: its ApplyClassFilter with the classes selected
// once the selection has settled, and the end of a search it shows at every selection change and
// context menu. Either may be empty.
struct SClassFilterWindow {
    std::function<void(const std::vector<std::string>&)> applyClassFilter;
    std::function<void()> clearSearch;
};

// The database window's class list: the database's classes, several selectable; database
// competitors dropped on a class row take that class in one commit; the window filters its
// competitors by the selected classes 100 ms after the last selection change, so a burst of
// changes (keys held down) filters once.
class CDBClassListCtrl : public CClassListCtrl {
public:
    static constexpr int kSelectionTimer = 0xCAFE;
    static constexpr int kSelectionDelayMs = 100;

    explicit CDBClassListCtrl(QWidget* parent = nullptr);
    ~CDBClassListCtrl() override;

    // The database competitor list is the one drag source it takes.
    void Init(CRMComm* comm, const CImageList* classImages, CRMListCtrl* competitorList,
              SClassFilterWindow window = {});
    // Always the competitor database, whoever opened the view.
    uint32_t GetOwner() const override { return kDatabaseOwner; }
    void OnCommand(unsigned command) override;
    void BuildContextMenu(CZTLMenu& menu) const override;
    int GetDispInfo(LVITEMW* item) const override;
    int OnDragOver(QWidget* source, int x, int y) override;
    void OnDrop(QWidget* source) override;
    // The drop's work: the database competitors of those ids take the row's class.
    void SetClassOf(const std::vector<uint32_t>& competitors, int row);
    // The timer's end: the selected classes go to the window when they differ from those it was
    // told last.
    void OnSelectionTimer();
    bool IsSelectionTimerRunning() const { return m_selectionTimer.isActive(); }

protected:
    void NotifyItemChanged(int item, unsigned oldState, unsigned newState) override;
    void NotifyRClick() override;

private:
    void RestartSelectionTimer();

    CRMListCtrl* m_pCompetitorList = nullptr;  // not owned
    SClassFilterWindow m_window;
    std::vector<std::string> m_toldClasses;
    QTimer m_selectionTimer;  // kSelectionTimer
};

}  // namespace ravelo
