#pragma once
// The theme of a result sequence: named colours (which may name each other), the eighteen state
// colours that result cells and flags pick, named fonts, default property values for new
// controls, the built-in status and flag pictures, the pictures folder and the base folder of
// relative web addresses; and the drawing helpers every control uses (fill, border, one line of
// text), so that colour names, "transparent" and font names are read in one place.
//
// File form: the element "theme" ("name", "description") with "colors", "specialcolors",
// "fonts" and "defaults", each holding one element per entry named after the entry (a colour's
// text is its value; a font's LOGFONT fields are attributes). It stands alone in ".xtheme"
// files and inside sequence files.
//
// Thread: the GUI thread; no locks.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QFont>
#include <QRect>

#include "console/controls/Colors.h"
#include "console/controls/LogFont.h"
#include "console/controls/ZTLPng.h"
#include "platform/Expected.h"

namespace ravelo {

class CDC;
class CXmlDocument;
class CResultMonitorCatalog;
class CRMComm;

// Themes, sequences and monitor settings are read whole on the window thread: a longer file is
// refused as unreadable.
inline constexpr uint64_t kMaxResultMonitorFileBytes = 8 * 1024 * 1024;
// Loads such a file into document; a longer one is refused unread with EFBIG's text.
Expected<void> LoadResultMonitorFile(CXmlDocument& document, const std::string& path);
// Saves a result-monitor file whole or not at all; a failure is logged (priority 50) through comm
// when there is one, naming what was not saved. 0 or errno.
int SaveDocumentWhole(CXmlDocument& document, const std::string& path, CRMComm* comm, const std::string& what);

// Ends a text that does not fit with "…" (a Windows DrawText flag).
constexpr unsigned DT_END_ELLIPSIS = 0x8000;

class CColorInfo {
public:
    CColorInfo(int32_t number, std::string name) : m_nNumber(number), m_name(std::move(name)) {}

    std::string GetValue() const { return m_value; }
    // The value read directly as a colour text, no name looked up; black otherwise.
    COLORREF GetColor() const;
    // Stores "rgb(%d, %d, %d)".
    void SetColor(COLORREF color);
    void Serialize(CXmlDocument& document, bool read);

    int32_t m_nNumber;
    std::string m_name;
    std::string m_description;
    std::string m_value;
};

class CFontInfo {
public:
    CFontInfo(int32_t number, std::string name) : m_nNumber(number), m_name(std::move(name)) {}

    // The font made from the record; none until a record was set.
    const QFont* GetFont() const { return m_font ? &*m_font : nullptr; }
    const LOGFONTW& GetLogFont() const { return m_logFont; }
    // A face name over 31 characters is cut there, on a character boundary.
    void SetLogFont(const LOGFONTW& record);
    void Serialize(CXmlDocument& document, bool read);

    int32_t m_nNumber;
    std::string m_name;
    std::string m_description;

private:
    LOGFONTW m_logFont;
    std::optional<QFont> m_font;
};

class CResultTheme {
public:
    static constexpr int kSpecialColorCount = 18;
    // A chain of colours naming colours ends after this many steps, in black.
    static constexpr int kMaxColorSteps = 16;

    explicit CResultTheme(CResultMonitorCatalog* catalog = nullptr);
    ~CResultTheme();
    CResultTheme(const CResultTheme&) = delete;
    CResultTheme& operator=(const CResultTheme&) = delete;

    // Clears fonts and colours, reads the theme element of the file (none: they stay empty),
    // remembers the path; the failure when the file cannot be read.
    Expected<void> Load(const std::string& path);
    // The theme element as the root of a new document, saved whole to the path or not at all
    // (the old file stays); 0 or errno.
    int Save(const std::string& path);
    // Reads or writes the theme element at the document's current level.
    void Serialize(CXmlDocument& document, bool read);

    // The designer's theme editor, modally; nothing without a designer.
    void Edit();

    // Colour names, special-colour names and colour texts; anything else, an empty text and a
    // chain longer than kMaxColorSteps give black.
    COLORREF ResolveColor(const std::string& text) const;
    // The unresolved value of the attribute's special colour when it has one, else the default.
    std::string GetSpecialColor(uint8_t attribute, const std::string& defaultText) const;
    const QFont* GetFont(const std::string& name) const;
    // 10 for a name that names no font.
    int GetFontHeight(const std::string& name) const;

