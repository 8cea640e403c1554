/*
 * Collects the results of a run or a merge and writes them as an XML document. Start registers the
 * export as observer of the runs and the merge it depends on and attaches it to the matching
 * result view. View updates and observer calls each note what has arrived and go through Proceed,
 * which builds and writes once Ready holds. CheckTimeout ends a wait that takes too long, and a
 * failed write stops further attempts until Start is called again. The document holds a round with
 * its results, and after them the competitors with their result rows.
 */
#include "Libraries/Wizards/ExportPoints.h"

#include <algorithm>

#include "Libraries/Wizards/MergeDefinition.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/widgets/LocalTimeText.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseMergeCell.h"
#include "framework/data/BaseMergeRow.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Merge.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

// Octal mode: the owner may read and write the file, all others may read it.
constexpr unsigned kFileMode = 0644;
constexpr uint8_t kStatusDisqualified = 7;
constexpr uint8_t kStatusNotQualified = 3;

// A competitor that is not found counts as qualified; just the two statuses above exclude one.
bool Qualified(const CBaseCompetitor* competitor)
{
    return competitor == nullptr ||
           (competitor->m_status != kStatusNotQualified && competitor->m_status != kStatusDisqualified);
}

// Ids are written as signed 32-bit numbers: 0xFFFFFFFF becomes "-1", while 5 stays "5".
std::string Signed(uint32_t id) { return std::to_string(static_cast<int32_t>(id)); }

std::string Points(double value)
{
    char buffer[16];
    return FormatDoubleShort(buffer, value);
}

// At most max bytes of the UTF-8 text, never cutting a character.
std::string CutAtCharacter(const std::string& text, size_t max)
{
    if (text.size() <= max)
        return text;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. For the four bytes 61 62 C3 A9 and
    // max 3, byte 3 is such a byte, so end steps back to 2, where C3 starts the character; the
    // result is the first two bytes.
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// The attributes "no" to "transponder" of a competitor element, then its position.
void AddCompetitor(CXmlDocument& document, const CBaseCompetitor& competitor, const std::string& position)
{
    document.AddElementUtf8("competitor", "");
    document.SetAttributeText("no", competitor.m_number);
    document.SetAttributeText("class", competitor.m_class);
    document.SetAttributeText("firstname", competitor.m_firstName);
    document.SetAttributeText("lastname", competitor.m_lastName);
    document.SetAttributeText("registration", competitor.m_registration);
    document.SetAttributeText("driverregistration", competitor.m_driverRegistration);
    // The first transponder stands for the competitor; one without transponders gets an empty
    // attribute. The element is left as the current one, and callers enter it to add the result
    // rows.
    char transponder[32] = "";
    if (!competitor.m_transponders.empty())
        FormatTransponderNumber(transponder, sizeof transponder, competitor.m_transponders.front());
    document.SetAttributeText("transponder", transponder);
    document.SetAttributeText("position", position);
}

// A view without this column, or a row without the cell, gives an empty text instead of an error.
std::string CellText(const CTTView& view, const CTTViewRow& row, const char* key)
{
    const CTTViewCell* cell = view.GetCell(row, key);
    return cell != nullptr ? cell->GetText() : "";
}

}  // namespace

// The view must not call back into an export that has been destroyed.
CExportPoints::~CExportPoints() { DetachView(m_pView); }

