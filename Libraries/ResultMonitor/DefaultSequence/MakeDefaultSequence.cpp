// Writes the sequence an unset monitor plays ("Sequences/default.xseq" beside the program): one
// pane (laid out for full HD, stretched to the screen) that follows the monitor's run, with the race's flag line along the top, a label
// of the run's name and the leader's laps, and the results table. The controls write themselves,
// so the file holds every attribute as the console reads it.
//
// MakeDefaultSequence <output path>; runs without a display.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QApplication>

#include "Libraries/ResultMonitor/ResultSequence.h"
#include "framework/kernel/XmlDocument.h"

namespace {

// With screenwidth 1920 and screenheight 1080, the table starts at 40 and is 1840 wide, which
// leaves 40 on both sides, and the column widths 120 + 140 + 820 + 200 + 280 + 280 add up to just
// that 1840. Its height of 880 from 160 ends at 1040; less the header's 56 it holds 17 full rows
// of 48. A change to one column width needs another to balance it. Names such as "board", "even"
// or "title" refer to the theme's colours and fonts above, so renaming one there means renaming
// its uses too.
const char* const kLayout =
    "<sequence name=\"Default\" width=\"1920\" height=\"1080\" adjusttoscreen=\"1\">"
    "<theme name=\"Default\" description=\"Light text on a dark board\">"
    "<colors><board>#101828</board><text>#f0f0f0</text><header>#a00000</header><even>#1c2433</even>"
    "<odd>#283246</odd></colors>"
    "<specialcolors><flag_green>#00c000</flag_green><flag_yellow>#f0d000</flag_yellow>"
    "<flag_yellownc>#f0d000</flag_yellownc><flag_red>#e00000</flag_red><flag_stop>#e00000</flag_stop>"
    "<flag_white>#ffffff</flag_white><flag_finish>#808080</flag_finish><flag_warmup>#0060e0</flag_warmup>"
    "<personalbest>#00c000</personalbest><overallbest>#e000e0</overallbest></specialcolors>"
    "<fonts><title height=\"-48\" weight=\"700\" facename=\"DejaVu Sans\"/>"
    "<rows height=\"-32\" weight=\"400\" facename=\"DejaVu Sans\"/></fonts>"
    "<defaults><font>rows</font><fontcolor>text</fontcolor><bgcolor>board</bgcolor></defaults></theme>"
    "<pane name=\"Results\"><background/>"
    "<line xpos=\"0\" ypos=\"0\" width=\"screenwidth\" height=\"40\" line_width=\"40\" use_flag_color=\"1\"/>"
    "<label xpos=\"40\" ypos=\"60\" width=\"screenwidth - 80\" height=\"80\" font=\"title\" color=\"text\" "
    "alignment=\"left;vcenter\">"
    "<View name=\"lgView_RunInfo\" column=\"lgHeader_Run\" row=\"0\"/><static text=\"  -  Lap \"/>"
    "<View name=\"lgView_RunInfo\" column=\"lgHeader_Laps\" row=\"0\"/></label>"
    "<table xpos=\"40\" ypos=\"160\" width=\"screenwidth - 80\" height=\"screenheight - 200\" "
    "view=\"lgView_RaceResults\" "
    "sort_column=\"lgHeader_Pos\" sort_ascending=\"1\" font=\"rows\" headerfont=\"rows\" color=\"text\" "
    "bg_color=\"board\" even_bg_color=\"even\" odd_bg_color=\"odd\" even_color=\"text\" odd_color=\"text\" "
    "header_bg_color=\"header\" header_color=\"text\" fixed_rowheight=\"48\" has_fixed_rowheight=\"1\" "
    "fixed_header_rowheight=\"56\" has_fixed_header_rowheight=\"1\">"
    "<column name=\"Pos\" column=\"lgHeader_Pos\" alignment=\"right;vcenter\" width=\"120\"/>"
    "<column name=\"No\" column=\"lgHeader_No\" alignment=\"right;vcenter\" width=\"140\"/>"
    "<column name=\"Name\" column=\"lgHeader_Name\" alignment=\"left;vcenter\" width=\"820\" margin=\"24\"/>"
    "<column name=\"Laps\" column=\"lgHeader_Laps\" alignment=\"right;vcenter\" width=\"200\"/>"
    "<column name=\"Last\" column=\"lgHeader_LastTm\" alignment=\"right;vcenter\" width=\"280\"/>"
    "<column name=\"Best\" column=\"lgHeader_BestTm\" alignment=\"right;vcenter\" width=\"280\"/>"
    "</table></pane></sequence>";

}  // namespace

// Exit code 2 means a wrong argument count, 1 a layout that failed to load or a file that could
// not be written, and 0 success. The output path is used after both checks of the layout, so a
// layout that fails them leaves an existing file alone.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeDefaultSequence <output path>\n");
        return 2;
    }
    // Has to precede the QApplication, which picks its platform plugin while it is constructed;
    // set later, it would have no effect and a machine without a display would fail.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared after app and so destroyed before it, while the application object still exists.
    std::unique_ptr<ravelo::CResultSequence> sequence(
        ravelo::CResultSequence::Create(nullptr, nullptr, nullptr, false));
    ravelo::CXmlDocument layout;
    if (!layout.SetDocumentUtf8(kLayout)) {
        std::fprintf(stderr, "MakeDefaultSequence: the layout does not parse\n");
        return 1;
    }
    // Loads the sequence from the parsed layout; the panes and controls counted next come from
    // this call.
    sequence->Serialize(layout, true);
    // The expected three are the line, the label and the table; the background element is not
    // among them. The pane count is tested first, so element 0 is read only when it exists. A
    // control added to kLayout needs this number raised.
    if (sequence->GetPanes().size() != 1 || sequence->GetPanes()[0]->GetControls().size() != 3) {
        std::fprintf(stderr, "MakeDefaultSequence: the layout lost a control\n");
        return 1;
    }
    if (!sequence->SaveFile(argv[1])) {
        std::fprintf(stderr, "MakeDefaultSequence: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
