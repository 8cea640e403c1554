/*
 * Builds a document of tables in memory and renders it to a printer or a PDF through one shared
 * path. Callers add tables, then rows, then columns and cells; the print-out owns these objects
 * and hands back plain pointers. Print and WritePdf start a painter and pass it to DrawPages,
 * which gets the page size in units, runs Paginate, counts pages with PageGrid and calls DrawPage
 * for them. The order matters: Paginate fills in the table positions and sizes that the later
 * steps read. The printer object's page size decides the paper for both outputs.
 */
#include "console/controls/ZTLPrintout.h"

#include <algorithm>
#include <cerrno>

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FileDialog.h"
#include "console/controls/UTF8Controls.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/Package.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// The texts of the PDF writer's failure box, in English as the writer always had them.
constexpr const char* kPdfWriterFailed = "Can't create PDF Creator Pilot object";

// Turns a code from PaperCode back into a Qt page size. The cases here, in PaperCode and in
// kPapers have to agree, or the PDF's paper would differ from the page laid out.
QPageSize::PageSizeId PageSizeIdOf(int paperCode)
{
    switch (paperCode) {
    case 5:
        return QPageSize::Legal;
    case 7:
        return QPageSize::Executive;
    case 8:
        return QPageSize::A3;
    case 9:
        return QPageSize::A4;
    case 11:
        return QPageSize::A5;
    default:
        return QPageSize::Letter;
    }
}

// The cast drops the fraction: 210 mm / 25.4 * 83 is 686.2 and gives 686 units.
int ToUnits(int millimetres) { return static_cast<int>(millimetres / 25.4 * CZTLPrintout::kUnitsPerInch); }

std::string ProductName() { return g_pPackage != nullptr ? g_pPackage->GetProductName() : std::string("Ravelo"); }

}  // namespace

void CZTLPrintoutBorder::Init(int leftWidth, COLORREF leftColor, int topWidth, COLORREF topColor, int rightWidth,
                              COLORREF rightColor, int bottomWidth, COLORREF bottomColor)
{
    m_nLeft = leftWidth;
    m_crLeft = leftColor;
    m_nTop = topWidth;
    m_crTop = topColor;
    m_nRight = rightWidth;
    m_crRight = rightColor;
    m_nBottom = bottomWidth;
    m_crBottom = bottomColor;
}

// Cells meet their column by position, so the order of calls decides where a text lands. The
// returned pointer survives later additions because the vector moves the unique_ptr, not the cell.
CZTLPrintoutCell* CZTLPrintoutRow::AddCell(std::string text, const CZTLPrintoutBorder* border)
{
    auto cell = std::make_unique<CZTLPrintoutCell>();
    cell->m_strText = std::move(text);
    cell->m_pBorder = border;
    m_cells.push_back(std::move(cell));
    return m_cells.back().get();
}

CZTLPrintoutRow* CZTLPrintoutTable::AddRow(const QFont* font) { return AddRow(14, font); }

CZTLPrintoutRow* CZTLPrintoutTable::AddRow(int height, const QFont* font)
{
    auto row = std::make_unique<CZTLPrintoutRow>();
    row->m_nHeight = height;
    row->m_pFont = font;
    m_rows.push_back(std::move(row));
    return m_rows.back().get();
}

// The header cell goes to the end of the first row, so it matches the new column's index as long
// as that row is filled through this method alone. A null font falls back to the table's font.
CZTLPrintoutColumn* CZTLPrintoutTable::AddColumn(std::string text, int width, uint8_t align, const QFont* font,
                                                 const CZTLPrintoutBorder* border)
{
    if (m_rows.empty())
        return nullptr;
    auto column = std::make_unique<CZTLPrintoutColumn>();
    column->m_nWidth = width;
    column->m_nAlign = align;
    column->m_pFont = font != nullptr ? font : m_pFont;
    m_columns.push_back(std::move(column));
    m_rows.front()->AddCell(std::move(text), border);
    return m_columns.back().get();
}

