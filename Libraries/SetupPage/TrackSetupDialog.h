#pragma once
// The track setup dialog: one track in detail, with the task side bar, the timelines pane (track
// and pit sequences), the track overview with its markers, the section list, a header with the
// track's name and length, and the order check's status line. Every edit goes to the server at
// once; the dialog shows the server's answers through its observers. Modal, GUI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include <QImage>

#include "console/controls/ZTLDialog.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CData;
class CDMTimelinesDialog;
class CDMTrackOverview;
class CImageList;
class CSectionListCtrl;
class CTrack;
class CWFComm;
class CZTLTasksControl;

// The picture resampled to at most 400 pixels high (width in proportion, truncated), as BMP bytes.
// Empty when the bytes are no picture the readers know or one too large to decode.
QByteArray TrackPictureBmp(const QByteArray& bytes);
QImage ResampleTrackPicture(const QImage& image);
// The path a layout is saved to: ".xml" appended unless the path holds ".xml" (letter case counts).
std::string LayoutSavePath(const std::string& chosen);

class CTrackSetupDialog : public CZTLDialog,
                          public CTimelinesObserver,
                          public CSectionsObserver,
                          public CTracksObserver {
public:
    static constexpr unsigned kTemplateId = 13811;
    enum EControl : int {
        kTasks = 1001,
        kOverview = 11233,
        kSections = 13743,
        kTitle = 13744,
        kIcon = 13745,
        kSectionsLabel = 13749,
        kOverviewLabel = 13752,
        kOverviewComment = 13754,
        kSeparator = 13760,
        kBand = 13761,
        kSubtitle = 13766,
        kStatus = 13820,
    };
    enum ECommand : int {
        kEditSettings = 33000,
        kLoadPicture = 33001,
        kLoadStandard = 33002,
        kLoadLayout = 33003,
        kSaveLayout = 33004,
        kAddTrackTimeline = 33005,
        kEditTrackTimeline = 33006,
        kDeleteTrackTimeline = 33007,
        kAddPitTimeline = 33008,
        kEditPitTimeline = 33009,
        kDeletePitTimeline = 33010,
        kAddSection = 33011,
        kEditSection = 33012,
        kDeleteSection = 33013,
    };
    static constexpr int kMaxPictureHeight = 400;

    CTrackSetupDialog(CData* data, CWFComm* files, CTrack* track, QWidget* parent = nullptr);
    ~CTrackSetupDialog() override;

    bool OnInitDialog() override;
    void OnCommand(int command);
    // The order check's answer for the track.
    void OnOrderStatus(uint32_t trackId, uint8_t status);
    // A marker was dragged on the overview.
    void OnMarkerMoved(int64_t timelineId);

    void Update(int action, CBaseTimeline* timeline, int value1, int value2, CTimelinesSubject* subject) override;
    void Update(int action, CBaseSection* section, int value1, int value2, CSectionsSubject* subject) override;
    void Update(int action, CBaseTrack* track, int value1, int value2) override;
    // The track's own end (a lost link clears the data): the dialog lets go of it.
    void SubjectGone(CTimelinesSubject* subject) override;
    void SubjectGone(CSectionsSubject* subject) override;

    CDMTimelinesDialog* GetPane() const { return m_pane; }
    CSectionListCtrl* GetSectionList() const { return m_sections; }
    CDMTrackOverview* GetOverview() const { return m_overview; }
    CZTLTasksControl* GetTasks() const { return m_tasks; }

    // The picture's bytes sent as the track's background (for the tests and the command alike).
    bool SendPicture(const QByteArray& bytes);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RefreshHeader();
    void EnableTimelineTasks();
    void EnableSectionTasks();
    void Layout();
    void LoadLayout();
    void SaveLayout();
    void LoadPicture();
    void RunWizard(bool editOnly);
    // The track is deleted or freed: nothing holds it any longer, and the dialog is cancelled
    // (its nested editors first). unlink: it is still alive and hears of the dialog's leaving.
    void TrackGone(bool unlink);

    CData* m_data;                           // not owned
    CWFComm* m_files;                        // not owned
    CTrack* m_track;                         // not owned; none once it has gone
    CDMTimelinesDialog* m_pane = nullptr;    // child
    CSectionListCtrl* m_sections = nullptr;  // child
    CDMTrackOverview* m_overview = nullptr;  // child
    CZTLTasksControl* m_tasks = nullptr;     // child
    std::unique_ptr<CImageList> m_images;
    bool m_linked = false;
};

}  // namespace ravelo
