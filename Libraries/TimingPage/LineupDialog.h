#pragma once
// The oval line-up window of the timing console. A yellow, not-counting yellow or red flag row of
// the shown run opens it with a proposed lap; Make Lineup then either takes the field back to the
// last lap completed before the flag (marking the later lap rows and their passings deleted) or
// lets the field race on until the leader reaches the line, and has the list build the line-up
// from the lap's results or the track order. The operator can also line up any lap by hand, undo
// the deletion, print and save. Exists only on an oval. GUI thread only.

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QTimer>

#include "Libraries/TimingPage/TimingComponent.h"
#include "console/controls/ZTLDialog.h"
#include "framework/data/Subjects.h"
#include "framework/views/RMLapView.h"

class QLabel;
class QGroupBox;
class QPushButton;
class QSpinBox;

namespace ravelo {

class CBasePassing;
class CLineupListCtrl;

class CLineupDialog : public CZTLDialog, public CTimingComponent, public CRMLapViewObserver, public CPassingsObserver {
public:
    static constexpr unsigned kTemplateId = 14541;
    static constexpr int kHeadlineId = 14598;
    static constexpr int kSublineId = 14586;
    static constexpr int kGroupId = 14616;
    static constexpr int kMethodId = 14642;
    static constexpr int kSchemeId = 14643;
    static constexpr int kLapLabelId = 14629;
    static constexpr int kLapEditId = 14603;
    static constexpr int kMakeLineupId = 14615;
    static constexpr int kListCaptionId = 14613;
    static constexpr int kListId = 14611;
    static constexpr int kStatusId = 14647;
    static constexpr int kPrintId = 14624;
    static constexpr int kSaveId = 14635;
    static constexpr int kUndoId = 14651;
    static constexpr int kCloseId = 14577;

    static constexpr int kBlinkTimer = 0xCAFE00;
    static constexpr int kBackToLapTimer = 0xCACAFECA;
    static constexpr int kLineupTimer = 0xCAFE0000;

    // Settings bits.
    static constexpr uint32_t kMethodBack = 1;
    static constexpr uint32_t kMethodRaceUp = 2;
    static constexpr uint32_t kSchemeTrack = 8;
    static constexpr uint32_t kSchemeResults = 0x10;
    // State bits beyond the method and scheme.
    static constexpr uint32_t kStateDone = 4;
    static constexpr uint32_t kStateStarted = 0x20;
    static constexpr uint32_t kStateWaitLeader = 0x40;

    explicit CLineupDialog(QWidget* parent = nullptr);
    ~CLineupDialog() override;

    bool OnInitDialog() override;
    void OnOK() override { OnClose(); }
    void OnCancel() override { OnClose(); }

    void SetRun(CBaseRun* run) override;
    void ClearRun() override;

    // A line-up of any lap, by hand.
    void OpenForLap();
    void MakeLineup();
    void UndoLineup();
    void Print();
    void Save();
    void OnClose();

    void ReadSettings();
    bool ExecuteBackToLastCompletedLap();
    bool GetPassingsToDelete();

    uint32_t GetState() const { return m_state; }
    uint32_t GetSettings() const { return m_settings; }
    int GetLapEdit() const;
    void SetLapEdit(int lap);
    std::pair<int, int> GetLapRange() const;
    int GetLap() const { return m_lap; }
    std::string GetStatus() const;
    CLineupListCtrl* GetList() const { return m_list; }
    const std::vector<uint32_t>& GetDeletedRowKeys() const { return m_deletedRowKeys; }
    const std::vector<uint32_t>& GetDeletedPassingIds() const { return m_deletedPassingIds; }

private:
    void OnLapViewLoaded(CRMLapView&) override;
    void OnRowsAdded(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsChanged(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>&) override;
    void OnLapViewCleared(CRMLapView& view) override;
    void Update(int action, CObjectVector<CBasePassing>* passings, int value1, int value2) override;
    void SubjectGone(CPassingsSubject* subject) override;

    void OnFlag(const CRMLapViewRow& row);
    void SetMode(int mode);
    void SetStatus(const std::string& key, bool blinking);
    void StartLineupWork();
    void CheckRaceUpToYellow(const CRMLapViewRow* row);
    void MakeLineupNow();
    void MakeSchemeLineups();
    void OnLineupTimer();
    void GetPassings();
    void File(const CBasePassing& passing, const char* where);
    bool IsLapCounter(const CBasePassing& passing) const;
    void ShowCentred();
    void Forget();

    CBaseRun* m_pRun = nullptr;        // not owned
    CRMLapView* m_pLapView = nullptr;  // not owned
    uint32_t m_state = 0;
    uint32_t m_settings = 0;
    uint32_t m_flagRowKey = 0xFFFFFFFF;  // none for a manual line-up
    int m_lap = 0;
    int m_raceTo = 0;
    // What back to last completed lap deleted, for Undo: the lap view's row keys and the run's
    // passing ids, looked up again when used, as a reload of either frees what they name.
    std::vector<uint32_t> m_deletedRowKeys;
    std::vector<uint32_t> m_deletedPassingIds;
    std::map<uint32_t, std::vector<const CBasePassing*>> m_passingsByTransponder;
    CLineupListCtrl* m_list = nullptr;
    QSpinBox* m_lapEdit = nullptr;
    QTimer m_blinkTimer;
    QTimer m_backToLapTimer;
    QTimer m_lineupTimer;
};

}  // namespace ravelo
