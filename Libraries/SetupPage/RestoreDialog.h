#pragma once
// The passings the decoder manager still holds for restoring (message 82), of a chosen recent
// period and not yet stored by the data manager, offered for the active run: OK hands the chosen
// ones back (83), Remove All drops the whole list (94). Modeless, owned by the setup page: hidden
// between uses, popped up 5 s after a list that did not shrink. GUI thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QTimer>

#include "Libraries/DecoderPage/diagnostics/DiagnosticCells.h"
#include "console/controls/ImageList.h"
#include "console/controls/ZTLDialog.h"
#include "console/controls/ZTLListCtrl.h"
#include "framework/kernel/ObjectVector.h"
#include "framework/views/DMCommObserver.h"

namespace ravelo {

class CBaseModule;
class CBasePassing;
class CBaseTrack;
class CData;
class CDMComm;

// The candidates (in their order) whose time of day lies after the cut-off, less those the store
// already holds with the same transponder number and the same time of day to the microsecond.
std::vector<CBasePassing*> RestorableRows(CObjectVector<CBasePassing>& candidates, CData& stored, int64_t cutoff);
// The same over stored passings that next() hands out one by one (null at the end).
std::vector<CBasePassing*> RestorableRows(CObjectVector<CBasePassing>& candidates,
                                          const std::function<const CBasePassing*()>& next, int64_t cutoff);

// Cells of the restore list by column (0 to 7); the track (the active run's) may be null.
std::string GetRestoreCellText(const CBasePassing& passing, const CBaseTrack* track, int column);
// The picture of a cell, -1 for none.
int GetRestoreCellImage(const CBasePassing& passing, int column);
SCellColors GetRestoreCellColors(const CBasePassing& passing, int column);

class CRestoreListCtrl : public CZTLListCtrl {
public:
    explicit CRestoreListCtrl(QWidget* parent = nullptr);
    // Rows point into the client's list; the track names column 7.
    void SetRows(const std::vector<CBasePassing*>* rows, const CBaseTrack* track);
    int GetDispInfo(LVITEMW* item) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;

private:
    const CBasePassing* Row(int row) const;

    const std::vector<CBasePassing*>* m_rows = nullptr;
    const CBaseTrack* m_track = nullptr;
};

class CRestoreDialog : public CZTLDialog, public CDMCommObserver {
public:
    static constexpr unsigned kTemplateId = 13650;
    static constexpr int kPicture = 13663;
    static constexpr int kTitle = 13661;
    static constexpr int kInfo = 13659;
    static constexpr int kPeriodLabel = 13664;
    static constexpr int kPeriod = 13644;
    static constexpr int kList = 13665;
    static constexpr int kSelectAll = 13666;
    static constexpr int kDeselectAll = 13658;
    static constexpr int kRemoveAll = 13657;
    static constexpr int kHelp = 13660;
    static constexpr int kPopupTimer = static_cast<int>(0xCAFECAFE);
    static constexpr int kPopupDelayMs = 5000;

    // rmData: the result-manager store whose active run takes the passings; dmData: the direct
    // data-manager store whose passings are not offered again.
    CRestoreDialog(CBaseModule* module, CDMComm* comm, CData* rmData, CData* dmData, QWidget* parent = nullptr);
    ~CRestoreDialog() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void OnRestorePassings() override;
    // The client's list went with its mirror.
    void OnReset() override;

    void Refresh();
    // The rows of the chosen period back from now (package time, microseconds).
    void Refresh(int64_t now);
    void SelectAllRows(bool select);
    void RemoveAll();
    const std::vector<CBasePassing*>& GetRows() const { return m_rows; }
    bool IsPopupPending() const { return m_popup.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateOk();
    void PopUp();

    CBaseModule* m_module;
    CDMComm* m_comm;
    CData* m_rmData;
    CData* m_dmData;
    std::vector<CBasePassing*> m_rows;  // into the client's candidates, not owned
    CImageList m_images;
    QTimer m_popup;
};

}  // namespace ravelo
