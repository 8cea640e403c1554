/*
 * Keeps a result theme in memory, moves it between XML and maps of named entries, and answers
 * drawing code that asks by name. Loading fills the maps through Serialize, which hands each
 * element to the colour or font entry of that name; saving walks the same maps into a new
 * document. The drawing helpers take colour and font names as text and look them up on each call,
 * so an edited entry shows at the next draw. Names from files are lowered before they become keys,
 * and several lookups rely on that.
 */
#include "Libraries/ResultMonitor/ResultTheme.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <QFontMetrics>
#include <QString>

#include "Libraries/ResultMonitor/ResultDesigner.h"
#include "Libraries/ResultMonitor/ResultTexts.h"
#include "console/controls/DC.h"
#include "console/controls/FontConversion.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/RMComm.h"
#include "platform/Folders.h"

namespace ravelo {

namespace {

// The fixed keys of m_specialColors. They must be lower case, since ReadColors and ResolveColor
// lower a name before looking for it. Files can change the values of these entries but add no
// further ones.
constexpr std::array<const char*, CResultTheme::kSpecialColorCount> kSpecialColorNames = {
    "personalbest", "overallbest",   "better",     "worse",       "inleadlap",   "notinleadlap",
    "standard",     "recent",        "pitin",      "pitout",      "flag_warmup", "flag_green",
    "flag_yellow",  "flag_yellownc", "flag_white", "flag_finish", "flag_red",    "flag_stop"};

// Indexed by the attribute byte, so the order is part of the meaning: attribute 3 is
// "personalbest". Names such as "alert" or "bold" have no special colour, and GetSpecialColor then
// falls back to the caller's default.
constexpr std::array<const char*, 22> kAttributeNames = {
    "normal",        "alert",     "warning",      "personalbest", "overallbest",      "better",
    "worse",         "lowbat",    "lowhits",      "lowstrength",  "laptimeviolation", "inpit",
    "ignoreclipbox", "inleadlap", "notinleadlap", "standard",     "recent",           "pitin",
    "pitout",        "overline",  "qualified",    "bold"};

// Status codes with a picture.
constexpr uint8_t kStatusCodes[] = {1, 2, 3, 4, 5, 6, 7, 9, 11, 12, 13};

std::string Lower(std::string text)
{
    MakeLower(text);
    return text;
}

std::string NodeName(const CXmlDocument& document) { return WideStringToUtf8(document.GetNodeName()); }
std::string ElementText(const CXmlDocument& document) { return WideStringToUtf8(document.GetElementText()); }

// Writes into the document's current element, so it has to follow directly after the element was
// added.
bool SetText(CXmlDocument& document, const std::string& text)
{
    return document.SetElementText(document.GetCurrentPosition(), Utf8StringToWide(text).c_str(), 0);
}

// An element of the name and text at the current level, made current.
void AddTextElement(CXmlDocument& document, const std::string& name, const std::string& text)
{
    document.AddElementUtf8(name, "");
    if (!text.empty())
        SetText(document, text);
}

// Null when the resource cannot be loaded; the constructor then stores no entry, and a lookup of
// that picture gives null too.
std::unique_ptr<CZTLPng> Picture(unsigned id)
{
    auto picture = std::make_unique<CZTLPng>();
    if (!picture->LoadFromResource(id))
        return nullptr;
    return picture;
}

}  // namespace

bool IsPathFull(const std::string& name)
{
    // A colon or a double backslash counts anywhere in the name, not just at its start, so
    // "C:/Themes" and "\\server\share" are both full.
    return name.find(':') != std::string::npos || name.find("\\\\") != std::string::npos ||
           (!name.empty() && name[0] == '/');
}

bool IsValidXmlName(const std::string& name)
{
    if (name.empty())
        return false;
    // The character functions of <cctype> need a value in the unsigned char range; a plain char
    // may be negative for UTF-8 bytes.
    const auto first = static_cast<unsigned char>(name[0]);
    if (!(std::isalpha(first) || first == '_' || first >= 0x80))
        return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || u == '_' || u == '-' || u == '.' || u >= 0x80))
            return false;
    }
    return true;
}

