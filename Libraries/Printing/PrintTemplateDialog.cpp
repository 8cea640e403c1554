/*
 * Lets the user choose a report template, printer and options, and packs them into a PrintJob for
 * the shared preview. Setup has to come before the dialog opens, since OnInitDialog decides from
 * its values between run mode, where the template is picked from radio buttons, and the use of a
 * name given by the caller. Preview, Save as PDF, Load Template and OK all go through HandOver,
 * which checks the input and builds the job. The list of stored templates arrives separately
 * through OnFileList. The printer list and m_printerSettings run in parallel and share one index.
 */
#include "Libraries/Printing/PrintTemplateDialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Libraries/Printing/PrintPreview.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/SpinButtonCtrl.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLStatic.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/ConversionHelper.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

using D = CPrintTemplateDialog;

constexpr const char* kBlackHeaderSection = "Modules\\PrintPrev\\BlackHeader";
constexpr const char* kDisplayAsSection = "Modules\\PrintPrev\\UseDisplayAs";
// The run type for which OnInitDialog preselects the reduced race report; other types start with
// the reduced qualifying report.
constexpr uint8_t kRaceRun = 2;
// A mask of three bits, 0x04, 0x08 and 0x10. A timeline with one or more of them set does not
// count for lap sections: flags 0x20 pass, 0x24 do not.
constexpr uint8_t kNoLapTimelineFlags = 0x1c;

void BuildTemplateDialog(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Print"));
    auto* column = new QVBoxLayout(&d);
    column->addWidget(DialogControl<CZTLStatic>(d, 1075, "lgLabel_Select_a_Printer"));
    auto* printer = new QHBoxLayout;
    auto* printers = DialogControl<QComboBox>(d, D::kPrinterList);
    printers->setMinimumWidth(260);
    printer->addWidget(printers, 1);
    printer->addWidget(DialogControl<CZTLButton>(d, D::kProperties, "lgButton_Properties"));
    column->addLayout(printer);

    column->addWidget(DialogControl<CZTLStatic>(d, D::kTemplateGroup, "lgLabel_Select_a_Template"));
    auto* choices = new QGridLayout;
    // Each set of radio buttons is exclusive only within itself.
    auto* templates = new QButtonGroup(&d);
    // Counts cells, not grid rows: row / 2 is the grid row and row % 2 the column, which places
    // the choices two abreast.
    int row = 0;
    for (const D::STemplateChoice& choice : D::TemplateChoices()) {
        // Each kind of report under its own label, on a row of its own.
        const auto section = std::find_if(std::begin(D::kSectionLabels), std::end(D::kSectionLabels),
                                          [&choice](const auto& s) { return s.firstChoice == choice.id; });
        if (section != std::end(D::kSectionLabels)) {
            // Moves on to the start of a fresh grid row before the label. After three buttons row
            // is 3, so it becomes 4, the label spans grid row 2, and the next button goes to cell
            // 6, in grid row 3.
            row += row % 2;
            choices->addWidget(DialogControl<CZTLStatic>(d, section->id, section->key), row / 2, 0, 1, 2);
            row += 2;
        }
        auto* radio = DialogControl<QRadioButton>(d, choice.id, choice.caption);
        templates->addButton(radio);
        choices->addWidget(radio, row / 2, row % 2);
        ++row;
    }
    column->addLayout(choices);
    auto* load = new QHBoxLayout;
    load->addWidget(DialogControl<QComboBox>(d, D::kTemplateList), 1);
    load->addWidget(DialogControl<CZTLButton>(d, D::kLoadTemplate, "lgButton_Load_Template"));
    column->addLayout(load);

    column->addWidget(DialogControl<CZTLStatic>(d, 11214, "lgLabel_Options"));
    auto* options = new QGridLayout;
    options->addWidget(DialogControl<QCheckBox>(d, D::kSortByClass, "lgButton_Sort_results_by_Class"), 0, 0);
    // Qt makes radio buttons with the same parent exclude one another, and all of these are
    // children of the dialog. Without the groups, choosing Landscape would clear the choice
    // between All and Selection.
    auto* competitors = new QButtonGroup(&d);
    auto* orientation = new QButtonGroup(&d);
    const struct {
        int id;
        const char* text;
        QButtonGroup* group;
        int row;
        int column;
    } radios[] = {{D::kAll, "lgButton_All", competitors, 1, 0},
                  {D::kSelection, "lgButton_Selection", competitors, 1, 1},
                  {D::kPortrait, "lgLabel_Portrait", orientation, 2, 0},
                  {D::kLandscape, "lgLabel_Landscape", orientation, 2, 1}};
    for (const auto& r : radios) {
        auto* radio = DialogControl<QRadioButton>(d, r.id, r.text);
        r.group->addButton(radio);
        options->addWidget(radio, r.row, r.column);
    }
    options->addWidget(DialogControl<CZTLStatic>(d, 11207, "lgLabel_Number_of_Copies:"), 3, 0);
    auto* copies = new QHBoxLayout;
    auto* edit = DialogControl<CUTF8Edit>(d, D::kCopies);
    // Two characters limit the typed number to 99 at most.
    edit->setMaxLength(2);
    copies->addWidget(edit);
    // The up-down arrows beside the number: one field, as the edit's buddy.
    auto* spin = DialogControl<CSpinButtonCtrl>(d, D::kCopiesSpin);
    spin->SetBuddy(edit);
    spin->SetRange(0, D::kMaximumCopies);
    copies->addWidget(spin);
    copies->addStretch();
    options->addLayout(copies, 3, 1);
    options->addWidget(DialogControl<QCheckBox>(d, D::kBlackHeader, "lgButton_Use_BlackHeader"), 4, 0);
    options->addWidget(DialogControl<QCheckBox>(d, D::kUseDisplayAs, "lgButton_Use_Display_As"), 4, 1);
    options->addWidget(DialogControl<QCheckBox>(d, D::kUseCurrentColumns, "lgLabel_UseCurrentColumns"), 5, 0);
    column->addLayout(options);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(DialogControl<CZTLButton>(d, D::kPreview, "lgButton_Preview"));
    buttons->addWidget(DialogControl<CZTLButton>(d, D::kSaveAsPdf, "lgButton_SaveAsPDF"));
    buttons->addWidget(DialogControl<CZTLButton>(d, IDOK, "lgButton_OK"));
    buttons->addWidget(DialogControl<CZTLButton>(d, IDCANCEL, "lgButton_Cancel"));
    column->addLayout(buttons);
}

