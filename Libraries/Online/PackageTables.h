#pragma once
// The tables of the upload package: their names, column order, kinds and where each value comes
// from. The online results service reads the package by these names, so they are part of the
// contract. Nesting, each line a column of kind 100 holding the table below it:
//   root: "TableMember", "TablePackage"
//   "TablePackage": "TableField", "TableDecoder" (each row a "TablePort"), "TableData",
//                   "TableTrack", and "TableErrorReport" when there is an error report
//   "TableTrack": "TableEvent" (top-level events); "TableEvent": "TableEvent" (children),
//                 "TableRun", "TableMerge"
//   "TableRun": "TableCompetitorResult" (each row a "LapsTable", and a "TableTransponder" per
//               transponder-list column), "TableLapchart", "TableAnnouncement"
//   "TableMerge": "TableMergeRuns", "TableCompetitorResult", "TableAnnouncements"
// Where a nested table has nothing to hold, an empty table (no columns, no rows) stands in its
// place. Dates in seconds are written less the time-zone bias in seconds.
//
// GUI thread, like the clients whose data is read.

#include <cstdint>
#include <string>
#include <vector>

#include "Libraries/Online/PackageWriter.h"

namespace ravelo {

class CBaseEvent;
class CBaseMerge;
class CBaseRun;
class CBaseTrack;
class CDMComm;
class CDMPort;
class CRMComm;
class CTTColumn;
class CTTView;
class CTTViewCell;

// "lgHeader_Pos" gives "Pos"; a key without "lgHeader_" is used unchanged.
std::string ColumnNameFromKey(const std::string& key);

// One cell by the kind of its column: kinds 0, 7, 8 its integer, 1 its signed value, 2 its double,
// 3 and 5 its text, 4 and 6 its 64-bit value, 9 a "TableTransponder"; any other kind nothing.
// rm may be null: transponders then have no short numbers.
void WriteViewCell(const CTTColumn& column, const CTTViewCell& cell, CPackageWriter& writer, CRMComm* rm);

void WriteEmptyTable(CPackageWriter& writer);
void WriteMemberTable(CPackageWriter& writer, const std::string& userName, const std::string& password);
void WriteTransponderTable(CPackageWriter& writer, const std::vector<uint32_t>& numbers, CRMComm* rm);

// "TablePackage"'s own columns and values; its nested tables follow the values in column order.
void DeclarePackageColumns(CPackageWriter& writer, bool withErrorReport);
void WritePackageValues(CPackageWriter& writer, const std::string& osText);
void WriteFieldTable(CPackageWriter& writer, CRMComm* rm);
// No rows without a client.
void WriteDecoderTable(CPackageWriter& writer, CDMComm* dm);
// An empty table for a null port.
void WritePortTable(CPackageWriter& writer, const CDMPort* port);
void WriteDataTable(CPackageWriter& writer, CRMComm* rm);
// The file read whole and written as a text; an empty text when it cannot be read.
void WriteErrorReportTable(CPackageWriter& writer, const std::string& path);

// "TableTrack" and "TableEvent" rows: the columns up to their nested tables.
void DeclareTrackColumns(CPackageWriter& writer);
void WriteTrackValues(CPackageWriter& writer, const CBaseTrack& track);
void DeclareEventColumns(CPackageWriter& writer);
void WriteEventValues(CPackageWriter& writer, const CBaseEvent& event, int64_t biasSeconds);
// Event text line 3 as the service's sport: 3 when empty, 996 and 997 give 1, 998 and 999 give 13.
int32_t SportFromTextLine(const std::string& line);

// The four views of a run; any may be null while the run has none.
struct SRunViews {
    const CTTView* m_results = nullptr;
    const CTTView* m_classResults = nullptr;
    const CTTView* m_lapTimes = nullptr;
    const CTTView* m_lapchart = nullptr;
};

// One row of "TableRun", nested tables included.
void DeclareRunColumns(CPackageWriter& writer);
void WriteRunBlock(CPackageWriter& writer, const CBaseRun& run, const SRunViews& views, CRMComm* rm,
                   int64_t biasSeconds);
void WriteRunCompetitorResults(CPackageWriter& writer, uint32_t runId, const SRunViews& views, CRMComm* rm);
void WriteLapchartTable(CPackageWriter& writer, const CTTView& lapchart, const CTTView* results, CRMComm* rm);
// "TableAnnouncement" of a run and "TableAnnouncements" of a merge: the owner's announcements.
void WriteAnnouncementTable(CPackageWriter& writer, CRMComm* rm, uint32_t owner, int64_t biasSeconds);

// One row of "TableMerge", nested tables included.
void DeclareMergeColumns(CPackageWriter& writer);
void WriteMergeBlock(CPackageWriter& writer, const CBaseMerge& merge, const CTTView* results, CRMComm* rm,
                     int64_t biasSeconds);
void WriteMergeCompetitorResults(CPackageWriter& writer, const CTTView& results, CRMComm* rm);
void WriteMergeRunsTable(CPackageWriter& writer, uint32_t mergeId, CRMComm* rm);

}  // namespace ravelo