// --- CColorInfo --------------------------------------------------------------

COLORREF CColorInfo::GetColor() const
{
    COLORREF color = 0;
    return TextToColor(m_value, color) ? color : 0;
}

void CColorInfo::SetColor(COLORREF color) { m_value = ColorToText(color); }

// Reading takes only the description and value. The name is not read, because the caller has
// already picked this entry by the element's name. Writing adds a new element at the current
// level.
void CColorInfo::Serialize(CXmlDocument& document, bool read)
{
    if (read) {
        m_description = document.GetAttributeText("description");
        m_value = ElementText(document);
        return;
    }
    document.AddElementUtf8(m_name, "");
    document.SetAttributeText("description", m_description);
    if (!m_value.empty())
        SetText(document, m_value);
}

// --- CFontInfo ---------------------------------------------------------------

void CFontInfo::SetLogFont(const LOGFONTW& record)
{
    m_logFont = record;
    if (m_logFont.lfFaceName.size() > kFaceNameMax) {
        // A high surrogate (0xD800 to 0xDBFF) in the last kept unit would lose its partner. With
        // the limit of 31 and a pair at indexes 30 and 31, the cut moves from 31 to 30 and drops
        // the whole pair.
        size_t cut = kFaceNameMax;
        // A surrogate pair is not split.
        if (cut > 0 && (m_logFont.lfFaceName[cut - 1] & 0xFC00) == 0xD800)
            --cut;
        m_logFont.lfFaceName.resize(cut);
    }
    m_font = FontFromLogFont(m_logFont);
}

void CFontInfo::Serialize(CXmlDocument& document, bool read)
{
    // Ties an attribute name to one LOGFONTW member. Exactly one of the two pointers is set in
    // each row, and that choice tells both the reader and the writer the width of the field.
    struct SField {
        const char* name;
        int32_t LOGFONTW::*wide;
        uint8_t LOGFONTW::*byte;
    };
    static constexpr SField kFields[] = {
        {"charset", nullptr, &LOGFONTW::lfCharSet},
        {"clip_precision", nullptr, &LOGFONTW::lfClipPrecision},
        {"escapement", &LOGFONTW::lfEscapement, nullptr},
        {"height", &LOGFONTW::lfHeight, nullptr},
        {"italic", nullptr, &LOGFONTW::lfItalic},
        {"orientation", &LOGFONTW::lfOrientation, nullptr},
        {"out_precision", nullptr, &LOGFONTW::lfOutPrecision},
        {"pitch_and_family", nullptr, &LOGFONTW::lfPitchAndFamily},
        {"quality", nullptr, &LOGFONTW::lfQuality},
        {"strike_out", nullptr, &LOGFONTW::lfStrikeOut},
        {"underline", nullptr, &LOGFONTW::lfUnderline},
        {"weight", &LOGFONTW::lfWeight, nullptr},
        {"width", &LOGFONTW::lfWidth, nullptr},
    };
    if (read) {
        LOGFONTW record;
        for (const SField& field : kFields) {
            // Text that is no number reads as 0. Byte fields keep the low 8 bits, so 257 would be
            // stored as 1.
            const int value = std::atoi(document.GetAttributeText(field.name).c_str());
            if (field.wide != nullptr)
                record.*field.wide = value;
            else
                record.*field.byte = static_cast<uint8_t>(value & 0xFF);
        }
        record.lfFaceName = document.GetAttributeWide(u"facename");
        m_description = document.GetAttributeText("description");
        // Goes through SetLogFont rather than assigning the record, so that a long face name is
        // cut and the QFont is made.
        SetLogFont(record);
        return;
    }
    document.AddElementUtf8(m_name, "");
    for (const SField& field : kFields)
        document.SetAttributeInt(field.name, field.wide != nullptr ? m_logFont.*field.wide : m_logFont.*field.byte);
    document.SetAttributeText("facename", WideStringToUtf8(m_logFont.lfFaceName));
    document.SetAttributeText("description", m_description);
}

// --- CResultTheme ------------------------------------------------------------

