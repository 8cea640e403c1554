#pragma once
// A small document of tables for printing without the print templates: tables of columns (width,
// alignment, font) and rows of text cells with optional borders, laid out on pages of the chosen
// paper (83 units per inch), tiled across when a table is wider than a page, numbered "Page k/n"
// down each column of pages first, and sent to a printer or written as a PDF file. Fonts and
// borders belong to the caller and live until the print-out is done. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QFont>
#include <QPageSize>
#include <QRect>
#include <QSize>

#include "console/controls/Colors.h"

class QPainter;
class QPrinter;

namespace ravelo {

class CZTLPrintoutBorder {
public:
    void Init(int leftWidth, COLORREF leftColor, int topWidth, COLORREF topColor, int rightWidth, COLORREF rightColor,
              int bottomWidth, COLORREF bottomColor);

    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nRight = 0;
    int m_nBottom = 0;
    COLORREF m_crLeft = 0;
    COLORREF m_crTop = 0;
    COLORREF m_crRight = 0;
    COLORREF m_crBottom = 0;
};

class CZTLPrintoutCell {
public:
    std::string m_strText;
    const QFont* m_pFont = nullptr;
    const CZTLPrintoutBorder* m_pBorder = nullptr;
};

class CZTLPrintoutColumn {
public:
    int m_nWidth = 0;
    uint8_t m_nAlign = 0;  // 0 left, 1 right, 2 centre
    const QFont* m_pFont = nullptr;
};

class CZTLPrintoutRow {
public:
    CZTLPrintoutCell* AddCell(std::string text, const CZTLPrintoutBorder* border);

    int m_nHeight = 14;
    const QFont* m_pFont = nullptr;
    std::vector<std::unique_ptr<CZTLPrintoutCell>> m_cells;
};

class CZTLPrintoutTable {
public:
    CZTLPrintoutRow* AddRow(const QFont* font);
    CZTLPrintoutRow* AddRow(int height, const QFont* font);
    // Only on a table with a row: a column, with its header cell in the first row; else null.
    CZTLPrintoutColumn* AddColumn(std::string text, int width, uint8_t align, const QFont* font,
                                  const CZTLPrintoutBorder* border);

    int m_x = 0;
    int m_y = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    const QFont* m_pFont = nullptr;
    std::vector<std::unique_ptr<CZTLPrintoutColumn>> m_columns;
    std::vector<std::unique_ptr<CZTLPrintoutRow>> m_rows;
};

class CZTLPrintout {
public:
    static constexpr int kUnitsPerInch = 83;
    static constexpr int kPageNumberRoom = 50;

    explicit CZTLPrintout(const QFont* defaultFont);
    ~CZTLPrintout();
    CZTLPrintout(const CZTLPrintout&) = delete;
    CZTLPrintout& operator=(const CZTLPrintout&) = delete;

    CZTLPrintoutTable* AddTable();

    // The print dialog, with the selection choice offered (and chosen) when hasSelection. False
    // when cancelled; on OK the landscape choice and the selection-only answer are kept.
    bool ShowPrintDialog(bool hasSelection, bool landscape);
    // False when the printer cannot start the document.
    bool Print();
    // Asks for the file (".pdf" appended unless the path holds it), then WritePdf; false when
    // cancelled or the file cannot be written (a box tells which).
    bool SaveAsPdf();
    // The pages into a PDF file at path, replaced whole or not at all.
    bool WritePdf(const std::string& path);

    // Paper code (5 legal, 7 executive, 8 A3, 9 A4, 11 A5, other letter) → page in units,
    // landscape swapped, less the page number's room in height.
    static QSize PageSize(int paperCode, bool landscape);
    // 5 Legal, 7 Executive, 8 A3, 9 A4, 11 A5, anything else 1 (Letter).
    static int PaperCode(const QPageSize& size);
    // The paper code of the printer's page size.
    int GetPaperCode() const;
    // Spacer rows so that no row crosses a page bottom; places the tables.
    void Paginate(int pageHeight);
    // Columns and rows of pages for page size (whole pages, at least one each way).
    QSize PageGrid(const QSize& page) const;
    // Page (column c, row r) numbered k of n, the painter's window set to the page's units.
    void DrawPage(QPainter& painter, int c, int r, int k, int n, const QSize& page) const;

    QPrinter& GetPrinter() { return *m_printer; }
    bool IsLandscape() const { return m_bLandscape; }
    bool IsSelectionOnly() const { return m_bSelectionOnly; }
    void SetLandscape(bool landscape) { m_bLandscape = landscape; }
    const std::vector<std::unique_ptr<CZTLPrintoutTable>>& GetTables() const { return m_tables; }

private:
    // Every page in order onto a started painter; newPage between pages.
    template <typename NewPage>
    void DrawPages(QPainter& painter, const QRect& target, NewPage newPage);

    std::vector<std::unique_ptr<CZTLPrintoutTable>> m_tables;
    std::unique_ptr<QPrinter> m_printer;
    const QFont* m_pDefaultFont;
    bool m_bLandscape = false;
    bool m_bSelectionOnly = false;
};

}  // namespace ravelo