// Yields 0 when the parameter is missing or not readable as a number, and callers pass that on as
// the id to look up.
uint32_t UniqueIdOf(const CParameters& parameters)
{
    uint32_t id = 0;
    return parameters.GetUInt("UniqueID", id) ? id : 0;
}

// Case matters here, so callers that must accept either case lower the text first.
bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Takes each char as unsigned, because std::tolower is undefined for negative values, which the
// bytes of UTF-8 text can have.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Counts the track's sections whose entry and exit timelines both exist and carry none of the
// masked flags. The result chooses the lap times template; it is 0 when there is no run or no
// track.
int LapSectionsOf(CBaseRun* run)
{
    CBaseTrack* track = run != nullptr ? run->GetTrack() : nullptr;
    if (track == nullptr)
        return 0;
    auto plain = [track](uint32_t id) {
        const CBaseTimeline* timeline = track->GetTimeline(id);
        return timeline != nullptr && (timeline->m_flags & kNoLapTimelineFlags) == 0;
    };
    int count = 0;
    for (CBaseSection* section = track->GetFirstSection(); section != nullptr; section = track->GetNextSection())
        if (plain(section->m_entryTimelineId) && plain(section->m_exitTimelineId))
            ++count;
    return count;
}

}  // namespace

// The table drives both the layout and the behaviour. Its order sets the place of each button, and
// a section label goes before the entry named as its firstChoice. The two flags say whether
// sorting by class is offered and whether the competitor selection comes from the parameters.
const std::vector<D::STemplateChoice>& CPrintTemplateDialog::TemplateChoices()
{
    static const std::vector<STemplateChoice> choices = {
        {11235, "lgButton_Sorted_on_Laps", "Race.pmt", true, false},
        {11236, "lgButton_Sorted_on_Laps_Reduced", "RaceReduced.pmt", true, false},
        {11229, "lgButton_Official_Race_Report_With_Announcements", "RaceFull.pmt", true, false},
        {11231, "lgButton_Sorted_on_Laps_Landscape", "RaceLandscape.pmt", true, false},
        {11233, "lgButton_Sorted_on_Best_Laptime", "QualifyFull.pmt", true, false},
        {11234, "lgButton_Sorted_on_Best_Laptime_Reduced", "QualifyReduced.pmt", true, false},
        {11230, "lgButton_Sorted_on_Best_Laptime_Landscape", "QualifyLandscape.pmt", true, false},
        {11208, "lgButton_Customized_1", "Customized1.pmt", true, false},
        {11209, "lgButton_Customized_2", "Customized2.pmt", true, false},
        {11224, "lgButton_Lapchart", "Lapchart.pmt", false, false},
        {11225, "lgButton_LapchartLandscape", "LapChartLandscape.pmt", false, false},
        {11227, "lgButton_Laps_of_Competitors", "Laptimes.pmt", false, true},
        {11228, "lgButton_Laps_of_Competitors_Reduced", "LaptimesReduced.pmt", false, true},
        {11226, "lgButton_Laps_of_Competitors_Driver", "LaptimesEx.pmt", false, true},
        {11232, "lgButton_Driver_Result", "QualifyReducedEx.pmt", false, true},
    };
    return choices;
}

