#pragma once
// The sequence designer's main window: one sequence at a time, edited in place on its own copy
// (New, Open, Save, Save as), its panes in a list of thumbnails redrawn every second (insert,
// duplicate, delete, settings), the current pane's timeout, enabled flag, background and new
// controls, the sequence's settings and theme, and a trial run full screen on a chosen monitor
// from the saved file. Nothing reaches a file before a save; a save question that is answered
// Yes and whose save is then cancelled keeps the sequence and cancels what asked.
//
// The client and the catalogue are borrowed; the sequences are owned. Thread: the GUI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Libraries/ResultMonitor/SequenceSubject.h"
#include "console/controls/ZTLDialog.h"
#include "console/controls/ZTLListBox.h"

class QTimer;

namespace ravelo {

class CRMComm;
class CResultMonitorCatalog;
class CResultPane;
class CResultSequence;
class CZTLMenu;

// One pane: its thumbnail stretched into a black frame.
class CPaneListItem : public CZTLListBoxItem {
public:
    explicit CPaneListItem(CResultPane* pane) : m_pPane(pane) {}
    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int reserved, bool isLast) override;
    int GetId() override;
    int64_t GetSortKey() override;
    int GetHeight() override { return 200; }
    CResultPane* GetPane() const { return m_pPane; }

private:
    CResultPane* m_pPane;
};

// The pane list of the bound sequence, row i showing pane i; its context menu edits the panes.
class CPaneListBox : public CZTLListBox, public CSequenceObserver, public CPrintTemplateObserver {
public:
    enum ECommand : unsigned { kInsertPane = 33500, kDuplicatePane = 33501, kDeletePane = 33502, kEditPane = 33503 };

    explicit CPaneListBox(QWidget* parent = nullptr);
    ~CPaneListBox() override;

    void Bind(CResultSequence* sequence);
    CResultSequence* GetSequence() const { return m_pSequence; }
    void Update(int action, CResultPane* pane) override;
    void SubjectGone(CSequenceSubject* subject) override;
    void SubjectGone(CPrintTemplateSubject*) override {}
    CResultPane* GetSelectedPane() const;
    void OnMenuCommand(unsigned command);
    // The menu of the last right click; null before one or without a sequence.
    CZTLMenu* GetContextMenu() const { return m_pMenu.get(); }

    // After a pane was removed (and the editor's current one may be gone).
    std::function<void(CResultPane*)> onPaneRemoved;
    std::function<void()> onSelectionChanged;

protected:
    void OnRButtonUp(const QPoint& point) override;
    void OnSelChange() override;

private:
    CResultSequence* m_pSequence = nullptr;
    std::unique_ptr<CZTLMenu> m_pMenu;
};

class CSequenceEditorDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 19610;
    enum EControl : int {
        kNew = 19612,
        kOpen = 19568,
        kSave = 19569,
        kSaveAs = 19614,
        kSequenceSettings = 19618,
        kEditTheme = 19615,
        kGrid = 19619,
        kTimeout = 19620,
        kTimeoutUpDown = 19630,
        kDisabled = 19632,
        kBackground = 19616,
        kAddTable = 19621,
        kAddLine = 19622,
        kAddLabel = 19623,
        kAddPicture = 19626,
        kAddWeb = 19625,
        kAddPractice = 19624,
        kAddWeatherData = 19627,
        kMonitors = 19631,
        kPlay = 19617,
        kExitPlay = 18060,
        kPanes = 19503,
        kPanesLabel = 19636,
        kFileLabel = 19635,
        kHeaderBand = 19628,
        kSeparator = 19633,
    };
    static constexpr unsigned kIcon = 19655;

    CSequenceEditorDialog(CRMComm* comm, CResultMonitorCatalog* catalog, std::string startFile, int32_t selection,
                          QWidget* parent);
    ~CSequenceEditorDialog() override;

    bool OnInitDialog() override;
    // Closing: the save question first; its Cancel keeps the editor open.
    void OnOK() override;
    void OnCancel() override;

    void NewSequence();
    void OpenSequence();
    // False when nothing was saved (the save dialog cancelled).
    bool SaveSequence();
    bool SaveSequenceAs();
    void PlayFullScreen();
    void ExitFullScreen();
    void LoadSequenceFile(const std::string& path);
    void CloseSequence();
    void EnableSequenceControls(bool on);
    void UpdateScreenControls();
    void LayoutEditor();

    CResultSequence* GetSequence() const { return m_pSequence; }
    CResultSequence* GetPlayer() const { return m_pPlayer; }
    CResultPane* GetCurrentPane() const { return m_pCurrentPane; }
    CPaneListBox* GetPaneList() const;

    template <typename T = QWidget>
    T* Item(int id) const
    {
        return findChild<T*>(QString::number(id));
    }

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // The save question: true to go on (saved, or No), false to stop. Not asked for a sequence
    // that is as it was last saved or opened.
    bool AskToSave();
    // The sequence as its file would hold it now.
    std::u16string SequenceText() const;
    bool SaveTo(bool ask, const char* titleKey);
    void ApplySelection(CResultSequence* sequence) const;
    // Exit full screen in the place of Play while the player shows.
    void ShowPlaying(bool playing);
    void Bind(CResultSequence* sequence);
    void OnPaneSelected();
    void OnPaneRemoved(CResultPane* pane);
    void AddControl(int kind);

    CRMComm* m_pComm;
    CResultMonitorCatalog* m_pCatalog;
    std::string m_startFile;
    int32_t m_nSelection;
    CResultSequence* m_pSequence = nullptr;  // child window, owned
    CResultSequence* m_pPlayer = nullptr;    // child window, owned
    CResultPane* m_pCurrentPane = nullptr;
    QTimer* m_pRefresh = nullptr;
    // SequenceText as last saved or opened; empty for a new sequence.
    std::u16string m_savedText;
};

// Modal on the file (empty: a new sequence without panes), showing the run or merge of the
// selection (-1 none).
void RunSequenceEditor(CRMComm* comm, CResultMonitorCatalog* catalog, const std::string& file, int32_t selection,
                       QWidget* parent = nullptr);
std::string RunNewSequenceEditor(CRMComm* comm, CResultMonitorCatalog* catalog, int32_t selection);

}  // namespace ravelo
