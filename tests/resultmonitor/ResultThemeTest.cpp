// The result theme: a hand-written ".xtheme" read and written back (xmllint, then byte for byte
// against the golden file), its sections' rules, colour resolution through names, special
// colours, pictures, paths and web addresses, and what its drawing helpers put on the pixels.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "Libraries/ResultMonitor/ResultDesigner.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/DC.h"
#include "framework/kernel/XmlDocument.h"
#include "tests/resultmonitor/MonitorTestSupport.h"
#include "tests/support/Files.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xmllint.h"

namespace ravelo::test {
namespace {

// Themes are filled either from a file through Load or in memory through FindOrAddColor,
// FindOrAddFont and the setters, and are then examined through their getters, through the files
// Save writes, or through the pixels of an off-screen bitmap. Colours are kept as text and become
// a COLORREF only when ResolveColor follows the names, so many checks compare strings and not
// numbers. Each test gets a new fixture with its own environment and temporary folder. The drawing
// test fills its bitmap with this colour first, so a pixel that still has it was not drawn on.
constexpr COLORREF kFill = RGB(10, 20, 30);

// The tests only read from this folder; whatever they save goes to m_folder.
std::string ThemeFile(const std::string& name) { return std::string(THEME_FILES) + "/themes/" + name; }

class ResultThemeTest : public ::testing::Test {
protected:
    // Runs before each test body, because Qt needs its application object before fonts are used.
    void SetUp() override { MonitorTestApp(); }