CZTLPrintout::CZTLPrintout(const QFont* defaultFont)
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)), m_pDefaultFont(defaultFont)
{
}

// Defined here because the header merely forward-declares QPrinter, and unique_ptr needs the full
// type to delete it.
CZTLPrintout::~CZTLPrintout() = default;

CZTLPrintoutTable* CZTLPrintout::AddTable()
{
    auto table = std::make_unique<CZTLPrintoutTable>();
    table->m_pFont = m_pDefaultFont;
    m_tables.push_back(std::move(table));
    return m_tables.back().get();
}

bool CZTLPrintout::ShowPrintDialog(bool hasSelection, bool landscape)
{
    // The dialog edits m_printer itself, so GetPaperCode and Print later find the chosen printer
    // and paper there.
    QPrintDialog dialog(m_printer.get(), nullptr);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, hasSelection);
    dialog.setPrintRange(hasSelection ? QAbstractPrintDialog::Selection : QAbstractPrintDialog::AllPages);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_bLandscape = landscape;
    m_bSelectionOnly = dialog.printRange() == QAbstractPrintDialog::Selection;
    return true;
}

QSize CZTLPrintout::PageSize(int paperCode, bool landscape)
{
    static const struct {
        int code;
        int width;
        int height;
    } kPapers[] = {{5, 215, 355}, {7, 184, 266}, {8, 297, 420}, {9, 210, 297}, {11, 148, 210}};
    // Letter in millimetres, kept when no table entry matches, as with code 1.
    int width = 216;
    int height = 279;
    for (const auto& paper : kPapers) {
        if (paper.code == paperCode) {
            width = paper.width;
            height = paper.height;
        }
    }
    QSize page(ToUnits(width), ToUnits(height));
    if (landscape)
        page.transpose();
    // Taken off after the swap so that it shortens the height in both orientations: A4 is 686 x
    // 920 upright and 970 x 636 in landscape.
    page.rheight() -= kPageNumberRoom;
    return page;
}

int CZTLPrintout::GetPaperCode() const { return PaperCode(m_printer->pageLayout().pageSize()); }

int CZTLPrintout::PaperCode(const QPageSize& size)
{
    switch (size.id()) {
    case QPageSize::Legal:
        return 5;
    case QPageSize::Executive:
        return 7;
    case QPageSize::A3:
        return 8;
    case QPageSize::A4:
        return 9;
    case QPageSize::A5:
        return 11;
    default:
        return 1;
    }
}

// Treats the rows of the tables as one strip, with position counted from the top of the document,
// so a table begins right below the one before. With pages of 920, a 14-unit row at 910 would end
// at 924; a spacer of 10 moves it to 920. A second run at the same height adds no spacers, since
// the rows then fit.
void CZTLPrintout::Paginate(int pageHeight)
{
    if (pageHeight <= 0)
        return;
    int position = 0;
    for (auto& table : m_tables) {
        const int start = position;
        for (size_t i = 0; i < table->m_rows.size(); ++i) {
            const int inPage = position % pageHeight;
            // A row taller than a page starts on a fresh page but gets no blank page before it.
            if (inPage != 0 && inPage + table->m_rows[i]->m_nHeight > pageHeight) {
                auto spacer = std::make_unique<CZTLPrintoutRow>();
                spacer->m_nHeight = pageHeight - inPage;
                spacer->m_pFont = table->m_pFont;
                // The spacer has no cells, so it draws nothing. Inserting at i pushes the row to i
                // + 1, hence the ++i below; without it the spacer's height would be counted twice.
                table->m_rows.insert(table->m_rows.begin() + static_cast<std::ptrdiff_t>(i), std::move(spacer));
                position += pageHeight - inPage;
                ++i;
            }
            position += table->m_rows[i]->m_nHeight;
        }
        table->m_x = 0;
        table->m_y = start;
        table->m_nWidth = 0;
        for (const auto& column : table->m_columns)
            table->m_nWidth += column->m_nWidth;
        table->m_nHeight = position - start;
    }
}

