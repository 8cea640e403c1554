#pragma once
// The federation competitor-file import: the pairings of one distance of a skating competition
// ("C<metres>M..." with its transponder file "A...") become a group event below the chosen event
// (keyed by "0" and the path's last two characters), one race run per pair named by its pair
// number, and each pair's skaters in its run. Each created event and run is awaited through the
// client's observers before the import goes on. GUI thread only.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "console/controls/ZTLDialog.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CRMComm;

// One skater line of a pairing file, its fields with their trailing blanks removed.
struct SHVTBSkater {
    std::string pair;    // positions 0-2
    std::string number;  // 6-8, leading blanks kept
    std::string firstName;
    std::string lastName;       // from 10-35
    std::string additional[4];  // 36-43, 44-47, 56-72, 73-83
    std::string registration;   // 48-55
};

// The line's fields; false for a line too short to hold the pair, the number and the name.
bool ParseHVTBSkater(const std::string& line, SHVTBSkater& skater);
// The laps of the distance in the file name "C<metres>M..." on a 400 m track; 0 without one.
int HVTBLaps(const std::string& path);
// The transponder line of the start number: the first line that starts with the number as a whole
// field; its transponders at 13-20 and 23-30 (0 where absent).
bool FindHVTBTransponders(const std::string& text, const std::string& number, uint32_t& first, uint32_t& second);

class CImportHVTBDialog : public CZTLDialog, public CEventsObserver, public CRunsObserver, public CCompetitorsObserver {
public:
    static constexpr unsigned kTemplateId = 16134;
    static constexpr int kFileId = 1201;
    static constexpr int kBrowseId = 1202;
    static constexpr int kDateId = 1203;
    static constexpr int kTimeId = 1204;
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    static constexpr int64_t kMinimumLapTime = 20000000;

    CImportHVTBDialog(CRMComm* comm, uint32_t parentEvent, QWidget* parent = nullptr);
    ~CImportHVTBDialog() override;

    bool OnInitDialog() override;
    // Reads the files and starts the import; the dialog closes after the last pair.
    void OnOK() override;
    void OnBrowse();
    void SetPath(const std::string& path);

    // False, with the reason told, when the files cannot be used.
    bool LoadFiles();
    bool StartImport();
    void NextPair();
    void ImportPair();

    void Update(int action, CBaseEvent* event, int value1, int value2) override;
    void Update(int action, CBaseRun* run, int value1, int value2) override;
    void Update(int action, CCompetitorsSubject* subject, int value1, int value2) override;

    uint32_t GetGroupEvent() const { return m_groupEvent; }
    // The import ended: after the last pair, or stopped at a pair it may not change.
    bool IsDone() const { return m_done; }

private:
    void Stop(const std::string& key, const std::string& detail);
    void ImportCompetitorLine(const std::string& line);

    CRMComm* m_pComm;  // not owned
    uint32_t m_parentEvent;
    uint32_t m_groupEvent = kNone;
    uint32_t m_pairRun = kNone;
    std::string m_pairName;
    time_t m_startTime = 0;
    int m_laps = 0;
    std::string m_pairing;
    std::string m_title;
    std::string m_groupKey;
    std::vector<std::string> m_pairLines;
    std::string m_transponders;
    bool m_done = false;
    bool m_observing = false;  // the data's events and runs
};

// The dialog library's federation import (the request's id: the parent event).
void RegisterHVTBImportDialog();

}  // namespace ravelo
