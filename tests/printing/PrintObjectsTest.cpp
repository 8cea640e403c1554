// The line, picture, lap-chart and starting-grid objects: their records against the reference
// tool (pmt.py), pictures of every format made by ImageMagick, how they draw on the designer's
// screen and on paper, their page counts, and the line and picture dialogs.

#include <algorithm>
#include <string>
#include <vector>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>
#include <json/json.h>

#include "Libraries/Printing/Lapchart.h"
#include "Libraries/Printing/LapchartProperties.h"
#include "Libraries/Printing/Line.h"
#include "Libraries/Printing/LinePropDlg.h"
#include "Libraries/Printing/Picture.h"
#include "Libraries/Printing/PicturePropDlg.h"
#include "Libraries/Printing/PrintDatablock.h"
#include "Libraries/Printing/StartingGrid.h"
#include "Libraries/Printing/StartingGridPropertiesDialog.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "framework/views/RMMessages.h"
#include "tests/printing/PrintTemplateSupport.h"
#include "tests/support/BufferBytes.h"
#include "tests/support/Command.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

// Puts a path or a JSON record into a tool's command line as one argument. Nothing inside is
// escaped, so the text must hold no single quote of its own.
std::string Quote(const std::string& text) { return "'" + text + "'"; }

// A message of module 5 to the bench's client, applied at once.
void Deliver(CRMComm& comm, uint16_t type, const std::function<void(CMessage&)>& fill)
{
    CMessage message(type, 0x38, 77, 0x0000123456789ABCll);
    // The same module, number and id that DeliverSettings announces with OnModuleChanged; change
    // them in both places together.
    message.SetSource(RESULT_MANAGER_MODULE, 5100, 0x0000AA0000BB00CCll);
    fill(message);
    // Filling leaves the position at the end of what was written. Without the rewind the client
    // would start reading there instead of at the first field.
    message.Rewind();
    comm.OnMessage(message);
}

// The client follows a result manager that holds the system settings.
void DeliverSettings(CRMComm& comm, const std::vector<std::pair<std::string, std::string>>& settings)
{
    // The module is announced first, then its subscription, then the settings, so that the client
    // already knows the sender when the values arrive.
    comm.OnModuleChanged(RESULT_MANAGER_MODULE, 5100, 0x0000AA0000BB00CCll, 1);
    Deliver(comm, DATA_SUBSCRIBE, [](CMessage& m) { m.WriteText("rm-host"); });
    // One message per setting, name before value. The values travel as text, numbers too: "3" is
    // read back through GetInt64Parameter as 3.
    for (const auto& [name, value] : settings)
        Deliver(comm, SETTING_ADD, [&](CMessage& m) { m.WriteText(name).WriteText(value); });
}

// A picture file of the format, made by ImageMagick at the resolution (0: none stored).
std::string MadePicture(const TemplateBench& bench, const std::string& extension, int width, int height, int dpi)
{
    // Each call with the same extension overwrites the same file in the bench's folder. Callers
    // work with the returned bytes, so an earlier result stays valid.
    const std::string path = bench.Path("made." + extension);
    const std::string density = dpi > 0 ? " -units PixelsPerInch -density " + std::to_string(dpi) : " -strip";
    std::string output;
    // Error output is joined to the normal output, so a failing convert shows its own message in
    // the test log.
    EXPECT_EQ(RunCommand("convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                             " gradient:red-blue" + density + " '" + path + "' 2>&1",
                         output),
              0)
        << output;
    return ReadWholeFile(path);
}

// The object the engine makes of one record of the tool: read after its type code, as the
// list reader does.
std::unique_ptr<CDrawObject> ReadObject(TemplateBench& bench, const std::vector<uint8_t>& bytes, uint32_t version,
                                        CTTBuffer& buffer)
{
    // The buffer belongs to the caller, who makes it as large as the record and can check
    // afterwards that nothing was left unread.
    buffer.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
    buffer.Rewind();
    int32_t type = -2;
    // Taking the type code here moves the position to the first field of the object, which is
    // where Serialize starts reading.
    buffer.Read(type);
    std::unique_ptr<CDrawObject> object =
        CWorkspace::CreateObject(type, CDrawObject::kTemplateOrigin, nullptr, nullptr, &bench.Comm(), &bench.Window());
    // A function that returns a value cannot use the ASSERT macros. An unknown type is therefore
    // reported here and null goes back, which the caller has to test before using the object.
    EXPECT_NE(object, nullptr) << type;
    if (object != nullptr) {
        EXPECT_TRUE(object->Serialize(buffer, version, false));
    }
    return object;
}