CPrintTemplateDialog::CPrintTemplateDialog(CPrintPreview* preview, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_preview(preview)
{
    // Registers the builder once, with the first dialog constructed, so it is there when the
    // dialog is created.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildTemplateDialog);
        return true;
    }();
    (void)registered;
}

// The file list may still be on its way when the dialog goes, so it is removed as an observer to
// keep the reply from reaching a destroyed object.
CPrintTemplateDialog::~CPrintTemplateDialog()
{
    if (m_fileClient != nullptr)
        m_fileClient->RemoveObserver(this);
}

// Stores what OnInitDialog later reads. The result view is kept by id rather than by pointer,
// since the view may close while this dialog is open; the preview looks the id up again when it
// needs it.
void CPrintTemplateDialog::Setup(CRMComm* rmComm, CWFComm* fileClient, const std::string& templateName,
                                 const CParameters& parameters, CTTView* resultSource)
{
    m_rmComm = rmComm;
    m_fileClient = fileClient;
    m_templateName = templateName;
    m_parameters = parameters;
    m_resultSource = resultSource != nullptr ? std::optional<uint32_t>(resultSource->GetId()) : std::nullopt;
}

// Templates by section count exist for 1 to 9: 3 gives Laptimes_sec3.pmt, while 0 or 10 gives the
// plain Laptimes.pmt.
std::string CPrintTemplateDialog::LaptimesTemplate(int lapSections)
{
    if (lapSections < 1 || lapSections > 9)
        return "Laptimes.pmt";
    return "Laptimes_sec" + std::to_string(lapSections) + ".pmt";
}

// Two questions in one number: the base is 1 for names containing Qualify and 0 for the rest, and
// sorting by class adds 2. QualifyFull.pmt by class gives 3, Race.pmt without it 0.
int CPrintTemplateDialog::SortTypeOf(const std::string& templateName, bool byClass)
{
    return Contains(templateName, "Qualify") ? (byClass ? 3 : 1) : (byClass ? 2 : 0);
}