CResultTheme::CResultTheme(CResultMonitorCatalog* catalog) : m_pCatalog(catalog)
{
    int32_t number = 0;
    for (const char* name : kSpecialColorNames)
        m_specialColors[name] = std::make_unique<CColorInfo>(++number, name);
    for (uint8_t code : kStatusCodes) {
        if (auto picture = Picture(kLargeStatusPictures + code))
            m_largeStatus[code] = std::move(picture);
        if (auto picture = Picture(kSmallStatusPictures + code))
            m_smallStatus[code] = std::move(picture);
    }
    for (uint8_t flag = 0; flag < 6; ++flag)
        if (auto picture = Picture(kFlagPictures + flag))
            m_flags[flag] = std::move(picture);
    SetPicturesFolder("Pictures");
}

CResultTheme::~CResultTheme() = default;

Expected<void> LoadResultMonitorFile(CXmlDocument& document, const std::string& path)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(ToNativePath(path), error);
    // When the size cannot be read, the check is passed over and LoadFile is left to report the
    // failure. A file of exactly the limit is accepted.
    if (!error && size > kMaxResultMonitorFileBytes)
        return Unexpected(EFBIG, std::strerror(EFBIG));
    if (!document.LoadFile(Utf8StringToWide(path).c_str()))
        return Unexpected(WideStringToUtf8(document.GetReport()));
    return {};
}

int SaveDocumentWhole(CXmlDocument& document, const std::string& path, CRMComm* comm, const std::string& what)
{
    // Written beside the old file and moved over it: a failure or a crash keeps the old content.
    MakeFoldersOf(path);
    // Filled by the callback only when the XML save fails. If the replacing itself fails, it stays
    // empty and the log line shows the error number instead.
    std::u16string report;
    const int error = ReplaceFileAtomically(path, 0644, [&](const std::string& temporaryPath) {
        if (document.SaveFile(Utf8StringToWide(temporaryPath).c_str()))
            return 0;
        report = document.GetReport();
        return EIO;
    });
    if (error != 0 && comm != nullptr)
        comm->WriteLog("resultmonitor",
                       what + " not saved: " + path + " (" +
                           (report.empty() ? std::to_string(error) : WideStringToUtf8(report)) + ")",
                       50, 0);
    return error;
}

// Special colours and defaults are not cleared, so those the file does not name keep their values.
// The path is remembered even after a failure. Entries handed out earlier by FindOrAddColor or
// FindOrAddFont are destroyed here.
Expected<void> CResultTheme::Load(const std::string& path)
{
    m_fonts.clear();
    m_colors.clear();
    CXmlDocument document;
    Expected<void> loaded = LoadResultMonitorFile(document, path);
    Serialize(document, true);
    m_filePath = path;
    return loaded;
}

// Leaves m_filePath as it was, and with no comm passed a failure is told only by the return value.
int CResultTheme::Save(const std::string& path)
{
    CXmlDocument document;
    Serialize(document, false);
    return SaveDocumentWhole(document, path, nullptr, "Theme");
}

void CResultTheme::ReadColors(CXmlDocument& document, bool special)
{
    document.EnterElement();
    while (document.FindElement(nullptr)) {
        const std::string name = Lower(NodeName(document));
        // Stays null for a special name outside the fixed table, and that element is then skipped.
        CColorInfo* entry = nullptr;
        if (special) {
            entry = GetSpecialColorEntry(name);
        } else {
            // Names differing only in case share one slot: "Lead" followed by "lead" makes one
            // entry, and the later element's value stays.
            auto& slot = m_colors[name];
            if (!slot)
                slot = std::make_unique<CColorInfo>(++m_nColorCounter, name);
            entry = slot.get();
        }
        if (entry != nullptr)
            entry->Serialize(document, true);
    }
    document.LeaveElement();
}

// The section element is written even when the map is empty. Entries come out in the map's order,
// sorted by name, so saving the same theme again keeps their order.
void CResultTheme::WriteColors(CXmlDocument& document, const char* section,
                               const std::map<std::string, std::unique_ptr<CColorInfo>>& colors) const
{
    document.AddElementUtf8(section, "");
    document.EnterElement();
    for (const auto& [name, entry] : colors)
        entry->Serialize(document, false);
    document.LeaveElement();
}