// Each record makes a round trip: the tool writes it from JSON, the engine reads it into an
// object, and the object's own output must equal the tool's file. A field that is skipped,
// reordered or changed in size on either side shows up as a difference.
TEST(PrintObjectsTest, RecordsOfTheToolReadAndWriteAgainByteForByte)
{
    TemplateBench bench;
    struct Case {
        std::string what;
        uint32_t version;
        Json::Value record;
        // For pictures: the size the image decodes to.
        QSize image = QSize(0, 0);
    };
    std::vector<Case> cases;
    Json::Value line = ObjectRecord(3, "line", 120, 40, 300, 8, 3);
    line["thickness"] = 4;
    line["colour"] = 0x0000FFu;
    cases.push_back({"line", 22, line});
    // The picture is 32 x 16 and not square, so a decoder that swapped width and height would fail
    // the size check below. The file bytes go into the JSON record as hex text.
    for (const char* format : {"bmp", "gif", "jpg", "ico"}) {
        Json::Value picture = ObjectRecord(2, "picture", 110, 30, 200, 60, 3);
        picture["fileName"] = std::string("logo.") + format;
        picture["naturalSize"] = 0;
        picture["keepAspect"] = 1;
        picture["reserved"] = 1;
        picture["data"] = Hex(MadePicture(bench, format, 32, 16, 72));
        cases.push_back({std::string("picture ") + format, 22, picture, {32, 16}});
    }
    // With no data there is nothing to decode. The case leaves its image size at 0 x 0, which is
    // also what an empty QImage reports.
    Json::Value empty = ObjectRecord(2, "picture", 110, 30, 200, 60, 3);
    empty["fileName"] = "";
    empty["naturalSize"] = 0;
    empty["keepAspect"] = 0;
    empty["reserved"] = 1;
    empty["data"] = "";
    cases.push_back({"picture without a file", 22, empty});
    Json::Value lapchart = ObjectRecord(6, "lapchart", 100, 200, 600, 300, 3);
    lapchart["reserved1"] = -1;
    lapchart["reserved2"] = 7;
    lapchart["runId"] = 0x40000005;
    cases.push_back({"lap chart", 22, lapchart});
    Json::Value grid = GridRecord(100, 100, 500, 200);
    grid["owner"] = 3;
    grid["text1"] = "first";
    grid["additionalInfo"] = "Qualifying \xE2\x82\xAC";
    grid["rowsPerPage"] = 4;
    // (2 + 2) x ((200 - 35) / 30 / 2): what the reader computes at version 16 and later.
    grid["perPage"] = 8;
    // The old version carries no pairs. Its poleLeft of 0 and perPage of 5 differ from the default
    // of 1 and the computed 8, so getting them back shows that they came from the record.
    Json::Value old = grid;
    old.removeMember("pairs");
    old["poleLeft"] = 0;
    old["perPage"] = 5;
    cases.push_back({"grid of version 15", 15, old});
    cases.push_back({"grid", 22, grid});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = bench.Path("object.bin");
        Tool("make object " + std::to_string(c.version) + " " + Quote(CompactJson(c.record)) + " " + Quote(path));
        const std::vector<uint8_t> bytes = BytesOf(ReadWholeFile(path));
        CTTBuffer buffer(static_cast<uint32_t>(bytes.size()));
        std::unique_ptr<CDrawObject> object = ReadObject(bench, bytes, c.version, buffer);
        ASSERT_NE(object, nullptr);
        // The reader must use up the record exactly. Bytes left over would be taken for the start
        // of the next object in a real list.
        EXPECT_EQ(buffer.GetRemaining(), 0u);
        // Only the picture cases have a decoded image to check; for the other kinds the cast gives
        // null and the block is skipped.
        if (auto* picture = dynamic_cast<CPicture*>(object.get())) {
            EXPECT_EQ(picture->GetImage().size(), c.image);
            EXPECT_EQ(picture->m_keepAspect, c.record["keepAspect"].asInt()) << "taken from the record";
        }
        CPrintDatablock again;
        // Writing puts the type code in front again, though reading expects it to be gone: the
        // result is compared with the whole file, code included.
        ASSERT_TRUE(object->Serialize(again, c.version, true));
        EXPECT_EQ(Hex(BytesOf(again)), Hex(ReadWholeFile(path)));
    }
}

