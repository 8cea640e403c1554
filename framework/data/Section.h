#pragma once

#include "framework/data/BaseSection.h"

namespace ravelo {

class CTimeline;

// A section of a concrete track with the timelines it runs between; null
// until the track links it and for a timeline the track does not hold.
class CSection : public CBaseSection {
public:
    CSection() = default;
    ~CSection() override = default;
    CSection(const CSection&) = delete;
    CSection& operator=(const CSection&) = delete;

    CTimeline* GetEntryTimeline() const { return m_entry; }
    CTimeline* GetExitTimeline() const { return m_exit; }

    CTimeline* m_entry = nullptr;  // not owned
    CTimeline* m_exit = nullptr;   // not owned
};

}  // namespace ravelo
