#pragma once
// The corrections of one run: every competitor that is not hidden and has a correction of its
// laps, times, points or position, with a context menu that adds (per competitor), modifies and
// deletes them. It follows the run's competitors and refills on every change. Made per run,
// modal. GUI thread only.

#include <cstdint>
#include <string>

#include "console/controls/ZTLDialog.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CBaseCompetitor;
class CBaseRun;
class CRMComm;
class CUTF8ListCtrl;
class CZTLMenu;

// The list's forms of a correction; 0 (and no time) is the translated "lgLabel_NoCorrection".
std::string FormatTimeCorrection(int64_t value);
std::string FormatCountCorrection(int value);
std::string FormatPositionCorrection(int value);
std::string FormatPointsCorrection(double value);
// Whether the competitor has any correction the list shows.
bool HasCorrection(const CBaseCompetitor& competitor);

class CPenaltiesDialog : public CZTLDialog, public CCompetitorsObserver {
public:
    static constexpr unsigned kTemplateId = 11142;
    static constexpr int kPictureId = 11202;
    static constexpr int kTitleId = 11200;
    static constexpr int kListId = 11201;
    static constexpr unsigned kModifyCommand = 34000;
    static constexpr unsigned kDeleteCommand = 34001;
    static constexpr unsigned kFirstAddCommand = 34003;

    CPenaltiesDialog(CRMComm* comm, uint32_t runId, QWidget* parent = nullptr);
    ~CPenaltiesDialog() override;

    bool OnInitDialog() override;
    void Update(int action, CCompetitorsSubject* subject, int value1, int value2) override;
    void SubjectGone(CCompetitorsSubject* subject) override;

    void FillList();
    // False (no menu) before the run is found.
    bool BuildContextMenu(CZTLMenu& menu);
    void OnCommand(unsigned command);
    CUTF8ListCtrl* GetList() const;

protected:
    void done(int result) override;

private:
    CRMComm* m_pRMComm;
    uint32_t m_runId;
    CBaseRun* m_run = nullptr;
    std::vector<uint32_t> m_addCompetitors;  // of the last menu, by command
};

}  // namespace ravelo
