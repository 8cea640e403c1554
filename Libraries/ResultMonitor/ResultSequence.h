#pragma once
// One result screen design and the window that shows it: an ordered list of panes styled by one
// theme, read from and written to ".xseq" files. The same window is the small preview of a
// monitor tab (mode 1), the designer's canvas (mode 2) and the full-screen showing on a monitor
// that switches panes on their timeouts (mode 3: a frameless stay-on-top tool window over the
// monitor's rectangle).
//
// Controls ask for repaints with CRedrawRectEvent (1036); the rectangles are queued and applied
// on the redraw tick, every tick in full screen and every tenth otherwise. Closing posts
// kSequenceClosedEvent (1025) to the parent.
//
// Owned by its Qt parent also while full screen; the catalogue and the result-manager client are
// borrowed. Thread: the GUI thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QPointer>
#include <QRect>

#include "Libraries/ResultMonitor/ResultPane.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "Libraries/ResultMonitor/SequenceSubject.h"
#include "platform/Expected.h"

class QShortcut;
class QTimer;

namespace ravelo {

class CRMComm;
class CResultMonitorCatalog;
class CXmlDocument;
class CZTLMenu;

constexpr QEvent::Type kSequenceClosedEvent = static_cast<QEvent::Type>(1025);

// The sequence's timers; a test gives its own and drives CResultSequence::OnTimer.
class CSequenceTimers {
public:
    enum ETimer { kTickTimer = 1, kThumbnailTimer = 2, kRedrawTimer = 3, kPaneSwitchTimer = 4 };
    virtual ~CSequenceTimers() = default;
    virtual void Start(ETimer timer, int milliseconds, bool singleShot) = 0;
    virtual void Stop(ETimer timer) = 0;
};

// Tells the user that a sequence file was not opened and why, once the handler that found it has
// returned (nothing is shown when owner is gone by then).
void ReportUnreadableSequence(QWidget* owner, const std::string& path, const SError& error);

class CResultSequence : public QAbstractScrollArea, public CSequenceSubject {
public:
    static constexpr int kControlId = 33000;
    // The pane's commands (CResultPane::ECommand) and the keys of the accelerator table.
    enum ECommand : unsigned {
        kExitFullScreen = CResultPane::kExitFullScreenCommand,
        kDeleteKey = 41002,
        kCopyKey = 41003,
        kInsertKey = 41004,
        kPasteKey = 41005,
        kCutKey = 41006,
        kUpKey = 41008,
        kDownKey = 41009,
        kLeftKey = 41010,
        kRightKey = 41011,
    };

    // A new hidden child of parent. timers: null for the window's own.
    static CResultSequence* Create(CResultMonitorCatalog* catalog, CRMComm* comm, QWidget* parent, bool returnToEdit,
                                   std::unique_ptr<CSequenceTimers> timers = nullptr);
    ~CResultSequence() override;

    // Reads a sequence file into document and leaves it on its `sequence` element. The error
    // says why when the file cannot be read, is not whole XML or has no `sequence` root.
    [[nodiscard]] static Expected<void> ReadFile(CXmlDocument& document, const std::string& path);
    // The whole file or nothing of it: a file that ReadFile refuses leaves no panes and nothing of
    // the file (the file name is taken) and returns ReadFile's error.
    [[nodiscard]] Expected<void> LoadFile(const std::string& path);
    // Takes a document that ReadFile accepted for path, replacing the panes.
    void Load(CXmlDocument& document, const std::string& path);
    // Old content or new, never half a file; a failure is logged. False on failure.
    bool SaveFile(const std::string& path);
    void Serialize(CXmlDocument& document, bool load);
    // What the operator made, as Serialize writes it, for telling a change: the panes of a sequence
    // that adjusts to the screen at the sequence's own size, not at the size of where it is shown.
    void SerializeDesign(CXmlDocument& document);
    const std::string& GetFileName() const { return m_fileName; }

    void SelectPane(int index, bool design, QWidget* parent);
    void ShowOnMonitor(int32_t monitorNumber);
    void Hide(bool notifyParent);
    void NextPane();
    void ActivatePane(CResultPane* pane);
    QWidget* SetMode(uint8_t mode, QWidget* parent = nullptr);