// Loads a template with one extra grid under three conditions and checks where its values come
// from. At version 15 they are the record's, even with settings present; at version 16 they are
// the client's settings, or the defaults when there are none.
TEST(PrintObjectsTest, GridsFromVersion16TakeTheirPolesAndRowsFromTheSystemSettings)
{
    struct Case {
        const char* what;
        uint32_t version;
        bool settings;
        int poleTop, poleLeft, even, odd, alpha, perPage;
    };
    // The delivered settings are the opposite of the defaults or at least differ from them, so
    // each column tells the sources apart. perPage is 3 in the record and 8 when computed; both 1
    // + 3 and 2 + 2 rows add up to 4, so the two cases of version 16 agree on it.
    const Case cases[] = {
        {"version 15 keeps the record", 15, true, 1, 1, 2, 2, 0, 3},
        {"version 16 takes the settings", 16, true, 0, 0, 1, 3, 1, 8},
        {"version 16 without settings takes the defaults", 16, false, 1, 1, 2, 2, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemplateBench bench;
        // The settings must be there before the template is loaded, because the grid takes them
        // while it is being read.
        if (c.settings) {
            DeliverSettings(
                bench.Comm(),
                {{"Ascending", "0"}, {"PoleLeft", "0"}, {"EvenRows", "1"}, {"OddRows", "3"}, {"AlphaNumeric", "1"}});
            // Makes sure the settings reached the client. Otherwise a failed delivery would look
            // like a grid that ignores them.
            ASSERT_EQ(bench.Comm().GetInt64Parameter("OddRows"), 3);
        }
        // Writes the golden template of this version into the bench's folder, where the tool then
        // picks it up by name and dumps it as JSON.
        bench.Golden(c.version);
        Json::Value golden =
            ParseJson(Tool("dump template 0 " + Quote(bench.Path("golden" + std::to_string(c.version) + ".pmt"))));
        golden.removeMember("_rest");
        Json::Value grid = GridRecord(100, 100, 500, 200);
        grid["showRowNumbers"] = 0;
        grid["perPage"] = 3;
        // One pair, 1 and 2, is put into the record so that the empty list after saving means
        // something: the pairs were there and were dropped.
        grid["pairs"].append(Json::arrayValue);
        grid["pairs"][0].append(1);
        grid["pairs"][0].append(2);
        golden["objects"].append(grid);
        ASSERT_TRUE(bench.Load(bench.Make(CompactJson(golden))));
        const auto& objects = bench.Workspace().GetObjects();
        // The record appended last to the file is the first in the workspace's list. Further down,
        // the saved file has the grid last again, so reading and writing both turn the order
        // round.
        auto* read = dynamic_cast<CStartingGrid*>(objects.front().get());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->m_poleTop, c.poleTop);
        EXPECT_EQ(read->m_poleLeft, c.poleLeft);
        EXPECT_EQ(read->m_evenRowCount, c.even);
        EXPECT_EQ(read->m_oddRowCount, c.odd);
        EXPECT_EQ(read->m_alphaNumeric, c.alpha);
        EXPECT_EQ(read->m_perPage, c.perPage);
        // Saved again, the grid carries what it took and no pairs.
        const std::string saved = bench.Path("saved.pmt");
        const std::vector<uint8_t> bytes = WrittenTemplate(bench.Workspace());
        WriteWholeFile(saved, std::string(bytes.begin(), bytes.end()));
        const Json::Value written = ParseJson(Tool("dump template 0 " + Quote(saved)));
        const Json::Value& last = written["objects"][written["objects"].size() - 1];
        EXPECT_EQ(last["kind"].asString(), "grid");
        EXPECT_EQ(last["poleLeft"].asInt(), c.poleLeft);
        EXPECT_EQ(last["pairs"].size(), 0u);
    }
}

// Columns of the surface holding the colour, and rows.
QRect Inked(const QImage& image, QRgb colour)
{
    // Starts as a null rectangle, and uniting that with a pixel gives the pixel's own square. The
    // result is the box around the matching pixels, or empty if there are none. Colours must match
    // exactly, so blended edge pixels do not count.
    QRect found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                found |= QRect(x, y, 1, 1);
    return found;
}

// A box wider than high gives a horizontal bar, otherwise a vertical one, the square included. The
// expected bars have an odd thickness around the middle, 2 x (thickness / 2) + 1 with whole
// division: 0 and 1 give 1, 2 and 3 give 3, 4 gives 5.
TEST(PrintObjectsTest, LinesAreBarsCentredInTheirBoxAndVerticalInASquare)
{
    struct Case {
        const char* what;
        int width, height, thickness;
        QRect bar;  // on the screen, from a box at (100, 50)
    };
    // Traced for thickness 4 in the square: the middle is 100 + 50 = 150, half the thickness is 2,
    // so the bar starts at 148 and is 5 wide. For the horizontal case the middle is 50 + 5 = 55
    // and half of 3 is 1, so it starts at 54.
    const Case cases[] = {
        {"a square box is vertical at x + 50 - half", 100, 100, 1, QRect(150, 50, 1, 100)},
        {"thickness 4 is 5 units", 100, 100, 4, QRect(148, 50, 5, 100)},
        {"thickness 0 is 1 unit", 100, 100, 0, QRect(150, 50, 1, 100)},
        {"wider than high is horizontal", 300, 10, 3, QRect(100, 54, 300, 3)},
        {"thickness 2 is 1 unit as well", 20, 200, 2, QRect(109, 50, 3, 200)},
    };
    PrintingTexts texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLine line(nullptr, nullptr, CDrawObject::kTemplateOrigin);
        line.SetRect(100, 50, c.width, c.height);
        line.m_thickness = c.thickness;
        line.m_colour = RGB(255, 0, 0);
        Surface surface(500, 300);
        line.Draw(&surface.dc, false, 1);
        EXPECT_EQ(Inked(surface.Done(), qRgb(255, 0, 0)), c.bar);
    }
}

