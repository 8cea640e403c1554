#pragma once
// The paper of a workspace: paper code, orientation and size in millimetres, the printer's
// unprintable strips, and the printer settings used to print. Layout units are 82 per inch; the
// page's top-left corner lies at (100, 20). The printer settings keep the paper code and the
// orientation, which is what the print engine takes of a printer's settings block.
//
// Threads: the window thread only.

#include <cstdint>
#include <optional>
#include <string>

#include <QPoint>
#include <QSize>

class QPrinter;

namespace ravelo {

class CDC;

struct SPrinterSettings {
    static constexpr int16_t kPortrait = 1;
    static constexpr int16_t kLandscape = 2;
    std::string printerName;
    int16_t orientation = kPortrait;
    uint16_t paper = 9;

    bool operator==(const SPrinterSettings&) const = default;
};

// The printer RAVELO_PDF_PRINTER names ("<name>=<file>"): what is printed on it goes into the file
// as a PDF. None when the variable is unset or lacks a name or a file.
struct SPdfPrinter {
    std::string name;
    std::string file;
};
std::optional<SPdfPrinter> EnvironmentPdfPrinter();

class PageSetup {
public:
    static constexpr int kUnitsPerInch = 82;
    static constexpr uint16_t kA4 = 9;

    // A printer's name, paper code (9 when not one of the codes kept) and orientation.
    static SPrinterSettings SettingsOf(const QPrinter& printer);
    // The default printer's paper and orientation; without a printer no settings (A4 portrait).
    void InitFromDefaultPrinter();
    void SetDeviceMode(const std::optional<SPrinterSettings>& settings);
    const std::optional<SPrinterSettings>& GetDeviceMode() const { return m_deviceMode; }
    void SetOrientationAndPaper(int16_t orientation, uint16_t paper);
    void UpdatePageSize();
    QPoint GetPageOrigin() const { return {100, 20}; }
    // Millimetres / 25.4 * 82, truncated.
    QSize GetPageSize() const;
    void DrawPage(CDC* dc) const;

    int16_t GetOrientation() const { return m_orientation; }
    bool IsLandscape() const { return m_orientation == SPrinterSettings::kLandscape; }
    uint16_t GetPaper() const { return m_paper; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }

    float m_unprintableLeft = 0;
    float m_unprintableTop = 0;
    float m_unprintableRight = 0;
    float m_unprintableBottom = 0;

private:
    std::optional<SPrinterSettings> m_deviceMode;
    int16_t m_orientation = SPrinterSettings::kPortrait;
    uint16_t m_paper = kA4;
    int32_t m_width = 210;
    int32_t m_height = 297;
};

}  // namespace ravelo