// Joins event, run and template without its extension, so Cup, Heat 1 and RaceFull.pmt give Cup -
// Heat 1 - RaceFull, before characters unfit for a file name are dealt with.
std::string CPrintTemplateDialog::PdfFileName(const std::string& eventName, const std::string& runName,
                                              const std::string& templateName)
{
    // Searching the lowered copy finds .PMT as well. Lowering works byte by byte, so the position
    // is valid in the original name too.
    const size_t cut = Lower(templateName).find(".pmt");
    const std::string stem = cut == std::string::npos ? templateName : templateName.substr(0, cut);
    char buffer[512];
    // The buffer bounds the result to 511 bytes and a terminator; longer names are cut, which can
    // split a UTF-8 character.
    std::snprintf(buffer, sizeof buffer, "%s - %s - %s", eventName.c_str(), runName.c_str(), stem.c_str());
    std::string name(buffer);
    // A cut in the middle of a character would leave half of it.
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80)
        name.pop_back();
    if (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0xC0)
        name.pop_back();
    // MakeValidFileName works in place on a character buffer, so it gets a writable copy with its
    // own terminator.
    std::vector<char> valid(name.begin(), name.end());
    valid.push_back('\0');
    MakeValidFileName(valid.data(), valid.size());
    return valid.data();
}

// Offers and preselects Selection when the parameters carry a filter that is not empty; otherwise
// All is chosen and Selection greyed.
void CPrintTemplateDialog::SetSelectionFromParameters()
{
    std::string filter;
    const bool filtered = m_parameters.GetString("FilterCompetitors", filter) && !filter.empty();
    GetDlgItem(kSelection)->setEnabled(filtered);
    GetDlgItem<QRadioButton>(filtered ? kSelection : kAll)->setChecked(true);
}

// Applies a choice to the template name and to the options that go with it. It serves both clicks
// and the preselection in OnInitDialog; an id outside the table changes nothing.
void CPrintTemplateDialog::ChooseTemplate(int id)
{
    const auto& choices = TemplateChoices();
    const auto found = std::find_if(choices.begin(), choices.end(), [id](const auto& c) { return c.id == id; });
    if (found == choices.end())
        return;
    // Needed for the preselection, where no click has checked the button. setChecked does not emit
    // clicked, so this does not call back into the method.
    GetDlgItem<QRadioButton>(id)->setChecked(true);
    m_templateName = found->name;
    // Replaces the table's name with one that fits the number of lap sections on the run's track.
    if (id == kLaptimes && m_rmComm != nullptr)
        m_templateName = LaptimesTemplate(LapSectionsOf(m_rmComm->GetRun(UniqueIdOf(m_parameters))));
    GetDlgItem(kSortByClass)->setEnabled(found->sortable);
    if (found->selectionFromParameters) {
        SetSelectionFromParameters();
    } else {
        // These templates cover the whole field, and with All checked HandOver drops the
        // competitor filter.
        GetDlgItem<QRadioButton>(kAll)->setChecked(true);
        GetDlgItem(kSelection)->setEnabled(false);
    }
}