// Starts the wait, or tries the write again when called a second time. Both cases restart the
// clock and clear the timeout; the observers are registered the first time only, so a repeat does
// not add them twice.
void CExportPoints::Start(Clock::time_point now)
{
    m_startedAt = now;
    m_timedOut = false;
    if (m_started) {
        // Again after a failed write: the view has delivered, the data are there.
        m_writeFailed = false;
        // Without a view update there is nothing to write yet, and the notifications already
        // registered will lead to Proceed.
        if (m_viewUpdated)
            Proceed();
        return;
    }
    m_started = true;
    if (m_pComm == nullptr)
        return;
    CParameters parameters;
    parameters.SetUInt("UniqueID", m_id);
    // The id itself tells its kind by a bit. With neither bit set no view is requested and nothing
    // is awaited.
    if ((m_id & kRunBit) != 0) {
        CBaseRun* run = m_pComm->GetRun(m_id);
        if (run == nullptr)
            return;
        // The run is listed and observed before the view is requested, so a report made during
        // that request is counted. The casts name the subject and observer base that are meant.
        m_awaited.push_back(run);
        static_cast<CCompetitorsSubject*>(run)->AddObserver(static_cast<CCompetitorsObserver*>(this));
        m_pView = m_pComm->GetView("lgView_Results", false, parameters, 0);
    } else if ((m_id & kMergeBit) != 0) {
        CBaseMerge* merge = m_pComm->GetMerge(m_id);
        if (merge == nullptr)
            return;
        static_cast<CMergeRowsSubject*>(merge)->AddObserver(static_cast<CMergeRowsObserver*>(this));
        CMergeDefinition definition;
        definition.SetComm(m_pComm);
        definition.Load(m_id, merge->m_eventId);
        // The runs of the definition are awaited because their competitors decide whether a row is
        // qualified. Items for which no run is found are left out; waiting for them would keep
        // Ready false until the timeout.
        for (int i = 0; i < definition.GetItemCount(); ++i)
            if (CBaseRun* run = m_pComm->GetRun(definition.GetItemAt(i)->m_id); run != nullptr) {
                m_awaited.push_back(run);
                static_cast<CCompetitorsSubject*>(run)->AddObserver(static_cast<CCompetitorsObserver*>(this));
            }
        m_pView = m_pComm->GetView("lgView_MergeResults", false, parameters, 0);
    }
    AttachView(m_pView);
}

// The timeout is kept once it has been reached, and Proceed then ignores data that come late;
// Start clears it. An export that is done, has failed or was not started does not time out.
bool CExportPoints::CheckTimeout(Clock::time_point now)
{
    if (m_started && !m_done && !m_writeFailed && now - m_startedAt >= kViewTimeout)
        m_timedOut = true;
    return m_timedOut;
}

// The order set here is the order of the competitors in the document, as AddRunResult follows the
// view's ordered rows.
void CExportPoints::OnViewOpened(CTTView& view) { view.SetSortColumn("lgHeader_Pos", true); }

void CExportPoints::OnViewUpdate(int, CTTView&)
{
    m_viewUpdated = true;
    Proceed();
}

// A run may report many times; it is recorded once, and each report is a fresh occasion to write.
void CExportPoints::Update(int, CCompetitorsSubject* subject, int, int)
{
    if (std::find(m_reported.begin(), m_reported.end(), subject) == m_reported.end())
        m_reported.push_back(subject);
    Proceed();
}

void CExportPoints::Update(int, CMergeRowsSubject*, int, int)
{
    m_rowsReported = true;
    Proceed();
}

// True when the view has been updated, every awaited run has reported and, for a merge, its rows
// are known. Being empty is no obstacle for a run, which merely has to report.
bool CExportPoints::Ready() const
{
    if (!m_viewUpdated)
        return false;
    for (CCompetitorsSubject* awaited : m_awaited)
        if (std::find(m_reported.begin(), m_reported.end(), awaited) == m_reported.end())
            return false;
    if ((m_id & kMergeBit) == 0 || m_rowsReported)
        return true;
    // Rows held before this export observed the merge are not announced again.
    const auto* merge = dynamic_cast<const CMerge*>(m_pComm->GetMerge(m_id));
    // A merge with no rows that announces none stays unready, and CheckTimeout ends the wait.
    return merge != nullptr && merge->GetRowCount() > 0;
}

// The common way to the write for all notifications. After a failed write they are ignored, so the
// file is not tried again with every update; Start clears the failure first.
void CExportPoints::Proceed()
{
    if (!m_writeFailed && !m_timedOut && Ready())
        BuildAndWrite();
}

void CExportPoints::BuildAndWrite()
{
    // Updates go on after the export is done; they must not write the file a second time.
    if (m_done)
        return;
    BuildText();
    // In text-only mode the document is kept in m_text, no file is touched and the export counts
    // as done.
    if (!m_textOnly && !WriteFile()) {
        m_writeFailed = true;
        return;
    }
    m_done = true;
}

