// The standings of one championship as an HTML page, as the last calculation left them.

#include <string>
#include <utility>

#include "Libraries/ResultPage/championship/Championship.h"
#include "Libraries/ResultPage/championship/ChampionshipLanguageTexts.h"
#include "Libraries/ResultPage/championship/HtmlWriter.h"

namespace ravelo::Championship {

namespace {

// The selectors here must match the class names that GetStandingsHtml and MedalClass write; a name
// changed on one side just loses its style. The medal colours stand twice: gold, silver and bronze
// for single results, and the same names with a leading "e" for round totals, which add a larger
// font and a right border. Rows alternate between "even" and "odd", but "odd" alone has a rule, so
// even rows keep the page's white background.
constexpr const char* kStyleSheet =
    "table, li, h1, h2, h3, div { font-family: verdana; font-size: 10px; }\n"
    "table { border-style: solid; border-width: 0px; border-color: #000000; padding: 1px; }\n"
    "table.points { border-bottom: solid 1px black; }\n"
    "table.footer { margin-left: 10px; margin-top: 10px; font-size: 8px; }\n"
    "body { background-color: #ffffff; margin-left: 0px; margin-right: 0px; margin-top: 10px; margin-bottom: 0; "
    "scrollbar-base-color: #EEEEEE; scrollbar-face-color: #DDDDDD; scrollbar-track-color: #EEEEEE; "
    "scrollbar-arrow-color: #586B9C; scrollbar-highlight-color: #EEEEEE; scrollbar-3dlight-color: #FFFFFF; "
    "scrollbar-shadow-color: #FFFFFF; scrollbar-darkshadow-color: #CCCCCC; }\n"
    "tr.odd { background-color: #eeeeee; }\n"
    "div.headerbig { padding-left: 10px; font-size: 14px; font-weight: bold; border-top: 2px solid #a80e0a; "
    "border-bottom: 2px solid #a80e0a; }\n"
    "div.headersmall { padding-left: 15px; font-size: 11px; font-weight: bold; }\n"
    "div.info { padding-left: 15px; padding-top: 5px; padding-bottom: 5px; font-size: 11px; }\n"
    "a { font-size: 10px; color: #BF110B; text-decoration: underline; font-weight: bold; }\n"
    "a:hover { font-size: 10px; color: #000000; text-decoration: underline; font-weight: bold; }\n"
    "a.task { font-size: 9px; color: #BF110B; text-decoration: none; }\n"
    "div.footer { width: 100%; margin-top: 20px; text-align: center; font-size: 14px; font-weight: bold; "
    "border-top: 2px solid yellow; background-color: black; color: white; }\n"
    "table.header { font-weight: bold; text-align: left; background-color: white; color: #a80e0a; width: 100%; }\n"
    "th.competitor { font-weight: bold; border-bottom: 1px solid black; }\n"
    "th.event { font-weight: bold; font-size: 9px; border-bottom: 1px solid black; color: #a80e0a; }\n"
    "td.egold { background-color: #D9D919; color: white; font-size: 10px; text-align: right; font-weight: bold; "
    "border-right: 1px solid black; padding-right: 4px; }\n"
    "td.esilver { background-color: #C0C0C0; color: white; font-size: 10px; text-align: right; font-weight: bold; "
    "border-right: 1px solid black; padding-right: 4px; }\n"
    "td.ebronze { background-color: #8C7853; color: white; font-size: 10px; text-align: right; font-weight: bold; "
    "border-right: 1px solid black; padding-right: 4px; }\n"
    "th.result { font-weight: bold; font-size: 9px; background-color: #777777; color: #ffffff; text-align: right; "
    "border-bottom: solid 1px black; }\n"
    "th.eventtotal { font-weight: bold; font-size: 9px; background-color: #444444; color: #ffffff; "
    "border-bottom: solid 1px black; }\n"
    "th.edit { font-weight: bold; border-bottom: 1px solid black; width: 60px; }\n"
    "td.eventtotal { font-weight: bold; text-align: right; border-right: 1px solid black; padding-right: 4px; }\n"
    "td.pos { font-weight: bold; width: 35px; text-align: right; }\n"
    "td.tiepos { font-weight: bold; width: 35px; text-align: right; background-color: red; color: white; }\n"
    "td.tiepossolved { font-weight: bold; width: 35px; text-align: right; background-color: green; color: white; }\n"
    "td.total { font-weight: bold; font-size: 10px; width: 45px; text-align: right; }\n"
    "td.footerdate { font-weight: bold; width: 100px; color: #a80e0a; }\n"
    "td.footername { padding-right: 10px; }\n"
    "td.legend { font-weight: bold; padding-right: 10px; }\n"
    "table.eventlegend { border: 1px solid black; margin-left: 40px; margin-top: 20px; font-size: 9px; }\n"
    "table.runlegend { margin-left: 20px; margin-top: 10px; font-size: 9px; }\n"
    "td.result { font-size: 9px; text-align: right; }\n"
    "td.diff { font-weight: bold; color: gray; font-size: 9px; width: 35px; text-align: right; }\n"
    "td.gap { font-weight: bold; color: gray; font-size: 9px; width: 35px; text-align: right; "
    "border-right: 1px solid black; }\n"
    "td.no { width: 50px; text-align: right; }\n"
    "td.name { padding-left: 8px; width: 160px; text-align: left; }\n"
    "td.dropped { color: red; font-size: 9px; text-align: right; font-weight: bold; }\n"
    "td.gold { background-color: #D9D919; color: white; font-size: 9px; text-align: right; font-weight: bold; }\n"
    "td.silver { background-color: #C0C0C0; color: white; font-size: 9px; text-align: right; font-weight: bold; }\n"
    "td.bronze { background-color: #8C7853; color: white; font-size: 9px; text-align: right; font-weight: bold; }\n";

// "gold", "silver", "bronze" (with the prefix) for places 1 to 3; empty for any other.
std::string MedalClass(int place, const char* prefix)
{
    // The range test comes before the index: place 2 with prefix "e" reads kMedals[1] and gives
    // "esilver", while 0, 4 or the -1 of a missing position gives an empty text, which callers
    // take as "no medal".
    static const char* const kMedals[] = {"gold", "silver", "bronze"};
    return place >= 1 && place <= 3 ? prefix + std::string(kMedals[place - 1]) : std::string();
}

}  // namespace

// The number of table columns a round takes, which must equal the cells that GetStandingsHtml
// writes for it in the caption row and in each entry's row. A round with 3 results takes 1 column
// in the event view, 3 in the run view and 4 in the combined view. A view mode outside these gives
// 0, in step with the two column flags there, which are then both false.
int CChampionship::GetRoundColumns(const CRound& round) const
{
    switch (viewmode) {
    case kViewEvent:
        return 1;
    case kViewRun:
        return round.GetResultCount();
    case kViewRunEvent:
        return round.GetResultCount() + 1;
    default:
        return 0;
    }
}

// Builds the page from top to bottom in one CHtmlWriter: headings, a table with two header rows
// and a row per entry, the legends and the footers. Each Open needs its Close at the same depth,
// on the branch without rounds as well. The header rows and the entry rows test the same flags, so
// a new column has to be added to the captions, to the entry rows and to the column span above the
// fixed columns.
std::string CChampionship::GetStandingsHtml(bool withConsoleLinks, bool showTies)
{
    // The combined view sets both flags: its result columns come first in a round, followed by the
    // round's total.
    const bool resultColumns = viewmode == kViewRun || viewmode == kViewRunEvent;
    const bool totalColumns = viewmode == kViewEvent || viewmode == kViewRunEvent;
    // When everything counts nothing can be dropped, so the drop column and its legend are left
    // out.
    const bool dropColumn = validmethod != kValidAll;
    const auto& rounds = m_rounds.Items();
    CHtmlWriter page;
    page.Open("html");
    page.Open("head");
    page.Add("title", TranslateWithText("lgTitle_Championship_Standings_of", name));
    page.Add("meta", "", {{"http-equiv", "content-type"}, {"content", "text/html; charset=utf-8"}});
    page.Add("style", kStyleSheet, {{"type", "text/css"}});
    page.Close();
    page.Open("body");
    // The width grows by 100 with each round: 4 rounds give (4 + 5) * 100 = 900.
    page.Open("div", {{"style", "width: " + Decimal((static_cast<int>(rounds.size()) + 5) * 100)}});
    // The links carry just a query, so the browser resolves them against the address the page was
    // loaded from. A page meant to stand outside the console is written without them.
    if (withConsoleLinks) {
        page.Open("div", {{"class", "info"}});
        page.Add("a", Translate("lgLabel_Select_Another_Championship"), {{"href", "?action=8"}});
        page.Close();
    }
    page.Add("div", name, {{"class", "headerbig"}});
    page.Add("div", "", {{"class", "headerbottom"}});
    page.Add("div", "  " + Translate("lgLabel_Season") + ": " + season, {{"class", "headersmall"}});
    if (withConsoleLinks) {
        // The hint about missing results belongs to the console view; without the links an empty
        // championship shows its headings and the footer bar.
        if (rounds.empty())
            page.Add("div", Translate("lgLabel_No_Result_Added"), {{"class", "info"}});
        page.Open("div", {{"class", "info"}});
        page.Add("a", Translate("lgLabel_New_Event_Result"), {{"href", "?action=3"}});
        page.Close();
    }
    // Closes the content div that was opened under the body. The other branch closes the same div
    // after its tables, so both leave body and html open for the two closes at the end.
    if (rounds.empty()) {
        page.Add("div", "", {{"class", "footer"}});
        page.Close();
    } else {
        page.Open("table", {{"class", "points"}, {"cellspacing", "0 px"}});
        page.Open("tr", {{"class", "header"}});
        // One empty cell spans the fixed columns: position, number, name, total, difference and
        // gap make 6, and the drop and task columns add one each, so with both the span is 8.
        page.Add("th", "", {{"colspan", Decimal(6 + (dropColumn ? 1 : 0) + (showTies ? 1 : 0))}});
        for (const auto& round : rounds) {
            // A round with 3 results in the combined view has 4 columns, so its date spans 4 cells
            // and gets a width of 100.
            const int columns = GetRoundColumns(*round);
            page.Add("th", round->date,
                     {{"class", "event"}, {"width", Decimal(25 * columns)}, {"colspan", Decimal(columns)}});
        }
        page.Add("th", "", {{"colspan", "2"}});
        page.Close();
        page.Open("tr");
        if (showTies)
            page.Add("th", Translate("lgLabel_Tasks"), {{"class", "edit"}});
        // The keys stand in the order in which the entry rows write their cells. The comparison
        // goes through std::string because == on two char pointers would compare addresses, not
        // texts.
        for (const char* key : {"lgHeader_Pos", "lgHeader_No", "lgHeader_Name", "lgHeader_Total", "lgHeader_Drop",
                                "lgHeader_Diff", "lgHeader_Gap"})
            if (dropColumn || std::string(key) != "lgHeader_Drop")
                page.Add("th", Translate(key), {{"class", "competitor"}});
        // The second header row repeats the rounds in the order of the date cells, so that each
        // short name stands under its round's date.
        for (const auto& round : rounds) {
            if (resultColumns)
                for (const auto& result : round->Results().Items())
                    page.Add("th", result->shortname, {{"class", "result"}});
            if (totalColumns)
                page.Add("th", Translate("lgHeader_Total"), {{"class", "eventtotal"}});
        }
        page.Close();
        // Holds the net points of the row above. The start value -1 cannot equal a first row's net
        // of 0 or more, so such a row gets no link to move up.
        double above = -1;
        int count = 0;
        for (const auto& entry : m_standings.Items()) {
            const double net = entry->GetNetPoints(true);
            // The count rises after the test, so the first row is "even" and the second "odd".
            page.Open("tr", {{"class", count++ % 2 == 0 ? "even" : "odd"}});
            if (showTies) {
                // A move up is offered when the entry is tied, has exactly the net points of the
                // row above and no rule has decided its place. The link names the entry by its
                // position in the standings.
                if (entry->tied != 0 && net == above && entry->decidedByRule == 0) {
                    page.Open("td");
                    page.Add("a", Translate("lgLabel_Move_Up"),
                             {{"href", "?action=1&id=" + Decimal(entry->position)}, {"class", "task"}});
                    page.Close();
                } else {
                    // The empty cell keeps the row in line with the task caption; without it the
                    // later cells would shift one column to the left.
                    page.Add("td", "");
                }
            }
            // With ties shown, a tied entry's position is red while no rule has decided it and
            // green once one has. Otherwise it looks like any other position.
            const char* positionClass = "pos";
            if (showTies && entry->tied != 0)
                positionClass = entry->decidedByRule == 0 ? "tiepos" : "tiepossolved";
            page.Add("td", Decimal(entry->position), {{"class", positionClass}});
            page.Add("td", entry->GetNo(), {{"class", "no"}});
            page.Add("td", entry->GetFullName(), {{"class", "name"}});
            page.Add("td", PointsText(net), {{"class", "total"}});
            if (dropColumn)
                page.Add("td", PointsText(entry->dropped), {{"class", "total"}});
            page.Add("td", PointsText(entry->gapToLeader), {{"class", "diff"}});
            page.Add("td", PointsText(entry->gapToPrevious), {{"class", "gap"}});
            for (const auto& round : rounds) {
                // Null when the entry has no record in this round. The cells are still written, as
                // "x", so that the following rounds stay under their captions.
                const CPointsGroup* group = entry->GetGroupForRound(round.get());
                if (resultColumns) {
                    for (const auto& result : round->Results().Items()) {
                        const CPointsItem* item = group != nullptr ? group->FindItemForResult(result.get()) : nullptr;
                        // Covers both a round without a group and a group without an item for this
                        // result.
                        if (item == nullptr) {
                            page.Add("td", "x", {{"class", "result"}});
                            continue;
                        }
                        // A row with a numeric place shows its points, and one without shows its
                        // position text instead. The points are asked for with false, so a
                        // disqualified row that does have a place shows its own points and not 0.
                        const int place = item->GetPosition();
                        page.Add("td", place > 0 ? PointsText(item->GetPoints(false)) : item->GetPositionText());
                        // The class is set after the cell was added, as it depends on the place. A
                        // medal ends the cell here, so a dropped result in places 1 to 3 keeps its
                        // medal colours and is not turned red.
                        if (const std::string medal = MedalClass(place, ""); !medal.empty()) {
                            page.Set("class", medal);
                            continue;
                        }
                        if (item->valid == 0)
                            page.Set("style", "color:red");
                        page.Set("class", "result");
                    }
                }
                if (totalColumns) {
                    // The total is written whether or not the round counts; a dropped round is
                    // marked by colour below.
                    page.Add("td", group != nullptr ? PointsText(group->total) : "x");
                    // The place comes from the competitor's standing in the round, not from the
                    // total shown in the cell. Without a group it is -1, for which MedalClass
                    // returns an empty text, so the cell gets the plain total class.
                    const int place = group != nullptr && group->round != nullptr && group->competitor != nullptr
                                          ? group->competitor->GetPosition()
                                          : -1;
                    const std::string medal = MedalClass(place, "e");
                    page.Set("class", medal.empty() ? "eventtotal" : medal);
                    // Unlike in the result cells, this also applies to a medal: the inline style
                    // overrides the white text of the medal class, and the medal's background
                    // stays.
                    if (group != nullptr && group->valid == 0)
                        page.Set("style", "color:red");
                }
            }
            page.Close();
            // Set at the end of the row, after the tie test has used the value of the previous
            // one.
            above = net;
        }
        page.Close();

        page.Open("table", {{"class", "runlegend"}, {"cellspacing", "0 px"}});
        page.Open("tr");
        page.Add("td", Translate("lgLabel_Legend"), {{"class", "legend"}});
        // Pairs each caption with the medal class of the result cells, so the legend takes its
        // colours from the same rules.
        static const std::pair<const char*, const char*> kPlaces[] = {
            {"lgLabel_First_Place", "gold"}, {"lgLabel_Second_Place", "silver"}, {"lgLabel_Third_Place", "bronze"}};
        for (const auto& [key, medal] : kPlaces) {
            page.Add("td", " ", {{"class", "footername"}});
            page.Add("td", Translate(key), {{"class", medal}});
        }
        if (dropColumn) {
            page.Add("td", " ", {{"class", "footername"}});
            page.Add("td", Translate("lgLabel_Dropped"), {{"class", "dropped"}});
        }
        page.Close();
        page.Close();

        // RoundLabels takes plain pointers. They are borrowed from m_rounds, which keeps owning
        // the rounds.
        std::vector<const CRound*> listed;
        for (const auto& round : rounds)
            listed.push_back(round.get());
        const std::vector<std::string> labels = RoundLabels(listed);
        page.Open("table", {{"class", "eventlegend"}, {"cellspacing", "0 px"}});
        // One index serves both lists: labels[r] belongs to rounds[r] because the pointers were
        // collected in the order of the rounds.
        for (size_t r = 0; r < rounds.size(); ++r) {
            const auto& round = rounds[r];
            page.Open("tr");
            page.Add("td", round->date, {{"class", "footerdate"}});
            page.Add("td", labels[r], {{"class", "footername"}});
            page.Close();
        }
        page.Close();

        // One filled footer text is enough to write the table, which then has three rows, with an
        // empty cell for each text that is not set.
        if (!footer1.empty() || !footer2.empty() || !footer3.empty()) {
            page.Open("div");
            page.Open("table", {{"cellspacing", "0 px"}, {"class", "footer"}});
            for (const std::string* footer : {&footer1, &footer2, &footer3}) {
                page.Open("tr");
                page.Add("td", *footer);
                page.Close();
            }
            page.Close();
            page.Close();
        }
        // Ends the content div, so that the footer bar below lies directly in the body and is not
        // held to the div's width.
        page.Close();
        page.Add("div", "", {{"class", "footer"}});
    }
    page.Close();
    page.Close();
    return page.Text();
}

Expected<void> CChampionship::WriteStandingsHtml(const std::string& path, bool withConsoleLinks, bool showTies)
{
    // The whole page is built in memory before the file is written, and the outcome of the writing
    // goes back to the caller unchanged.
    return WritePageFile(path, GetStandingsHtml(withConsoleLinks, showTies));
}

}  // namespace ravelo::Championship
