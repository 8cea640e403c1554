// The list's exports (CSV, tab-separated text, HTML, XML), the interactive export and the
// print-out: what the user sees, the visible columns in display order, every row in list order.
// Each writer builds the whole text and replaces the file in one step, so that a failed write
// leaves an earlier file whole.

#include <langinfo.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include <QApplication>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FileDialog.h"
#include "console/controls/Profile.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/controls/ZTLPrintout.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/kernel/XmlDocument.h"
#include "platform/MessageBox.h"
#include "platform/UserLocale.h"

namespace ravelo {

namespace {

// Read and write for the owner, read for everyone else; WriteWhole hands it on for each exported
// file.
constexpr unsigned kFileMode = 0644;
// The profile section where Export keeps the last chosen format, one entry per dialog title.
constexpr const char* kExportSection = "ListCtrl";

// Turns WriteFileAtomically's zero for success into true. The exports return this value directly,
// so it is the result their callers see.
bool WriteWhole(const std::string& path, const std::string& text)
{
    return WriteFileAtomically(path, text, kFileMode) == 0;
}

// A CSV field between its quotes: a quote inside is doubled, line breaks stay.
std::string CsvField(std::string text)
{
    // The text 5" pipe becomes "5"" pipe". An empty text still gives a pair of quotes, so the
    // column count of a row does not change.
    std::string field = "\"";
    for (char c : text) {
        field += c;
        if (c == '"')
            field += '"';
    }
    return field + "\"";
}

// A group line: unquoted as it always was, quoted only when it would not read back as one field.
std::string CsvGroupLine(std::string text)
{
    // A group named Cables stays bare, while Cables, long goes through CsvField. Without the
    // quotes its comma would start a second field.
    return text.find_first_of("\",\r\n") == std::string::npos ? text : CsvField(text);
}

// A text-file field: a TAB or a line break inside would split the row, so they become blanks.
std::string TextField(std::string text)
{
    // The three characters are single bytes that cannot occur inside a longer UTF-8 sequence, so
    // replacing byte by byte leaves other characters intact. A CR LF pair becomes two blanks.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return text;
}

// The code point at text[i] (advancing i), -1 for a broken sequence (one byte consumed).
long NextCodePoint(const std::string& text, size_t& i)
{
    // The caller keeps i below text.size(). The decoder gets the end of the text as its limit, so
    // a sequence cut off there is not read past it.
    const auto* cursor = reinterpret_cast<const unsigned char*>(text.data() + i);
    const auto* end = reinterpret_cast<const unsigned char*>(text.data() + text.size());
    const int code = CXmlDocument::DecodeUtf8Char(cursor, end);
    // One byte is skipped even on failure, otherwise the loop in AttributeName would stay on the
    // broken byte for good.
    if (code < 0) {
        ++i;
        return -1;
    }
    // The decoder has moved the cursor behind the character, and its distance from the start of
    // the text is the new index. AttributeName relies on this to copy the character's bytes from
    // the old index to the new one.
    i = static_cast<size_t>(cursor - reinterpret_cast<const unsigned char*>(text.data()));
    return code;
}

// Tells whether a code point may begin an XML name. The colon is left out although XML allows it,
// because it would be read as the end of a namespace prefix. The gaps at 0xD7, 0xF7 and 0x37E are
// deliberate: those signs are not name characters.
bool IsNameStart(long c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Tells whether a code point may follow the first one. Digits, the hyphen and the full stop are
// allowed here but not at the start, which is why AttributeName makes a second check on the first
// character.
bool IsNameChar(long c)
{
    return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The attribute name of a caption: the replacements of the export, then every character that no
// XML name may hold becomes "_", and a name that does not start as one gets a leading "_".
std::string AttributeName(const std::string& caption)
{
    std::string name = caption;
    // These run before the clean-up because they need the original digits and blanks: "1st
    // Round/Total" becomes "First_Round_Total" and needs no leading underscore.
    ReplaceAll(name, " ", "_");
    ReplaceAll(name, "1st", "First");
    ReplaceAll(name, "2nd", "Second");
    ReplaceAll(name, "3rd", "Third");
    ReplaceAll(name, "/", "_");
    std::string clean;
    for (size_t i = 0; i < name.size();) {
        const size_t start = i;
        const long c = NextCodePoint(name, i);
        // A character that is kept is copied with all its bytes; a refused one, or a broken byte,
        // becomes one underscore. The caption "2024 (%)" gives "2024____" here and "_2024____"
        // after the check below.
        clean += c >= 0 && IsNameChar(c) ? name.substr(start, i - start) : std::string("_");
    }
    size_t first = 0;
    // The test for empty comes first because NextCodePoint needs a character to read. An empty
    // caption therefore ends as "_", which is a valid name.
    if (clean.empty() || !IsNameStart(NextCodePoint(clean, first)))
        clean.insert(0, "_");
    return clean;
}

std::string AttributeValue(const std::string& text) { return XmlValue(text); }

// The fixed style sheet of the HTML export.
std::string StyleSheet()
{
    static const char* const kLines[] = {
        "table,li,h1,h2,h3, div { font-family: verdana; font-size: 11px;} ",
        "table {border-style: solid; border-width: 0px; border-color: #000000; padding: 1px; spacing: 1px; "
        "cellspacing: 0 px; } ",
        "table.footer {margin-left: 10px; margin-top: 10px; font-size: 10px; } ",
        "body {background-color: #ffffff; margin-left: 0 px; margin-right:0 px; margin-top: 12 px; "
        "margin-bottom=0; marginheight=0; marginwidth=0; srollbar-base-color: #EEEEEE; scrollbar-face-color: "
        "#DDDDDD; scrollbar-track-color: #EEEEEE; scrollbar-arrow-color: #586B9C; scrollbar-highlight-color: "
        "#EEEEEE; scrollbar-3dlight-color: #FFFFFF; scrollbar-shadow-color: #FFFFFF; scrollbar-darkshadow-color: "
        "#CCCCCC;} ",
        "div.headerbig {padding-left: 10px; font-size: 14px; font-weight: bold; border-top: 2px solid #a80e0a; "
        "border-bottom: 2px solid #a80e0a;} ",
        "div.headersmall {padding-left: 15px; font-size: 12px; font-weight: bold;} ",
        "div.info {padding-left: 15px; padding-top: 5px; padding-bottom: 5px; font-size: 11px; } ",
        "div.footer {width: 100%; margin-top: 30px; text-align: center; font-size: 14px; font-weight: bold; "
        "border-top: 2px solid yellow; background-color: black; color: white;} ",
        "div.save {width: 100%;  text-align: right; font-size: 8px; font-weight: bold; background-color: white; "
        "color: black;} ",
        "table.header {font-weight: bold; text-align: left; background-color: white; color: #a80e0a; width: "
        "100%;} ",
        "th.column {font-weight: bold; font-size: 13 px; border-bottom: 1px solid black; } ",
        "td.column {font-weight: bold; height: 20px; font-size: 14 px; border-bottom: 1px solid #a80e0a; "
        "padding-top: 10px;} ",
    };
    // The first line goes without indent and the following ones get three tabs. The result ends
    // with a line break, so ExportHtml can append its colour rules directly.
    std::string sheet;
    bool first = true;
    for (const char* line : kLines) {
        if (!first)
            sheet += "\t\t\t";
        sheet += line;
        sheet += "\r\n";
        first = false;
    }
    return sheet;
}

// Builds one cell rule, for example "td.s3r" for the name s3 and the ending r. The ending has to
// match the letter that ExportHtml appends to the class of a cell.
std::string ColourRule(const std::string& name, char ending, const char* align, COLORREF text, COLORREF back)
{
    char rule[320];
    // snprintf cuts a rule that is too long instead of writing past the buffer. Names here are an
    // "s" and a number, so the text stays well below 320 characters.
    std::snprintf(rule, sizeof rule,
                  "td.%s%c {text-align: %s; color: rgb(%d, %d, %d); background-color: rgb(%d, %d, %d); "
                  "padding-left: 2; padding-right: 2; padding-top: 1;} \r\n",
                  name.c_str(), ending, align, GetRValue(text), GetGValue(text), GetBValue(text), GetRValue(back),
                  GetGValue(back), GetBValue(back));
    return rule;
}

// The two low bits of a column format hold the alignment, and the mask drops other flags that may
// be set with it. Centred columns count as right-aligned in the HTML export and in print.
bool RightAligned(int format) { return (format & 3) == LVCFMT_RIGHT || (format & 3) == LVCFMT_CENTER; }

// The user's clock: 12 hours when the locale's time form shows the hour that way.
bool TwelveHourClock()
{
    // A form such as "%I:%M:%S %p" means twelve hours, "%H:%M:%S" or "%T" means twenty-four. A
    // missing form is taken as empty text and so gives twenty-four.
    const char* format = nl_langinfo_l(T_FMT, platform::UserLocale());
    const std::string text = format != nullptr ? format : "";
    return text.find("%I") != std::string::npos || text.find("%r") != std::string::npos ||
           text.find("%l") != std::string::npos;
}

}  // namespace

// Collects the texts of one row, or the column headings when row is negative. The result runs
// parallel to columns, so texts[i] belongs to columns[i]; the writers and Print pair names,
// formats and widths by that index.
std::vector<std::string> CZTLListCtrl::RowTexts(int row, const std::vector<int>& columns) const
{
    std::vector<std::string> texts;
    texts.reserve(columns.size());
    for (int column : columns)
        texts.push_back(row < 0 ? QStringToUtf8(GetColumnHeading(column)) : GetItemTextUTF8(row, column));
    return texts;
}

// Shared by the CSV and the text export, which differ in the separator and in the two functions
// that encode a field and a group line. The output is the heading line, then the rows, each line
// ending in CR LF, the last one too.
std::string CZTLListCtrl::SeparatedText(std::string (*field)(std::string), char separator,
                                        std::string (*groupLine)(std::string)) const
{
    const std::vector<int> columns = GetVisibleColumns();
    std::string out;
    auto line = [&](const std::vector<std::string>& texts) {
        for (size_t i = 0; i < texts.size(); ++i) {
            out += field(texts[i]);
            // The separator goes between fields only; one after the last field would read back as
            // an additional empty column.
            if (i + 1 < texts.size())
                out += separator;
        }
        out += "\r\n";
    };
    line(RowTexts(-1, columns));
    // Starting with an empty group means that leading rows without a group get no group line. With
    // the groups "", "A", "A", "B" a line is written before the second and the fourth row. Rows
    // are not sorted here, so a group that returns later gets its line again.
    std::string group;
    for (int row = 0; row < GetItemCount(); ++row) {
        const std::string text = GetGroupText(row);
        if (text != group) {
            out += groupLine(text) + "\r\n";
            group = text;
        }
        line(RowTexts(row, columns));
    }
    return out;
}

bool CZTLListCtrl::WriteCsv(std::string path)
{
    // The three bytes in front are the UTF-8 byte-order mark, by which spreadsheet programs
    // recognise the encoding. ExportText writes none.
    return WriteWhole(path, "\xEF\xBB\xBF" + SeparatedText(CsvField, ',', CsvGroupLine));
}

// TextField also serves for the group lines, so a line break in a group name cannot open a new
// line. Replaced tabs and breaks are not marked, and reading the file back does not restore them.
bool CZTLListCtrl::ExportText(std::string path) { return WriteWhole(path, SeparatedText(TextField, '\t', TextField)); }

bool CZTLListCtrl::ExportXml(std::string path)
{
    const std::vector<int> columns = GetVisibleColumns();
    // One name per column; a repeated one gets "_2", "_3", ...
    std::vector<std::string> names;
    // An XML element may not carry the same attribute twice, so the names have to be unique. The
    // loop goes on until a name is free: "Name", "Name_2", "Name" gives the third column "Name_3",
    // because "Name_2" is already taken by a caption.
    std::set<std::string> used;
    for (const std::string& caption : RowTexts(-1, columns)) {
        const std::string base = AttributeName(caption);
        std::string name = base;
        for (int n = 2; used.count(name) != 0; ++n)
            name = base + "_" + std::to_string(n);
        used.insert(name);
        names.push_back(name);
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<table>\r\n";
    // Each row is one empty element with its cells as attributes; groups do not appear in this
    // format. names[i] and texts[i] match because both come from the same column list.
    for (int row = 0; row < GetItemCount(); ++row) {
        out += "<row";
        const std::vector<std::string> texts = RowTexts(row, columns);
        for (size_t i = 0; i < texts.size(); ++i)
            out += " " + names[i] + "=\"" + AttributeValue(texts[i]) + "\"";
        out += "/>\r\n";
    }
    out += "</table>";
    return WriteWhole(path, out);
}

bool CZTLListCtrl::ExportHtml(std::string footer, std::string path, std::string title, std::string headerBig,
                              std::string headerSmall)
{
    const std::vector<int> columns = GetVisibleColumns();
    const int count = GetItemCount();
    // A list's drawing changes only the colours it cares about: the others stay the list's own,
    // as on screen.
    auto colours = [this](int row, int column) {
        // Asks the list's own drawing code for the colours of a cell, with nothing painted. The
        // pair is background first, text second, and the calls to ColourRule below depend on that
        // order.
        NMLVCUSTOMDRAW draw;
        draw.dwItemSpec = row;
        draw.iSubItem = column;
        draw.clrText = GetSysColor(COLOR_WINDOWTEXT);
        draw.clrTextBk = GetBkColor();
        OnCustomDrawSubItem(&draw);
        return std::make_pair(draw.clrTextBk, draw.clrText);
    };
    // Class names by first appearance, rules by colour value.
    std::map<std::pair<COLORREF, COLORREF>, std::string> classes;
    // The style sheet stands in the head, before the cells, so all colours must be known
    // beforehand. This pass also covers hidden columns, whose colours get a class too.
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < GetColumnCount(); ++column) {
            const auto pair = colours(row, column);
            // The right side of the assignment is evaluated before the new entry is made, so
            // size() does not count it yet and the first class is "s1", the second "s2".
            if (classes.count(pair) == 0)
                classes[pair] = "s" + std::to_string(classes.size() + 1);
        }
    }
    std::string sheet = StyleSheet();
    for (const auto& [pair, name] : classes) {
        // Two rules per colour pair, because the same colours can occur in left-aligned and
        // right-aligned columns.
        sheet += ColourRule(name, 'l', "left", pair.second, pair.first);
        sheet += ColourRule(name, 'r', "right", pair.second, pair.first);
    }

    CXmlDocument document;
    document.SetDocument(nullptr);
    document.AddElementUtf8("html", "");
    // New elements go inside the element last entered, and attributes go to the one last added. So
    // attributes have to be set before the next element is added, and each EnterElement needs its
    // LeaveElement, or the rest of the page ends up at the wrong depth.
    document.EnterElement();
    document.AddElementUtf8("head", "");
    document.EnterElement();
    document.AddElementUtf8("title", title);
    document.AddElementUtf8("meta", "");
    document.SetAttributeText("http-equiv", "content-type");
    document.SetAttributeText("content", "text/html; charset=utf-8");
    document.AddElementUtf8("style", sheet);
    document.SetAttributeText("type", "text/css");
    document.LeaveElement();
    document.AddElementUtf8("body", "");
    document.EnterElement();
    document.AddElementUtf8("div", "");
    document.SetAttributeText("style", "");
    document.EnterElement();
    // The middle entry has no text and gives an empty div. Pointers are used so that the header
    // strings are not copied into the list.
    for (const auto& [cls, text] : {std::pair<const char*, const std::string*>{"headerbig", &headerBig},
                                    {"headerbottom", nullptr},
                                    {"headersmall", &headerSmall}}) {
        document.AddElementUtf8("div", text != nullptr ? *text : std::string());
        document.SetAttributeText("class", cls);
    }
    document.AddElementUtf8("br", "");
    document.AddElementUtf8("br", "");
    document.AddElementUtf8("table", "");
    document.SetAttributeText("class", "points");
    document.SetAttributeText("cellspacing", "0 px");
    document.EnterElement();
    document.AddElementUtf8("tr", "");
    document.SetAttributeText("class", "header");
    document.EnterElement();
    for (int column : columns) {
        document.AddElementUtf8("th", QStringToUtf8(GetColumnHeading(column)));
        document.SetAttributeText("class", "column");
        document.SetAttributeText("text-align", RightAligned(GetColumnFormat(column)) ? "right" : "left");
        // The width is enlarged by a fifth and cut to a whole number: 37 becomes 44.
        document.SetAttributeInt("_column_width", static_cast<int>(GetColumnWidth(column) * 1.2));
    }
    document.LeaveElement();
    std::string group;
    for (int row = 0; row < count; ++row) {
        const std::string text = GetGroupText(row);
        if (text != group) {
            document.AddElementUtf8("tr", "");
            document.EnterElement();
            document.AddElementUtf8("td", text);
            document.SetAttributeText("class", "column");
            // The group's single cell stretches over all visible columns, so the rows below keep
            // their layout.
            document.SetAttributeInt("colspan", static_cast<int>(columns.size()));
            document.LeaveElement();
            group = text;
        }
        document.AddElementUtf8("tr", "");
        document.EnterElement();
        // The class is looked up by asking for the colours a second time. OnCustomDrawSubItem must
        // answer as it did in the first pass: a new pair would be added here with an empty name
        // and would have no rule in the style sheet.
        for (int column : columns) {
            document.AddElementUtf8("td", GetItemTextUTF8(row, column));
            document.SetAttributeText(
                "class", classes[colours(row, column)] + (RightAligned(GetColumnFormat(column)) ? "r" : "l"));
        }
        document.LeaveElement();
    }
    document.LeaveElement();
    document.AddElementUtf8("div", footer);
    document.SetAttributeText("class", "footer");
    document.LeaveElement();
    char when[128];
    // The date takes the locale's own form and the time leaves out the seconds: five past three in
    // the afternoon shows as 03:05 PM or as 15:05.
    FormatUserDateTime(when, sizeof when, TwelveHourClock() ? "%x %I:%M %p" : "%x %H:%M", GetCurrentTimeSeconds(),
                       true);
    document.AddElementUtf8("div", TranslateKey("lgLabel_Generated_on") + " " + when);
    document.SetAttributeText("class", "save");
    document.LeaveElement();
    document.LeaveElement();
    return WriteWhole(path, document.GetDocumentText());
}

// Asks for a file and a format, then calls the matching writer. False means either that the user
// left the dialog or that the file could not be written; the caller cannot tell which.
bool CZTLListCtrl::Export(std::string fileName, std::string dialogTitle, std::string footer, std::string htmlTitle,
                          std::string headerBig, std::string headerSmall)
{
    std::string name = fileName;
    MakeValidFileName(name.data(), name.size());
    const std::string filter = TranslateKey("lgLabel_CSV_Files") + " (*.csv)|*.csv|" +
                               TranslateKey("lgLabel_TXT_Files") + " (*.txt)|*.txt|" +
                               TranslateKey("lgLabel_HTML_Files") + " (*.html)|*.html||";
    CFileDialog dialog(false, name, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_CREATEPROMPT | OFN_EXPLORER, filter,
                       this);
    dialog.m_strTitle = dialogTitle;
    // The last format is remembered under the dialog title, so lists that pass the same title
    // share it. Without an entry the first filter, CSV, is preselected.
    dialog.m_nFilterIndex = AppProfile().GetProfileInt(kExportSection, dialogTitle, 1);
    dialog.m_bFilterExtension = true;
    if (dialog.DoModal() != IDOK)
        return false;
    std::string path = dialog.GetPathName();
    const int filterIndex = dialog.GetFilterIndex();
    // Searching for the slash as well keeps a dot in a folder name from counting:
    // "/data/v1.2/report" has no extension, while "report.CSV" gives "csv".
    const size_t dot = path.find_last_of("./");
    std::string extension = dot != std::string::npos && path[dot] == '.' ? path.substr(dot + 1) : std::string();
    MakeLower(extension);
    int kind = 3;
    std::string ending = ".html";
    // The CSV filter decides alone; otherwise a typed csv or txt extension wins over the filter,
    // so "a.txt" under the HTML filter is written as text. The index 0 counts as CSV too, which
    // matters because 0 is the number stored for CSV below.
    if (extension == "csv" || filterIndex <= 1) {
        kind = 0;
        ending = ".csv";
    } else if (extension == "txt" || filterIndex == 2) {
        kind = 2;
        ending = ".txt";
    }
    std::string lower = path;
    // Compared in lower case so that "REPORT.CSV" gets no second ending; the path itself keeps the
    // user's spelling.
    MakeLower(lower);
    if (lower.find(ending) == std::string::npos)
        path += ending;
    // Stored before the writing starts, so the choice is remembered even if the write fails.
    AppProfile().WriteProfileInt(kExportSection, dialogTitle, kind);
    if (kind == 0)
        return WriteCsv(path);
    if (kind == 2)
        return ExportText(path);
    return ExportHtml(footer, path, htmlTitle, headerBig, headerSmall);
}

bool CZTLListCtrl::Print()
{
    // The fonts and the two borders are handed to the printout by address. They are declared
    // before it and therefore still exist when it is destroyed; keep that order.
    QFont normal = QApplication::font();
    normal.setPixelSize(12);
    QFont bold = normal;
    bold.setWeight(QFont::Bold);
    CZTLPrintoutBorder header;
    header.Init(0, 0, 2, RGB(0, 0, 0), 0, 0, 2, RGB(0, 0, 0));
    CZTLPrintoutBorder body;
    body.Init(0, 0, 0, 0, 0, 0, 1, RGB(192, 192, 192));
    CZTLPrintout printout(&normal);
    // The first argument tells the dialog whether rows are selected. On false the method returns
    // before any table is built.
    if (!printout.ShowPrintDialog(GetSelectedCount() > 0, false))
        return false;
    CZTLPrintoutTable* table = printout.AddTable();
    table->AddRow(18, &bold);
    const std::vector<int> columns = GetVisibleColumns();
    // A blank after the text separates it from the next column; the last column needs none.
    // Comparing i + 1 with the size avoids subtracting from an unsigned zero when no column is
    // visible.
    auto padded = [&columns](std::string text, size_t i) { return i + 1 < columns.size() ? text + " " : text; };
    const std::vector<std::string> captions = RowTexts(-1, columns);
    for (size_t i = 0; i < columns.size(); ++i)
        table->AddColumn(padded(captions[i], i), GetColumnWidth(columns[i]),
                         RightAligned(GetColumnFormat(columns[i])) ? 1 : 0, nullptr, &header);
    for (int row = 0; row < GetItemCount(); ++row) {
        // When only the selection is to be printed, rows that are not selected are passed over.
        // Group lines are not printed in either case.
        if (printout.IsSelectionOnly() && GetItemState(row, LVIS_SELECTED) == 0)
            continue;
        CZTLPrintoutRow* line = table->AddRow(18, &normal);
        const std::vector<std::string> texts = RowTexts(row, columns);
        for (size_t i = 0; i < texts.size(); ++i)
            line->AddCell(padded(texts[i], i), &body);
    }
    return printout.Print();
}

}  // namespace ravelo
