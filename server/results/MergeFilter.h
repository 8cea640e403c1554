#pragma once

#include <string>

#include "server/results/MergeRows.h"

namespace ravelo {

class CBaseDataCommInterface;
class CXmlDocument;

// One "FILTER" element of a merge definition applied to the merge's rows: "pos", "points",
// "field" or "qualified". Rows that do not qualify are removed, or, where the element keeps
// them ("keep_not_qualified"), their qualified byte (m_rowByte) becomes 0. Lives for one
// application on the result manager's thread.
class CMergeFilter {
public:
    static constexpr size_t kMaxDescription = 127;
    static constexpr uint32_t kClassifiedTextRun = 0x40000000;

    // The document is positioned on the element to apply.
    CMergeFilter(CXmlDocument& document, CBaseDataCommInterface* data);
    virtual ~CMergeFilter() = default;

    // The description of a "pos" or "qualified" filter (at most 127 bytes, cut on a character
    // boundary); empty for the others and for unknown names.
    std::string Apply(MergeRows& rows);

private:
    std::string ApplyPosition(MergeRows& rows);
    void ApplyPoints(MergeRows& rows);
    void ApplyField(MergeRows& rows);
    std::string ApplyQualified(MergeRows& rows);
    // "ClassifiedText" of the run 0x40000000 as stored; empty when missing.
    std::string ClassifiedText() const;
    std::string Attribute(const char* name) const;

    CXmlDocument& m_document;
    CBaseDataCommInterface* m_data;  // not owned, may be null
};

}  // namespace ravelo