// Tables stand below one another, so the widest sets the columns of pages and the heights add up.
// The division rounds up: 700 units on pages of 686 give (700 + 685) / 686 = 2.
QSize CZTLPrintout::PageGrid(const QSize& page) const
{
    int width = 0;
    int height = 0;
    for (const auto& table : m_tables) {
        width = std::max(width, table->m_nWidth);
        height += table->m_nHeight;
    }
    auto pages = [](int length, int size) { return size > 0 ? std::max(1, (length + size - 1) / size) : 1; };
    return QSize(pages(width, page.width()), pages(height, page.height()));
}

// Works in document units, where page (c, r) starts at c * width, r * height; DrawPages sets the
// painter's window to match. A cell that straddles a page edge is drawn on both pages, clipped to
// the part that belongs there.
void CZTLPrintout::DrawPage(QPainter& painter, int c, int r, int k, int n, const QSize& page) const
{
    const QRect area(c * page.width(), r * page.height(), page.width(), page.height());
    painter.save();
    painter.setClipRect(area);
    for (const auto& table : m_tables) {
        if (!QRect(table->m_x, table->m_y, table->m_nWidth, table->m_nHeight).intersects(area))
            continue;
        int y = table->m_y;
        for (const auto& row : table->m_rows) {
            int x = table->m_x;
            for (size_t i = 0; i < table->m_columns.size(); ++i) {
                const CZTLPrintoutColumn& column = *table->m_columns[i];
                const QRect cellRect(x, y, column.m_nWidth, row->m_nHeight);
                // Advances before the skip below, so that a row with fewer cells than columns,
                // such as a spacer, or a cell off the page does not shift what follows.
                x += column.m_nWidth;
                if (i >= row->m_cells.size() || !cellRect.intersects(area))
                    continue;
                const CZTLPrintoutCell& cell = *row->m_cells[i];
                if (const CZTLPrintoutBorder* border = cell.m_pBorder) {
                    const QRect& b = cellRect;
                    // Lines of no width draw nothing (a PDF would show an empty fill as a hairline).
                    auto line = [&painter](const QRect& area, COLORREF color) {
                        if (area.width() > 0 && area.height() > 0)
                            painter.fillRect(area, ToQColor(color));
                    };
                    // The bars lie inside the cell. Where they meet at a corner the later one
                    // covers the earlier, so the right bar wins over top and bottom.
                    line(QRect(b.left(), b.top(), border->m_nLeft, b.height()), border->m_crLeft);
                    line(QRect(b.left(), b.top(), b.width(), border->m_nTop), border->m_crTop);
                    line(QRect(b.left(), b.top() + b.height() - border->m_nBottom, b.width(), border->m_nBottom),
                         border->m_crBottom);
                    line(QRect(b.left() + b.width() - border->m_nRight, b.top(), border->m_nRight, b.height()),
                         border->m_crRight);
                }
                // The nearest font wins: a row's font overrides the one its columns were given,
                // and a cell's overrides both.
                const QFont* font = cell.m_pFont != nullptr   ? cell.m_pFont
                                    : row->m_pFont != nullptr ? row->m_pFont
                                                              : column.m_pFont;
                if (font != nullptr)
                    painter.setFont(*font);
                painter.setPen(Qt::black);
                QRect textRect = cellRect;
                int flags = Qt::TextSingleLine | Qt::AlignVCenter;
                if (column.m_nAlign == 1) {
                    textRect.setRight(textRect.right() - 3);
                    flags |= Qt::AlignRight;
                } else if (column.m_nAlign == 2) {
                    flags |= Qt::AlignHCenter;
                } else {
                    textRect.setRight(textRect.right() + 3);
                    flags |= Qt::AlignLeft;
                }
                painter.drawText(textRect, flags, Utf8ToQString(cell.m_strText));
            }
            y += row->m_nHeight;
        }
    }
    if (m_pDefaultFont != nullptr)
        painter.setFont(*m_pDefaultFont);
    painter.setPen(Qt::black);
    const QString number = QStringLiteral("%1 %2/%3").arg(Utf8ToQString(TranslateKey("lgLabel_Page"))).arg(k).arg(n);
    painter.drawText(QRect(area.left(), area.top(), page.width() - kPageNumberRoom, page.height()),
                     Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine, number);
    painter.restore();
}