// Both directions must be changed together. Reading asks for the sections in the order in which
// writing puts them, and each EnterElement is paired with a LeaveElement so that a caller with an
// enclosing document finds its level again.
void CResultTheme::Serialize(CXmlDocument& document, bool read)
{
    if (!read) {
        document.AddElementUtf8("theme", "");
        document.SetAttributeText("name", m_name);
        document.SetAttributeText("description", m_description);
        document.EnterElement();
        WriteColors(document, "colors", m_colors);
        WriteColors(document, "specialcolors", m_specialColors);
        document.AddElementUtf8("fonts", "");
        document.EnterElement();
        for (const auto& [name, font] : m_fonts)
            font->Serialize(document, false);
        document.LeaveElement();
        document.AddElementUtf8("defaults", "");
        document.EnterElement();
        for (const auto& [key, value] : m_defaults)
            AddTextElement(document, key, value);
        document.LeaveElement();
        document.LeaveElement();
        return;
    }
    // Without a theme element nothing is touched, not even the fonts and colours.
    if (!document.FindElement(u"theme"))
        return;
    m_name = document.GetAttributeText("name");
    m_description = document.GetAttributeText("description");
    // Needed here as well as in Load, because Serialize can be called directly. The counters are
    // not reset, so numbers of dropped entries are not given out again by this theme.
    m_fonts.clear();
    m_colors.clear();
    document.EnterElement();
    if (document.FindElement(u"colors")) {
        // The special colours are looked for only when a "colors" section was found; the writer
        // puts that section first in any case.
        ReadColors(document, false);
        if (document.FindElement(u"specialcolors"))
            ReadColors(document, true);
    }
    if (document.FindElement(u"fonts")) {
        document.EnterElement();
        while (document.FindElement(nullptr)) {
            const std::string name = Lower(NodeName(document));
            auto& slot = m_fonts[name];
            if (!slot)
                slot = std::make_unique<CFontInfo>(++m_nFontCounter, name);
            slot->Serialize(document, true);
        }
        document.LeaveElement();
    }
    if (document.FindElement(u"defaults")) {
        document.EnterElement();
        while (document.FindElement(nullptr))
            m_defaults[Lower(NodeName(document))] = ElementText(document);
        document.LeaveElement();
    }
    document.LeaveElement();
}

void CResultTheme::Edit()
{
    if (const auto& edit = ResultDesigner().editTheme)
        edit(*this);
}

// Follows names until a text is no longer a name, then reads it as a colour. With "lead" set to
// "better" and "better" set to "#00ff00", steps 0 and 1 replace the text and step 2 gives RGB(0,
// 255, 0). A theme colour hides a special colour of the same name.
COLORREF CResultTheme::ResolveColor(const std::string& text) const
{
    // Lowering also lets "RGB(1, 2, 3)" through, since TextToColor expects a small "rgb".
    std::string current = Lower(text);
    // Bounds colours that name each other in a circle. Up to 16 names can be followed, because the
    // last pass is needed to read the colour text.
    for (int step = 0; step <= kMaxColorSteps; ++step) {
        const auto own = m_colors.find(current);
        if (own != m_colors.end()) {
            current = Lower(own->second->m_value);
            continue;
        }
        const auto special = m_specialColors.find(current);
        if (special != m_specialColors.end()) {
            current = Lower(special->second->m_value);
            continue;
        }
        COLORREF color = 0;
        return TextToColor(current, color) ? color : 0;
    }
    return 0;
}

std::string CResultTheme::AttributeName(uint8_t attribute)
{
    return attribute < kAttributeNames.size() ? kAttributeNames[attribute] : std::string();
}

std::string CResultTheme::GetSpecialColor(uint8_t attribute, const std::string& defaultText) const
{
    // An attribute beyond the table has an empty name, which matches no entry and so gives the
    // default.
    const CColorInfo* special = GetSpecialColorEntry(AttributeName(attribute));
    return special != nullptr && !special->m_value.empty() ? special->m_value : defaultText;
}

