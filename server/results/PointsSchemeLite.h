#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Expected.h"

namespace ravelo {

// A points scheme as the result side reads it from its XML text: the points of each finishing
// position (or ascending / descending points), and what the status categories "DNF", "DNS",
// "DQ" and "NOT_CLASSIFIED" earn (method 0 nothing, 1 fixed points, 2 the position's points).
//
//   <POINTS name=".." assigntype="0|1|2">
//     <POS pos="1" points="25"/> ...            (pos 1 to 2000, ascending)
//     <OTHER><DNF method="2" points="0"/> ... </OTHER>
//   </POINTS>
//
// Numbers are read with a point as the decimal separator whatever the locale. Result manager's
// thread only.
class CPointsSchemeLite {
public:
    static constexpr int kMaxPosition = 2000;
    static constexpr int kAssignTable = 0;
    static constexpr int kAssignAscending = 1;
    static constexpr int kAssignDescending = 2;
    static constexpr int kMethodNone = 0;
    static constexpr int kMethodFixed = 1;
    static constexpr int kMethodPosition = 2;

    CPointsSchemeLite();
    virtual ~CPointsSchemeLite() = default;

    // Reads the text. The scheme serves as far as it was read either way; the error says why
    // reading stopped: the text is no XML, has no "POINTS", or "Invalid position".
    [[nodiscard]] Expected<void> Load(const std::string& xmlUtf8);
    // The points of position i (from 1) for a competitor of the status, with n classified
    // competitors and the competitor's classified flag.
    double GetPoints(int position, uint8_t status, int classifiedCount, int classified) const;

    const std::string& GetName() const { return m_name; }
    int GetAssignType() const { return m_assignType; }
    const std::vector<double>& GetPositionPoints() const { return m_positionPoints; }
    // The status category of a competitor status, or "" for none.
    static const char* CategoryOf(uint8_t status);

private:
    std::string m_name;
    int m_assignType = kAssignTable;
    std::vector<double> m_positionPoints;  // entry i - 1: position i
    std::map<std::string, int> m_categoryMethods;
    std::map<std::string, double> m_categoryPoints;
};

}  // namespace ravelo
