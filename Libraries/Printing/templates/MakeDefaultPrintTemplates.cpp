// Writes the print templates the server installs for a new data folder: the race, qualifying,
// lap-time and customisable ones, each a title text and a result table that makes as many
// pages as its rows need. Run by the build; the folder to write into is the one argument.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>

#include "Libraries/Printing/PrintDatablock.h"
#include "Libraries/Printing/Table.h"
#include "Libraries/Printing/Text.h"
#include "Libraries/Printing/Workspace.h"
#include "framework/kernel/FileHelpers.h"

namespace ravelo {
namespace {

struct SColumn {
    const char* key;
    const char* caption;
    int width;
    int32_t align;  // 0 left, 1 centre, 2 right
};

const std::vector<SColumn> kRaceColumns = {{"lgHeader_Pos", "Pos", 40, 2},        {"lgHeader_No", "No", 50, 2},
                                           {"lgHeader_Name", "Name", 230, 0},     {"lgHeader_Laps", "Laps", 50, 2},
                                           {"lgHeader_TotalTm", "Total", 110, 2}, {"lgHeader_Diff", "Diff", 100, 2}};
const std::vector<SColumn> kQualifyColumns = {{"lgHeader_Pos", "Pos", 40, 2},       {"lgHeader_No", "No", 50, 2},
                                              {"lgHeader_Name", "Name", 230, 0},    {"lgHeader_BestTm", "Best", 110, 2},
                                              {"lgHeader_In_Lap", "In lap", 60, 2}, {"lgHeader_Laps", "Laps", 50, 2}};

struct STemplate {
    const char* name;
    const char* title;
    bool landscape;
    const std::vector<SColumn>* columns;
    bool reduced;
};

const STemplate kTemplates[] = {
    {"Race.pmt", "Race results", false, &kRaceColumns, false},
    {"RaceReduced.pmt", "Race results", false, &kRaceColumns, true},
    {"RaceFull.pmt", "Official race report", false, &kRaceColumns, false},
    {"RaceLandscape.pmt", "Race results", true, &kRaceColumns, false},
    {"QualifyFull.pmt", "Qualifying results", false, &kQualifyColumns, false},
    {"QualifyReduced.pmt", "Qualifying results", false, &kQualifyColumns, true},
    {"QualifyLandscape.pmt", "Qualifying results", true, &kQualifyColumns, false},
    {"QualifyReducedEx.pmt", "Driver result", false, &kQualifyColumns, true},
    {"Customized1.pmt", "Results", false, &kRaceColumns, false},
    {"Customized2.pmt", "Results", false, &kQualifyColumns, false},
    {"Laptimes.pmt", "Lap times", false, &kQualifyColumns, false},
    {"LaptimesReduced.pmt", "Lap times", false, &kQualifyColumns, true},
    {"LaptimesEx.pmt", "Lap times by driver", false, &kQualifyColumns, false},
};

LOGFONTW Arial(int height, int weight)
{
    LOGFONTW font;
    font.lfFaceName = u"Arial";
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = 1;
    return font;
}

std::vector<uint8_t> MakeTemplate(const STemplate& t)
{
    CWorkspace workspace(nullptr, nullptr, nullptr, nullptr);
    workspace.GetPageSetup().SetOrientationAndPaper(
        t.landscape ? SPrinterSettings::kLandscape : SPrinterSettings::kPortrait, PageSetup::kA4);
    const QSize page = workspace.GetPageSetup().GetPageSize();
    const QPoint origin = workspace.GetPageSetup().GetPageOrigin();
    const int rowHeight = t.reduced ? 16 : 18;
    const int top = origin.y() + 100;
    const int bottom = origin.y() + page.height() - 80;

    auto table = std::make_unique<CTable>(nullptr, nullptr, nullptr, CDrawObject::kTable, CDrawObject::kTemplateOrigin);
    int width = 0;
    for (const SColumn& c : *t.columns) {
        auto column = std::make_unique<CTableColumn>();
        column->key = c.key;
        column->displayAs = c.caption;
        column->width = c.width;
        column->headerAlign = c.align;
        column->dataAlign = c.align;
        column->headerFont = Arial(-11, 700);
        column->dataFont = Arial(t.reduced ? -10 : -11, 400);
        width += c.width;
        table->Columns().push_back(std::move(column));
    }
    table->m_columnCount = static_cast<int32_t>(t.columns->size());
    table->m_totalWidth = width;
    table->m_viewName = "lgView_Results";
    // No title band: a table's title gives way to "No current run" whenever its view changes;
    // the page's texts above it say what it is.
    table->m_title = t.title;
    table->m_titleFont = Arial(-14, 700);
    table->m_titleHeight = 0;
    table->m_headerHeight = 24;
    table->m_rowHeight = rowHeight;
    table->m_rowsPerPage = (bottom - top - 24 - 2) / rowHeight;
    table->m_borderWidth = 1;
    table->m_hLineWidth = 1;
    table->m_vLineWidth = 1;
    table->m_autoCreatePages = 1;
    // Centred on the paper.
    const int left = origin.x() + (page.width() - width) / 2;
    table->SetRect(left, top, width, 24 + table->m_rowsPerPage * rowHeight + 2);
    workspace.AddObject(std::move(table));

    const auto text = [&](const std::string& content, int32_t dataCode, const LOGFONTW& font, int y, int w,
                          int32_t align) {
        auto object = std::make_unique<CText>(nullptr, nullptr, CDrawObject::kTemplateOrigin);
        object->m_text = content;
        object->m_dataCode = dataCode;
        object->m_font = font;
        object->m_hAlign = align;
        object->SetRect(align == 2 ? left + width - w : left, y, w, 20);
        workspace.AddObject(std::move(object));
    };
    text(t.title, CText::kNoData, Arial(-16, 700), origin.y() + 50, 360, 0);
    text("", CText::kRunName, Arial(-13, 400), origin.y() + 72, 360, 0);
    text("", CText::kLongDate, Arial(-11, 400), origin.y() + 50, 200, 2);
    workspace.AddScreen();

    CPrintDatablock block;
    workspace.WriteTemplate(block, CDrawObject::kTemplateOrigin, true);
    const uint8_t* bytes = block.GetData();
    return {bytes, bytes + block.GetLength()};
}

}  // namespace
}  // namespace ravelo

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const std::string folder = std::string(argv[1]) + "/";
    for (const ravelo::STemplate& t : ravelo::kTemplates) {
        const std::vector<uint8_t> bytes = ravelo::MakeTemplate(t);
        const std::string text(bytes.begin(), bytes.end());
        if (bytes.empty() || ravelo::WriteFileAtomically(folder + t.name, text, 0644) != 0) {
            std::fprintf(stderr, "cannot write %s%s\n", folder.c_str(), t.name);
            return 1;
        }
    }
    return 0;
}
