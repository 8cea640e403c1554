#pragma once

#include "framework/data/BaseTimeline.h"
#include "framework/kernel/ObjectVector.h"

namespace ravelo {

class CSection;

// A timeline of a concrete track with the sections that start and end at it.
// The lists only point at sections the track owns; the track fills them when
// it links a section and cleans them when a section goes.
class CTimeline : public CBaseTimeline {
public:
    CTimeline() = default;
    ~CTimeline() override = default;
    CTimeline(const CTimeline&) = delete;
    CTimeline& operator=(const CTimeline&) = delete;

    CObjectVector<CSection>& GetEndingSections() { return m_endingSections; }
    CObjectVector<CSection>& GetStartingSections() { return m_startingSections; }

    CObjectVector<CSection> m_endingSections;    // not owning: sections whose exit is here
    CObjectVector<CSection> m_startingSections;  // not owning: sections whose entry is here
};

}  // namespace ravelo