    // Its package supplies the shared data folder, under which a new theme makes its "Pictures"
    // folder.
    TestEnvironment m_environment;
    TempFolder m_folder{"theme"};
};

TEST_F(ResultThemeTest, AHandWrittenThemeReadsCaseFoldedAndWritesBackAsTheGoldenFile)
{
    // The theme is checked in memory first and as written text afterwards, so a failure shows
    // whether reading or writing went wrong.
    CResultTheme theme;
    ASSERT_TRUE(theme.Load(ThemeFile("Night.xtheme")));
    EXPECT_EQ(theme.m_filePath, ThemeFile("Night.xtheme"));
    EXPECT_EQ(theme.m_name, "Night");
    ASSERT_EQ(theme.GetColors().size(), 3u);
    const CColorInfo& red = *theme.GetColors().at("red");
    EXPECT_EQ(red.m_value, "rgb(200, 0, 0)") << "the later of two names that differ in case";
    EXPECT_EQ(red.m_description, "later wins");
    EXPECT_EQ(theme.GetColors().at("board")->m_nNumber, 2);
    EXPECT_EQ(theme.GetSpecialColorEntry("better")->m_value, "#00c000");
    EXPECT_EQ(theme.GetSpecialColorEntry("unknown"), nullptr) << "only the eighteen";
    EXPECT_EQ(theme.GetSpecialColors().size(), 18u);
    EXPECT_EQ(theme.GetDefault("font"), "big");
    EXPECT_EQ(theme.GetDefault("Font"), "") << "keys compare as given";
    // Font names are found whatever their case, unlike the keys of GetDefault just above.
    ASSERT_NE(theme.GetFont("BIG"), nullptr);
    EXPECT_EQ(theme.GetFont("big")->pixelSize(), 32);
    EXPECT_TRUE(theme.GetFont("big")->italic());
    EXPECT_EQ(theme.GetFonts().at("big")->GetLogFont().lfQuality, 5);
    EXPECT_EQ(theme.ResolveColor("flag_red"), RGB(200, 0, 0)) << "special colour -> board -> red";
    EXPECT_GT(theme.GetFontHeight("big"), theme.GetFontHeight("small"));
    // An unknown font name still gives a usable height, fixed at 10.
    EXPECT_EQ(theme.GetFontHeight("none"), 10);

    const std::string written = m_folder.Path() + "/Night.xtheme";
    theme.Save(written);
    std::string messages;
    // Without xmllint only the well-formedness check is skipped; the byte comparison below runs in
    // either case.
    if (HaveXmllint()) {
        EXPECT_TRUE(XmllintAccepts(written, messages)) << messages;
    }
    EXPECT_EQ(ReadWholeFile(written), ReadWholeFile(ThemeFile("Night.golden.xtheme")));

    CResultTheme again;
    ASSERT_TRUE(again.Load(written));
    again.Save(written + ".2");
    EXPECT_EQ(ReadWholeFile(written + ".2"), ReadWholeFile(written)) << "a second round changes nothing";

    // A theme cut short (a full disk) does not load; a save that cannot replace its file leaves
    // the old one whole.
    const std::string golden = ReadWholeFile(written);
    const std::string cut = m_folder.Path() + "/Cut.xtheme";
    // Half of the text has lost the closing root tag, so it is no longer well-formed XML and Load
    // must return false.
    WriteWholeFile(cut, golden.substr(0, golden.size() / 2));
    CResultTheme damaged;
    EXPECT_FALSE(damaged.Load(cut));
    const std::string blocked = m_folder.Path() + "/Blocked.xtheme";
    // A directory that is not empty stands where the file should go, so the save cannot put a file
    // in its place. Save reports this with a value other than 0.
    std::filesystem::create_directories(blocked + "/inside");
    EXPECT_NE(again.Save(blocked), 0);
    EXPECT_TRUE(std::filesystem::is_directory(blocked + "/inside"));
    EXPECT_EQ(ReadWholeFile(written), golden);
}

TEST_F(ResultThemeTest, MissingSectionsKeepWhatTheyWouldHaveSet)
{
    // One theme body and what must be left after loading it over a theme that already had values.
    struct SCase {
        const char* body;
        const char* better;  // the special colour afterwards
        size_t fonts;
        const char* font;  // the default "font" afterwards
    };
    // The last row shows the order of the search: "fonts" is found, "defaults" lies before it and
    // is passed over, so the font is counted but the default stays "old". In the first row only
    // the special colours depend on "colors"; the fonts are still read.
    const SCase cases[] = {
        // Without "colors" the special colours are not read, even when present.
        {"<specialcolors><better>#0000ff</better></specialcolors><fonts><f height=\"-9\"/></fonts>", "#111111", 1,
         "old"},
        {"<colors/><specialcolors><better>#0000ff</better></specialcolors>", "#0000ff", 0, "old"},
        {"<colors/><defaults><font>new</font></defaults>", "#111111", 0, "new"},
        // A section before the one found before it is not read.
        {"<colors/><defaults><font>new</font></defaults><fonts><f/></fonts>", "#111111", 1, "old"},
    };
    for (const SCase& c : cases) {
        CResultTheme theme;
        // Gives the theme something of each kind before the load. The colour and the font named
        // "gone" must vanish in every case, while the special colour and the default change only
        // if their section is read.
        theme.GetSpecialColorEntry("better")->m_value = "#111111";
        theme.SetDefault("font", "old");
        theme.FindOrAddFont("gone");
        theme.FindOrAddColor("gone");
        const std::string path = m_folder.Path() + "/case.xtheme";
        WriteWholeFile(path, std::string("<theme name=\"t\">") + c.body + "</theme>");
        (void)theme.Load(path);
        EXPECT_EQ(theme.GetSpecialColorEntry("better")->m_value, c.better) << c.body;
        // An element without attributes, such as "<f/>", still counts as a font.
        EXPECT_EQ(theme.GetFonts().size(), c.fonts) << c.body;
        EXPECT_EQ(theme.GetColors().count("gone"), 0u) << c.body;
        EXPECT_EQ(theme.GetDefault("font"), c.font) << c.body;
    }
    CResultTheme unreadable;
    unreadable.FindOrAddColor("gone");
    // A failed load is not without effect: the old colours are gone and m_filePath already names
    // the missing file, so a path that is set does not prove that a theme was read.
    EXPECT_FALSE(unreadable.Load(m_folder.Path() + "/missing.xtheme"));
    EXPECT_TRUE(unreadable.GetColors().empty());
    EXPECT_EQ(unreadable.m_filePath, m_folder.Path() + "/missing.xtheme");
}

TEST_F(ResultThemeTest, ColoursResolveThroughNamesAndLoopsEndInBlack)
{
    CResultTheme theme;
    theme.FindOrAddColor("red")->m_value = "#ff0000";
    // The value is a name in another case than the entry, so names met while resolving are folded
    // too, not just the one asked for.
    theme.FindOrAddColor("alias")->m_value = "Green";
    theme.FindOrAddColor("green")->m_value = "rgb(0, 255, 0)";
    // Named like a special colour on purpose: resolution looks at the theme's own colours first.
    theme.FindOrAddColor("better")->m_value = "#0000ff";
    theme.GetSpecialColorEntry("worse")->m_value = "red";
    theme.FindOrAddColor("self")->m_value = "self";
    // A loop over two names, which a check for a colour naming itself would miss.
    theme.FindOrAddColor("ping")->m_value = "pong";
    theme.FindOrAddColor("pong")->m_value = "ping";
    theme.FindOrAddColor("empty");
    // A chain of exactly sixteen names still resolves; one more is cut.
    for (int i = 0; i < 17; ++i)
        theme.FindOrAddColor("c" + std::to_string(i))->m_value = i == 16 ? "#ffffff" : "c" + std::to_string(i + 1);
    // c16 holds the white. From c1 the chain is c1 to c16, sixteen names, and resolves; from c0 it
    // is seventeen and gives black. Empty, unknown and looping names give black as well, so the
    // result 0 does not tell these apart from a real black.
    const std::pair<const char*, COLORREF> cases[] = {
        {"Red", RGB(255, 0, 0)},
        {"alias", RGB(0, 255, 0)},
        {"better", RGB(0, 0, 255)},
        {"WORSE", RGB(255, 0, 0)},
        {"#102030", RGB(16, 32, 48)},
        {"", 0},
        {"nothing", 0},
        {"empty", 0},
        {"self", 0},
        {"ping", 0},
        {"c1", RGB(255, 255, 255)},
        {"c0", 0},
    };
    for (const auto& [text, colour] : cases)
        EXPECT_EQ(theme.ResolveColor(text), colour) << text;

    // A colour named "better" shadows the special colour in resolution, not in GetSpecialColor.
    EXPECT_EQ(theme.GetSpecialColor(5, "dflt"), "dflt") << "the special colour is empty";
    // Attribute 5 stands for "better" and 6 for "worse". The fallback is returned only while the
    // entry's text is empty.
    theme.GetSpecialColorEntry("better")->m_value = "#00ff00";
    EXPECT_EQ(theme.GetSpecialColor(5, "dflt"), "#00ff00");
    EXPECT_EQ(theme.ResolveColor("better"), RGB(0, 0, 255));
    EXPECT_EQ(theme.GetSpecialColor(6, "dflt"), "red") << "the text itself, not resolved";
    // The fallback is the answer both for a number without a special colour and for one whose
    // colour is empty in this theme; this loop does not tell the two apart.
    for (uint8_t attribute : {0, 1, 11, 21, 22, 255})
        EXPECT_EQ(theme.GetSpecialColor(attribute, "dflt"), "dflt") << int(attribute);
}

TEST_F(ResultThemeTest, NamesThatCannotBeElementNamesAreRefusedAndLongFaceNamesAreCut)
{
    CResultTheme theme;
    // Names become element names in the saved file, so those XML would not accept give a null
    // pointer, and nothing is added to the theme.
    for (const char* bad : {"", "two words", "1st", "a<b", "-x", "a&b", "x/y"})
        EXPECT_EQ(theme.FindOrAddColor(bad), nullptr) << bad;
    for (const char* bad : {"", "my font", "9pt"})
        EXPECT_EQ(theme.FindOrAddFont(bad), nullptr) << bad;
    EXPECT_TRUE(theme.GetColors().empty());
    CColorInfo* made = theme.FindOrAddColor("Track_Blue-2.x");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_name, "track_blue-2.x");
    // Asking again in another case returns the same entry, so two names that differ only in case
    // cannot both exist.
    EXPECT_EQ(theme.FindOrAddColor("TRACK_blue-2.X"), made);
    // The entry stores text: SetColor writes the "rgb(r, g, b)" form and GetColor parses it back.
    made->SetColor(RGB(1, 2, 3));
    EXPECT_EQ(made->m_value, "rgb(1, 2, 3)");
    EXPECT_EQ(made->GetColor(), RGB(1, 2, 3));