bool CExportPoints::WriteFile() { return WriteFileAtomically(m_fileName, m_text, kFileMode) == 0; }

// Builds the document from what the comm holds at this moment and keeps it in m_text for
// WriteFile. AddRound goes first because the results are placed inside the round it enters. If
// neither a run nor a merge is found, the document stays without a round.
std::string CExportPoints::BuildText()
{
    CXmlDocument document;
    if (CBaseRun* run = (m_id & kRunBit) != 0 ? m_pComm->GetRun(m_id) : nullptr) {
        AddRound(document, run->m_eventId);
        AddRunResult(document, *run);
    } else if (CBaseMerge* merge = (m_id & kMergeBit) != 0 ? m_pComm->GetMerge(m_id) : nullptr) {
        AddRound(document, merge->m_eventId);
        AddMergeResult(document, *merge);
    }
    m_text = document.GetDocumentText();
    return m_text;
}

void CExportPoints::AddRound(CXmlDocument& document, uint32_t eventId)
{
    document.AddElementUtf8("round", "");
    // The round describes the root event above the given one, not the event itself. If there is
    // none, the element is written without attributes.
    if (const CBaseEvent* root = m_pComm->GetRootEvent(m_pComm->GetEvent(eventId))) {
        document.SetAttributeText("name", root->m_name);
        document.SetAttributeText("shortname", root->m_shortName);
        if (const CBaseTrack* track = m_pComm->GetTrack(root->m_trackId))
            document.SetAttributeText("track", track->m_name);
        // "%x" follows the locale's date format, for people to read; the attribute after it has a
        // fixed year-month-day order that does not depend on the locale.
        document.SetAttributeText("date", FormatLocalTime("%x", root->m_startDate));
        document.SetAttributeText("date_iso_8601", FormatLocalTime("%Y-%m-%d", root->m_startDate));
    }
    // Entered whether or not an event was found, so what follows is nested in the round in both
    // cases.
    document.EnterElement();
}

void CExportPoints::AddRunResult(CXmlDocument& document, const CBaseRun& run)
{
    static const char* const kTypes[] = {"practice", "qualify", "race"};
    document.AddElementUtf8("result", "");
    document.SetAttributeText("name", run.m_name);
    document.SetAttributeText("shortname", run.m_shortName);
    document.SetAttributeText("id", Signed(run.m_id));
    // The type is an index into the table: 0 gives "practice", 2 gives "race", and 3 or more an
    // empty text instead of a read past its end.
    document.SetAttributeText("type", run.GetType() < std::size(kTypes) ? kTypes[run.GetType()] : "");
    // The result element is not entered, so the competitors stand beside it in the round; without
    // a view it is written alone.
    if (m_pView == nullptr)
        return;
    for (const CTTViewRow* row : m_pView->GetOrderedRows()) {
        // The view row's id is the competitor's id within the run. Rows whose competitor is not
        // known are skipped.
        const CBaseCompetitor* competitor = m_pComm->GetCompetitor(run.m_id, row->GetId());
        if (competitor == nullptr)
            continue;
        const std::string position = CellText(*m_pView, *row, "lgHeader_Pos");
        AddCompetitor(document, *competitor, position);
        document.EnterElement();
        document.AddElementUtf8("resultrow", "");
        document.SetAttributeText("points", CellText(*m_pView, *row, "lgHeader_Points"));
        document.SetAttributeText("position", position);
        document.SetAttributeText("qualified", Qualified(competitor) ? "1" : "0");
        // Repeats the id of the result element above, which ties the row to its result.
        document.SetAttributeText("id", Signed(run.m_id));
        document.LeaveElement();
    }
}