// Sets the controls to their starting state, connects them, then fills the printers and asks for
// the template list. Several visibility rules overlap here, and the later ones are meant to win.
bool CPrintTemplateDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_blackHeader = AppProfile().GetProfileInt(kBlackHeaderSection, "BlackHeader", 1);
    GetDlgItem<QCheckBox>(kBlackHeader)->setChecked(m_blackHeader != 0);
    GetDlgItem<QCheckBox>(kUseDisplayAs)
        ->setChecked(AppProfile().GetProfileInt(kDisplayAsSection, "UseDisplayAs", 0) != 0);
    SetControlText(GetDlgItem(kCopies), QStringLiteral("1"));
    GetDlgItem(kSelection)->setEnabled(false);
    GetDlgItem<QRadioButton>(kAll)->setChecked(true);
    // Current columns make sense only with a result view to take them from.
    GetDlgItem(kUseCurrentColumns)->setVisible(m_resultSource.has_value());

    const uint32_t id = UniqueIdOf(m_parameters);
    CBaseRun* run = m_rmComm != nullptr ? m_rmComm->GetRun(id) : nullptr;
    // A template name from the caller turns the choices off even when the run is found. Since this
    // flag implies a run, the preselection below may use the pointer.
    m_runMode = run != nullptr && m_templateName.empty();
    for (const STemplateChoice& choice : TemplateChoices())
        GetDlgItem(choice.id)->setVisible(m_runMode);
    for (const SSectionLabel& section : kSectionLabels)
        GetDlgItem(section.id)->setVisible(m_runMode);
    GetDlgItem(kTemplateGroup)->setVisible(m_runMode);
    const bool driverIds = m_runMode && IsDriverIdMode(m_rmComm);
    // Comes after the two loops above so that this narrower condition has the last word on these
    // controls.
    for (int driverId : {kDriverIdLabel, kDriverLaptimes, kDriverResult})
        GetDlgItem(driverId)->setVisible(driverIds);
    if (!m_runMode)
        SetSelectionFromParameters();
    GetDlgItem(kSortByClass)->setVisible(m_runMode);
    const bool merge = m_rmComm != nullptr && m_rmComm->GetMerge(id) != nullptr;
    GetDlgItem<QRadioButton>(kPortrait)->setChecked(true);
    GetDlgItem(kPortrait)->setVisible(merge);
    GetDlgItem(kLandscape)->setVisible(merge);
    // A merge is printed whole, so the competitor choice goes away and sorting by class comes
    // back, overriding the visibility set just before.
    if (merge) {
        GetDlgItem(kSelection)->setVisible(false);
        GetDlgItem(kAll)->setVisible(false);
        GetDlgItem(kSortByClass)->setVisible(true);
    }
    if (m_runMode)
        ChooseTemplate(run->GetType() == kRaceRun ? kRaceReduced : kQualifyReduced);

    // Connects the template buttons alone; an object name that is not a number, or not in the
    // table, is passed over, and the other buttons are connected one by one below.
    for (QAbstractButton* button : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        bool ok = false;
        const int control = button->objectName().toInt(&ok);
        if (!ok)
            continue;
        const auto& choices = TemplateChoices();
        if (std::any_of(choices.begin(), choices.end(), [control](const auto& c) { return c.id == control; }))
            connect(button, &QAbstractButton::clicked, this, [this, control] { ChooseTemplate(control); });
    }
    connect(GetDlgItem<QCheckBox>(kBlackHeader), &QCheckBox::clicked, this, [this](bool on) {
        // This option is saved at the click, so it survives a cancelled dialog.
        m_blackHeader = on ? 1 : 0;
        AppProfile().WriteProfileInt(kBlackHeaderSection, "BlackHeader", m_blackHeader);
    });
    connect(GetDlgItem<CZTLButton>(kPreview), &QAbstractButton::clicked, this, [this] {
        // When HandOver refuses the input, the dialog stays open with the user's entries as they
        // were.
        if (HandOver(true, false)) {
            AppProfile().WriteProfileInt(kDisplayAsSection, "UseDisplayAs",
                                         GetDlgItem<QCheckBox>(kUseDisplayAs)->isChecked() ? 1 : 0);
            // Cleared so that nothing carries over to a later opening, where a leftover name would
            // switch run mode off.
            m_templateName.clear();
            m_parameters = CParameters();
            EndDialog(IDOK);
        }
    });
    connect(GetDlgItem<CZTLButton>(kSaveAsPdf), &QAbstractButton::clicked, this, [this] {
        if (HandOver(false, true)) {
            m_templateName.clear();
            m_parameters = CParameters();
            EndDialog(IDOK);
        }
    });
    connect(GetDlgItem<CZTLButton>(kLoadTemplate), &QAbstractButton::clicked, this, [this] {
        // The name picked from the list takes the place of the radio choice. With nothing listed
        // the text is empty and HandOver refuses it.
        m_templateName = GetDlgItem<QComboBox>(kTemplateList)->currentText().toStdString();
        if (HandOver(true, false))
            EndDialog(IDOK);
    });
    connect(GetDlgItem<CZTLButton>(kProperties), &QAbstractButton::clicked, this, [this] { ShowProperties(); });
    connect(GetDlgItem<CZTLButton>(IDOK), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(GetDlgItem<CZTLButton>(IDCANCEL), &QAbstractButton::clicked, this, [this] { OnCancel(); });
    // Has to come before the settings are read, as the folder to list depends on the selected
    // printer's paper: code 1 lists Print\Letter.
    FillPrinters();

    const SPrinterSettings settings = CurrentPrinterSettings();
    m_listedFolder = "Print\\" + CPrintPreviewDialog::PaperFolder(settings.paper);
    // The returned number is what OnFileList compares replies with.
    if (m_fileClient != nullptr)
        m_listRequest = m_fileClient->RequestFileList(CPrintDocument::kDataFolder, m_listedFolder, this);
    return true;
}

