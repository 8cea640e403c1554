/*
 * Builds a print template in memory from a short description and returns it as serialized bytes.
 * MakeDefaultTemplate sets up an A4 page first, since the layout is computed from its size and
 * origin. It then adds one main object, either a table or a starting grid or lap chart, and places
 * the heading texts over that object's left edge and width. AddTexts closes the screen, and
 * Written turns the finished workspace into the returned bytes.
 */
#include "Libraries/Printing/DefaultTemplate.h"

#include <memory>

#include "Libraries/Printing/Lapchart.h"
#include "Libraries/Printing/PrintDatablock.h"
#include "Libraries/Printing/StartingGrid.h"
#include "Libraries/Printing/Table.h"
#include "Libraries/Printing/Text.h"
#include "Libraries/Printing/Workspace.h"

namespace ravelo {

namespace {

// A negative height asks for a character height, not a cell height, as LOGFONTW defines it; weight
// 400 is normal and 700 bold.
LOGFONTW Arial(int height, int weight) { return MakeFont(u"Arial", height, weight, 1); }

void AddTexts(CWorkspace& workspace, const SDefaultTemplate& t, int left, int width)
{
    const QPoint origin = workspace.GetPageSetup().GetPageOrigin();
    const auto text = [&workspace, left, width](const std::string& content, int32_t dataCode, const LOGFONTW& font,
                                                int y, int w, int32_t align) {
        auto object = std::make_unique<CText>(nullptr, nullptr, CDrawObject::kTemplateOrigin);
        object->m_text = content;
        object->m_dataCode = dataCode;
        object->m_font = font;
        object->m_hAlign = align;
        // Alignment 2 puts the box against the right edge: left 50, width 700 and w 200 give x
        // 550, ending at 750.
        object->SetRect(align == 2 ? left + width - w : left, y, w, 20);
        workspace.AddObject(std::move(object));
    };
    text(t.title, CText::kNoData, Arial(-16, 700), origin.y() + 50, 360, 0);
    // The date shares the title's line, so their boxes (200 and 360 wide) stay apart only while
    // the width is at least 560.
    if (t.runAndDate) {
        text("", CText::kRunName, Arial(-13, 400), origin.y() + 72, 360, 0);
        text("", CText::kLongDate, Arial(-11, 400), origin.y() + 50, 200, 2);
    }
    workspace.AddScreen();
}

std::vector<uint8_t> Written(CWorkspace& workspace)
{
    CPrintDatablock block;
    workspace.WriteTemplate(block, CDrawObject::kTemplateOrigin, true);
    const uint8_t* bytes = block.GetData();
    // Copies the bytes out, because the block that holds them is destroyed on return.
    return {bytes, bytes + block.GetLength()};
}

// A starting grid or lap chart over the area; the grid's rows are staggered, two boxes a row.
void AddPageObject(CWorkspace& workspace, const SDefaultTemplate& t, const QRect& area)
{
    if (t.objectType == CDrawObject::kStartingGrid) {
        auto grid = std::make_unique<CStartingGrid>(nullptr, nullptr, CDrawObject::kTemplateOrigin);
        grid->SetRect(area.x(), area.y(), area.width(), area.height());
        grid->m_setBack = 35;
        grid->m_newRowDistance = 70;
        grid->m_compact = t.compact ? 1 : 0;
        grid->ComputePerPage();
        // Set after ComputePerPage so that this value stands. Dividing and multiplying by 2 rounds
        // down to an even count: a height of 1000 gives 965 / 70 = 13, hence 12 rows.
        grid->m_rowsPerPage = (area.height() - 35) / grid->m_newRowDistance / 2 * 2;
        workspace.AddObject(std::move(grid));
        return;
    }
    auto chart = std::make_unique<CLapchart>(nullptr, nullptr, CDrawObject::kTemplateOrigin);
    chart->SetRect(area.x(), area.y(), area.width(), area.height());
    workspace.AddObject(std::move(chart));
}

}  // namespace

std::vector<uint8_t> MakeDefaultTemplate(const SDefaultTemplate& t)
{
    CWorkspace workspace(nullptr, nullptr, nullptr, nullptr);
    workspace.GetPageSetup().SetOrientationAndPaper(
        t.landscape ? SPrinterSettings::kLandscape : SPrinterSettings::kPortrait, PageSetup::kA4);
    const QSize page = workspace.GetPageSetup().GetPageSize();
    const QPoint origin = workspace.GetPageSetup().GetPageOrigin();
    const int rowHeight = t.reduced ? 16 : 18;
    const int top = origin.y() + 100;
    const int bottom = origin.y() + page.height() - 80;

    // Every type other than a table leaves here, and its columns and view name are not used.
    if (t.objectType != CDrawObject::kTable) {
        AddPageObject(workspace, t, QRect(origin.x() + 30, top, page.width() - 60, bottom - top));
        AddTexts(workspace, t, origin.x() + 30, page.width() - 60);
        return Written(workspace);
    }
    auto table = std::make_unique<CTable>(nullptr, nullptr, nullptr, CDrawObject::kTable, CDrawObject::kTemplateOrigin);
    int width = 0;
    for (const SDefaultColumn& c : t.columns) {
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
    table->m_columnCount = static_cast<int32_t>(t.columns.size());
    table->m_totalWidth = width;
    table->m_viewName = t.viewName;
    // No title band: a table's title gives way to "No current run" whenever its view changes;
    // the page's texts above it say what it is.
    table->m_title = t.title;
    table->m_titleFont = Arial(-14, 700);
    table->m_titleHeight = 0;
    table->m_headerHeight = 24;
    table->m_rowHeight = rowHeight;
    // Takes off the 24 header and 2 for borders, then keeps whole rows only: 900 of space at row
    // height 18 gives 874 / 18 = 48 rows, and the rectangle below shrinks to 890.
    table->m_rowsPerPage = (bottom - top - 24 - 2) / rowHeight;
    table->m_borderWidth = 1;
    table->m_hLineWidth = 1;
    table->m_vLineWidth = 1;
    table->m_autoCreatePages = 1;
    // Centred on the paper.
    const int left = origin.x() + (page.width() - width) / 2;
    table->SetRect(left, top, width, 24 + table->m_rowsPerPage * rowHeight + 2);
    workspace.AddObject(std::move(table));

    AddTexts(workspace, t, left, width);
    return Written(workspace);
}

}  // namespace ravelo
