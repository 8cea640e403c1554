#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Expected.h"

namespace ravelo {

// A points scheme: the points of each finishing position (or ascending / descending points), and
// what the status keys "DNF", "DNS", "DQ" and "NOT_CLASSIFIED" earn (method 0 nothing, 1 fixed
// points, 2 the position's points). The console keeps one per file of "Points/"; the server reads
// the same text from a run's named blocks for live points.
//
//   <POINTS name=".." assigntype="0|1|2">
//     <POS pos="1" points="25"/> ...            (pos 1 to 2000, ascending)
//     <OTHER><DNF method="2" points="0"/> ... </OTHER>
//   </POINTS>
//
// Numbers are written with a point whatever the locale; reading takes a point or a comma as the
// decimal separator, since consoles under a comma locale once wrote "12,5". One thread only.
class CPointsScheme {
public:
    static constexpr int kMaxPosition = 2000;
    static constexpr int kAssignTable = 0;
    static constexpr int kAssignAscending = 1;
    static constexpr int kAssignDescending = 2;
    static constexpr int kMethodNone = 0;
    static constexpr int kMethodFixed = 1;
    static constexpr int kMethodPosition = 2;

    CPointsScheme();
    virtual ~CPointsScheme() = default;

    // Reads the text, keeping the file name. A text refused stays out whole: the scheme keeps
    // what it held, and the error says why: the text is no XML, has no "POINTS", "Invalid
    // position", or "Invalid points" (a value that is no finite number, as "1e400").
    [[nodiscard]] Expected<void> Load(const std::string& fileName, const std::string& xmlUtf8);
    // The file text: UTF-8, no mark, no declaration.
    std::vector<char> WriteXml() const;
    // The points of position (from 1) for a row of the status, with count rows in its group and
    // the row's classified flag.
    double GetPoints(int position, uint8_t status, int count, bool classified) const;

    // -1 for a key the scheme has not (a status code without key).
    int GetOtherMethod(uint8_t status) const { return GetOtherMethod(std::string(PointsStatusKey(status))); }
    int GetOtherMethod(const std::string& key) const;
    double GetOtherPoints(uint8_t status) const { return GetOtherPoints(std::string(PointsStatusKey(status))); }
    double GetOtherPoints(const std::string& key) const;
    void SetOtherMethod(uint8_t status, int method) { SetOtherMethod(std::string(PointsStatusKey(status)), method); }
    void SetOtherMethod(const std::string& key, int method) { m_otherMethods[key] = method; }
    void SetOtherPoints(uint8_t status, double points) { SetOtherPoints(std::string(PointsStatusKey(status)), points); }
    void SetOtherPoints(const std::string& key, double points) { m_otherPoints[key] = points; }

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetFileName() const { return m_fileName; }
    void SetFileName(const std::string& fileName) { m_fileName = fileName; }
    int GetAssignType() const { return m_assignType; }
    void SetAssignType(int assignType) { m_assignType = assignType; }
    const std::vector<double>& GetPositionPoints() const { return m_positionPoints; }
    void SetPositionPoints(std::vector<double> points) { m_positionPoints = std::move(points); }

    // The status key of a competitor or merge row status, or "" for none.
    static const char* PointsStatusKey(uint8_t status);

private:
    // The text read into this scheme, as far as it goes; the error of Load.
    Expected<void> ReadXml(const std::string& xmlUtf8);
    std::string m_name;
    std::string m_fileName;  // "Points\" and the file: the file module's name
    int m_assignType = kAssignTable;
    std::vector<double> m_positionPoints;  // entry i - 1: position i
    std::map<std::string, int> m_otherMethods;
    std::map<std::string, double> m_otherPoints;
};

}  // namespace ravelo
