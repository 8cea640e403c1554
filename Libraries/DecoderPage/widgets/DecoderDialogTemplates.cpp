/*
 * Builds the controls and layouts of the decoder dialogs and their pages in code.
 * RegisterDecoderDialogTemplates ties each template id to a builder, which gets the dialog and
 * fills it with controls under fixed ids. Those ids are the link to the dialog classes, which find
 * their controls by them, so an id changed here has to change there as well. Within one dialog an
 * id must stay unique; labels take theirs from the control they describe, moved up by kLabelIds.
 */
#include "Libraries/DecoderPage/widgets/DecoderDialogTemplates.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "Libraries/DecoderPage/widgets/CheckSystemDialog.h"
#include "Libraries/DecoderPage/widgets/DMDecoderDisplayCtrl.h"
#include "Libraries/DecoderPage/widgets/DMDecoderListBox.h"
#include "Libraries/DecoderPage/widgets/DMPassingListCtrl.h"
#include "Libraries/DecoderPage/widgets/DMTimelineListBox.h"
#include "Libraries/DecoderPage/widgets/DecoderDisplayDialog.h"
#include "Libraries/DecoderPage/widgets/DecoderSettingsDialog.h"
#include "Libraries/DecoderPage/widgets/DecoderTimebaseDialog.h"
#include "Libraries/DecoderPage/widgets/DecoderWizardDialog.h"
#include "console/controls/IPAddressCtrl.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLDialog.h"
#include "console/controls/ZTLStatic.h"
#include "console/controls/ZTLTabCtrl.h"