// Writes a merge in one of two layouts: one result for the whole merge with the total points, or
// one result per merged item with a result row for each cell. Cells refer to their result by the
// run id, so both parts use the same ids.
void CExportPoints::AddMergeResult(CXmlDocument& document, CBaseMerge& base)
{
    auto* merge = dynamic_cast<CMerge*>(&base);
    std::vector<CBaseMergeRow*> rows;
    // GetNextRow takes no position, so the walk's place is kept in the merge. Collecting the rows
    // first finishes that walk before other calls are made, and gives access to the last row.
    if (merge != nullptr)
        for (CBaseMergeRow* row = merge->GetFirstRow(); row != nullptr; row = merge->GetNextRow())
            rows.push_back(row);
    const auto total = [](const CBaseMergeRow* row) { return row->m_points + row->m_correctionPoints; };
    // Totals include the correction: 20 points with a correction of -5 count as 15. Fewer than two
    // rows, or a first and last row that both total 0, give the layout per item; 25 for the first
    // and 0 for the last give the single result.
    const bool perItem = rows.size() < 2 || (total(rows.front()) == 0 && total(rows.back()) == 0);
    if (perItem) {
        CMergeDefinition definition;
        definition.SetComm(m_pComm);
        definition.Load(base.m_id, base.m_eventId);
        for (int i = 0; i < definition.GetItemCount(); ++i) {
            const uint32_t id = definition.GetItemAt(i)->m_id;
            // All items share one numbering that starts at 1, so a run followed by a merge gets
            // the fallback "R1" and the merge "M2".
            const std::string number = std::to_string(i + 1);
            document.AddElementUtf8("result", "");
            if ((id & kMergeBit) != 0) {
                const CBaseMerge* item = m_pComm->GetMerge(id);
                if (item != nullptr && item->IsDeleted())
                    item = nullptr;
                // A deleted or unknown item still gets its result element, as cells may refer to
                // its id.
                document.SetAttributeText("name", item != nullptr ? item->m_name : "deleted");
                document.SetAttributeText("shortname", "M" + number);
            } else {
                // A run marked deleted is gone for the round as much as one the client never had.
                const CBaseRun* item = m_pComm->GetRun(id);
                if (item != nullptr && item->IsDeleted())
                    item = nullptr;
                document.SetAttributeText("name", item != nullptr ? item->m_name : "deleted");
                document.SetAttributeText("shortname", item != nullptr && !item->m_shortName.empty()
                                                           ? CutAtCharacter(item->m_shortName, kMaxShortName)
                                                           : "R" + number);
            }
            document.SetAttributeText("type", "");
            document.SetAttributeText("id", Signed(id));
        }
    } else {
        document.AddElementUtf8("result", "");
        document.SetAttributeText("name", base.m_name);
        document.SetAttributeText("shortname", "M1");
        document.SetAttributeText("id", Signed(base.m_id));
    }
    for (CBaseMergeRow* row : rows) {
        // The row is itself a competitor, so it supplies the attributes directly; its position is
        // the one in the merge.
        AddCompetitor(document, *row, std::to_string(row->m_position));
        document.EnterElement();
        if (perItem) {
            for (CBaseMergeCell* cell = row->GetFirstCell(); cell != nullptr; cell = row->GetNextCell()) {
                // Without a registration every unregistered entry would match: the cell's own entry.
                const CBaseCompetitor* entry =
                    !row->m_registration.empty()
                        ? m_pComm->FindCompetitorByRegistration(cell->m_runId, row->m_registration)
                        : m_pComm->GetCompetitor(cell->m_runId, cell->m_competitorId);
                const bool qualified = Qualified(entry);
                document.AddElementUtf8("resultrow", "");
                // Both excluding statuses replace the position by the translated label. The cell's
                // points are written unchanged, and the attribute "qualified" carries the decision
                // for a reader that does not know the label.
                document.SetAttributeText("position",
                                          qualified ? std::to_string(cell->m_position) : TranslateKey("lgLabel_DQ"));
                document.SetAttributeText("points", Points(cell->m_points));
                document.SetAttributeText("id", Signed(cell->m_runId));
                document.SetAttributeText("qualified", qualified ? "1" : "0");
            }
        } else {
            document.AddElementUtf8("resultrow", "");
            document.SetAttributeText("position", std::to_string(row->m_position));
            // Uses the same sum as the choice of layout, correction included. This layout writes
            // no "qualified" attribute, as the total does not belong to a single run's entry.
            document.SetAttributeText("points", Points(total(row)));
            document.SetAttributeText("id", Signed(base.m_id));
        }
        document.LeaveElement();
    }
}

}  // namespace ravelo