// The name is compared as it stands, so callers must pass it in lower case.
CColorInfo* CResultTheme::GetSpecialColorEntry(const std::string& name) const
{
    const auto found = m_specialColors.find(name);
    return found != m_specialColors.end() ? found->second.get() : nullptr;
}

// The pointer belongs to the font entry and ends with it, on RemoveFont or the next load.
const QFont* CResultTheme::GetFont(const std::string& name) const
{
    const auto found = m_fonts.find(Lower(name));
    return found != m_fonts.end() ? found->second->GetFont() : nullptr;
}

int CResultTheme::GetFontHeight(const std::string& name) const
{
    const QFont* font = GetFont(name);
    if (font == nullptr)
        return 10;
    return QFontMetrics(*font).size(Qt::TextSingleLine, QStringLiteral("||||")).height();
}

// The name becomes an element name when the theme is saved, so it is checked before the map is
// touched. An existing entry is returned unchanged; a new one takes the next number and has no
// value yet.
CColorInfo* CResultTheme::FindOrAddColor(const std::string& name)
{
    const std::string key = Lower(name);
    if (!IsValidXmlName(key))
        return nullptr;
    auto& slot = m_colors[key];
    if (!slot)
        slot = std::make_unique<CColorInfo>(++m_nColorCounter, key);
    return slot.get();
}

// The key is copied because erasing destroys the entry that owns m_name. The caller's reference is
// dead afterwards.
void CResultTheme::RemoveColor(const CColorInfo& entry) { m_colors.erase(std::string(entry.m_name)); }

// A new entry has no QFont until SetLogFont is called, so GetFont gives null for it and SelectFont
// changes nothing.
CFontInfo* CResultTheme::FindOrAddFont(const std::string& name)
{
    const std::string key = Lower(name);
    if (!IsValidXmlName(key))
        return nullptr;
    auto& slot = m_fonts[key];
    if (!slot)
        slot = std::make_unique<CFontInfo>(++m_nFontCounter, key);
    return slot.get();
}

void CResultTheme::RemoveFont(const CFontInfo& entry) { m_fonts.erase(std::string(entry.m_name)); }

// Keys are matched exactly, and those read from a file are lower case. The empty result stands
// both for a missing key and for an empty value; HasDefault tells them apart.
std::string CResultTheme::GetDefault(const std::string& key) const
{
    const auto found = m_defaults.find(key);
    return found != m_defaults.end() ? found->second : std::string();
}

bool CResultTheme::HasDefault(const std::string& key) const { return m_defaults.count(key) != 0; }

CZTLPng* CResultTheme::GetStatusPicture(uint8_t code, bool large) const
{
    const auto& pictures = large ? m_largeStatus : m_smallStatus;
    const auto found = pictures.find(code);
    return found != pictures.end() ? found->second.get() : nullptr;
}

// States 2 and 3 have pictures of their own whatever the flag; states 0 and 1 pick by flag, with
// flags 2 and 3 sharing one. Flag 3 gives picture 2 in state 1 but picture 4 in state 2. Higher
// states, and flags above 4 in states 0 and 1, give null.
CZTLPng* CResultTheme::GetFlagPicture(uint8_t flag, uint8_t state) const
{
    int picture = -1;
    if (state == 2)
        picture = 4;
    else if (state == 3)
        picture = 5;
    else if (state <= 1)
        picture = flag == 0 ? 0 : flag == 1 ? 1 : (flag == 2 || flag == 3) ? 2 : flag == 4 ? 3 : -1;
    if (picture < 0)
        return nullptr;
    const auto found = m_flags.find(static_cast<uint8_t>(picture));
    return found != m_flags.end() ? found->second.get() : nullptr;
}