    void SetRunId(int32_t id);
    void SetMergeId(int32_t id);

    CResultPane* AddPane();
    CResultPane* DuplicatePane(CResultPane* source);
    void RemovePane(CResultPane* pane);
    // No panes, then the sequence-properties dialog; on OK one new pane and true.
    bool NewSequence();
    // One theme in the catalogue is taken as it is, of several the chooser picks one; then
    // ApplyTheme. Nothing without themes.
    void ChooseTheme();
    void ApplyTheme();
    void SetSize(int32_t width, int32_t height);
    void SetAdjustToScreen(bool adjust);
    void SetGridStep(int32_t step);

    void OnTimer(CSequenceTimers::ETimer timer);
    // The edit commands on the current pane and the exit from full screen.
    void OnCommand(unsigned command);

    const std::vector<std::unique_ptr<CResultPane>>& GetPanes() const { return m_panes; }
    CResultPane* GetCurrentPane() const { return m_pCurrentPane; }
    int GetCurrentIndex() const { return m_nCurrentIndex; }
    uint8_t GetMode() const { return m_nMode; }
    CResultTheme& GetTheme() { return *m_pTheme; }
    CResultMonitorCatalog* GetCatalog() const { return m_pCatalog; }
    QPoint GetScrollOffset() const { return {m_nHorzOffset, m_nVertOffset}; }
    size_t GetQueuedRedraws() const { return m_redrawQueue.size(); }
    int GetPaintCount() const { return m_nPaintCount; }
    // The keys of the accelerator table, in table order.
    const std::vector<QShortcut*>& GetShortcuts() const { return m_shortcuts; }
    // The menu of a right click without a pane; null until one was opened.
    CZTLMenu* GetContextMenu() const { return m_pContextMenu.get(); }

    std::string m_name;
    std::string m_filter;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    bool m_bAdjustToScreen = false;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    CResultSequence(CResultMonitorCatalog* catalog, CRMComm* comm, QWidget* parent, bool returnToEdit,
                    std::unique_ptr<CSequenceTimers> timers);

    std::unique_ptr<CResultPane> CreatePane();
    CResultPane* Append(std::unique_ptr<CResultPane> pane);
    // The sequence element the document stands on.
    void ReadSequence(CXmlDocument& document);
    void DeletePanes();
    void Renumber();
    void UpdateScrollBars();
    void LayoutPanes();
    void PlaceOverMonitor();
    void LeaveFullScreen();
    void OnScrollAction(Qt::Orientation orientation, int action);
    // height (or width) less the window's outer size; never below 0.
    int ScrollRange(Qt::Orientation orientation) const;
    void ScrollTo(Qt::Orientation orientation, int offset);
    void ShowExitMenu();

    CResultMonitorCatalog* m_pCatalog;
    CRMComm* m_pComm;
    std::unique_ptr<CResultTheme> m_pTheme;
    std::unique_ptr<CSequenceTimers> m_pTimers;
    std::string m_fileName;
    std::vector<std::unique_ptr<CResultPane>> m_panes;
    std::vector<QRect> m_redrawQueue;
    std::vector<QShortcut*> m_shortcuts;  // children of the window
    std::unique_ptr<CZTLMenu> m_pContextMenu;
    QPointer<QWidget> m_pParent;
    CResultPane* m_pCurrentPane = nullptr;
    int m_nCurrentIndex = -1;
    int32_t m_nMonitorNumber = -1;
    QRect m_monitorRect;
    QRect m_childGeometry;  // inside the parent, kept while full screen
    bool m_bReturnToEdit;
    int32_t m_nRunId = -1;
    int32_t m_nMergeId = -1;
    uint8_t m_nMode = 0;
    uint64_t m_nTicks = 0;
    int m_nHorzOffset = 0;
    int m_nVertOffset = 0;
    int m_nPaintCount = 0;
    bool m_bScrolling = false;  // set while the window moves its own bars
};

}  // namespace ravelo
