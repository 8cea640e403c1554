#include "Libraries/Printing/PageSetup.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include "Libraries/Printing/DrawObject.h"
#include "console/controls/DC.h"
#include "platform/Overrides.h"

namespace ravelo {

namespace {

struct SPaper {
    uint16_t code;
    QPageSize::PageSizeId qt;
    int32_t width;
    int32_t height;
};

constexpr SPaper kPapers[] = {
    {1, QPageSize::Letter, 216, 279}, {5, QPageSize::Legal, 215, 355}, {7, QPageSize::Executive, 184, 266},
    {8, QPageSize::A3, 297, 420},     {9, QPageSize::A4, 210, 297},    {11, QPageSize::A5, 148, 210},
};

}  // namespace

std::optional<SPdfPrinter> EnvironmentPdfPrinter()
{
    const std::optional<std::string> value = platform::EnvironmentValue(platform::kEnvPdfPrinter);
    const size_t cut = value ? value->find('=') : std::string::npos;
    if (cut == std::string::npos || cut == 0 || cut + 1 == value->size())
        return std::nullopt;
    return SPdfPrinter{value->substr(0, cut), value->substr(cut + 1)};
}

SPrinterSettings PageSetup::SettingsOf(const QPrinter& printer)
{
    SPrinterSettings settings;
    settings.printerName = printer.printerName().toStdString();
    const QPageLayout layout = printer.pageLayout();
    settings.orientation =
        layout.orientation() == QPageLayout::Landscape ? SPrinterSettings::kLandscape : SPrinterSettings::kPortrait;
    for (const SPaper& paper : kPapers)
        if (layout.pageSize().id() == paper.qt)
            settings.paper = paper.code;
    return settings;
}

void PageSetup::InitFromDefaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        m_deviceMode.reset();
        UpdatePageSize();
        return;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    const SPrinterSettings settings = SettingsOf(printer);
    const QRect full = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect printable = printer.pageRect(QPrinter::DevicePixel).toRect();
    m_unprintableLeft = static_cast<float>(printable.x() - full.x()) / 10;
    m_unprintableTop = static_cast<float>(printable.y() - full.y()) / 10;
    m_unprintableRight = static_cast<float>(RectRight(full) - RectRight(printable)) / 10;
    m_unprintableBottom = static_cast<float>(RectBottom(full) - RectBottom(printable)) / 10;
    m_deviceMode = settings;
    UpdatePageSize();
}

void PageSetup::SetDeviceMode(const std::optional<SPrinterSettings>& settings)
{
    m_deviceMode = settings;
    UpdatePageSize();
}

void PageSetup::SetOrientationAndPaper(int16_t orientation, uint16_t paper)
{
    m_orientation = orientation;
    if (m_deviceMode) {
        m_deviceMode->orientation = orientation;
        m_deviceMode->paper = paper;
    } else {
        m_paper = paper;
    }
    UpdatePageSize();
}

void PageSetup::UpdatePageSize()
{
    bool landscape = false;
    if (m_deviceMode) {
        m_orientation = m_deviceMode->orientation;
        m_paper = m_deviceMode->paper;
        landscape = m_orientation == SPrinterSettings::kLandscape;
    } else {
        // Without printer settings the paper is A4, and the size is not turned.
        m_paper = kA4;
    }
    for (const SPaper& paper : kPapers)
        if (paper.code == m_paper) {
            m_width = paper.width;
            m_height = paper.height;
        }
    if (landscape)
        std::swap(m_width, m_height);
}

QSize PageSetup::GetPageSize() const
{
    return {static_cast<int>(m_width / 25.4 * kUnitsPerInch), static_cast<int>(m_height / 25.4 * kUnitsPerInch)};
}

void PageSetup::DrawPage(CDC* dc) const
{
    const QSize size = GetPageSize();
    const QRect page(100, 20, size.width(), size.height());
    dc->FillSolidRect(
        MakeRect(page.x() - static_cast<int>(m_unprintableLeft), page.y() - static_cast<int>(m_unprintableTop),
                 RectRight(page) + static_cast<int>(m_unprintableRight),
                 RectBottom(page) + static_cast<int>(m_unprintableBottom)),
        RGB(0xF0, 0xF0, 0xF0));
    dc->FillSolidRect(page, RGB(255, 255, 255));
}

}  // namespace ravelo
