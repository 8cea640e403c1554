#pragma once
// What the print engine's window tests share: a 96-dpi surface as the designer's screen, the
// engine's language texts, and PDFs written with QPdfWriter and read back with poppler-utils
// (pdftotext -bbox for word positions, pdftoppm for ink).

#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include "Libraries/Printing/PrintingLanguageTexts.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"
#include "framework/kernel/Languages.h"
#include "tests/support/Command.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {

// The engine's English texts (its own and the control library's) for the life of the object (and the test's application).
class PrintingTexts {
public:
    PrintingTexts()
    {
        QtTestApp();
        RegisterLanguageTable(PrintingLanguageTable());
        RegisterLanguageTable(ControlsLanguageTable());
        m_languages.Init("/nonexistent/");
    }

private:
    CLanguages m_languages;
    LanguagesGuard m_guard{&m_languages};
};

// A 96-dpi picture drawn through a device context, as the designer's screen.
struct Surface {
    explicit Surface(int width = 700, int height = 400) : image(width, height, QImage::Format_RGB32)
    {
        QtTestApp();
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        image.fill(Qt::white);
        painter.begin(&image);
    }
    ~Surface()
    {
        if (painter.isActive())
            painter.end();
    }
    // Ends the painting; the picture is then complete.
    QImage& Done()
    {
        if (painter.isActive())
            painter.end();
        return image;
    }
    QImage image;
    QPainter painter;
    CUTF8DC dc{&painter};
};

// The text of one page of a PDF as pdftotext lays it out.
inline std::string PageText(const std::string& path, int page)
{
    std::string text;
    RunCommand("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + path + "' -",
               text);
    return text;
}

// An A4 PDF at the given resolution with no margins, drawn through a device context.
struct PdfPage {
    PdfPage(const std::string& path, int resolution) : writer(QString::fromStdString(path))
    {
        QtTestApp();
        writer.setResolution(resolution);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        painter.begin(&writer);
    }
    void End() { painter.end(); }
    QPdfWriter writer;
    QPainter painter;
    CUTF8DC dc{&painter};
};

struct SPdfWord {
    double xMin, yMin, xMax, yMax;
    std::string text;
};

// The words of a page of the PDF (the first unless told) with their boxes in points.
inline std::vector<SPdfWord> PdfWords(const std::string& path, int page = 1)
{
    std::string html;
    const std::string number = std::to_string(page);
    RunCommand("pdftotext -bbox -f " + number + " -l " + number + " '" + path + "' - 2>/dev/null", html);
    std::vector<SPdfWord> words;
    static const std::regex word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    for (std::sregex_iterator i(html.begin(), html.end(), word), end; i != end; ++i)
        words.push_back({std::stod((*i)[1]), std::stod((*i)[2]), std::stod((*i)[3]), std::stod((*i)[4]), (*i)[5]});
    return words;
}

// The PDF's first page rendered at the resolution, grey; null when pdftoppm is missing.
inline QImage RenderPdf(const std::string& path, int resolution)
{
    std::string output;
    const std::string base = path + ".render";
    if (RunCommand("pdftoppm -gray -r " + std::to_string(resolution) + " -f 1 -l 1 -singlefile '" + path + "' '" +
                       base + "' 2>&1",
                   output) != 0)
        return {};
    return QImage(QString::fromStdString(base + ".pgm"));
}

// What pdfinfo says of the PDF.
inline std::string PdfInfo(const std::string& path)
{
    std::string out;
    RunCommand("pdfinfo '" + path + "' 2>&1", out);
    return out;
}

// The page count and page size ("595 x 842") of pdfinfo's answer.
inline int PagesOf(const std::string& info)
{
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

inline std::string PageSizeOf(const std::string& info)
{
    std::smatch match;
    return std::regex_search(info, match, std::regex("Page size: +([0-9.]+ x [0-9.]+) pts")) ? match[1].str() : "";
}

// The page labels pdftotext finds, page by page ("1/2" for "Page 1/2").
inline std::vector<std::string> PageLabels(const std::string& path, int pages)
{
    std::vector<std::string> labels;
    for (int page = 1; page <= pages; ++page) {
        std::string label;
        for (const SPdfWord& word : PdfWords(path, page))
            if (word.text.find('/') != std::string::npos)
                label = word.text;
        labels.push_back(label);
    }
    return labels;
}

inline bool HavePoppler()
{
    std::string output;
    return RunCommand("command -v pdftotext && command -v pdftoppm", output) == 0;
}

// Whether any pixel of rect in the picture is darker than the threshold.
inline bool HasInk(const QImage& image, const QRect& rect, int threshold = 160)
{
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(image.pixel(x, y)) < threshold)
                return true;
    return false;
}

// Ink of the picture outside rect.
inline bool HasInkOutside(const QImage& image, const QRect& rect, int threshold = 160)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!rect.contains(x, y) && qGray(image.pixel(x, y)) < threshold)
                return true;
    return false;
}

}  // namespace ravelo::test