    CFontInfo* font = theme.FindOrAddFont("Title");
    ASSERT_NE(font, nullptr);
    // A new font entry has a name only; callers must expect null until SetLogFont is called.
    EXPECT_EQ(font->GetFont(), nullptr) << "no font before a record";
    LOGFONTW record;
    // A negative height is the size of the characters in pixels, without the internal leading.
    record.lfHeight = -20;
    // 30 letters and a character outside the basic plane, which takes two units at 31 and 32.
    record.lfFaceName = std::u16string(30, u'A') + u"\U0001F3C1" + u"tail";
    font->SetLogFont(record);
    // A face name keeps at most 31 units. Here 30 letters and the first half of the pair would
    // fit, but half a character is invalid text, so the whole pair is dropped and 30 remain.
    EXPECT_EQ(font->GetLogFont().lfFaceName, std::u16string(30, u'A'));
    record.lfFaceName = std::u16string(40, u'B');
    font->SetLogFont(record);
    // With plain letters nothing has to be held back, and the full 31 units are used.
    EXPECT_EQ(font->GetLogFont().lfFaceName.size(), 31u);

    // What was written is read as written.
    const std::string path = m_folder.Path() + "/made.xtheme";
    theme.Save(path);
    CResultTheme read;
    ASSERT_TRUE(read.Load(path));
    EXPECT_EQ(read.GetColors().at("track_blue-2.x")->m_value, "rgb(1, 2, 3)");
    // The record set last is compared, the one with 31 letters, so the cut name must survive the
    // file unchanged.
    EXPECT_EQ(read.GetFonts().at("title")->GetLogFont(), font->GetLogFont());
}

TEST_F(ResultThemeTest, PicturesPathsAndWebAddresses)
{
    CResultTheme theme;
    // Each picture by the first (flag, state) that shows it; then (flag, state) -> picture.
    const std::pair<int, int> shownBy[] = {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {0, 2}, {0, 3}};
    // Pointers are collected, so six entries mean that none of the first six lookups shares a
    // picture with another.
    std::set<const CZTLPng*> distinct;
    for (const auto& [flag, state] : shownBy) {
        const CZTLPng* picture = theme.GetFlagPicture(static_cast<uint8_t>(flag), static_cast<uint8_t>(state));
        ASSERT_NE(picture, nullptr) << flag << "/" << state;
        EXPECT_EQ(picture->m_nWidth, 48);
        distinct.insert(picture);
    }
    EXPECT_EQ(distinct.size(), 6u);
    // The second number is an index into shownBy, or -1 for no picture. States 2 and 3 decide
    // alone: flag 9 with state 2 gives the same picture as flag 0 with state 2. States 0 and 1 go
    // by the flag, where 3 shares the picture of 2, and 5 has none.
    const std::pair<std::pair<int, int>, int> flags[] = {
        {{4, 0}, 3}, {{4, 2}, 4}, {{3, 1}, 2}, {{0, 3}, 5}, {{5, 0}, -1}, {{1, 4}, -1}, {{9, 2}, 4}, {{1, 1}, 1},
    };
    for (const auto& [key, picture] : flags) {
        const CZTLPng* got = theme.GetFlagPicture(static_cast<uint8_t>(key.first), static_cast<uint8_t>(key.second));
        // Asking for the same picture again must return the same object, so comparing pointers is
        // enough.
        const CZTLPng* want = picture < 0 ? nullptr
                                          : theme.GetFlagPicture(static_cast<uint8_t>(shownBy[picture].first),
                                                                 static_cast<uint8_t>(shownBy[picture].second));
        EXPECT_EQ(got, want) << key.first << "/" << key.second;
    }
    EXPECT_NE(theme.GetFlagPicture(4, 0), theme.GetFlagPicture(4, 2));
    for (int code = 0; code < 16; ++code) {
        // The codes 1 to 13 without 8 and 10 leave eleven pictures, which is why the sheet below
        // is eleven columns wide.
        const bool has = code >= 1 && code <= 13 && code != 8 && code != 10;
        const CZTLPng* large = theme.GetStatusPicture(static_cast<uint8_t>(code), true);
        const CZTLPng* small = theme.GetStatusPicture(static_cast<uint8_t>(code), false);
        EXPECT_EQ(large != nullptr, has) << code;
        EXPECT_EQ(small != nullptr, has) << code;
        if (has) {
            EXPECT_EQ(large->m_nWidth, 48);
            EXPECT_EQ(small->m_nWidth, 16);
        }
    }

    // Every picture on one sheet: the large and small status pictures, then the flags.
    CZTLBitmapDC sheet(11 * 52, 52 + 20 + 52, nullptr, RGB(128, 128, 128));
    // Counts pictures drawn, not codes, so the gaps at 8 and 10 leave no empty column: code 9
    // lands in column 7.
    int column = 0;
    for (int code = 1; code <= 13; ++code) {
        if (CZTLPng* large = theme.GetStatusPicture(static_cast<uint8_t>(code), true)) {
            EXPECT_TRUE(large->Draw(&sheet, column * 52 + 2, 2));
            // The small picture is 32 pixels narrower than the large one, so 16 more than the
            // large one's offset of 2 centres it underneath.
            EXPECT_TRUE(theme.GetStatusPicture(static_cast<uint8_t>(code), false)->Draw(&sheet, column * 52 + 18, 54));
            ++column;
        }
    }
    for (int n = 0; n < 6; ++n)
        theme.GetFlagPicture(static_cast<uint8_t>(shownBy[n].first), static_cast<uint8_t>(shownBy[n].second))
            ->Draw(&sheet, n * 52 + 2, 72);
    const QImage drawn = sheet.RestoreBitmap();
    SaveImage(drawn, "ResultTheme_status_and_flag_pictures");
    // The middle of the first large picture: 48 pixels wide and drawn at 2, so 2 + 24 = 26. Ranges
    // are used below because the exact shade belongs to the picture.
    const COLORREF disc = PixelAt(drawn, 26, 26);
    EXPECT_TRUE(GetGValue(disc) > 170 && GetRValue(disc) < 40 && GetBValue(disc) < 70) << "status 1, a green disc";
    EXPECT_EQ(PixelAt(drawn, 0, 0), RGB(128, 128, 128)) << "transparent around it";

    const std::string pictures = m_environment.Package().GetFolder(CPackage::kFolderSharedData) + "Pictures/";
    EXPECT_EQ(theme.GetPicturesFolder(), pictures);
    EXPECT_TRUE(std::filesystem::is_directory(pictures)) << "made at construction";
    // Only a bare name is put behind the folder. Drive letters, network shares and a leading slash
    // all count as absolute on any platform, and such paths come back unchanged.
    const std::pair<const char*, std::string> paths[] = {
        {"logo.png", pictures + "logo.png"},
        {"C:\\Logos\\logo.png", "C:\\Logos\\logo.png"},
        {"\\\\server\\share\\logo.png", "\\\\server\\share\\logo.png"},
        {"/srv/logos/logo.png", "/srv/logos/logo.png"},
    };
    for (const auto& [name, path] : paths)
        EXPECT_EQ(theme.GetPicturePath(name), path) << name;
    // Setting a folder also creates it, as construction does for the default one.
    theme.SetPicturesFolder(m_folder.Path() + "/own/");
    EXPECT_EQ(theme.GetPicturePath("a.png"), m_folder.Path() + "/own/a.png") << "an absolute folder as given";
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.Path() + "/own"));

    theme.SetWebBaseFolder("C:\\Data\\Sequences\\");
    const std::pair<const char*, const char*> urls[] = {
        {"board.html", "file://C:/Data/Sequences/board.html"},
        {"sub\\page.html", "file://C:/Data/Sequences/sub/page.html"},
        {"https://example.org/a\\b", "https://example.org/a\\b"},
        {"http://x", "http://x"},
        {"file:///tmp/x.html", "file:///tmp/x.html"},
    };
    for (const auto& [address, url] : urls)
        EXPECT_EQ(theme.GetWebUrl(address), url) << address;
}