// Types a thickness and leaves by a button. OK brings values outside the range to the nearest end,
// and Cancel leaves the line's 7 untouched although 9 was typed.
TEST(PrintObjectsTest, TheLineDialogKeepsTheThicknessWithin1And13)
{
    struct Case {
        const char* what;
        const char* typed;
        int button;
        int thickness;
    };
    const Case cases[] = {
        {"five", "5", IDOK, 5},
        {"14 gives 13", "14", IDOK, 13},
        {"0 gives 1", "0", IDOK, 1},
        {"Cancel keeps it", "9", IDCANCEL, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemplateBench bench;
        CLine line(nullptr, &bench.Window(), CDrawObject::kTemplateOrigin);
        line.m_thickness = 7;
        CLinePropDlg dialog(&line, &bench.Window());
        ASSERT_TRUE(dialog.Create());
        dialog.show();
        auto* edit = dialog.GetDlgItem<CUTF8Edit>(CLinePropDlg::kThicknessEdit);
        // The edit and the spin box show the same number, so both have to start with the line's
        // thickness.
        EXPECT_EQ(edit->text(), "7");
        EXPECT_EQ(dialog.GetDlgItem<QSpinBox>(CLinePropDlg::kThicknessSpin)->value(), 7);
        // Selecting first makes the typed digits replace the 7. Without it, 5 would be joined to
        // the old digit and the result held at 13.
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);
        // Only one case ends in Cancel, so the picture is taken once and shows the dialog with the
        // typed 9.
        if (c.button == IDCANCEL) {
            EXPECT_FALSE(SaveScreenshot(dialog, "printing_line_dialog").empty());
        }
        QTest::mouseClick(dialog.GetDlgItem<QPushButton>(c.button), Qt::LeftButton);
        EXPECT_EQ(line.m_thickness, c.thickness);
    }
}