    // Null (nothing created) for a name that is no valid XML element name.
    CColorInfo* FindOrAddColor(const std::string& name);
    void RemoveColor(const CColorInfo& entry);
    CFontInfo* FindOrAddFont(const std::string& name);
    void RemoveFont(const CFontInfo& entry);
    const std::map<std::string, std::unique_ptr<CColorInfo>>& GetColors() const { return m_colors; }
    const std::map<std::string, std::unique_ptr<CColorInfo>>& GetSpecialColors() const { return m_specialColors; }
    const std::map<std::string, std::unique_ptr<CFontInfo>>& GetFonts() const { return m_fonts; }
    CColorInfo* GetSpecialColorEntry(const std::string& name) const;

    std::string GetDefault(const std::string& key) const;
    bool HasDefault(const std::string& key) const;
    void SetDefault(const std::string& key, const std::string& value) { m_defaults[key] = value; }

    // Null when the code has no picture.
    CZTLPng* GetStatusPicture(uint8_t code, bool large) const;
    CZTLPng* GetFlagPicture(uint8_t flag, uint8_t state) const;

    // A relative folder lies in the product's shared data folder; the folder is created.
    void SetPicturesFolder(const std::string& folder);
    std::string GetPicturesFolder() const { return m_picturesFolder; }
    std::string GetPicturePath(const std::string& name) const;
    void SetWebBaseFolder(const std::string& folder) { m_webBaseFolder = folder; }
    std::string GetWebUrl(const std::string& address) const;

    // Nothing for an empty text or exactly "transparent" (the background goes transparent).
    void FillBackground(CDC* dc, const QRect& rect, const std::string& color) const;
    // width nested one-pixel frames inside the rectangle.
    void DrawBorder(CDC* dc, const QRect& rect, const std::string& color, int width) const;
    // One line, 3 pixels in from the left and right edges, clipped to the rectangle.
    void DrawText(CDC* dc, const QRect& rect, const std::string& font, const std::string& textColor,
                  const std::string& bgColor, unsigned flags, const std::string& text) const;
    void MeasureText(CDC* dc, QRect& rect, const std::string& font, unsigned flags, const std::string& text) const;

    // The special-colour name of a cell attribute; empty beyond the table.
    static std::string AttributeName(uint8_t attribute);

    CResultMonitorCatalog* m_pCatalog;
    std::string m_name;
    std::string m_description;
    std::string m_filePath;

private:
    void SelectFont(CDC* dc, const std::string& font) const;
    void ReadColors(CXmlDocument& document, bool special);
    void WriteColors(CXmlDocument& document, const char* section,
                     const std::map<std::string, std::unique_ptr<CColorInfo>>& colors) const;

    std::map<std::string, std::unique_ptr<CFontInfo>> m_fonts;
    std::map<std::string, std::unique_ptr<CColorInfo>> m_colors;
    std::map<std::string, std::unique_ptr<CColorInfo>> m_specialColors;
    std::map<uint8_t, std::unique_ptr<CZTLPng>> m_largeStatus;
    std::map<uint8_t, std::unique_ptr<CZTLPng>> m_smallStatus;
    std::map<uint8_t, std::unique_ptr<CZTLPng>> m_flags;
    int32_t m_nFontCounter = 0;
    int32_t m_nColorCounter = 0;
    std::map<std::string, std::string> m_defaults;
    std::string m_webBaseFolder;
    std::string m_picturesFolder;
};

// Resource numbers of the built-in pictures: status code + kLargeStatusPictures or
// kSmallStatusPictures, flag picture + kFlagPictures; the controls' design icons.
constexpr unsigned kLargeStatusPictures = 22000;
constexpr unsigned kSmallStatusPictures = 22100;
constexpr unsigned kFlagPictures = 22200;
constexpr unsigned kTableIcon = 22301;
constexpr unsigned kLabelIcon = 22302;
constexpr unsigned kWebIcon = 22303;
constexpr unsigned kPictureIcon = 22304;
constexpr unsigned kLineIcon = 22305;

// The theme's default of the key, empty without a theme or without that default.
std::string ThemeDefault(const CResultTheme* theme, const char* key);

// True for a name that may stand as an XML element name: letters, digits, "_", "-", "." and
// non-ASCII bytes, not starting with a digit, "-" or ".".
bool IsValidXmlName(const std::string& name);

// A folder setting taken as it stands: a drive or share path, or one from the root.
bool IsPathFull(const std::string& name);

}  // namespace ravelo