// The editor is the designer's and changes the theme in place; without one nothing opens.
TEST_F(ResultThemeTest, EditOpensTheDesignersEditorOnTheTheme)
{
    CResultTheme theme;
    // No editor is registered yet, so this call must simply return.
    theme.Edit();
    int opened = 0;
    ResultDesigner().editTheme = [&](CResultTheme& edited) {
        ++opened;
        // The editor has to receive this very theme and not a copy, or its changes would be lost.
        EXPECT_EQ(&edited, &theme);
        edited.FindOrAddColor("added")->m_value = "#010203";
    };
    theme.Edit();
    // The designer object is shared and outlives this test, while the function holds references to
    // its locals, so it has to be removed before they go.
    ResultDesigner().editTheme = nullptr;
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(theme.ResolveColor("added"), RGB(1, 2, 3));
}

// FillBackground, DrawBorder and DrawText on the pixels; every probe image is kept.
TEST_F(ResultThemeTest, FillsBordersAndTheTextInsetOnThePixels)
{
    CResultTheme theme;
    theme.FindOrAddColor("panel")->m_value = "#206080";
    CFontInfo* font = theme.FindOrAddFont("big");
    LOGFONTW record;
    record.lfHeight = -24;
    record.lfWeight = 700;
    record.lfFaceName = u"DejaVu Sans";
    font->SetLogFont(record);

    CZTLBitmapDC dc(320, 200, nullptr, kFill);
    // The four cells stand 70 pixels apart, so the probes at x = 30, 100, 170 and 240 hit one
    // each.
    const QRect cell(10, 10, 60, 30);
    theme.FillBackground(&dc, cell, "transparent");
    theme.FillBackground(&dc, cell.translated(70, 0), "Transparent");
    theme.FillBackground(&dc, cell.translated(140, 0), "Panel");
    // An empty background fills nothing, although ResolveColor gives black for an empty text.
    theme.FillBackground(&dc, cell.translated(210, 0), "");
    theme.DrawBorder(&dc, QRect(10, 50, 40, 40), "#ffffff", 0);
    // A border of 3 is drawn inwards. From x = 60 it covers 60 to 62 and leaves 63 free; at the
    // far side it covers 97 to 99 and leaves 96 free.
    theme.DrawBorder(&dc, QRect(60, 50, 40, 40), "#ffffff", 3);
    theme.DrawBorder(&dc, QRect(110, 50, 40, 40), "transparent", 3);
    const QRect left(10, 100, 300, 40);
    const QRect right(10, 150, 300, 40);
    theme.DrawText(&dc, left, "BIG", "#ffff00", "panel", DT_LEFT | DT_VCENTER, "IIII");
    theme.DrawText(&dc, right, "big", "#ffff00", "", DT_RIGHT | DT_VCENTER, "IIII");
    const QImage image = dc.RestoreBitmap();
    SaveImage(image, "ResultTheme_fills_borders_text");

    const std::pair<QPoint, COLORREF> probes[] = {
        {{30, 20}, kFill},          // transparent: nothing filled
        {{100, 20}, RGB(0, 0, 0)},  // Transparent is no keyword: black
        {{170, 20}, RGB(32, 96, 128)},
        {{240, 20}, kFill},
        {{10, 50}, kFill},  // width 0
        {{60, 50}, RGB(255, 255, 255)},
        {{62, 52}, RGB(255, 255, 255)},
        {{63, 53}, kFill},  // three frames, then the inside
        {{99, 89}, RGB(255, 255, 255)},
        {{97, 87}, RGB(255, 255, 255)},
        {{96, 86}, kFill},
        {{100, 90}, kFill},  // inside the rectangle only
        {{110, 50}, kFill},
        {{12, 102}, RGB(32, 96, 128)},  // the background fills the whole cell
    };
    for (const auto& [point, colour] : probes)
        EXPECT_EQ(PixelAt(image, point.x(), point.y()), colour) << point.x() << "," << point.y();
    // The yellow ink starts 3 pixels in from the left edge and ends 3 pixels in from the right.
    const auto inkColumns = [&](const QRect& r, int& first, int& last) {
        // With no ink found both stay at -1, which fails the lower bounds below instead of passing
        // unnoticed. Yellow is recognised by high red and low blue, which neither kFill nor the
        // panel colour has.
        first = -1;
        last = -1;
        for (int x = r.x(); x < r.x() + r.width(); ++x)
            for (int y = r.y(); y < r.y() + r.height(); ++y)
                if (GetBValue(PixelAt(image, x, y)) < 60 && GetRValue(PixelAt(image, x, y)) > 150) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
    };
    int first = 0;
    int last = 0;
    inkColumns(left, first, last);
    // The cell starts at 10, so the first ink must lie from 13 to 16: the inset plus at most 3 for
    // the letter.
    EXPECT_GE(first, left.x() + 3);
    EXPECT_LE(first, left.x() + 3 + 3) << "a capital I's side bearing is small";
    inkColumns(right, first, last);
    // The cell's last column is 309, so the last ink must lie from 303 to 306.
    EXPECT_LE(last, right.x() + right.width() - 1 - 3);
    EXPECT_GE(last, right.x() + right.width() - 1 - 3 - 3);

    // MeasureText gives the size the text needs.
    CZTLBitmapDC measure(10, 10, nullptr, kFill);
    // The rectangle goes in as the room available and comes back as the size needed, so each
    // measurement starts from a fresh one.
    QRect needed(0, 0, 1000, 1000);
    theme.MeasureText(&measure, needed, "big", 0, "IIII IIII");
    QRect shorter(0, 0, 1000, 1000);
    theme.MeasureText(&measure, shorter, "big", 0, "IIII");
    EXPECT_GT(needed.width(), shorter.width());
    EXPECT_GE(needed.height(), 24);
    // Below 40 means one line: two lines of a 24 pixel font would need at least 48.
    EXPECT_LT(needed.height(), 40);
}

}  // namespace
}  // namespace ravelo::test