// Fills the combo box and m_printerSettings in step, one entry each per printer, because the other
// methods use the combo box index to reach the settings. An insertion into one of them alone, or
// sorting the list, would mix up the printers.
void CPrintTemplateDialog::FillPrinters()
{
    auto* list = GetDlgItem<QComboBox>(kPrinterList);
    list->clear();
    m_printerSettings.clear();
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        QPrinter printer(info);
        m_printerSettings.push_back(PageSetup::SettingsOf(printer));
        list->addItem(info.printerName());
    }
    // The PDF printer is no system printer: A4 portrait until its properties say otherwise.
    if (const std::optional<SPdfPrinter> pdf = EnvironmentPdfPrinter();
        pdf && list->findText(Utf8ToQString(pdf->name)) < 0) {
        SPrinterSettings settings;
        settings.printerName = pdf->name;
        m_printerSettings.push_back(settings);
        list->addItem(Utf8ToQString(pdf->name));
    }
    // A default printer that is not in the list leaves the selection as the combo box set it.
    const int index = list->findText(defaultName);
    if (index >= 0)
        list->setCurrentIndex(index);
}

// Returns settings with an empty printer name when nothing is selected; OnOK takes that as having
// no printer.
SPrinterSettings CPrintTemplateDialog::CurrentPrinterSettings() const
{
    const int index = GetDlgItem<QComboBox>(kPrinterList)->currentIndex();
    if (index < 0 || index >= static_cast<int>(m_printerSettings.size()))
        return {};
    return m_printerSettings[static_cast<size_t>(index)];
}

// Accepted settings replace the entry in m_printerSettings, so they hold for jobs handed over from
// this dialog until FillPrinters rebuilds the list. Cancelling the page setup leaves the entry as
// it was.
void CPrintTemplateDialog::ShowProperties()
{
    const int index = GetDlgItem<QComboBox>(kPrinterList)->currentIndex();
    if (index < 0 || index >= static_cast<int>(m_printerSettings.size()))
        return;
    QPrinter printer(QPrinterInfo::printerInfo(QString::fromStdString(m_printerSettings[index].printerName)));
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        m_printerSettings[static_cast<size_t>(index)] = PageSetup::SettingsOf(printer);
}

// Ignores replies to other requests, then lists the files directly in the requested folder. Names
// are lowered for the test, so RACE.PMT is listed too, with its spelling kept.
void CPrintTemplateDialog::OnFileList(uint32_t requestId, const std::vector<SFileEntry>& entries)
{
    if (static_cast<int>(requestId) != m_listRequest)
        return;
    auto* list = GetDlgItem<QComboBox>(kTemplateList);
    list->clear();
    for (const SFileEntry& entry : entries)
        if (entry.isFolder == 0 && entry.depth == 0 && Contains(Lower(entry.name), ".pmt"))
            list->addItem(QString::fromStdString(entry.name));
}