TEST(PrintObjectsTest, PictureNamesFromARecordAreCutToAPlainFileName)
{
    struct Case {
        const char* name;
        const char* plain;
    };
    // What counts is the part after the last separator, whichever slash is used. A colon left in
    // that part becomes a space and a leading space becomes an underscore. Names that end in a
    // separator or consist of two dots give an empty name.
    const Case cases[] = {
        {"logo.jpg", "logo.jpg"},
        {"..\\..\\Config\\Server.xml", "Server.xml"},
        {"../../Config/Server.xml", "Server.xml"},
        {"C:\\Pictures\\a:b.gif", "a b.gif"},
        {"..", ""},
        {"Pictures\\..", ""},
        {"folder\\", ""},
        {" lead.bmp", "_lead.bmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPicture::PlainFileName(c.name), c.plain) << c.name;
}

// How a picture shows on the designer's screen: which colours it leaves.
TEST(PrintObjectsTest, PicturesDrawTheirImageTheHintOrNothingAsTheirNameAndBoxSay)
{
    TemplateBench bench;
    const std::string jpeg = MadePicture(bench, "jpg", 40, 20, 96);
    struct Case {
        const char* what;
        const char* fileName;
        bool withImage;
        int width, height;
        bool blackHeader;
        bool selected;
        bool hint;   // the grey "No picture selected"
        bool image;  // red or blue ink of the gradient
        bool frame;  // black selection frame
    };
    // The hint needs a box larger than 120 x 20, hence the two sizes one unit apart. The name
    // Pheader.jpg is compared with its capital letter, unlike footer.jpg in the editing test,
    // where case does not matter.
    const Case cases[] = {
        {"no file in a large box shows the hint", "", false, 121, 21, false, false, true, false, false},
        {"no file in a 120 x 20 box shows nothing", "", false, 120, 20, false, false, false, false, false},
        {"a file with its image", "logo.jpg", true, 120, 60, false, false, false, true, false},
        {"a file that does not decode: the frame only", "logo.jpg", false, 120, 60, false, true, false, false, true},
        {"Pheader.jpg without black header: nothing, not even the frame", "Pheader.jpg", true, 120, 60, false, true,
         false, false, false},
        {"Pheader.jpg under a black header", "Pheader.jpg", true, 120, 60, true, false, false, true, false},
        {"pheader.jpg is another file", "pheader.jpg", true, 120, 60, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintJob job;
        job.blackHeader = c.blackHeader ? 1 : 0;
        // The black header is a property of the print job, so it must be set on the workspace
        // before the picture is drawn.
        bench.Workspace().SetPrintJob(job);
        CPicture picture(nullptr, &bench.Comm(), &bench.Window(), CDrawObject::kTemplateOrigin);
        picture.SetFrameBitmaps(&bench.Window().GetFrameBitmaps());
        picture.SetRect(100, 50, c.width, c.height);
        picture.m_fileName = c.fileName;
        const std::string bytes = c.withImage ? jpeg : std::string("not a picture");
        // The bytes and the decoded image are two things: m_data is what gets stored,
        // LoadFromMemory makes the image from it. Without a file name both stay empty.
        if (*c.fileName != '\0') {
            picture.m_data.assign(bytes.begin(), bytes.end());
            picture.LoadFromMemory(picture.m_data.data(), picture.m_data.size());
        }
        EXPECT_EQ(picture.HasImage(), c.withImage);
        if (c.selected)
            picture.SetSelected(true);
        Surface surface(500, 300);
        picture.Draw(&surface.dc, false, 1);
        const QImage& drawn = surface.Done();
        // Looks for the hint's grey anywhere on the surface; one pixel of exactly this colour is
        // enough.
        EXPECT_EQ(!Inked(drawn, qRgb(192, 192, 192)).isEmpty(), c.hint);
        // JPEG changes colours a little, so limits are used instead of an exact colour. Strong red
        // with little green finds the red end of the gradient, while white, black and the hint's
        // grey all fail: 255 and 192 are too much green, and black has no red.
        bool coloured = false;
        for (int y = 50; y < 50 + c.height && !coloured; ++y)
            for (int x = 100; x < 100 + c.width && !coloured; ++x)
                coloured = qRed(drawn.pixel(x, y)) > 150 && qGreen(drawn.pixel(x, y)) < 80;
        EXPECT_EQ(coloured, c.image);
        // The case with the frame has no image to draw, so black ink there can only come from the
        // selection.
        EXPECT_EQ(!Inked(drawn, qRgb(0, 0, 0)).isEmpty(), c.frame);
        // What does not decode keeps its bytes, but is never sent.
        if (*c.fileName != '\0') {
            EXPECT_EQ(picture.m_data.size(), bytes.size());
        }
        if (!c.withImage) {
            EXPECT_FALSE(picture.SendToServer(nullptr));
        }
    }
    // On paper the hint is never written.
    CPicture empty(nullptr, &bench.Comm(), &bench.Window(), CDrawObject::kTemplateOrigin);
    // At 300 x 100 the box is well above the size from which the screen shows the hint, so its
    // absence is due to the paper.
    empty.SetRect(200, 200, 300, 100);
    const std::string pdf = bench.Path("empty.pdf");
    {
        // The page has its own block so that it is closed and destroyed before the PDF is read.
        PdfPage page(pdf, 72);
        empty.Draw(&page.dc, false, 1);
        page.End();
    }
    EXPECT_EQ(PageText(pdf, 1).find("picture"), std::string::npos) << PageText(pdf, 1);
}

TEST(PrintObjectsTest, TheFooterPictureIsNotEditedAndTheNaturalSizeStaysInItsBand)
{
    TemplateBench bench;
    // The whole name has to match, in upper or lower case. A longer name such as Footer.jpg.bak
    // stays editable, and so does the header picture.
    for (const auto& [name, editable] : {std::pair{"footer.jpg", false}, std::pair{"FOOTER.JPG", false},
                                         std::pair{"Footer.jpg.bak", true}, std::pair{"Pheader.jpg", true}}) {
        CPicture picture(nullptr, nullptr, nullptr, CDrawObject::kTemplateOrigin);
        picture.m_fileName = name;
        EXPECT_EQ(picture.EditableInHeaderFooter(), editable) << name;
    }

    // A 300 x 200 picture at 96 dpi; the window's screen is 96 dpi as well.
    const std::string bytes = MadePicture(bench, "bmp", 300, 200, 96);
    // A loaded template is needed to have a current screen, whose header and footer bands give the
    // expected places.
    ASSERT_TRUE(bench.Load(bench.Golden(22)));
    CResultScreen* screen = bench.Workspace().GetCurrentScreen();
    ASSERT_NE(screen, nullptr);
    struct Case {
        const char* what;
        bool printout;
        int y;  // where the picture is before
        QRect expected;
    };
    const QRect header = screen->GetHeaderBand();
    const QRect footer = screen->GetFooterBand();
    const int dpi = bench.Window().logicalDpiX();
    // The natural size goes by the window's resolution: 300 x 200 pixels stored at 96 dpi stay 300
    // x 200 units at 96 dpi and would become 375 x 250 at 120 dpi.
    const QSize natural(300 * dpi / 96, 200 * dpi / 96);
    // In both printout cases the picture starts outside its band's top left corner, 10 units below
    // the header or 5 above the footer, so the test sees it move there. A natural height of 200 is
    // cut to the band's 75; the width is cut only if the band is narrower.
    const Case cases[] = {
        {"template mode takes the natural size", false, 300, QRect(150, 300, natural.width(), natural.height())},
        {"printout mode: the header band, its height at most", true, RectBottom(header) + 10,
         QRect(header.x(), header.y(), std::min(natural.width(), header.width()),
               std::min(natural.height(), header.height()))},
        {"printout mode: the footer band", true, footer.y() - 5,
         QRect(footer.x(), footer.y(), std::min(natural.width(), footer.width()),
               std::min(natural.height(), footer.height()))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bench.Window().SetPrintoutEditing(c.printout);
        CPicture picture(nullptr, &bench.Comm(), &bench.Window(), CDrawObject::kTemplateOrigin);
        picture.SetRect(150, c.y, 50, 50);
        picture.m_fileName = "logo.bmp";
        picture.m_data.assign(bytes.begin(), bytes.end());
        picture.LoadFromMemory(picture.m_data.data(), picture.m_data.size());
        CPicturePropDlg dialog(&picture, &bench.Window(), &bench.Window());
        ASSERT_TRUE(dialog.Create());
        dialog.show();
        if (!c.printout) {
            EXPECT_FALSE(SaveScreenshot(dialog, "printing_picture_dialog").empty());
        }
        // The button changes the picture at once: the rectangle is checked with the dialog still
        // open and without OK.
        QTest::mouseClick(dialog.GetDlgItem<QPushButton>(CPicturePropDlg::kSetOriginalSize), Qt::LeftButton);
        EXPECT_EQ(picture.GetRect(), c.expected);
        if (c.printout) {
            EXPECT_LE(picture.GetHeight(), 75) << "the bands are 75 units high";
        }
    }
}

TEST(PrintObjectsTest, AClonedPictureReadsItsFileAgainAndKeepsOnlyTheNameWhenItIsMissing)
{
    TemplateBench bench;
    const std::string bytes = MadePicture(bench, "gif", 10, 10, 0);
    const std::string path = bench.Path("there.gif");
    WriteWholeFile(path, bytes);
    // The original holds its bytes and image in both rounds. A clone that comes out empty for the
    // missing file therefore shows that the data is read through m_path and not copied from the
    // original.
    for (const auto& [file, found] : {std::pair{path, true}, std::pair{bench.Path("missing.gif"), false}}) {
        CPicture picture(nullptr, nullptr, nullptr, CDrawObject::kTemplateOrigin);
        picture.m_path = file;
        picture.m_fileName = "there.gif";
        picture.m_data.assign(bytes.begin(), bytes.end());
        picture.LoadFromMemory(picture.m_data.data(), picture.m_data.size());
        std::unique_ptr<CDrawObject> clone = picture.Clone();
        auto* copied = dynamic_cast<CPicture*>(clone.get());
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->m_fileName, "there.gif");
        EXPECT_EQ(copied->m_data.empty(), !found) << file;
        EXPECT_EQ(copied->HasImage(), found);
        CPrintDatablock stored;
        // The 10 stands for the nine characters of there.gif and one byte more, the 16 for four
        // values of 4 bytes. A clone without its file still writes a full record of 54 bytes, with
        // no data behind it.
        ASSERT_TRUE(copied->Serialize(stored, 22, true));
        // Base record, the name, three flags and the length, then the bytes.
        EXPECT_EQ(stored.GetLength(), 28 + 10 + 16 + (found ? bytes.size() : 0));
    }
}

// A lap chart's view: positions 1..competitors, the names row, then a row per lap with the
// competitors' numbers in their crossing order.
void FillLapchart(TemplateBench& bench, CTTView& view, int competitors, int laps)
{
    // Two leading columns, then one per position. Every row must have the same number of texts, 2
    // + competitors, which the two loops below keep to.
    std::vector<SColumnDef> columns = {{"lgHeader_Competitors", kCellString}, {"lgHeader_Lap", kCellDWord}};
    for (int k = 0; k < competitors; ++k)
        columns.push_back({std::to_string(k), kCellString});
    std::vector<SRowDef> rows;
    SRowDef names{0, 0, {"lgHeader_Competitors", "0"}};
    for (int k = 1; k <= competitors; ++k)
        names.texts.push_back("Driver " + std::to_string(k));
    rows.push_back(names);
    for (int lap = 1; lap <= laps; ++lap) {
        SRowDef row{static_cast<uint32_t>(lap), 0, {"", std::to_string(lap)}};
        // Each lap shifts the order by one place and holds every number once. With 12 competitors,
        // lap 1 reads 102, 103 up to 111, then 100 and 101.
        for (int k = 1; k <= competitors; ++k)
            row.texts.push_back(std::to_string(100 + (k + lap) % competitors));
        rows.push_back(row);
    }
    bench.Fill(view, columns, rows);
}

TEST(PrintObjectsTest, LapChartsSpreadTheirLapsAcrossPagesAndTellWhenThereIsNothingToShow)
{
    TemplateBench bench;
    CLapchart chart(&bench.Comm(), &bench.Window(), CDrawObject::kTemplateOrigin);
    chart.SetRect(150, 100, 600, 400);
    // Three stages lead to a chart with pages: no view, a view without rows, and a filled view.
    // The first two count 0 pages, which is different from one empty page.
    EXPECT_EQ(chart.PageCount(), 0) << "no view";
    {
        Surface surface(900, 600);
        chart.Draw(&surface.dc, false, 1);
        // Black under white, inside the box.
        const QImage& drawn = surface.Done();
        // Dark pixels up to grey 80 are gathered so that softened letter edges count too. The text
        // about the missing data must exist and must not run out of the chart's box.
        QRect black;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (qGray(drawn.pixel(x, y)) < 80)
                    black |= QRect(x, y, 1, 1);
        EXPECT_FALSE(black.isEmpty());
        EXPECT_TRUE(chart.GetRect().contains(black)) << black.x() << "," << black.y();
    }
    chart.SetRun(0x40000007);
    ASSERT_NE(chart.GetView(), nullptr);
    EXPECT_EQ(chart.GetView()->GetName(), "lgView_Lapchart");
    EXPECT_EQ(chart.GetView()->GetParameterInt64("UniqueID"), 0x40000007);
    EXPECT_EQ(chart.PageCount(), 0) << "no rows yet";
    FillLapchart(bench, *chart.GetView(), 12, 60);
    // Counts the competitors, not the view's rows: the view has 61, the names and 60 laps.
    EXPECT_EQ(chart.m_rowCount, 12);

    // Measured once drawn; then a width that holds 20 lap columns gives three pages across.
    Surface surface(900, 600);
    // The name width and the rows per page are known only after a draw, and the widths below are
    // built on the first. At 400 units high all 12 rows fit, so the cases need one page down and
    // count only pages across.
    chart.Draw(&surface.dc, false, 1);
    ASSERT_GT(chart.m_nameWidth, 0);
    ASSERT_EQ(chart.m_rowsPerPage, 12);
    struct Case {
        const char* what;
        int width;
        int columnWidth;
        int pages;
    };
    // This is 432 units more than the name width. The cases then change it by whole columns of 20:
    // one less leaves 19 laps a page, and 60 laps need 4 pages, the last with 3; forty more make
    // room for all 60.
    const int room20 = 23 * 20 - 20 + chart.m_nameWidth - 8;
    const Case cases[] = {
        {"20 lap columns: 3 pages", room20, 20, 3},        {"19 lap columns: 4 pages", room20 - 20, 20, 4},
        {"room for all 60 laps", room20 + 40 * 20, 20, 1}, {"no room for a lap column", chart.m_nameWidth, 20, 1},
        {"a column width of 0 counts as 1", 300, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chart.m_columnWidth = c.columnWidth;
        chart.SetRect(150, 100, c.width, 400);
        EXPECT_EQ(chart.PageCount(), c.pages);
        Surface again(1900, 600);
        // Draws the last page of each case, also where the column width is 0 or no lap column
        // fits. Nothing is compared here; the draw only has to get through.
        chart.Draw(&again.dc, false, c.pages);
    }
    chart.m_columnWidth = 20;
    // A resize measures the rows again: until a draw, one page down.
    chart.SetRect(150, 100, room20, 400);
    chart.ResizeByHandle(QPoint(150 + room20, 100 + 60), nullptr, 0);
    EXPECT_EQ(chart.m_rowsPerPage, 0);
    // Set directly to 60 units so that the height is known. The rows are still unmeasured, so the
    // count stays at the 3 pages across.
    chart.SetRect(150, 100, room20, 60);
    EXPECT_EQ(chart.PageCount(), 3);
    Surface small(900, 600);
    chart.Draw(&small.dc, false, 1);
    // Rows are rounded up to whole pages: if 5 fitted, (12 + 4) / 5 = 3 pages down and 9 in all.
    // The division needs the draw before it, since the resize had set the rows per page to 0.
    EXPECT_EQ(chart.PageCount(), 3 * ((12 + chart.m_rowsPerPage - 1) / chart.m_rowsPerPage));
    // Makes sure the low box really splits the rows; with one page down the line above would hold
    // without testing anything.
    EXPECT_GT(chart.PageCount(), 3);
}

TEST(PrintObjectsTest, TheGridDialogWritesEveryControlOnOkAndNothingOnCancel)
{
    // Both rounds make the same changes and differ only in the last click. The Cancel round thus
    // shows that no control writes to the grid before OK.
    for (const int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        TemplateBench bench;
        CStartingGrid grid(&bench.Comm(), &bench.Window(), CDrawObject::kTemplateOrigin);
        grid.SetRect(100, 100, 500, 300);
        grid.m_runId = 0x40000007;
        grid.m_setBack = 12;
        CStartingGridPropertiesDialog dialog(&bench.Comm(), &grid, &bench.Window());
        ASSERT_TRUE(dialog.Create());
        dialog.show();
        using D = CStartingGridPropertiesDialog;
        EXPECT_EQ(dialog.GetDlgItem<CUTF8Edit>(D::kSetBackEdit)->text(), "12");
        // The list index is the row count less one: index 1 stands for the default of 2 rows.
        // Further down, index 2 gives 3 odd rows and index 0 gives 1 even row.
        EXPECT_EQ(dialog.GetDlgItem<CUTF8ComboBox>(D::kOddRows)->currentIndex(), 1);
        EXPECT_TRUE(dialog.GetDlgItem<QRadioButton>(D::kPoleLeft)->isChecked());
        QTest::keyClicks(dialog.GetDlgItem<CUTF8Edit>(D::kAdditionalInfo), "Heat 2");
        // Both fields already hold a number and are selected first so that typing replaces it. The
        // 0 for the row distance tests the lower limit.
        for (const auto& [edit, typed] : {std::pair{D::kSetBackEdit, "5"}, std::pair{D::kNewRowEdit, "0"}}) {
            dialog.GetDlgItem<CUTF8Edit>(edit)->selectAll();
            QTest::keyClicks(dialog.GetDlgItem<CUTF8Edit>(edit), typed);
        }
        dialog.GetDlgItem<CUTF8ComboBox>(D::kOddRows)->setCurrentIndex(2);
        dialog.GetDlgItem<CUTF8ComboBox>(D::kEvenRows)->setCurrentIndex(0);
        // The other button of the horizontal pole choice.
        QTest::mouseClick(dialog.GetDlgItem<QRadioButton>(D::kPoleLeft)->group()->buttons().back(), Qt::LeftButton);
        // The vertical choice must keep its button when the horizontal one changes, which holds
        // only if the two pairs are in separate groups.
        EXPECT_TRUE(dialog.GetDlgItem<QRadioButton>(D::kPoleTop)->isChecked()) << "the choices are apart";
        // On the box itself: the check boxes are wider than their texts.
        for (const int box : {D::kShowRowNumbers, D::kCompact})
            QTest::mouseClick(dialog.GetDlgItem<QCheckBox>(box), Qt::LeftButton, {}, QPoint(8, 8));
        if (button == IDOK) {
            EXPECT_FALSE(SaveScreenshot(dialog, "printing_starting_grid_dialog").empty());
        }
        QTest::mouseClick(dialog.GetDlgItem<QPushButton>(button), Qt::LeftButton);
        // Each expected value has two sides: what was entered, and what the grid had before. Apart
        // from poleTop, which nobody touched, the two differ, so a control that is not written on
        // OK is noticed.
        const bool ok = button == IDOK;
        EXPECT_EQ(grid.m_additionalInfo, ok ? "Heat 2" : "");
        EXPECT_EQ(grid.m_setBack, ok ? 5 : 12);
        EXPECT_EQ(grid.m_newRowDistance, ok ? 1 : 30) << "below 1 counts as 1";
        EXPECT_EQ(grid.m_oddRowCount, ok ? 3 : 2);
        EXPECT_EQ(grid.m_evenRowCount, ok ? 1 : 2);
        EXPECT_EQ(grid.m_poleLeft, ok ? 0 : 1);
        EXPECT_EQ(grid.m_poleTop, 1);
        EXPECT_EQ(grid.m_showRowNumbers, ok ? 0 : 1);
        EXPECT_EQ(grid.m_compact, ok ? 1 : 0);
        // No run is selected in the tree: OK leaves the grid without one.
        EXPECT_EQ(grid.m_runId, ok ? -1 : 0x40000007);
    }
}

// No run is selected in the dialog's tree. OK takes that over, so the chart ends with run -1 and
// gives up its view; Cancel leaves the run and the view that SetRun opened.
TEST(PrintObjectsTest, TheLapChartDialogOpensTheTreesRunOnOkOnly)
{
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        TemplateBench bench;
        CLapchart chart(&bench.Comm(), &bench.Window(), CDrawObject::kTemplateOrigin);
        chart.SetRun(0x40000007);
        ASSERT_NE(chart.GetView(), nullptr);
        CLapchartProperties dialog(&bench.Comm(), &chart, &bench.Window());
        ASSERT_TRUE(dialog.Create());
        dialog.show();
        if (button == IDOK) {
            EXPECT_FALSE(SaveScreenshot(dialog, "printing_lapchart_dialog").empty());
        }
        QTest::mouseClick(dialog.GetDlgItem<QPushButton>(button), Qt::LeftButton);
        EXPECT_EQ(chart.m_runId, button == IDOK ? -1 : 0x40000007);
        EXPECT_EQ(chart.GetView() != nullptr, button == IDCANCEL);
    }
}

}  // namespace
}  // namespace ravelo::test
