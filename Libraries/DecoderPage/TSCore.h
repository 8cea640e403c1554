#pragma once
// The simulation engine: sets a race up, starts and resets it, and turns every crossing of an
// active loop into a passing for the active run.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Libraries/DecoderPage/Core.h"
#include "Libraries/DecoderPage/TSRandom.h"

namespace ravelo {

class CModifyPassing;
class CTSClock;
class CTSPassingSink;
class CTSProfile;

// One passing waiting for its send time.
struct CRecord {
    uint32_t m_transponder = 0;
    int32_t m_loopNumber = 1;
    int32_t m_marker = 0;
    int32_t m_hits = 0;
    int32_t m_strength = 0;
    uint64_t m_passingTime = 0;
    uint64_t m_sendTime = 0;
    uint32_t m_runId = 0;  // the run active at the crossing; the record goes into that run or nowhere
};

// Thread: the simulator's thread only; no locks. The sink, profile and clock outlive the core.
class CTSCore : public CCore {
public:
    static constexpr const char* kSection = "Modules\\TrackSim";
    static constexpr uint32_t kPhotocellTransponder = 9991;
    static constexpr int64_t kPhotocellLead = 2000;  // microseconds before the crossing
    static constexpr int kBuiltInTrackIds[6] = {15009, 15010, 15048, 15013, 15014, 15008};

    // Builds the model and reads the settings.
    CTSCore(CTSPassingSink& sink, CTSProfile& profile, CTSClock& clock);
    // Writes the settings back and removes the track files it wrote.
    ~CTSCore() override;

    // The six settings, clamped to what the settings dialog allows.
    void LoadSettings();
    void SaveSettings();

    // A fresh field on the grid (new seed unless one is fixed).
    void SetupRace();
    void StartRace();
    // Stops a running race and sets a fresh field up; does nothing when none runs.
    void Reset();
    // Uniform on 0..range (nonNegative) or -range..range.
    double Random(double range, bool nonNegative);
    // The generator itself, for draws that do not go through Random.
    int RandomInteger() { return m_random.Next(); }
    // A competitor crossed an active loop.
    void GeneratePassing(uint32_t transponder, int32_t loopNumber, int32_t marker, uint64_t time);
    // Sends the queued passings whose time has come into the run they belong to.
    void SendDuePassings();

    // Timeline code of a loop number: 1 0x0101, 2 0x0401, 3-5 0x0A01-0x0A03, 6 0x0501, 7 0x0601,
    // 8 0x0102, 9-11 0x0B01-0x0B03, else 0.
    static uint32_t TimelineCode(int32_t loopNumber);

    // Writes the built-in track files (resource bytes) to new temporary files and registers them
    // as track types 0, 1, 2, ...; the first that cannot be written ends the extraction.
    void ExtractBuiltInTracks();
    // The file of a track type; a type of 3 or more without one gets an empty entry.
    std::string& TrackFileName(int32_t trackType);
    // The file of the current track type.
    bool LoadCurrentTrack() { return LoadTrack(TrackFileName(m_trackType)); }

    // A fixed seed for every following race (tests, the host's --seed); none: from the tick count.
    void SetFixedSeed(std::optional<uint64_t> seed) { m_fixedSeed = seed; }
    uint64_t Now();
    CTSClock& Clock() { return m_clock; }

    int32_t m_usePhotoCells = 0;
    int32_t m_trackType = 2;
    int32_t m_hitsRange[2] = {10, 80};
    int32_t m_strengthRange[2] = {120, 130};
    uint64_t m_seed = 0;
    std::vector<std::unique_ptr<CRecord>> m_delayedPassings;
    std::string m_trackFileNames[3];
    std::map<int32_t, std::string> m_otherTrackFileNames;
    // Passings handed to the sink (crossings and due records), for the host's report.
    uint64_t m_sentCount = 0;

private:
    void SendPassing(uint32_t transponder, int32_t loopNumber, uint32_t code, int32_t marker, int32_t hits,
                     int32_t strength, uint64_t time);
    void ChooseRetirements();

    CTSPassingSink& m_sink;
    CTSProfile& m_profile;
    CTSClock& m_clock;
    CTSRandom m_random;
    std::optional<uint64_t> m_fixedSeed;
    std::vector<std::string> m_writtenFiles;
};

}  // namespace ravelo