// A relative "Pictures" becomes the shared data folder followed by "Pictures/". A full path is
// kept as given, and GetPicturePath joins without adding a separator, so such a path should
// already end in one.
void CResultTheme::SetPicturesFolder(const std::string& folder)
{
    m_picturesFolder = folder;
    if (!IsPathFull(folder) && g_pPackage != nullptr)
        m_picturesFolder = g_pPackage->GetFolder(CPackage::kFolderSharedData) + folder + "/";
    // A folder that cannot be made still is the folder.
    (void)platform::CreateFolder(m_picturesFolder.c_str());
}

std::string ThemeDefault(const CResultTheme* theme, const char* key)
{
    return theme != nullptr && theme->HasDefault(key) ? theme->GetDefault(key) : std::string();
}

std::string CResultTheme::GetPicturePath(const std::string& name) const
{
    return IsPathFull(name) ? name : m_picturesFolder + name;
}

std::string CResultTheme::GetWebUrl(const std::string& address) const
{
    if (address.find("http:") != std::string::npos || address.find("https:") != std::string::npos ||
        address.find("file:") != std::string::npos)
        return address;
    std::string url = "file://" + m_webBaseFolder + address;
    for (char& c : url)
        if (c == '\\')
            c = '/';
    return url;
}

void CResultTheme::FillBackground(CDC* dc, const QRect& rect, const std::string& color) const
{
    // Tested before resolving, since ResolveColor would turn an empty text into black. The changed
    // background mode stays set on the device context after the return.
    if (color.empty() || color == "transparent") {
        dc->SetBkMode(TRANSPARENT);
        return;
    }
    const COLORREF resolved = ResolveColor(color);
    dc->FillSolidRect(rect, resolved);
    dc->SetBkColor(resolved);
}

void CResultTheme::DrawBorder(CDC* dc, const QRect& rect, const std::string& color, int width) const
{
    if (color.empty() || color == "transparent")
        return;
    const COLORREF resolved = ResolveColor(color);
    // Each frame lies one pixel further in: width 2 on a 100 by 20 rectangle draws 100 by 20 and
    // then 98 by 18. A width of 0 or less draws nothing.
    for (int i = 0; i < width; ++i)
        dc->FrameRect(rect.adjusted(i, i, -i, -i), resolved);
}

// An unknown font name leaves the font already selected in place.
void CResultTheme::SelectFont(CDC* dc, const std::string& font) const
{
    if (const QFont* selected = GetFont(font))
        dc->SelectFont(*selected);
}

void CResultTheme::DrawText(CDC* dc, const QRect& rect, const std::string& font, const std::string& textColor,
                            const std::string& bgColor, unsigned flags, const std::string& text) const
{
    // The font comes first because the shortening below measures with the painter's metrics.
    SelectFont(dc, font);
    dc->SetTextColor(ResolveColor(textColor));
    QRect area = rect.adjusted(3, 0, -3, 0);
    FillBackground(dc, rect, bgColor);
    // The fill above is the whole background; the text itself goes on transparently.
    const int mode = dc->SetBkMode(TRANSPARENT);
    QString shown = QString::fromUtf8(text.c_str());
    // A rectangle narrower than 6 pixels leaves a negative width after the margins, which is
    // raised to 0 for the measurement.
    if (flags & DT_END_ELLIPSIS)
        shown = dc->GetPainter()->fontMetrics().elidedText(shown, Qt::ElideRight, std::max(0, area.width()));
    QPainter* painter = dc->GetPainter();
    // The clip is narrowed within whatever clip the caller has set, and restore brings that one
    // back.
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    dc->DrawText(shown, area, flags | DT_SINGLELINE | DT_NOPREFIX);
    painter->restore();
    // Returns to the mode FillBackground left, not to the one before the call.
    dc->SetBkMode(mode);
}

// Uses the same font, margins and line flags as DrawText, so that measured and drawn text agree.
// The caller's rectangle is changed, and the 3 pixel margins are not added back here.
void CResultTheme::MeasureText(CDC* dc, QRect& rect, const std::string& font, unsigned flags,
                               const std::string& text) const
{
    SelectFont(dc, font);
    rect.adjust(3, 0, -3, 0);
    dc->DrawText(QString::fromUtf8(text.c_str()), rect, flags | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
}

}  // namespace ravelo