// Goes down a column of pages before moving right: in a grid 2 wide and 3 high, the page at c = 1,
// r = 0 is number 4 of 6. The first page gets no newPage call because starting the painter has
// already opened it.
template <typename NewPage>
void CZTLPrintout::DrawPages(QPainter& painter, const QRect& target, NewPage newPage)
{
    const QSize page = PageSize(GetPaperCode(), m_bLandscape);
    Paginate(page.height());
    const QSize grid = PageGrid(page);
    const int count = grid.width() * grid.height();
    int number = 0;
    for (int c = 0; c < grid.width(); ++c) {
        for (int r = 0; r < grid.height(); ++r) {
            if (number > 0)
                newPage();
            ++number;
            // Viewport and window together scale page units to device pixels, so DrawPage need not
            // know the resolution.
            painter.setViewport(target);
            painter.setWindow(c * page.width(), r * page.height(), page.width(), page.height());
            DrawPage(painter, c, r, number, count, page);
        }
    }
}

bool CZTLPrintout::Print()
{
    // Set before begin, so that it already applies to the first page.
    if (m_bLandscape)
        m_printer->setPageOrientation(QPageLayout::Landscape);
    m_printer->setDocName(Utf8ToQString(ProductName()));
    QPainter painter;
    bool printed = painter.begin(m_printer.get());
    if (printed) {
        const QRect target(QPoint(0, 0), m_printer->pageRect(QPrinter::DevicePixel).size().toSize());
        DrawPages(painter, target, [this] { m_printer->newPage(); });
        // Finishing can fail too, so the answer of end decides the result.
        printed = painter.end();
    }
    if (!printed)
        platform::ShowMessageBox(nullptr, TranslateKey("lgMsgWarning_StartDocError"), "", MB_OK);
    return printed;
}

bool CZTLPrintout::WritePdf(const std::string& path)
{
    const QPageSize paper(PageSizeIdOf(GetPaperCode()));
    const int error = ReplaceFileAtomically(path, 0644, [&](const std::string& temporaryPath) {
        QPdfWriter writer(Utf8ToQString(temporaryPath));
        // Must precede the paint rectangle below, which is measured in pixels at this resolution.
        writer.setResolution(300);
        writer.setCreator(Utf8ToQString(ProductName()));
        writer.setPageLayout(QPageLayout(paper, m_bLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(6, 6, 6, 6), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer))
            return EIO;
        const QRect target(QPoint(0, 0), writer.pageLayout().paintRectPixels(writer.resolution()).size());
        DrawPages(painter, target, [&writer] { writer.newPage(); });
        return painter.end() ? 0 : EIO;
    });
    return error == 0;
}

bool CZTLPrintout::SaveAsPdf()
{
    CFileDialog dialog(false, "", OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_CREATEPROMPT,
                       TranslateKey("lgLabel_PDF_Files") + " (*.pdf)|*.pdf||", nullptr);
    dialog.m_strTitle = TranslateKey("lgTitle_Save_PDF_File");
    if (dialog.DoModal() != IDOK)
        return false;
    std::string path = dialog.GetPathName();
    if (path.find(".pdf") == std::string::npos)
        path += ".pdf";
    if (!WritePdf(path)) {
        platform::ShowMessageBox(nullptr, kPdfWriterFailed, "error", MB_OK);
        return false;
    }
    return true;
}

}  // namespace ravelo
