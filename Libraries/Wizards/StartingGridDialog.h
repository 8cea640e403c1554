#pragma once
// The starting-grid editor: one run's grid as an ordered list rearranged by hand (drag and drop,
// send to back, empty places, invert all or the top, comments, removal), the run's header, footer
// and additional-data settings, the grid layout, the four prints and the export. Most commands save
// at once; drag and drop, Invert Top and comments go with the next save. Modal, GUI thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/controls/ZTLDialog.h"
#include "console/controls/ZTLListCtrl.h"

namespace ravelo {

class CBaseCompetitor;
class CDMComm;
class CImageList;
class CRMComm;
class CStartingGridPage;
class CZTLTasksControl;

// The grid of one run as virtual rows: entry i stands at start position i + 1 and names a
// competitor of the run by id, or is an empty place. Comments are edited in place.
class CStartingGridListCtrl : public CZTLListCtrl {
public:
    static constexpr uint32_t kEmpty = 0xFFFFFFFF;
    // Gaps up to this many places become empty places on loading; larger ones close.
    static constexpr int kMaxGap = 10;

    explicit CStartingGridListCtrl(QWidget* parent = nullptr);
    void SetComm(CRMComm* comm, uint32_t runId);
    // The run's competitors not hidden, by start position, the unnumbered last, gaps as empty places.
    void Load();
    // Positions from the order and the comments; empty places take their position only.
    void Save();
    // Reverses the first count entries; -1, or more than the grid, the whole grid.
    void InvertTop(int count);
    // The drop's move: the entry leaves from and comes in at to.
    void Move(int from, int to);
    void InsertEmpty(int index);
    void RemoveEmpty(int index);
    void SendToBack(int index);
    void RemoveEntry(int index);

    const std::vector<uint32_t>& GetGrid() const { return m_grid; }
    // The competitor of an entry, null for an empty place or one no longer held.
    CBaseCompetitor* CompetitorAt(int index) const;
    std::string CommentOf(uint32_t id) const;
    // The texts of a row by column: comment, start position, number, name, class.
    std::string CellText(int row, int column) const;

protected:
    int GetDispInfo(LVITEMW* item) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;
    bool NotifyBeginLabelEdit(int item, QLineEdit& edit) override;
    bool NotifyEndLabelEdit(int item, const QString* text) override;
    int OnBeginDrag(int item) override;
    void OnDrop(QWidget* source) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Refill();

    CRMComm* m_pRMComm = nullptr;
    uint32_t m_runId = kEmpty;
    std::vector<uint32_t> m_grid;
    std::map<uint32_t, std::string> m_comments;
    int m_dragIndex = -1;
    std::string m_dragText;
};

// The invert count: the profile's last one to begin with; -1 or the number entered on OK.
class CInvertDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 11152;
    static constexpr int kCountId = 11160;

    CInvertDialog(QWidget* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;
    int GetCount() const { return m_count; }

private:
    int m_count = -1;
};

// The grid layout settings of the print templates, on the site settings' starting-grid page;
// OK sends them to the data manager.
class CStartingGridLayoutDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 11153;
    static constexpr int kPageId = 11161;

    CStartingGridLayoutDialog(QWidget* parent = nullptr);
    ~CStartingGridLayoutDialog() override;
    void SetComm(CRMComm* comm) { m_pRMComm = comm; }
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CRMComm* m_pRMComm = nullptr;
    std::unique_ptr<CStartingGridPage> m_page;
};

class CStartingGridDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 11149;
    static constexpr int kTasksId = 11162;
    static constexpr int kListId = 11163;
    static constexpr int kHeaderId = 11164;
    static constexpr int kFooterId = 11165;
    static constexpr int kDataId = 11166;
    static constexpr unsigned kLoadTimer = 250;
    enum ECommand : int {
        kWizardAlso = 34000,
        kInvertGrid = 34001,
        kInvertTop = 34002,
        kGridLayout = 34003,
        kPrint = 34004,
        kPrintLandscape = 34005,
        kPrintList = 34006,
        kPrintNumbers = 34007,
        kExport = 34008,
        kSendToBack = 34009,
        kInsertEmpty = 34010,
        kDeleteEmpty = 34011,
        kEditComment = 34012,
        kDeleteCompetitor = 34013,
        kWizard = 34014,
    };

    CStartingGridDialog(QWidget* parent = nullptr);
    ~CStartingGridDialog() override;
    void SetComms(CDMComm* dmComm, CRMComm* rmComm);
    void SetRunId(uint32_t id) { m_runId = id; }
    bool IsWizardRequested() const { return m_wizardRequested; }

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCommand(int command);
    void SaveGrid();
    // Header and footer notes of every run, the additional-data choices.
    void FillCombos();

    CStartingGridListCtrl* List() const;

private:
    void Print(const char* templateName);
    void ExportList();

    CRMComm* m_pRMComm = nullptr;
    CDMComm* m_pDMComm = nullptr;
    uint32_t m_runId = CStartingGridListCtrl::kEmpty;
    bool m_wizardRequested = false;
    CZTLTasksControl* m_tasks = nullptr;  // child
    std::unique_ptr<CImageList> m_images;
};

// The editor as the dialog library's starting-grid dialog.
void RegisterStartingGridEditor();

}  // namespace ravelo