namespace ravelo {

namespace {

// Labels that the templates name by no id of their own take the id of their control plus this.
constexpr int kLabelIds = 1000;

// Short form of DialogControl for the builders below; without a text the control is requested with
// null.
template <typename T>
T* Control(CZTLDialog& dialog, int id, const char* text = nullptr)
{
    return DialogControl<T>(dialog, id, text);
}

// The white band across the top with the title, the note under it and the decoder's picture:
// the texts lie over the band as children of the dialog, where the pages find them by id.
QGridLayout* HeaderBand(CZTLDialog& d, int picture, int title, int note)
{
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    // Made before the texts and the picture, since Qt stacks later children above earlier ones and
    // the band would otherwise cover them.
    auto* band = Control<QFrame>(d, 16560);
    // A plain QFrame does not paint its palette's window colour unless this is set, and the band
    // would not be white.
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, Qt::white);
    band->setPalette(palette);
    band->setFixedHeight(64);
    // The band spans all four cells of the grid; the title, the note and the picture are then put
    // into the same cells on top of it.
    grid->addWidget(band, 0, 0, 2, 2);
    auto* heading = Control<CZTLStatic>(d, title);
    auto* subtitle = Control<CZTLStatic>(d, note);
    heading->setContentsMargins(12, 10, 0, 0);
    subtitle->setContentsMargins(24, 0, 0, 10);
    grid->addWidget(heading, 0, 0);
    grid->addWidget(subtitle, 1, 0);
    auto* image = Control<CZTLStatic>(d, picture);
    image->setFixedSize(48, 48);
    grid->addWidget(image, 0, 1, 2, 1, Qt::AlignCenter);
    // The text column takes the spare width, which keeps the picture at the right edge.
    grid->setColumnStretch(0, 1);
    // The grid has no parent yet; the caller adds it to a layout, which then owns it.
    return grid;
}

QFrame* EtchedLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

void BuildSettings(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Decoder_Settings"));
    auto* column = new QVBoxLayout(&d);
    column->setContentsMargins(0, 0, 0, 8);
    column->addLayout(HeaderBand(d, 16631, 16632, 16633));
    column->addWidget(EtchedLine(&d));
    auto* frame = Control<QWidget>(d, CDecoderSettingsDialog::kTabs);
    // The fixed size keeps the dialog from changing its size with the page shown.
    frame->setFixedSize(420, 250);
    // The tab control is a child of the frame without a layout, so its place and width are set by
    // hand. It gets the frame's full width of 420.
    auto* tabs = new CZTLTabCtrl(frame);
    tabs->move(0, 0);
    tabs->setFixedWidth(420);
    auto* body = new QHBoxLayout();
    body->setContentsMargins(10, 4, 10, 4);
    body->addWidget(frame);
    column->addLayout(body);
    auto* buttons = DialogOkCancel(d);
    buttons->setContentsMargins(10, 0, 10, 0);
    column->addLayout(buttons);
}

void BuildTimelinePage(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    grid->addWidget(Control<CZTLStatic>(d, 16592, "lgLabel_Timeline_Loop1and2"), 0, 0);
    grid->addWidget(Control<CUTF8ComboBox>(d, 16581), 0, 1);
    grid->addWidget(Control<CZTLStatic>(d, 16595, "lgLabel_Timeline_Loop3:"), 1, 0);
    grid->addWidget(Control<CUTF8ComboBox>(d, 16583), 1, 1);
    grid->addWidget(Control<CZTLStatic>(d, 16648, "lgLabel_Loop_Triggers:"), 2, 0);
    grid->addWidget(Control<CUTF8ComboBox>(d, 16634), 2, 1);
    // Made but hidden and outside the grid, so it can be found by its id and takes no room. The
    // network page shows the control of this number as its note.
    Control<CZTLStatic>(d, 16591)->hide();
    grid->setColumnStretch(1, 1);
    // Row 3 is empty and takes the spare height, which keeps the rows above together at the top.
    grid->setRowStretch(3, 1);
}

void BuildTimingPage(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    const struct {
        int label;
        const char* text;
        int edit;
        int spin;
        int unit;
    } values[] = {
        {16603, "lgLabel_Squelch:", 16612, 16622, 0},
        {16605, "lgLabel_Gate_Time:", 16613, 16624, 16611},
        {16607, "lgLabel_Photocell_1_Holdoff:", 16614, 16627, 16635},
        {16609, "lgLabel_Photocell_2_Holdoff:", 16615, 16630, 16636},
    };
    // Counts on through both tables: the values fill rows 0 to 3, the inputs 4 to 6 and the check
    // box row 7. A line added to a table moves the rest down by itself.
    int row = 0;
    for (const auto& v : values) {
        grid->addWidget(Control<CZTLStatic>(d, v.label, v.text), row, 0);
        auto* edit = Control<CUTF8Edit>(d, v.edit);
        edit->setFixedWidth(70);
        grid->addWidget(edit, row, 1);
        grid->addWidget(Control<CSpinButton>(d, v.spin), row, 2);
        // A unit of 0 means that the value has no unit label, as with the squelch.
        if (v.unit != 0)
            grid->addWidget(Control<CZTLStatic>(d, v.unit, "lgHeader_MilliSeconds"), row, 3);
        ++row;
    }
    const struct {
        int list;
        const char* text;
    } inputs[] = {{16617, "lgLabel_Photocell_1:"}, {16618, "lgLabel_Photocell_2:"}, {16621, "lgLabel_External_Start:"}};
    for (const auto& input : inputs) {
        // The label's id follows from the list's: 16617 gives 17617.
        grid->addWidget(Control<CZTLStatic>(d, input.list + kLabelIds, input.text), row, 0);
        // Spans columns 1 to 3, so the list is as wide as edit, spin button and unit together.
        grid->addWidget(Control<CUTF8ComboBox>(d, input.list), row, 1, 1, 3);
        ++row;
    }
    grid->addWidget(Control<QCheckBox>(d, 16637, "lgButton_Use_Wireless_Photocells"), row++, 0, 1, 4);
    Control<CZTLStatic>(d, 16591)->hide();
    grid->setColumnStretch(4, 1);
    // The check box has already moved row on to 8, the first free row, which takes the spare
    // height.
    grid->setRowStretch(row, 1);
}

void BuildNetworkPage(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    // The address fields keep the plain ids 16573 and 16575; their labels get 17573 and 17575.
    grid->addWidget(Control<CZTLStatic>(d, 16573 + kLabelIds, "lgLabel_IPAddress:"), 0, 0);
    grid->addWidget(Control<CIPAddressCtrl>(d, 16573), 0, 1);
    grid->addWidget(Control<CZTLStatic>(d, 16575 + kLabelIds, "lgLabel_Subnet_Mask:"), 1, 0);
    grid->addWidget(Control<CIPAddressCtrl>(d, 16575), 1, 1);
    auto* note = Control<CZTLStatic>(d, 16591);
    // The note spans both columns and wraps, so a long text makes the page higher and not wider.
    note->setWordWrap(true);
    grid->addWidget(note, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
}

void BuildDisplayPage(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    auto* display = Control<CDMDecoderDisplayCtrl>(d, 16594);
    display->setMinimumSize(260, 70);
    grid->addWidget(display, 0, 0, 1, 3, Qt::AlignCenter);
    grid->addWidget(Control<CZTLButton>(d, 16596, "lgButton_Select"), 1, 1);
    grid->addWidget(Control<CZTLButton>(d, 16601, "lgButton_Enter"), 1, 2);
    // The empty space goes to column 0, which pushes both buttons to the right under the display.
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(2, 1);
}

void BuildPassingPage(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    grid->addWidget(Control<CZTLStatic>(d, 16589 + kLabelIds, "lgLabel_Decoder_Info"), 0, 0);
    // The timeline list lies over the passing list, each under its label. The minimum sizes set
    // the least size of the page, as nothing else here has one.
    auto* timelines = Control<CDMTimelineListBox>(d, 16589);
    timelines->setMinimumSize(560, 120);
    grid->addWidget(timelines, 1, 0);
    grid->addWidget(Control<CZTLStatic>(d, 16590 + kLabelIds, "lgLabel_Passings"), 2, 0);
    auto* passings = Control<CDMPassingListCtrl>(d, 16590);
    passings->setMinimumSize(560, 180);
    grid->addWidget(passings, 3, 0);
}

void BuildTimebase(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Timebase_Selection"));
    auto* grid = new QGridLayout(&d);
    // The group box lies behind the lists, which stay children of the dialog.
    grid->addWidget(Control<QGroupBox>(d, 16639 + kLabelIds, "lgLabel_Settings"), 0, 0, 5, 4);
    // The box covers rows 0 to 4 and columns 0 to 3, while the lists use rows 1 to 3 and columns 1
    // and 2. The minimum sizes of the outer rows and columns keep room for the box's title and a
    // margin within its frame.
    grid->setRowMinimumHeight(0, 14);
    grid->setColumnMinimumWidth(0, 6);
    grid->setColumnMinimumWidth(3, 6);
    // Twice the offset, because 17639 already belongs to the group box; this label gets 18639. The
    // description below does the same, as 17640 is the time zone label.
    grid->addWidget(Control<CZTLStatic>(d, 16639 + 2 * kLabelIds, "lgLabel_Timebase:"), 1, 1);
    auto* timebase = Control<CUTF8ComboBox>(d, CDecoderTimebaseDialog::kTimebaseList);
    timebase->setMinimumWidth(300);
    grid->addWidget(timebase, 1, 2);
    grid->addWidget(Control<CZTLStatic>(d, 16640 + kLabelIds, "lgLabel_Timezone:"), 2, 1);
    grid->addWidget(Control<CUTF8ComboBox>(d, CDecoderTimebaseDialog::kZoneList), 2, 2);
    auto* description = Control<CZTLStatic>(d, 16640 + 2 * kLabelIds, "lgLabel_Timebase_Description");
    description->setWordWrap(true);
    grid->addWidget(description, 3, 1, 1, 2);
    grid->setRowMinimumHeight(4, 6);
    // Row 5 lies below the box, so the buttons stand outside its frame.
    grid->addLayout(DialogOkCancel(d), 5, 0, 1, 4);
}

void BuildConnectGeneralPage(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    auto* actions = Control<CDecoderGeneralActionList>(d, CDecoderGeneralPage::kActions);
    actions->setFixedWidth(230);
    // The action list runs down the left side over all four rows; the other controls share columns
    // 1 and 2.
    grid->addWidget(actions, 0, 0, 4, 1);
    auto* instruction = Control<CZTLStatic>(d, 16565);
    instruction->setWordWrap(true);
    grid->addWidget(instruction, 0, 1, 1, 2);
    auto* decoders = Control<CDMDecoderListBox>(d, CDecoderGeneralPage::kDecoders);
    decoders->setMinimumSize(330, 220);
    grid->addWidget(decoders, 1, 1, 1, 2);
    grid->addWidget(Control<CZTLStatic>(d, 16654, "lgLabel_Enter_IP_Manually"), 2, 1, 1, 2);
    auto* icon = Control<CZTLStatic>(d, 16652);
    icon->setFixedSize(16, 16);
    grid->addWidget(icon, 3, 1);
    grid->addWidget(Control<CZTLStatic>(d, 16651, "lgLabel_Not_Connected_To_N6_Server"), 3, 2);
    // The spare room goes to the text column and to the decoder list's row, so a larger page gives
    // a larger list while the icon keeps its 16 pixels.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);
}

void BuildConnectFinishPage(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    auto* list = Control<CDMConnectListBox>(d, CDecoderFinishPage::kList);
    list->setMinimumSize(540, 110);
    grid->addWidget(list, 0, 0);
    // The list keeps to the top; the empty row below takes the rest of the height.
    grid->setRowStretch(1, 1);
}

// The check pages: the information and transponder (general), or the timeline list over the
// passing list, each list under its label.
void BuildCheckPage(CZTLDialog& d, bool general, const char* listLabel, bool withPassings, bool checkedNote)
{
    auto* grid = new QGridLayout(&d);
    // The general page shares nothing with the list pages below and returns early; the other three
    // arguments are not read for it.
    if (general) {
        // The read-only information text, wrapped in its frame.
        auto* info = Control<CZTLStatic>(d, 16586, "lgLabel_Timeline_Check_Information");
        info->setWordWrap(true);
        info->setFrameShape(QFrame::StyledPanel);
        info->setMargin(6);
        info->setMinimumSize(520, 60);
        grid->addWidget(info, 0, 0, 1, 2);
        grid->addWidget(Control<CZTLStatic>(d, 16542 + kLabelIds, "lgLabel_TransponderNr:"), 1, 0);
        grid->addWidget(Control<CUTF8Edit>(d, CCheckGeneralPage::kTransponder), 1, 1);
        grid->setRowStretch(2, 1);
        return;
    }
    // From here on the rows have fixed numbers: label 0, timelines 1, checked note 2, passings 3
    // and 4. Rows left out stay empty and take no height, so no counter is needed.
    grid->addWidget(Control<CZTLStatic>(d, 16584 + kLabelIds, listLabel), 0, 0);
    auto* timelines = Control<CDMTimelineListBox>(d, 16584);
    timelines->setMinimumSize(540, 120);
    grid->addWidget(timelines, 1, 0, 1, 2);
    // A small picture with its explanation under the list, used on the overview page.
    if (checkedNote) {
        auto* picture = Control<CZTLStatic>(d, 16649);
        picture->SetPng(16650);
        picture->setFixedSize(16, 16);
        grid->addWidget(picture, 2, 0);
        grid->addWidget(Control<CZTLStatic>(d, 16649 + kLabelIds, "lgTimelineChecked"), 2, 1);
    }
    if (withPassings) {
        grid->addWidget(Control<CZTLStatic>(d, 16585 + kLabelIds, "lgLabel_Passings"), 3, 0);
        auto* passings = Control<CDMPassingListCtrl>(d, 16585);
        passings->setMinimumSize(540, 120);
        grid->addWidget(passings, 4, 0, 1, 2);
    }
    grid->setColumnStretch(1, 1);
}

}  // namespace

// Has to run before a dialog asks for one of these templates. Nothing is built here; the builders
// are only handed over.
void RegisterDecoderDialogTemplates()
{
    RegisterDialogTemplate(CDecoderSettingsDialog::kTemplate, BuildSettings);
    RegisterDialogTemplate(CDecoderTimelinePage::kTemplate, BuildTimelinePage);
    RegisterDialogTemplate(CDecoderTimingPage::kTemplate, BuildTimingPage);
    RegisterDialogTemplate(CDecoderNetworkPage::kTemplate, BuildNetworkPage);
    RegisterDialogTemplate(CDecoderDisplayPage::kTemplate, BuildDisplayPage);
    RegisterDialogTemplate(CDecoderPassingPage::kTemplate, BuildPassingPage);
    RegisterDialogTemplate(CDecoderTimebaseDialog::kTemplate, BuildTimebase);
    RegisterDialogTemplate(CDecoderGeneralPage::kTemplate, BuildConnectGeneralPage);
    RegisterDialogTemplate(CDecoderFinishPage::kTemplate, BuildConnectFinishPage);
    // The four check pages share one builder, and a lambda without captures binds the arguments
    // that tell them apart. The overview page has passings and the note, the timeline page
    // passings alone and the finish page neither.
    RegisterDialogTemplate(CCheckGeneralPage::kTemplate,
                           [](CZTLDialog& d) { BuildCheckPage(d, true, "", false, false); });
    RegisterDialogTemplate(CCheckOverviewPage::kTemplate,
                           [](CZTLDialog& d) { BuildCheckPage(d, false, "lgLabel_Timelines", true, true); });
    RegisterDialogTemplate(CCheckTimelinePage::kTemplate,
                           [](CZTLDialog& d) { BuildCheckPage(d, false, "lgLabel_Decoder_Info", true, false); });
    RegisterDialogTemplate(CCheckFinishPage::kTemplate,
                           [](CZTLDialog& d) { BuildCheckPage(d, false, "lgLabel_Timelines", false, false); });
}

}  // namespace ravelo
