/*
 * Records what a simulator run hands to its passing sink and renders a laid-out track as text, so
 * tests can compare both with expected values. Passings are created by the sink, filled in by the
 * caller through the returned pointer, and turned into plain records or counted as dropped at the
 * next commit. The text dump only reads the core, one line per item in a fixed order, so two dumps
 * can be compared line by line.
 */
#pragma once
// The track simulator under test: a passing sink that keeps what it is given, the laid-out track
// as text (the form the independent track-file script prints), and that script itself.

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Libraries/DecoderPage/Core.h"
#include "Libraries/DecoderPage/TSPassingSink.h"
#include "framework/data/ModifyPassing.h"
#include "tests/support/Command.h"

namespace ravelo::test {

// What a committed passing carried.
struct SSentPassing {
    // The member order must match the brace list in CommitPassings, which fills this struct by
    // position: m_loop receives the decoder id and m_code the timeline id.
    int64_t m_time = 0;
    uint32_t m_transponder = 0;
    uint32_t m_loop = 0;
    uint32_t m_code = 0;
    uint8_t m_bits = 0;
    uint16_t m_hits = 0;
    uint16_t m_strength = 0;
    uint32_t m_runId = 0;
    bool operator==(const SSentPassing&) const = default;
};

// Keeps every committed passing with the run it went into; a commit without an active run
// drops the pending passings, as the sink's contract asks.
class FakePassingSink : public CTSPassingSink {
public:
    // Tests set m_run directly; an empty value stands for no active run.
    std::optional<uint32_t> GetActiveRunId() const override { return m_run; }
    CModifyPassing* NewPassing() override
    {
        if (m_refuseNew)
            return nullptr;
        // The sink keeps ownership. Growth of the vector moves only the unique_ptrs, so pointers
        // returned earlier stay valid until the next commit.
        m_pending.push_back(std::make_unique<CModifyPassing>());
        return m_pending.back().get();
    }
    // Both arguments are ignored: a commit takes everything pending. With three pending and no
    // run, m_dropped rises by 3 and m_sent stays as it was.
    void CommitPassings(uint32_t, uint32_t) override
    {
        for (const std::unique_ptr<CModifyPassing>& p : m_pending) {
            if (m_run)
                m_sent.push_back({p->m_timeOfDay, p->m_transponder, p->m_decoderId, p->m_timelineId, p->m_passingBits,
                                  p->m_hits, p->m_strength, *m_run});
            else
                ++m_dropped;
        }
        // Destroys the passings, so pointers from NewPassing must not be used after a commit.
        m_pending.clear();
    }
    void RequestManualPassing() override { ++m_manualRequests; }

    std::optional<uint32_t> m_run = 1;
    bool m_refuseNew = false;
    std::vector<std::unique_ptr<CModifyPassing>> m_pending;
    std::vector<SSentPassing> m_sent;
    int m_manualRequests = 0;
    int m_dropped = 0;
};

inline void AppendFormat(std::string& out, const char* format, ...)
{
    // vsnprintf cuts a line at 511 characters, which would also lose its newline.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

// The laid-out track in the form of "ttt.py dump".
inline std::string DumpTrack(const CCore& core, int32_t version)
{
    std::string out;
    // A track without a start point prints -1.
    const int32_t start = core.m_startPoint != nullptr ? core.m_startPoint->m_index : -1;
    AppendFormat(out, "version %d\n", version);
    AppendFormat(out, "start %d entry %d exit %d boxbase %d side %d branch %d width %d %d gradient %d counts %d %d\n",
                 start, core.m_pitEntryIndex, core.m_pitExitIndex, core.m_pitBoxBase, core.m_pitSide,
                 core.m_pitBranchSection, core.m_startLeftWidth, core.m_startRightWidth, core.m_gradient,
                 core.m_mainLoopCount, core.m_pitLoopCount);
    // Main sections come before pit sections; comparing the address of the container picks the
    // label.
    for (const auto* part : {&core.m_mainSections, &core.m_pitSections})
        for (const std::unique_ptr<CTrackSection>& s : *part)
            AppendFormat(out, "%s section %d steps %d turn %.9g ramps %d %d targets %.9g %.9g inc %.9g %.9g\n",
                         part == &core.m_mainSections ? "main" : "pit", s->m_index, s->m_steps, s->m_turn,
                         s->m_leftRampSteps, s->m_rightRampSteps, s->m_leftTarget, s->m_rightTarget, s->m_leftIncrement,
                         s->m_rightIncrement);
    auto loop = [&out](const char* name, const CLoop& l) {
        AppendFormat(out, "%s id %d number %d point %d kind %d side %d second %d marker %d enabled %d placed %d\n",
                     name, l.m_id, l.m_loopNumber, l.m_pointIndex, l.m_kind, l.m_side, l.m_secondNumber, l.m_marker,
                     l.m_enabled, l.IsPlaced() ? 1 : 0);
    };
    for (const std::unique_ptr<CLoop>& l : core.m_loops)
        loop("loop", *l);
    // Pointers keep the loops from being copied into the list.
    for (const CLoop* l : {&core.m_startFinishLoop, &core.m_pitStartFinishLoop, &core.m_pitInLoop, &core.m_pitOutLoop})
        loop("special", *l);
    for (const auto* part : {&core.m_mainPoints, &core.m_pitPoints})
        for (const std::unique_ptr<CTrackPoint>& p : *part)
            AppendFormat(out, "%s %d %.9g %.9g %.9g %d %d %d\n", part == &core.m_mainPoints ? "main" : "pit",
                         p->m_index, p->m_x, p->m_y, p->m_heading, p->m_leftWidth, p->m_rightWidth, p->m_speed);
    return out;
}

// The independent track-file script of the simulator.
inline std::string TrackScript(const std::string& sourceDir)
{
    // The quotes keep a folder with spaces as one shell word; the caller appends the subcommand.
    return "python3 '" + sourceDir + "/Libraries/DecoderPage/tracks/ttt.py'";
}

}  // namespace ravelo::test
