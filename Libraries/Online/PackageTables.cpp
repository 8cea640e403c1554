/*
 * Turns the console's timing data and its result views into the nested tables of the upload
 * package, all through one CPackageWriter. A table is opened with its column and row counts, then
 * its columns are declared, then values follow row by row, and it is closed; a nested table is
 * written at the point where its column's value is due. Values carry no column name, so each
 * Declare function and the function writing its values must agree in order, number and width. The
 * functions for package, track, event, run and merge rows leave opening and closing the
 * surrounding table to their caller.
 */
#include "Libraries/Online/PackageTables.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Libraries/Wizards/MergeDefinition.h"
#include "framework/data/BaseAnnouncement.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseField.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/kernel/CodePages.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/ConversionHelper.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMDecoder.h"
#include "framework/views/DMPort.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"

namespace ravelo {
namespace {

using K = EColumnKind;

constexpr uint32_t kCustomFieldType = 3;
constexpr uint32_t kAllCompetitorsEvent = 0x80000000;
// Written in a lapchart cell, as 65535, when the competitor it names has no row in the results
// view.
constexpr uint32_t kNoResultRow = 0xFFFF;
// The code page of UTF-8, the encoding the package's texts are in.
constexpr const char* kHeaderPrefix = "lgHeader_";
constexpr const char* kResultIdKey = "lgHeader_ResultID";
constexpr const char* kPosInClassKey = "lgHeader_PosInClass";

struct SColumn {
    K m_kind;
    const char* m_name;
};

// Taking the array by reference lets the compiler deduce N from a braced list, so callers pass no
// count here. The count given to BeginTable is separate and has to be changed by hand along with
// the list.
template <size_t N>
void Declare(CPackageWriter& writer, const SColumn (&columns)[N])
{
    for (const SColumn& column : columns)
        writer.AddColumn(column.m_kind, column.m_name);
}

// Subtracts in 64 bits and only then narrows to the 32-bit field. With a bias of -3600, the second
// 1000000 is written as 1003600.
uint32_t Seconds(int64_t seconds, int64_t biasSeconds) { return static_cast<uint32_t>(seconds - biasSeconds); }

// A view column as a result table declares it: transponder lists nest as a table.
void DeclareResultColumn(CPackageWriter& writer, const CTTColumn& column)
{
    // A transponder list has no scalar form in the package. Its declaration as a table has to go
    // together with WriteViewCell, which writes a whole nested table for such a cell.
    const K kind = static_cast<K>(column.GetType());
    if (kind == K::kTransponders)
        writer.AddColumn(K::kTable, "TableTransponder");
    else
        writer.AddColumn(kind, ColumnNameFromKey(column.GetKey()));
}

bool IsFourByteKind(const CTTView& view, int column)
{
    // FindColumnIndex results are passed in directly, so a negative index means the view lacks the
    // column and must not reach GetColumn.
    if (column < 0)
        return false;
    const K kind = static_cast<K>(view.GetColumn(column)->GetType());
    return kind == K::kUInt32 || kind == K::kInt32;
}

// Writes one view row in column order. The default of -1 for skipped matches no index, so every
// column takes part; WriteLapsTable passes the column it has left out of its declarations.
void WriteRowCells(CPackageWriter& writer, const CTTView& view, const CTTViewRow& row, CRMComm* rm, int skipped = -1)
{
    for (int i = 0; i < view.GetColumnCount(); ++i) {
        const CTTViewCell* cell = row.GetCell(i);
        if (i == skipped)
            continue;
        if (cell != nullptr)
            WriteViewCell(*view.GetColumn(i), *cell, writer, rm);
    }
}

// Nests one competitor's laps in that competitor's result row. The lap view holds the laps of
// different competitors together, and the number in a row's first cell tells whose lap it is.
void WriteLapsTable(CPackageWriter& writer, const CTTView* lapTimes, uint32_t competitorId, CRMComm* rm)
{
    if (lapTimes == nullptr) {
        WriteEmptyTable(writer);
        return;
    }
    // The result ID column is left out of the nested table. The same index has to be skipped in
    // the count, the declarations and the cells, or values would land under the wrong columns.
    const int skipped = lapTimes->FindColumnIndex(kResultIdKey);
    // The matching rows are gathered before the table is opened because BeginTable needs their
    // number up front.
    std::vector<const CTTViewRow*> rows;
    for (const CTTViewRow* row : lapTimes->GetOrderedRows()) {
        const CTTViewCell* first = row->GetCell(0);
        if (first != nullptr && first->GetDWord() == competitorId)
            rows.push_back(row);
    }
    // A lap view of 6 columns that includes the result ID declares 5; when the ID column is
    // absent, skipped is negative and all 6 stay.
    const int columns = lapTimes->GetColumnCount() - (skipped >= 0 ? 1 : 0);
    writer.BeginTable(static_cast<uint32_t>(columns), static_cast<uint32_t>(rows.size()));
    for (int i = 0; i < lapTimes->GetColumnCount(); ++i)
        if (i != skipped)
            writer.AddColumn(static_cast<K>(lapTimes->GetColumn(i)->GetType()),
                             ColumnNameFromKey(lapTimes->GetColumn(i)->GetKey()));
    for (const CTTViewRow* row : rows)
        WriteRowCells(writer, *lapTimes, *row, rm, skipped);
    writer.EndTable();
}

// Supplies the DiffClass and GapClass values of a result row from the class results view, looked
// up by the row's id. Both columns are already declared, so a missing view, row, column or cell is
// replaced by a 64-bit zero to keep the following values in place.
void WriteClassGaps(CPackageWriter& writer, const CTTView* classResults, uint32_t id, CRMComm* rm)
{
    const CTTViewRow* row = classResults != nullptr ? classResults->FindRow(id) : nullptr;
    for (const char* key : {"lgHeader_Diff", "lgHeader_Gap"}) {
        const int index = row != nullptr ? classResults->FindColumnIndex(key) : -1;
        const CTTViewCell* cell = index >= 0 ? row->GetCell(index) : nullptr;
        if (cell != nullptr)
            WriteViewCell(*classResults->GetColumn(index), *cell, writer, rm);
        else
            writer.WriteInt64(0);
    }
}

}  // namespace

std::string ColumnNameFromKey(const std::string& key)
{
    // The prefix is nine characters long. Finding it also proves that the key has at least nine,
    // so substr cannot throw; a key that is just the prefix gives an empty name.
    return key.find(kHeaderPrefix) != std::string::npos ? key.substr(9) : key;
}

void WriteViewCell(const CTTColumn& column, const CTTViewCell& cell, CPackageWriter& writer, CRMComm* rm)
{
    // The kind picks both the getter and the number of bytes written, so it must match the kind
    // the column was declared with. A kind added to the views needs a case here as well as a
    // declaration the reader understands.
    switch (static_cast<K>(column.GetType())) {
    case K::kUInt32:
    case K::kDate:
    case K::kDateTime:
        writer.WriteInt32(cell.GetDWord());
        break;
    case K::kInt32:
        writer.WriteInt32(static_cast<uint32_t>(cell.GetInt()));
        break;
    case K::kDouble:
        writer.WriteDouble(cell.GetDouble());
        break;
    case K::kText:
    case K::kRunningTime:
        writer.WriteText(cell.GetText());
        break;
    case K::kTime:
    case K::kTimeDifference:
        writer.WriteInt64(static_cast<uint64_t>(cell.GetInt64()));
        break;
    case K::kTransponders: {
        // Stands in for a cell without a list, so the result is still a table with its two columns
        // declared and no rows. Being static, it can be passed by reference without building a
        // vector per cell.
        static const std::vector<uint32_t> kNone;
        const std::vector<uint32_t>* numbers = cell.GetTransponders();
        WriteTransponderTable(writer, numbers != nullptr ? *numbers : kNone, rm);
        break;
    }
    default:
        break;
    }
}

void WriteEmptyTable(CPackageWriter& writer) { writer.BeginTable(0, 0).EndTable(); }

void WriteMemberTable(CPackageWriter& writer, const std::string& userName, const std::string& password)
{
    writer.BeginTable(2, 1);
    Declare(writer, {{K::kText, "Loginname"}, {K::kText, "Password"}});
    writer.WriteText(userName).WriteText(password).EndTable();
}

// Writes one row per number: the formatted transponder number and the short text that rm has for
// it. A number without a translation keeps its row with an empty short number, so the row count
// always equals the size of the list.
void WriteTransponderTable(CPackageWriter& writer, const std::vector<uint32_t>& numbers, CRMComm* rm)
{
    writer.BeginTable(2, static_cast<uint32_t>(numbers.size()));
    Declare(writer, {{K::kText, "Transponder"}, {K::kText, "ShortNumber"}});
    for (uint32_t number : numbers) {
        char text[32];
        writer.WriteText(FormatTransponderNumber(text, sizeof text, number));
        const CBaseTxTranslation* translation = rm != nullptr ? rm->GetTxTranslation(number) : nullptr;
        writer.WriteText(translation != nullptr ? translation->m_text : std::string());
    }
    writer.EndTable();
}

// Declares ten plain columns and then four tables, 14 in all, or 15 with the error report. The
// report column comes last, so leaving it out shifts no other column.
void DeclarePackageColumns(CPackageWriter& writer, bool withErrorReport)
{
    Declare(writer, {{K::kText, "PackageName"},
                     {K::kText, "PackageState"},
                     {K::kUInt32, "PackageID"},
                     {K::kUInt32, "PackageZTLVersion"},
                     {K::kUInt32, "PackagePlatformVersion"},
                     {K::kText, "Encoding"},
                     {K::kText, "OS"},
                     {K::kText, "Path"},
                     {K::kUInt32, "TimeZoneOffset"},
                     {K::kUInt32, "ACP"},
                     {K::kTable, "TableField"},
                     {K::kTable, "TableDecoder"},
                     {K::kTable, "TableData"},
                     {K::kTable, "TableTrack"}});
    if (withErrorReport)
        writer.AddColumn(K::kTable, "TableErrorReport");
}

// Fills the ten plain columns of DeclarePackageColumns in the same order. g_pPackage is used
// without a check and must be set before the call. The nested tables have to follow directly.
void WritePackageValues(CPackageWriter& writer, const std::string& osText)
{
    writer.WriteText(g_pPackage->GetProductName())
        .WriteText(g_pPackage->GetVersionText())
        .WriteInt32(g_pPackage->GetProductId())
        .WriteInt32(g_pPackage->GetProductVersion())
        .WriteInt32(g_pPackage->GetProtocolVersion())
        .WriteText("UTF-8")
        .WriteText(osText)
        .WriteText(g_pPackage->GetFolder(1))
        .WriteInt32(static_cast<uint32_t>(GetTimeZoneBiasSeconds()))
        .WriteInt32(kAnsiCodePage);
}

void WriteFieldTable(CPackageWriter& writer, CRMComm* rm)
{
    // Without a client the count is 0, which also keeps the loop below from touching rm.
    const int count = rm != nullptr ? rm->GetFieldCount(kCustomFieldType) : 0;
    writer.BeginTable(3, static_cast<uint32_t>(count));
    Declare(writer, {{K::kInt32, "FieldID"}, {K::kText, "FieldName"}, {K::kInt32, "ShowOnQuelto"}});
    for (int i = 0; i < count; ++i) {
        const CBaseField* field = rm->GetField(kCustomFieldType, static_cast<uint32_t>(i));
        // Field numbers in the package start at 1 while GetField counts from 0, so index 2 is
        // written as FieldID 3. A null field still fills its row, with an empty name and 0,
        // because the row has already been counted.
        writer.WriteInt32(static_cast<uint32_t>(i + 1))
            .WriteText(field != nullptr ? field->m_firstText : std::string())
            .WriteInt32(field != nullptr ? field->m_thirdByte & 1u : 0u);
    }
    writer.EndTable();
}

void WriteDecoderTable(CPackageWriter& writer, CDMComm* dm)
{
    // The walk through GetFirstDecoder and GetNextDecoder is finished before anything is written,
    // since the table header needs the number of decoders.
    std::vector<CDMDecoder*> decoders;
    if (dm != nullptr)
        for (CDMDecoder* decoder = dm->GetFirstDecoder(); decoder != nullptr; decoder = dm->GetNextDecoder())
            decoders.push_back(decoder);
    writer.BeginTable(10, static_cast<uint32_t>(decoders.size()));
    Declare(writer, {{K::kUInt32, "DecoderID"},
                     {K::kInt32, "DecoderType"},
                     {K::kText, "DecoderName"},
                     {K::kText, "DecoderFirmwareVersion"},
                     {K::kText, "DecoderFirmwareDate"},
                     {K::kText, "DecoderFirmwareTime"},
                     {K::kText, "DecoderIPAddress"},
                     {K::kText, "DecoderSubnetmask"},
                     {K::kText, "DecoderMac"},
                     {K::kTable, "TablePort"}});
    for (const CDMDecoder* decoder : decoders) {
        writer.WriteInt32(decoder->m_id)
            .WriteInt32(decoder->m_decoderType)
            .WriteText(decoder->m_name)
            .WriteText(decoder->m_version)
            .WriteText(decoder->m_firmwareDate)
            .WriteText(decoder->m_firmwareTime)
            .WriteText(decoder->GetIpAddressText())
            .WriteText(decoder->GetSubnetMaskText())
            .WriteText(decoder->GetMacAddressText());
        // Fills the tenth column. dm cannot be null here: decoders has entries only when they came
        // from it. A decoder whose port is not found gets an empty table.
        WritePortTable(writer, dm->GetPort(decoder->m_portId));
    }
    writer.EndTable();
}

void WritePortTable(CPackageWriter& writer, const CDMPort* port)
{
    if (port == nullptr) {
        WriteEmptyTable(writer);
        return;
    }
    writer.BeginTable(5, 1);
    Declare(writer, {{K::kInt32, "PortType"},
                     {K::kInt32, "PortRS232Port"},
                     {K::kUInt32, "PortBaudrate"},
                     {K::kText, "PortTCPIP"},
                     {K::kInt32, "PortTCPIPPort"}});
    writer.WriteInt32(port->m_type)
        .WriteInt32(port->m_serialPort)
        .WriteInt32(port->m_baudRate)
        .WriteText(port->m_host)
        .WriteInt32(port->m_tcpPort)
        .EndTable();
}

void WriteDataTable(CPackageWriter& writer, CRMComm* rm)
{
    writer.BeginTable(5, 1);
    Declare(writer, {{K::kInt32, "CompetitorCount"},
                     {K::kInt32, "TrackCount"},
                     {K::kInt32, "EventCount"},
                     {K::kInt32, "RunCount"},
                     {K::kInt32, "MergeCount"}});
    // The competitor total is taken from the event with this reserved id. It is asked for only
    // when that event exists and has a competitor container; otherwise the total is 0.
    const CBaseEvent* all = rm != nullptr ? rm->GetEvent(kAllCompetitorsEvent) : nullptr;
    const bool listed = all != nullptr && all->GetCompetitorContainer() != nullptr;
    writer.WriteInt32(listed ? static_cast<uint32_t>(rm->GetCompetitorCount(kAllCompetitorsEvent)) : 0u);
    writer.WriteInt32(rm != nullptr ? static_cast<uint32_t>(rm->GetTrackCount()) : 0u)
        .WriteInt32(rm != nullptr ? static_cast<uint32_t>(rm->GetEventCount()) : 0u)
        .WriteInt32(rm != nullptr ? static_cast<uint32_t>(rm->GetRunCount()) : 0u)
        .WriteInt32(rm != nullptr ? static_cast<uint32_t>(rm->GetMergeCount()) : 0u)
        .EndTable();
}

void WriteErrorReportTable(CPackageWriter& writer, const std::string& path)
{
    // Binary mode keeps the bytes of the report as they are, without line-end conversion. If the
    // file cannot be opened, the table still has its one row, holding an empty text.
    std::ifstream in(path, std::ios::binary);
    const std::string report = in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
    writer.BeginTable(1, 1);
    writer.AddColumn(K::kText, "Report").WriteText(report).EndTable();
}

void DeclareTrackColumns(CPackageWriter& writer)
{
    Declare(writer, {{K::kUInt32, "TrackID"},
                     {K::kUInt32, "TrackTimestamp"},
                     {K::kText, "TrackName"},
                     {K::kDouble, "TrackLength"},
                     {K::kText, "TrackUnit"},
                     {K::kTable, "TableEvent"}});
}

// Fills the five plain columns; the caller then writes the event table as the sixth value. The
// timestamp column is written as a constant 0. The unit is "mi" when the miles flag is set and
// "km" otherwise.
void WriteTrackValues(CPackageWriter& writer, const CBaseTrack& track)
{
    writer.WriteInt32(track.m_id)
        .WriteInt32(0)
        .WriteText(track.m_name)
        .WriteDouble(track.m_length)
        .WriteText((track.m_flags & CBaseTrack::kFlagMiles) != 0 ? "mi" : "km");
}

void DeclareEventColumns(CPackageWriter& writer)
{
    Declare(writer, {{K::kUInt32, "EventID"},
                     {K::kUInt32, "EventTimestamp"},
                     {K::kText, "EventName"},
                     {K::kText, "EventDescription"},
                     {K::kDate, "EventDate"},
                     {K::kText, "EventFooter1"},
                     {K::kText, "EventFooter2"},
                     {K::kText, "EventFooter3"},
                     {K::kText, "EventFooter4"},
                     {K::kInt32, "sport"},
                     {K::kTable, "TableEvent"},
                     {K::kTable, "TableRun"},
                     {K::kTable, "TableMerge"}});
}

// Writes ten values, up to and including the sport. The tables of child events, runs and merges
// must follow in that order. The start date is shifted by the bias, and the timestamp is a
// constant 0.
void WriteEventValues(CPackageWriter& writer, const CBaseEvent& event, int64_t biasSeconds)
{
    writer.WriteInt32(event.m_id)
        .WriteInt32(0)
        .WriteText(event.m_name)
        .WriteText(event.m_description)
        .WriteInt32(Seconds(event.m_startDate, biasSeconds));
    // The order of this list decides which text goes under EventFooter1 to EventFooter4.
    for (int line :
         {CBaseEvent::kLineFooter1, CBaseEvent::kLineFooter2, CBaseEvent::kLineFooter3, CBaseEvent::kLineFooter4})
        writer.WriteText(event.GetTextLine(line));
    writer.WriteInt32(static_cast<uint32_t>(SportFromTextLine(event.GetTextLine(CBaseEvent::kLineSport))));
}

// Maps the sport stored as event text to the number the package carries. Only the four codes
// tested below are translated; "997" gives 1, "998" gives 13, and "12" passes through as 12.
int32_t SportFromTextLine(const std::string& line)
{
    if (line.empty())
        return CBaseEvent::kDefaultSport;
    // strtol stops at the first character that is not a digit, so "12 x" gives 12 and a text
    // without a leading number gives 0, not the default used for an empty line.
    const int32_t sport = static_cast<int32_t>(std::strtol(line.c_str(), nullptr, 10));
    if (sport == 996 || sport == 997)
        return 1;
    if (sport == 998 || sport == 999)
        return 13;
    return sport;
}

void DeclareRunColumns(CPackageWriter& writer)
{
    Declare(writer, {{K::kUInt32, "RunID"},
                     {K::kText, "RunName"},
                     {K::kDate, "RunDate"},
                     {K::kUInt32, "RunType"},
                     {K::kUInt32, "CountFirstPassing"},
                     {K::kUInt32, "CountDuringYellow"},
                     {K::kUInt32, "RaceDistance"},
                     {K::kTime, "RaceTime"},
                     {K::kInt32, "ResultStatus"},
                     {K::kText, "NotQualifiedText"},
                     {K::kText, "StartingGridHeader"},
                     {K::kText, "StartingGridFooter"},
                     {K::kTable, "TableCompetitorResult"},
                     {K::kTable, "TableLapchart"},
                     {K::kTable, "TableAnnouncement"}});
}

// Writes a complete run row: twelve plain values in the order of DeclareRunColumns, then the
// results, lapchart and announcement tables. A view that is null gives an empty text or an empty
// table, so the row always has its fifteen values.
void WriteRunBlock(CPackageWriter& writer, const CBaseRun& run, const SRunViews& views, CRMComm* rm,
                   int64_t biasSeconds)
{
    // CountFirstPassing is bit 3 of the run's flags and CountDuringYellow is bit 4: flags of 0x08
    // give 1 and 0, flags of 0x18 give 1 and 1.
    writer.WriteInt32(run.m_id)
        .WriteText(run.m_name)
        .WriteInt32(Seconds(run.m_dateTime, biasSeconds))
        .WriteInt32(run.m_type)
        .WriteInt32((run.m_flags >> 3) & 1u)
        .WriteInt32((run.m_flags >> 4) & 1u)
        .WriteInt32(run.m_raceDistance)
        .WriteInt64(static_cast<uint64_t>(run.m_raceTime))
        .WriteInt32(run.m_resultStatus)
        .WriteText(views.m_results != nullptr ? views.m_results->GetInfoText(0) : std::string())
        .WriteText(run.GetParameterString("StartingGridHeader"))
        .WriteText(run.GetParameterString("StartingGridFooter"));
    WriteRunCompetitorResults(writer, run.m_id, views, rm);
    if (views.m_lapchart != nullptr)
        WriteLapchartTable(writer, *views.m_lapchart, views.m_results, rm);
    else
        WriteEmptyTable(writer);
    WriteAnnouncementTable(writer, rm, run.m_id, biasSeconds);
}

// Builds the competitor table by widening the results view: Qualified in front, the view's own
// columns in the middle, seven more behind. The row id serves as the competitor's id in the class
// results, in the lap times and in rm, which is how the parts of one row are joined.
void WriteRunCompetitorResults(CPackageWriter& writer, uint32_t runId, const SRunViews& views, CRMComm* rm)
{
    const CTTView* results = views.m_results;
    if (results == nullptr) {
        WriteEmptyTable(writer);
        return;
    }
    const std::vector<CTTViewRow*>& rows = results->GetOrderedRows();
    // The 8 is Qualified plus the seven columns declared after the view's own, so a view of 12
    // columns gives a table of 20. Adding or removing an extra column means changing this number
    // too.
    writer.BeginTable(static_cast<uint32_t>(results->GetColumnCount() + 8), static_cast<uint32_t>(rows.size()));
    writer.AddColumn(K::kUInt32, "Qualified");
    // The class position is a 32-bit number read from its text when its column is one (as a
    // results view's is); a column of another kind keeps its own cells, since a number under
    // another declaration would make every later value unreadable.
    int posInClass = results->FindColumnIndex(kPosInClassKey);
    if (!IsFourByteKind(*results, posInClass))
        posInClass = -1;
    for (int i = 0; i < results->GetColumnCount(); ++i)
        DeclareResultColumn(writer, *results->GetColumn(i));
    Declare(writer, {{K::kTimeDifference, "DiffClass"},
                     {K::kTimeDifference, "GapClass"},
                     {K::kUInt32, "ExtraStatus"},
                     {K::kTime, "PenaltyBestTm"},
                     {K::kTime, "PenaltyTotalTm"},
                     {K::kInt32, "PenaltyLaps"},
                     {K::kTable, "LapsTable"}});
    for (const CTTViewRow* row : rows) {
        writer.WriteInt32(row->GetGroup());
        for (int i = 0; i < results->GetColumnCount(); ++i) {
            const CTTViewCell* cell = row->GetCell(i);
            if (cell == nullptr)
                continue;
            // The position is parsed from the cell's text: "3" is written as 3, and an empty text
            // as 0.
            if (i == posInClass)
                writer.WriteInt32(static_cast<uint32_t>(std::strtoul(cell->GetText(), nullptr, 10)));
            else
                WriteViewCell(*results->GetColumn(i), *cell, writer, rm);
        }
        WriteClassGaps(writer, views.m_classResults, row->GetId(), rm);
        const CBaseCompetitor* competitor = rm != nullptr ? rm->GetCompetitor(runId, row->GetId()) : nullptr;
        // A competitor that rm does not know, or a missing rm, gets status 1, and the corrections
        // below become 0.
        writer.WriteInt32(static_cast<uint32_t>(competitor != nullptr ? GetUploadStatusCode(*competitor) : 1));
        writer.WriteInt64(static_cast<uint64_t>(competitor != nullptr ? competitor->m_correctionBestLapTime : 0))
            .WriteInt64(static_cast<uint64_t>(competitor != nullptr ? competitor->m_correctionTotalTime : 0))
            .WriteInt32(static_cast<uint32_t>(int32_t{competitor != nullptr ? competitor->m_correctionLaps : 0}));
        WriteLapsTable(writer, views.m_lapTimes, row->GetId(), rm);
    }
    writer.EndTable();
}

// Copies the lapchart view cell by cell, except for columns whose key contains "Res". Those cells
// hold a competitor's id, which is exchanged for the number in the first cell of that competitor's
// results row.
void WriteLapchartTable(CPackageWriter& writer, const CTTView& lapchart, const CTTView* results, CRMComm* rm)
{
    const std::vector<CTTViewRow*>& rows = lapchart.GetOrderedRows();
    writer.BeginTable(static_cast<uint32_t>(lapchart.GetColumnCount()), static_cast<uint32_t>(rows.size()));
    for (int i = 0; i < lapchart.GetColumnCount(); ++i)
        writer.AddColumn(static_cast<K>(lapchart.GetColumn(i)->GetType()),
                         ColumnNameFromKey(lapchart.GetColumn(i)->GetKey()));
    for (const CTTViewRow* row : rows) {
        for (int i = 0; i < lapchart.GetColumnCount(); ++i) {
            const CTTViewCell* cell = row->GetCell(i);
            if (cell == nullptr)
                continue;
            const CTTColumn& column = *lapchart.GetColumn(i);
            if (column.GetKey().find("Res") == std::string::npos) {
                WriteViewCell(column, *cell, writer, rm);
                continue;
            }
            // For a cell holding 17, the results row with id 17 is looked up; if its first cell
            // holds 4, then 4 is written. Without a results view, a matching row or a first cell,
            // the value is 65535.
            const CTTViewRow* result = results != nullptr ? results->FindRow(cell->GetDWord()) : nullptr;
            const CTTViewCell* first = result != nullptr ? result->GetCell(0) : nullptr;
            writer.WriteInt32(first != nullptr ? first->GetDWord() : kNoResultRow);
        }
    }
    writer.EndTable();
}

void WriteAnnouncementTable(CPackageWriter& writer, CRMComm* rm, uint32_t owner, int64_t biasSeconds)
{
    // Collected first for the sake of the row count, as with the decoders. An owner without
    // announcements, or a null rm, gives a table with its four columns and no rows.
    std::vector<const CBaseAnnouncement*> announcements;
    if (rm != nullptr && rm->GetAnnouncementCount(owner) > 0)
        for (const CBaseAnnouncement* a = rm->GetFirstAnnouncement(owner); a != nullptr;
             a = rm->GetNextAnnouncement(owner))
            announcements.push_back(a);
    writer.BeginTable(4, static_cast<uint32_t>(announcements.size()));
    Declare(writer,
            {{K::kUInt32, "AnnouncementID"}, {K::kText, "Text"}, {K::kUInt32, "Priority"}, {K::kDate, "Timestamp"}});
    for (const CBaseAnnouncement* a : announcements)
        writer.WriteInt32(a->m_id)
            .WriteText(a->m_text)
            .WriteInt32(a->m_flags)
            .WriteInt32(Seconds(a->m_timestamp / 1000000, biasSeconds));
    writer.EndTable();
}

void DeclareMergeColumns(CPackageWriter& writer)
{
    // The type comes before the date here, the reverse of DeclareRunColumns, so the order of
    // values cannot be carried over from a run.
    Declare(writer, {{K::kUInt32, "RunID"},
                     {K::kText, "RunName"},
                     {K::kUInt32, "RunType"},
                     {K::kDate, "RunDate"},
                     {K::kInt32, "IsMerge"},
                     {K::kTable, "TableMergeRuns"},
                     {K::kTable, "TableCompetitorResult"},
                     {K::kTable, "TableAnnouncements"}});
}

void WriteMergeBlock(CPackageWriter& writer, const CBaseMerge& merge, const CTTView* results, CRMComm* rm,
                     int64_t biasSeconds)
{
    // A merge is written with run-like columns: its kind stands as RunType, RunDate is a constant
    // 0 and IsMerge a constant 1. The three nested tables follow in the declared order, the
    // results one empty when there is no view.
    writer.WriteInt32(merge.m_id).WriteText(merge.m_name).WriteInt32(merge.m_kind).WriteInt32(0).WriteInt32(1);
    WriteMergeRunsTable(writer, merge.m_id, rm);
    if (results != nullptr)
        WriteMergeCompetitorResults(writer, *results, rm);
    else
        WriteEmptyTable(writer);
    WriteAnnouncementTable(writer, rm, merge.m_id, biasSeconds);
}

// Unlike a run's table, this one has exactly the columns of the view, with no class gaps,
// penalties or laps added.
void WriteMergeCompetitorResults(CPackageWriter& writer, const CTTView& results, CRMComm* rm)
{
    const std::vector<CTTViewRow*>& rows = results.GetOrderedRows();
    writer.BeginTable(static_cast<uint32_t>(results.GetColumnCount()), static_cast<uint32_t>(rows.size()));
    for (int i = 0; i < results.GetColumnCount(); ++i)
        DeclareResultColumn(writer, *results.GetColumn(i));
    for (const CTTViewRow* row : rows)
        WriteRowCells(writer, results, *row, rm);
    writer.EndTable();
}

// Lists what a merge is made of. The definition is given its client before Load is called, and is
// loaded only when there is one; the loop below uses rm unchecked, so it depends on an unloaded
// definition having no items.
void WriteMergeRunsTable(CPackageWriter& writer, uint32_t mergeId, CRMComm* rm)
{
    CMergeDefinition definition;
    definition.SetComm(rm);
    if (rm != nullptr)
        definition.Load(mergeId, 0xFFFFFFFF);
    writer.BeginTable(3, static_cast<uint32_t>(definition.GetItemCount()));
    Declare(writer, {{K::kUInt32, "ID"}, {K::kUInt32, "IsMerge"}, {K::kText, "Name"}});
    for (int i = 0; i < definition.GetItemCount(); ++i) {
        const uint32_t id = definition.GetItemAt(i)->m_id;
        // A merge can contain runs and other merges. One bit in the item's id tells them apart and
        // decides which lookup supplies the name.
        const bool isMerge = (id & CMergeDefinition::kMergeIdBit) != 0;
        std::string name;
        if (isMerge) {
            if (const CBaseMerge* merge = rm->GetMerge(id))
                name = merge->m_name;
        } else if (const CBaseRun* run = rm->GetRun(id)) {
            name = run->m_name;
        }
        // An item whose run or merge is not found keeps its row, with its id and an empty name,
        // since the row count was fixed when the table was opened.
        writer.WriteInt32(id).WriteInt32(isMerge ? 1u : 0u).WriteText(name);
    }
    writer.EndTable();
}

}  // namespace ravelo