// Builds the job from the controls and passes it on; show asks for a preview, pdf for a file. It
// returns false for a missing template name or a copy count that is not a number from 0 to
// kMaximumCopies, and both checks come before m_parameters is touched, so a refused attempt can be
// repeated.
bool CPrintTemplateDialog::HandOver(bool show, bool pdf)
{
    if (m_templateName.empty())
        return false;
    bool ok = false;
    const int copies = GetControlText(GetDlgItem(kCopies)).toInt(&ok);
    if (!ok || copies > kMaximumCopies || copies < 0)
        return false;
    CBaseRun* run = m_rmComm != nullptr ? m_rmComm->GetRun(UniqueIdOf(m_parameters)) : nullptr;
    std::string name = m_templateName;
    const bool sortable = GetDlgItem(kSortByClass)->isEnabled();
    const bool byClass = GetDlgItem<QCheckBox>(kSortByClass)->isChecked();
    if (sortable) {
        // While the lap chart choice is on offer the sort goes out as the number from SortTypeOf;
        // elsewhere it is the SortByClass text, set only when the box is ticked.
        if (!GetDlgItem(kLapchart)->isHidden())
            m_parameters.SetInt("SortType", SortTypeOf(name, byClass));
        else if (byClass)
            m_parameters.SetString("SortByClass", "1");
        // Landscape versions are told apart by an L in front: Merge.pmt becomes LMerge.pmt. The
        // sort type above is worked out from the name without it.
        if (GetDlgItem<QRadioButton>(kLandscape)->isChecked())
            name = "L" + name;
    }
    // Removing the filter has a second effect: the preview binds a job to the open result view
    // only when this parameter is absent.
    if (!GetDlgItem<QRadioButton>(kSelection)->isChecked())
        m_parameters.Remove("FilterCompetitors");
    PrintJob job;
    job.templateName = name;
    job.parameters = m_parameters;
    job.printerSettings = CurrentPrinterSettings();
    job.printerName = job.printerSettings.printerName;
    job.saveAsPdf = pdf ? 1 : 0;
    job.copies = std::clamp(GetDlgItem<CSpinButtonCtrl>(kCopiesSpin)->GetPos(), 0, kMaximumCopies);
    job.blackHeader = m_blackHeader;
    // Decides whether the printout follows the open result view. Current columns take the view
    // with its columns; otherwise the view is used for its results unless sorting by class or a
    // Merge template asks for another arrangement, and then the job carries no source.
    if (GetDlgItem<QCheckBox>(kUseCurrentColumns)->isChecked()) {
        job.resultSource = m_resultSource;
        job.useCurrentColumns = 1;
    } else if (!byClass && !Contains(name, "Merge")) {
        job.resultSource = m_resultSource;
    }
    if (run != nullptr)
        job.pdfFileName =
            PdfFileName(run->GetEvent() != nullptr ? run->GetEvent()->GetName() : std::string(), run->GetName(), name);
    m_lastJob = job;
    ++m_handedJobs;
    // Without a preview the job is still recorded in m_lastJob and counted, and the call succeeds.
    if (m_preview != nullptr)
        m_preview->PrintWithTemplate(job, show);
    return true;
}

// Prints directly, without a preview. The template name and parameters are cleared before closing,
// as after the other ways out.
void CPrintTemplateDialog::OnOK()
{
    // Printing needs a printer: say so, and leave the dialog open for Save as PDF or Cancel.
    if (CurrentPrinterSettings().printerName.empty()) {
        platform::ShowMessageBox(this, TranslateKey("lgMsgWarning_Printer_Not_Found"), "", MB_OK | MB_ICONWARNING);
        return;
    }
    if (HandOver(false, false))
        AppProfile().WriteProfileInt(kDisplayAsSection, "UseDisplayAs",
                                     GetDlgItem<QCheckBox>(kUseDisplayAs)->isChecked() ? 1 : 0);
    m_templateName.clear();
    m_parameters = CParameters();
    EndDialog(IDOK);
}

// Forgets the template name and parameters, so the next opening depends on a new Setup.
void CPrintTemplateDialog::OnCancel()
{
    m_templateName.clear();
    m_parameters = CParameters();
    EndDialog(IDCANCEL);
}

}  // namespace ravelo
