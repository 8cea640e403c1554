#pragma once
// The one page of the diagnostics console: an event and one of its runs picked from the data of
// the console's result-manager client, and that run's competitors, passings, ranges and
// announcements, with the run and range dialogs, the passing export as CSV and the two analysis
// windows. It follows the run through the run's four subjects while the run is current; a lost
// connection forgets the run. GUI thread.

#include <cstdint>
#include <memory>
#include <string>

#include "console/controls/ImageList.h"
#include "console/shell/FrameLibraryPage.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CAnalyzeDialog;
class CBaseAnnouncement;
class CBaseRange;
class CCompetitorListCtrl;
class CDMRunDialog;
class COutOfSequenceDialog;
class CPassingListCtrl;
class CRMComm;
class CRMEventComboBox;
class CRMRunComboBox;
class CRangeDialog;
class CRun;
class CZTLListCtrl;
class CZTLMenu;
class CZTLTasksControl;

class CDataPage : public CFrameLibraryPage,
                  public CPassingsObserver,
                  public CAnnouncementsObserver,
                  public CCompetitorsObserver,
                  public CRangesObserver {
public:
    static constexpr int kDialogId = 10547;
    static constexpr int kShowAll = 10650;
    static constexpr int kSwitch = 10608;
    static constexpr int kPassings = 10595;
    static constexpr int kAnnouncements = 10593;
    static constexpr int kRanges = 10591;
    static constexpr int kCompetitors = 10588;
    static constexpr int kRunLabel = 10656;
    static constexpr int kRunBox = 10658;
    static constexpr int kEventLabel = 10677;
    static constexpr int kEventBox = 10659;
    static constexpr int kTasks = 1001;
    // Commands.
    static constexpr int kRunProperties = 34001;
    static constexpr int kAddRange = 34010;
    static constexpr int kEditRange = 34011;
    static constexpr int kDeleteRange = 34012;
    static constexpr int kExportPassings = 34014;
    static constexpr int kAnalyzeTransponders = 34015;
    static constexpr int kCheckSequence = 34016;

    explicit CDataPage(CRMComm* comm);
    ~CDataPage() override;

    int GetDialogId() const override { return kDialogId; }
    int GetButtonPictureId() const override { return 10553; }
    std::string GetCaption() const override;
    bool OnInitDialog() override;
    // The client is connected, and lost.
    void AttachData() override;
    void DetachData() override;
    void SelectEvent(CBaseEvent* event) override;
    void OnMenuCommand(int command) override;
    bool CanClose() override { return true; }

    void SelectRun(CRun* run);
    // Commands of the task bar, the range menu and the run properties.
    void OnCommand(int command);
    // Writes the passing list as CSV; false (with the message shown) when the file cannot be written.
    bool ExportPassings(const std::string& path);
    // The range menu at a row of the range list (-1: none), as the right click shows it; false when
    // the running run refuses it.
    bool BuildRangeMenu(CZTLMenu& menu, int row);
    void OnEventBoxChanged();
    void OnRunBoxChanged();
    void OnCompetitorClicked();
    void OnPassingClicked(int row);
    void OnShowAll();

    CRun* GetCurrentRun() const { return m_run; }
    CPassingListCtrl* GetPassingList() const;
    CCompetitorListCtrl* GetCompetitorList() const;
    CZTLListCtrl* GetRangeList() const;
    CZTLListCtrl* GetAnnouncementList() const;
    CDMRunDialog& GetRunDialog() const { return *m_runDialog; }
    CRangeDialog& GetRangeDialog() const { return *m_rangeDialog; }
    CAnalyzeDialog& GetAnalyzeDialog() const { return *m_analyze; }
    COutOfSequenceDialog& GetSequenceDialog() const { return *m_sequence; }

    void Update(int action, CObjectVector<CBasePassing>* passings, int value1, int value2) override;
    void Update(int action, CAnnouncementsSubject* subject, int value1, int value2) override;
    void Update(int action, CCompetitorsSubject* subject, int value1, int value2) override;
    void Update(int action, CBaseRange* range, int value1, int value2) override;
    // The current run is deleted (the store reloaded): the page forgets it without touching it.
    void SubjectGone(CPassingsSubject* subject) override;
    void SubjectGone(CAnnouncementsSubject* subject) override;
    void SubjectGone(CCompetitorsSubject* subject) override;
    void SubjectGone(CRangesSubject* subject) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DetachRun(bool releasePassings);
    // Empties what shows the run's passings, before they are freed.
    void ForgetPassings();
    // Drops the run that is being deleted; its subjects unlink the page themselves.
    void ForgetRun();
    // ForgetRun when the subject that goes is one of the current run's.
    template <class TSubject>
    void ForgetRunOf(TSubject* subject);
    void ReloadRanges();
    void SetRangeRow(CBaseRange* range);
    void ReloadAnnouncements();
    void SetAnnouncementRow(CBaseAnnouncement* announcement);
    void EnableLists();
    void ShowWindow(CZTLDialog& window);
    void Layout(int cx, int cy);

    CRMComm* m_comm;
    CRun* m_run = nullptr;          // not owned: the data store's
    CBaseEvent* m_event = nullptr;  // likewise
    CImageList m_images;
    std::unique_ptr<CZTLTasksControl> m_tasks;
    std::unique_ptr<CDMRunDialog> m_runDialog;
    std::unique_ptr<CRangeDialog> m_rangeDialog;
    std::unique_ptr<CAnalyzeDialog> m_analyze;
    std::unique_ptr<COutOfSequenceDialog> m_sequence;
};

// The page's template and factory, and the diagnostics texts.
void RegisterDiagnosticsPage();

}  // namespace ravelo
