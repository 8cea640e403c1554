/*
 * Runs the wizard that sets up a track or edits its settings. The pages share one
 * CTrackConfigurationItem: each loads its controls from it or from the data store, and Validate
 * writes the input back when the page is left. The layout picked on the second page feeds the
 * section and finish pages, which refill themselves on activation. An edit-only wizard has the
 * first page alone and applies the settings there; otherwise the finish page commits the item. The
 * page templates at the top create the controls that the page classes later fetch by id.
 */
#include "Libraries/SetupPage/TimelineWizardDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "Libraries/DecoderPage/widgets/DMTrackOverview.h"
#include "Libraries/SetupPage/ResultManagerRequests.h"
#include "Libraries/SetupPage/SetupPageTexts.h"
#include "console/controls/DecimalText.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8ComboBoxEx.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/Data.h"
#include "framework/data/Track.h"

namespace ravelo {

namespace {

constexpr uint32_t kRefusalStyle = MB_OK | MB_ICONERROR | 0x40000;  // topmost
constexpr uint32_t kQuestionStyle = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | 0x40000;
constexpr uint32_t kWarningStyle = MB_OK | MB_ICONWARNING | 0x40000;
constexpr unsigned kTimelinePictures = 13677;

QString Text(const char* key) { return QString::fromStdString(SetupPageText(key)); }

QString Printed(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return QString::fromLatin1(text);
}

// A whole number as typed; what does not read as one is 0, and below 0 becomes 0.
int32_t NonNegative(const QString& text)
{
    // Reading stops at the first character that is not a digit, so "12x" gives 12. The upper bound
    // matters where long is wider than 32 bits.
    const long value = std::strtol(text.toStdString().c_str(), nullptr, 10);
    return value < 0 ? 0 : static_cast<int32_t>(std::min<long>(value, INT32_MAX));
}

// A width of 0 hides the column but keeps it, so a row can carry data in it that the user does not
// see. A key starting with # is used as the heading itself and is not looked up as a text.
QTreeWidget* MakeList(CZTLDialog& d, int id, const std::vector<std::pair<const char*, int>>& columns)
{
    auto* list = DialogControl<QTreeWidget>(d, id);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setColumnCount(static_cast<int>(columns.size()));
    QStringList headers;
    for (const auto& [key, width] : columns)
        headers << (key[0] == '#' ? QString("#") : Text(key));
    list->setHeaderLabels(headers);
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        list->setColumnWidth(c, columns[static_cast<size_t>(c)].second);
        list->setColumnHidden(c, columns[static_cast<size_t>(c)].second == 0);
    }
    return list;
}

// The timeline names of a section of the layout: entry, exit; empty when absent.
std::string TimelineName(const CTrackDefinition& layout, uint32_t id)
{
    // An id the layout does not know gives an empty cell and not an error.
    const CModifyTimeline* t = layout.FindTimeline(id);
    return t != nullptr ? t->m_name : std::string();
}

void BuildTrackPage(CZTLDialog& d)
{
    using P = CTimelineTrackPage;
    auto* grid = new QGridLayout(&d);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Track_Name"), 0, 0);
    grid->addWidget(DialogControl<QLineEdit>(d, P::kName), 0, 1, 1, 2);
    grid->addWidget(DialogControl<CUTF8Static>(d, P::kVenueLabel, "lgLabel_Venue"), 1, 0);
    grid->addWidget(DialogControl<QLineEdit>(d, P::kVenue), 1, 1, 1, 2);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Length"), 2, 0);
    grid->addWidget(DialogControl<QLineEdit>(d, P::kLength), 2, 1);
    grid->addWidget(DialogControl<CUTF8ComboBox>(d, P::kUnit), 2, 2);
    auto* note = DialogControl<CUTF8Static>(d, P::kNote, "lgLabel_RequiredForDisplayingTheSpeed");
    if (g_pUITheme != nullptr)
        note->setFont(g_pUITheme->m_pFontBold);
    note->setWordWrap(true);
    grid->addWidget(note, 3, 1, 1, 2);
    // The box stays hidden but still carries the direction: OnConfigurationChanged sets it from
    // the item and Validate reads it back.
    auto* direction = DialogControl<QCheckBox>(d, P::kDirection, "lgButton_Direction_Clock_Wise");
    direction->hide();
    grid->addWidget(direction, 4, 1, 1, 2);
    grid->addWidget(DialogControl<QCheckBox>(d, P::kUsePhotocells, "lgButton_UsePhotoCells"), 5, 0, 1, 3);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Photocell_Timeout"), 6, 0);
    grid->addWidget(DialogControl<QLineEdit>(d, P::kTimeout), 6, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Photocell_Separation"), 7, 0);
    grid->addWidget(DialogControl<QLineEdit>(d, P::kSeparation), 7, 1);
    grid->addWidget(DialogControl<QPushButton>(d, P::kDefault, "lgButton_Default"), 7, 2);
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(1, 1);
}

void BuildLayoutPage(CZTLDialog& d)
{
    using P = CTimelineGeneralPage;
    // OnInitDialog appends the track picture to this layout and finds it by its type, so it has to
    // remain a vertical box.
    auto* column = new QVBoxLayout(&d);
    auto* label = DialogControl<CUTF8Static>(d, P::kSelectLabel, "lgLabel_Select_TrackLayout");
    label->hide();
    column->addWidget(label);
    auto* row = new QHBoxLayout();
    row->addWidget(DialogControl<CUTF8ComboBoxEx>(d, P::kList), 1);
    row->addWidget(DialogControl<QPushButton>(d, P::kDirectionButton, "lgButton_ShowCounterClockwiseTracks"));
    column->addLayout(row);
}

void BuildSectionPage(CZTLDialog& d)
{
    using P = CTimelineSectionPage;
    auto* column = new QVBoxLayout(&d);
    // Columns 4 and 7 have no width. They hold the letters A to C for the section's type and
    // display, which ShowRow and StoreRow exchange with the two combo boxes.
    column->addWidget(MakeList(d, P::kList,
                               {{"#", 25},
                                {"lgLabel_Short_Name", 70},
                                {"lgLabel_Name", 100},
                                {"lgLabel_Length", 100},
                                {"lgLabel_Type", 0},
                                {"lgLabel_Entry_Timeline", 90},
                                {"lgLabel_Exit_Timeline", 80},
                                {"lgLabel_Type", 0}}),
                      1);
    auto* grid = new QGridLayout();
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Name"), 0, 0);
    grid->addWidget(DialogControl<QLineEdit>(d, P::kName), 0, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Short_Name"), 0, 2);
    grid->addWidget(DialogControl<QLineEdit>(d, P::kShortName), 0, 3);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Length"), 1, 0);
    grid->addWidget(DialogControl<QLineEdit>(d, P::kLength), 1, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, P::kUnit), 1, 2);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Type"), 2, 0);
    grid->addWidget(DialogControl<CUTF8ComboBox>(d, P::kExtra), 2, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Show"), 2, 2);
    grid->addWidget(DialogControl<CUTF8ComboBox>(d, P::kDisplay), 2, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    column->addLayout(grid);
}

void BuildFinishPage(CZTLDialog& d)
{
    using P = CTimelineFinishPage;
    auto* column = new QVBoxLayout(&d);
    column->addWidget(MakeList(d, P::kTimelines, {{"#", 25}, {"lgLabel_Short_Name", 80}, {"lgLabel_Name", 200}}), 1);
    column->addWidget(MakeList(d, P::kSections,
                               {{"#", 25},
                                {"lgLabel_Short_Name", 70},
                                {"lgLabel_Name", 100},
                                {"lgLabel_Entry_Timeline", 140},
                                {"lgLabel_Exit_Timeline", 140}}),
                      1);
}

void BuildCreatePage(CZTLDialog& d)
{
    // The page has no controls, just its title and subtitle.
    auto* column = new QVBoxLayout(&d);
    column->addStretch(1);
}

// The comma expression registers the templates while the program's static objects are set up, so
// that the pages can be created by template id later. The final true merely gives the constant a
// value.
const bool kRegistered = (RegisterDialogTemplate(CTimelineTrackPage::kTemplateId, BuildTrackPage),
                          RegisterDialogTemplate(CTimelineGeneralPage::kTemplateId, BuildLayoutPage),
                          RegisterDialogTemplate(CTimelineSectionPage::kTemplateId, BuildSectionPage),
                          RegisterDialogTemplate(CTimelineFinishPage::kTemplateId, BuildFinishPage),
                          RegisterDialogTemplate(CTimelineCreatePage::kTemplateId, BuildCreatePage), true);

// A negative id stands for no track and gives null, as do a missing data store and a track object
// that is not a CTrack.
CTrack* FindTrack(CData* data, int32_t id)
{
    return data != nullptr && id >= 0 ? dynamic_cast<CTrack*>(data->GetTrack(static_cast<unsigned>(id))) : nullptr;
}

}  // namespace

// --- Track details ---------------------------------------------------------------------------

CTimelineTrackPage::CTimelineTrackPage(CData* data, CTrackConfigurationItem* item, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_data(data), m_item(item)
{
    (void)kRegistered;
    // Registering lets the item call OnConfigurationChanged on this page, also when another page
    // caused the change.
    m_item->AddCallback(this);
}

bool CTimelineTrackPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    GetDlgItem<QLineEdit>(kName)->setMaxLength(30);
    GetDlgItem<QLineEdit>(kVenue)->setMaxLength(6);
    GetDlgItem<QLineEdit>(kLength)->setMaxLength(10);
    GetDlgItem<QLineEdit>(kTimeout)->setMaxLength(4);
    GetDlgItem<QLineEdit>(kSeparation)->setMaxLength(3);
    auto* unit = GetDlgItem<CUTF8ComboBox>(kUnit);
    unit->AddString(Text("lgCombo_Km"));
    unit->AddString(Text("lgCombo_Miles"));

    // The values come from the track being edited, or from the template track for a new one. With
    // neither, source stays null and defaults are used below.
    CTrack* source = FindTrack(m_data, m_item->GetTrackId());
    if (source == nullptr)
        source = FindTrack(m_data, m_item->GetTemplateTrackId());
    // Length and unit have a further fallback, a template track from the data store. The loop does
    // not stop at the first match, so the last template walked supplies them.
    const CBaseTrack* lengthFrom = source;
    if (lengthFrom == nullptr && m_data != nullptr)
        for (CBaseTrack* t = m_data->GetFirstTrack(); t != nullptr; t = m_data->GetNextTrack())
            if (t->IsTemplate())
                lengthFrom = t;
    GetDlgItem<QLineEdit>(kName)->setText(source != nullptr ? QString::fromStdString(source->m_name)
                                                            : Text("lgLabel_New_Track"));
    if (source != nullptr)
        GetDlgItem<QLineEdit>(kVenue)->setText(QString::fromStdString(source->m_venue));
    if (lengthFrom != nullptr) {
        GetDlgItem<QLineEdit>(kLength)->setText(Printed("%0.5lf", lengthFrom->m_length));
        unit->SetCurSel(lengthFrom->IsMiles() ? 1 : 0);
    }
    // A stored timeout of 0 means that photocells are off. The field then shows 2000 with the box
    // unticked, so ticking it starts from a usable value; a stored 1500 shows 1500 with the box
    // ticked.
    const uint32_t separation = source != nullptr ? source->m_photocellSeparation : 100;
    const uint32_t timeout = source != nullptr ? source->m_photocellTimeout : 0;
    GetDlgItem<QLineEdit>(kSeparation)->setText(QString::number(separation));
    GetDlgItem<QLineEdit>(kTimeout)->setText(QString::number(timeout == 0 ? 2000 : timeout));
    auto* use = GetDlgItem<QCheckBox>(kUsePhotocells);
    use->setChecked(timeout != 0);
    // Called by hand because the toggled signal is connected after the box got its state, and
    // setting an unchanged state would send no signal anyway.
    EnablePhotocells();
    QObject::connect(use, &QCheckBox::toggled, this, [this] { EnablePhotocells(); });
    QObject::connect(GetDlgItem<QPushButton>(kDefault), &QPushButton::clicked, this, [this] {
        GetDlgItem<QLineEdit>(kTimeout)->setText("2000");
        GetDlgItem<QLineEdit>(kSeparation)->setText("100");
    });
    // CanGoNext depends on the name, so the wizard's buttons are updated with each change of the
    // text.
    QObject::connect(GetDlgItem<QLineEdit>(kName), &QLineEdit::textChanged, this, [this] {
        if (m_pWizard != nullptr)
            m_pWizard->UpdateButtons();
    });
    OnConfigurationChanged();
    return true;
}

void CTimelineTrackPage::EnablePhotocells()
{
    const bool on = GetDlgItem<QCheckBox>(kUsePhotocells)->isChecked();
    for (const int id : {kTimeout, kSeparation, kDefault})
        GetDlgItem(id)->setEnabled(on);
}

void CTimelineTrackPage::Activate(bool active)
{
    if (!active)
        return;
    auto* name = GetDlgItem<QLineEdit>(kName);
    name->setFocus();
    name->selectAll();
}

bool CTimelineTrackPage::CanGoNext() { return !GetDlgItem<QLineEdit>(kName)->text().isEmpty(); }

// Moves the input into the item. The length is checked after name and venue are stored, so a
// refusal leaves those two updated and the rest as it was; the next attempt writes them again.
bool CTimelineTrackPage::Validate()
{
    m_item->m_name = GetDlgItem<QLineEdit>(kName)->text().toStdString();
    m_item->m_venue = GetDlgItem<QLineEdit>(kVenue)->text().toStdString();
    // The speeds are computed from the length: what is not a length is refused, not read as 0.
    const QString length = GetDlgItem<QLineEdit>(kLength)->text();
    const std::optional<double> value = length.trimmed().isEmpty() ? 0.0 : ReadDecimalText(length);
    // An empty field counts as 0 and is accepted, while unreadable text and negative numbers keep
    // the user on the page.
    if (!value || *value < 0) {
        MessageBoxUTF8(SetupPageText("lgMsgGeneral_Track_Length_Not_A_Number").c_str(),
                       SetupPageText("lgTitle_Length_Required").c_str(), kWarningStyle);
        GetDlgItem<QLineEdit>(kLength)->setFocus();
        GetDlgItem<QLineEdit>(kLength)->selectAll();
        return false;
    }
    m_item->m_length = *value;
    // The unit is recognised by the displayed text, so the same text key has to be used here and
    // where the box is filled.
    m_item->m_miles = GetDlgItem<CUTF8ComboBox>(kUnit)->currentText() == Text("lgCombo_Miles");
    m_item->m_photocellSeparation = NonNegative(GetDlgItem<QLineEdit>(kSeparation)->text());
    // An unticked box is stored as timeout 0, the value OnInitDialog reads back as off. The
    // separation is kept in either case.
    m_item->m_photocellTimeout =
        GetDlgItem<QCheckBox>(kUsePhotocells)->isChecked() ? NonNegative(GetDlgItem<QLineEdit>(kTimeout)->text()) : 0;
    // Direction 1 is clockwise and 2 counterclockwise throughout the wizard.
    m_item->SetDirection(GetDlgItem<QCheckBox>(kDirection)->isChecked() ? 1 : 2);
    // An edit-only wizard has no finish page to commit the item, so the settings are applied here.
    if (m_item->IsEditOnly())
        m_item->ApplySettings();
    return true;
}

void CTimelineTrackPage::OnConfigurationChanged()
{
    // The item may report a change while the control does not exist, hence the test.
    if (auto* direction = GetDlgItem<QCheckBox>(kDirection))
        direction->setChecked(m_item->GetDirection() == 1);
}

std::string CTimelineTrackPage::GetTitle() { return SetupPageText("lgLabel_Track_Edit_General"); }
std::string CTimelineTrackPage::GetSubtitle() { return SetupPageText("lgLabel_Track_General_Special"); }

// --- Layout ----------------------------------------------------------------------------------

CTimelineGeneralPage::CTimelineGeneralPage(CWFComm* files, CData* data, CTrackConfigurationItem* item, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_files(files), m_data(data), m_item(item)
{
    m_item->AddCallback(this);
}

bool CTimelineGeneralPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    // The picture is not part of the template, so it is created here and belongs to the page as
    // its Qt parent.
    m_overview = new CDMTrackOverview(0, this);
    m_overview->setObjectName(QString::number(kOverview));
    m_overview->setWindowTitle("Track Overview");
    m_overview->SetTrack(m_files, nullptr, m_data, false);
    if (auto* column = qobject_cast<QVBoxLayout*>(layout())) {
        column->addSpacing(5);
        column->addWidget(m_overview, 1);
    }
    auto* list = GetDlgItem<CUTF8ComboBoxEx>(kList);
    list->SetDroppedWidth(width());
    // The activated signal comes from a choice by the user and not from SetCurSel, so restoring a
    // row does not call OnSelectionChanged again.
    QObject::connect(list, qOverload<int>(&QComboBox::activated), this, [this](int row) { OnSelectionChanged(row); });
    QObject::connect(GetDlgItem<QPushButton>(kDirectionButton), &QPushButton::clicked, this,
                     [this] { OnDirectionButton(); });
    return true;
}

void CTimelineGeneralPage::Activate(bool active)
{
    if (active)
        Fill(m_item->GetDirection());
}

void CTimelineGeneralPage::OnConfigurationChanged() { Fill(m_item->GetDirection()); }

// Rebuilds the list for one direction, with a heading row above each run of layouts that have the
// same number of timelines. It then selects a row, passes that layout to the item, and updates the
// preview and the buttons. The direction is a parameter, as the user may look at the other
// direction without the item's own direction changing.
void CTimelineGeneralPage::Fill(int32_t direction)
{
    auto* list = GetDlgItem<CUTF8ComboBoxEx>(kList);
    if (list == nullptr)
        return;
    // While this is set OnSelectionChanged ignores calls, as rows come and go during the rebuild.
    m_filling = true;
    m_shownDirection = direction;
    GetDlgItem<QPushButton>(kDirectionButton)
        ->setText(Text(direction == 2 ? "lgButton_ShowClockwiseTracks" : "lgButton_ShowCounterClockwiseTracks"));
    list->clear();
    int group = -1;
    int selected = -1;
    const auto& layouts = m_item->GetLayouts();
    for (size_t i = 0; i < layouts.size(); ++i) {
        CTrackDefinition* layout = layouts[i].get();
        // A layout with direction 0 fits both directions and is listed in either.
        if (layout->GetDirection() != 0 && layout->GetDirection() != direction)
            continue;
        const int n = layout->GetTimelineCount();
        // A heading is added when the count differs from that of the layout listed before. Counts
        // 1, 1, 3 give the rows heading, layout, layout, heading, layout; layouts with equal
        // counts share a heading only when they are neighbours.
        if (n != group) {
            group = n;
            const std::string heading =
                std::to_string(n) + " " + SetupPageText(n < 2 ? "lgLabel_Timeline" : "lgLabel_Timelines");
            // The last argument is the row's data: -1 marks a heading, while a layout row carries
            // its index in GetLayouts.
            list->InsertItemUTF8(-1, heading.c_str(), -1, -1, 0, -1);
        }
        const std::string name = layout->GetName().empty() ? layout->GetFile() : layout->GetName();
        const int row = list->InsertItemUTF8(-1, name.c_str(), -1, -1, 2, static_cast<int64_t>(i));
        if (layout == m_item->GetSelectedLayout())
            selected = row;
    }
    // Row 0 is a heading whenever the list has rows, so row 1 is the first layout. It is taken
    // when the item's layout is not among those listed.
    if (selected < 0 && list->count() >= 2)
        selected = 1;
    list->SetCurSel(selected);
    m_filling = false;
    // The selected row is passed to the item here because selecting it by code does not go through
    // OnSelectionChanged. With an empty list the item keeps its layout.
    if (selected >= 0) {
        const int64_t index = list->itemData(selected).toLongLong();
        if (index >= 0 && index < static_cast<int64_t>(layouts.size()))
            m_item->SelectLayout(layouts[static_cast<size_t>(index)].get());
    }
    Preview(m_item->GetSelectedLayout());
    if (m_pWizard != nullptr)
        m_pWizard->UpdateButtons();
}

// Finds the row by comparing layout pointers through the stored index, since headings make row
// numbers and layout indexes differ. The result is -1 when the chosen layout is not listed.
int CTimelineGeneralPage::RowOfSelected() const
{
    auto* list = GetDlgItem<CUTF8ComboBoxEx>(kList);
    const auto& layouts = m_item->GetLayouts();
    for (int row = 0; row < list->count(); ++row) {
        const int64_t index = list->itemData(row).toLongLong();
        if (index >= 0 && index < static_cast<int64_t>(layouts.size()) &&
            layouts[static_cast<size_t>(index)].get() == m_item->GetSelectedLayout())
            return row;
    }
    return -1;
}

// The button toggles what is shown, starting from the last filled direction, and leaves the item's
// direction alone.
void CTimelineGeneralPage::OnDirectionButton() { Fill(m_shownDirection == 2 ? 1 : 2); }

void CTimelineGeneralPage::OnSelectionChanged(int row)
{
    if (m_filling)
        return;
    auto* list = GetDlgItem<CUTF8ComboBoxEx>(kList);
    CTrack* track = FindTrack(m_data, m_item->GetTrackId());
    const CBaseRun* active = m_data != nullptr ? m_data->GetActiveRun() : nullptr;
    // The layout of a track that the active run uses must not change under it. The box has already
    // moved to the new row by now, so it is set back to the item's layout.
    if (track != nullptr && active != nullptr && active->GetTrack() == track) {
        MessageBoxUTF8(SetupPageText("lgMsgGeneral_Change_Track_Configuration_Error").c_str(),
                       SetupPageText("lgTitle_Change_Track_Configuration").c_str(), kRefusalStyle);
        list->SetCurSel(RowOfSelected());
        return;
    }
    // A row of -1 is turned into index -1 and so takes the same way back as a heading.
    const int64_t index = row >= 0 ? list->itemData(row).toLongLong() : -1;
    const auto& layouts = m_item->GetLayouts();
    if (index < 0 || index >= static_cast<int64_t>(layouts.size())) {
        // A group row is no layout: back to the current one.
        list->SetCurSel(RowOfSelected());
        return;
    }
    m_item->SelectLayout(layouts[static_cast<size_t>(index)].get());
    Preview(m_item->GetSelectedLayout());
    if (m_pWizard != nullptr)
        m_pWizard->UpdateButtons();
}

void CTimelineGeneralPage::Preview(CTrackDefinition* layout)
{
    if (m_overview == nullptr)
        return;
    // The picture is shown even without a layout, then with an empty name, so the previous one
    // does not stay on screen.
    m_overview->ShowPicture(layout != nullptr ? layout->GetPicture() : std::string());
    if (layout == nullptr)
        return;
    for (int i = 0; i < layout->GetTimelineCount(); ++i) {
        // The first call starts the layout's timeline cursor and the later ones move it on; the
        // count limits the walk.
        const CModifyTimeline* t = i == 0 ? layout->GetFirstTimeline() : layout->GetNextTimeline();
        if (t != nullptr)
            m_overview->AddItem(*t);
    }
}

// The user can go on once the item's layout is among the rows, which is not so when the list is
// empty.
bool CTimelineGeneralPage::CanGoNext() { return RowOfSelected() >= 0; }

bool CTimelineGeneralPage::Validate()
{
    // The question appears only if the new layout affects existing results. The wizard can be
    // closed from outside while the question is open, so a Yes counts only if that has not
    // happened.
    if (!m_item->LayoutChangeAffectsResults())
        return true;
    return MessageBoxUTF8(SetupPageText("lgMsgGeneral_Change_Track_Configuration").c_str(),
                          SetupPageText("lgTitle_Change_Track_Configuration").c_str(), kQuestionStyle) == IDYES &&
           !IsClosedFromOutside();
}

std::string CTimelineGeneralPage::GetTitle() { return SetupPageText("lgLabel_TrackConfiguration_General"); }
std::string CTimelineGeneralPage::GetSubtitle() { return SetupPageText("lgLabel_TrackConfiguration_General_Special"); }

// --- Sections --------------------------------------------------------------------------------

CTimelineSectionPage::CTimelineSectionPage(CData* data, CTrackConfigurationItem* item, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_data(data), m_item(item)
{
}

QTreeWidget* CTimelineSectionPage::List() const { return GetDlgItem<QTreeWidget>(kList); }

bool CTimelineSectionPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    GetDlgItem<QLineEdit>(kName)->setMaxLength(30);
    GetDlgItem<QLineEdit>(kShortName)->setMaxLength(5);
    GetDlgItem<QLineEdit>(kLength)->setMaxLength(10);
    auto* extra = GetDlgItem<CUTF8ComboBox>(kExtra);
    // The order of the entries is the meaning of the letters: index 0 is A, 1 is B and 2 is C.
    // FillList and Validate rely on the same order for both boxes.
    for (const char* key : {"lgCombo_None", "lgCombo_BestSection", "lgCombo_PitSection"})
        extra->AddString(Text(key));
    auto* display = GetDlgItem<CUTF8ComboBox>(kDisplay);
    for (const char* key : {"lgCombo_Time", "lgCombo_Speed", "lgCombo_TimeSpeed"})
        display->AddString(Text(key));
    // Changing the row loads the fields, and editing a field stores into the row. The line edits
    // use textEdited, which ignores changes made by code; the combo boxes have no such distinction
    // here, so m_loading covers them.
    QObject::connect(List(), &QTreeWidget::itemSelectionChanged, this, [this] { ShowRow(); });
    for (const int id : {kName, kShortName, kLength})
        QObject::connect(GetDlgItem<QLineEdit>(id), &QLineEdit::textEdited, this, [this] { StoreRow(); });
    for (const int id : {kExtra, kDisplay})
        QObject::connect(GetDlgItem<QComboBox>(id), qOverload<int>(&QComboBox::currentIndexChanged), this,
                         [this] { StoreRow(); });
    return true;
}

// Without a layout, or with one that has no sections, there is nothing to edit and the wizard
// passes over the page.
bool CTimelineSectionPage::IsSkipped()
{
    const CTrackDefinition* layout = m_item->GetSelectedLayout();
    return layout == nullptr || layout->GetSectionCount() == 0;
}

void CTimelineSectionPage::Activate(bool active)
{
    if (!active)
        return;
    FillList();
    if (List()->topLevelItemCount() > 0)
        List()->setCurrentItem(List()->topLevelItem(0));
    // Called once more by hand, because an empty list selects nothing and the fields would
    // otherwise keep their old contents and stay enabled.
    ShowRow();
}

// Turns the sections of the chosen layout into rows. Row i stands for section i, which Validate
// relies on when it writes back.
void CTimelineSectionPage::FillList()
{
    GetDlgItem<CUTF8Static>(kUnit)->setText(Text(m_item->m_miles ? "lgCombo_Miles" : "lgCombo_Km"));
    QTreeWidget* list = List();
    list->clear();
    CTrackDefinition* layout = m_item->GetSelectedLayout();
    if (layout == nullptr)
        return;
    std::string display;
    for (int i = 0; i < layout->GetSectionCount(); ++i) {
        const CModifySection& s = *layout->GetSectionAt(i);
        // Each pair of flags becomes one letter, and the first test wins: a section with both the
        // pit stop and the best lap flag gets C. Validate turns the letter back into at most one
        // of the two flags.
        const char extra = (s.m_flags & CBaseSection::kFlagPitStop) != 0   ? 'C'
                           : (s.m_flags & CBaseSection::kFlagBestLap) != 0 ? 'B'
                                                                           : 'A';
        const char shown = (s.m_flags & CBaseSection::kFlagSpeedTrap) != 0   ? 'B'
                           : (s.m_flags & CBaseSection::kFlagWithTrack) != 0 ? 'C'
                                                                             : 'A';
        display += shown;
        auto* row = new QTreeWidgetItem(list);
        row->setText(1, QString::fromStdString(s.m_shortName));
        row->setText(2, QString::fromStdString(s.m_name));
        row->setText(3, s.m_length == 0 ? Printed("%0.5lf", 0.0) : Printed("%g", s.m_length));
        row->setText(4, QString(QChar(extra)));
        row->setText(5, QString::fromStdString(TimelineName(*layout, s.m_entryTimelineId)));
        row->setText(6, QString::fromStdString(TimelineName(*layout, s.m_exitTimelineId)));
        row->setText(7, QString(QChar(shown)));
    }
    // The display letters of the first fill are kept, such as "AAB" for three sections. Later
    // activations leave them alone, so Validate compares with what the user saw first.
    if (m_firstDisplay.empty())
        m_firstDisplay = display;
}

void CTimelineSectionPage::ShowRow()
{
    // Setting a combo box sends its change signal, which leads to StoreRow. Without this mark,
    // loading the type would write the display choice of the previous row into the new one before
    // its own had been read.
    m_loading = true;
    QTreeWidgetItem* row = List()->currentItem();
    auto* extra = GetDlgItem<QComboBox>(kExtra);
    auto* display = GetDlgItem<QComboBox>(kDisplay);
    if (row == nullptr) {
        for (const int id : {kName, kShortName, kLength})
            GetDlgItem<QLineEdit>(id)->clear();
        extra->setCurrentIndex(0);
    } else {
        GetDlgItem<QLineEdit>(kShortName)->setText(row->text(1));
        GetDlgItem<QLineEdit>(kName)->setText(row->text(2));
        GetDlgItem<QLineEdit>(kLength)->setText(row->text(3));
        // The letter gives the index by its distance from A, so C selects entry 2.
        extra->setCurrentIndex(row->text(4).at(0).toLatin1() - 'A');
        display->setCurrentIndex(row->text(7).at(0).toLatin1() - 'A');
    }
    // With no current row the fields are disabled, as StoreRow would have nowhere to put the
    // input.
    for (const int id : {kName, kShortName, kLength, kExtra, kDisplay})
        GetDlgItem(id)->setEnabled(row != nullptr);
    m_loading = false;
}

void CTimelineSectionPage::StoreRow()
{
    QTreeWidgetItem* row = List()->currentItem();
    // Input goes into the row and not yet into the layout, so Validate stays the one place where
    // the page changes sections.
    if (m_loading || row == nullptr)
        return;
    row->setText(1, GetDlgItem<QLineEdit>(kShortName)->text());
    row->setText(2, GetDlgItem<QLineEdit>(kName)->text());
    row->setText(3, GetDlgItem<QLineEdit>(kLength)->text());
    // A combo box without a selection reports -1, which is raised to 0 and stored as A.
    row->setText(4, QString(QChar('A' + std::max(0, GetDlgItem<QComboBox>(kExtra)->currentIndex()))));
    row->setText(7, QString(QChar('A' + std::max(0, GetDlgItem<QComboBox>(kDisplay)->currentIndex()))));
}

// Writes the rows into the sections of the chosen layout and stops at the first length it refuses.
// Rows before that one are already written by then; a later attempt starts again from the first
// row and overwrites them.
bool CTimelineSectionPage::Validate()
{
    CTrackDefinition* layout = m_item->GetSelectedLayout();
    if (layout == nullptr)
        return true;
    std::string display;
    // Both counts limit the loop, so a row without a matching section is not written.
    for (int i = 0; i < List()->topLevelItemCount() && i < layout->GetSectionCount(); ++i) {
        const QTreeWidgetItem* row = List()->topLevelItem(i);
        CModifySection& s = *layout->GetSectionAt(i);
        s.m_name = row->text(2).toStdString();
        s.m_shortName = row->text(1).toStdString();
        const char shown = row->text(7).at(0).toLatin1();
        display += shown;
        // Both display flags are cleared before one is set, so they exclude each other and the
        // remaining bits keep their values. Letter A leaves both clear.
        s.m_flags &= static_cast<uint8_t>(~(CBaseSection::kFlagSpeedTrap | CBaseSection::kFlagWithTrack));
        if (shown == 'B')
            s.m_flags |= CBaseSection::kFlagSpeedTrap;
        else if (shown == 'C')
            s.m_flags |= CBaseSection::kFlagWithTrack;
        // What is not a length is refused as a missing one, not read as 0 or cut at a comma.
        const std::optional<double> read = row->text(3).trimmed().isEmpty() ? 0.0 : ReadDecimalText(row->text(3));
        const double length = read.value_or(0);
        // A length of 0 is accepted unless the section shows its speed, which cannot be computed
        // without a distance. Unreadable and negative lengths are refused for any display.
        if (!read || length < 0 || (length == 0 && (s.m_flags & CBaseSection::kFlagSpeedTrap) != 0)) {
            MessageBoxUTF8(SetupPageText("lgMsgGeneral_Specify_Section_Length", s.m_name).c_str(),
                           SetupPageText("lgTitle_Length_Required").c_str(), kWarningStyle);
            return false;
        }
        s.m_length = length;
        const char extra = row->text(4).at(0).toLatin1();
        // The type flags are treated the same way, after the length has been accepted.
        s.m_flags &= static_cast<uint8_t>(~(CBaseSection::kFlagBestLap | CBaseSection::kFlagPitStop));
        if (extra == 'B')
            s.m_flags |= CBaseSection::kFlagBestLap;
        else if (extra == 'C')
            s.m_flags |= CBaseSection::kFlagPitStop;
    }
    // The mark is set here and not taken back, so changing the letters back on a second pass does
    // not clear it. The finish page reads it before committing.
    if (display != m_firstDisplay)
        m_item->m_sectionDisplayChanged = true;
    return true;
}

std::string CTimelineSectionPage::GetTitle() { return SetupPageText("lgLabel_TrackConfiguration_Section"); }
std::string CTimelineSectionPage::GetSubtitle() { return SetupPageText("lgLabel_TrackConfiguration_Section_Special"); }

// --- Apply -----------------------------------------------------------------------------------

CTimelineFinishPage::CTimelineFinishPage(CData* data, CTrackConfigurationItem* item, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_data(data), m_item(item)
{
}

bool CTimelineFinishPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    // The row icons are prepared once and kept as a property of the page. If the resource is
    // missing the property stays unset and the rows appear without icons.
    const QImage strip = LoadResourceImage(EResourceKind::kBitmap, kTimelinePictures);
    if (!strip.isNull()) {
        // Magenta is the strip's transparent colour.
        QImage masked = strip.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < masked.height(); ++y)
            for (int x = 0; x < masked.width(); ++x)
                if ((masked.pixel(x, y) & 0xFFFFFF) == 0xFF00FF)
                    masked.setPixel(x, y, 0);
        setProperty("pictures", QPixmap::fromImage(masked));
    }
    return true;
}

void CTimelineFinishPage::Activate(bool active)
{
    if (!active)
        return;
    auto* timelines = GetDlgItem<QTreeWidget>(kTimelines);
    auto* sections = GetDlgItem<QTreeWidget>(kSections);
    // The lists are rebuilt on each activation, since the user may have gone back and chosen
    // another layout or renamed sections.
    timelines->clear();
    sections->clear();
    CTrackDefinition* layout = m_item->GetSelectedLayout();
    if (layout == nullptr)
        return;
    const QPixmap strip = property("pictures").value<QPixmap>();
    for (CModifyTimeline* t = layout->GetFirstTimeline(); t != nullptr; t = layout->GetNextTimeline()) {
        auto* row = new QTreeWidgetItem(timelines);
        // The pit counter is tested first and wins over the lap counter. Its picture 1 is cut from
        // x = 16 of the strip, the lap counter's picture 0 from x = 0; a timeline with neither
        // flag gets no icon.
        const int picture = (t->m_flags & CBaseTimeline::kFlagPitCounter) != 0   ? 1
                            : (t->m_flags & CBaseTimeline::kFlagLapCounter) != 0 ? 0
                                                                                 : -1;
        if (picture >= 0 && !strip.isNull())
            row->setIcon(0, QIcon(strip.copy(picture * 16, 0, 16, 16)));
        row->setText(1, QString::fromStdString(t->m_shortName));
        row->setText(2, QString::fromStdString(t->m_name));
    }
    for (int i = 0; i < layout->GetSectionCount(); ++i) {
        const CModifySection& s = *layout->GetSectionAt(i);
        auto* row = new QTreeWidgetItem(sections);
        row->setText(1, QString::fromStdString(s.m_shortName));
        row->setText(2, QString::fromStdString(s.m_name));
        row->setText(3, QString::fromStdString(TimelineName(*layout, s.m_entryTimelineId)));
        row->setText(4, QString::fromStdString(TimelineName(*layout, s.m_exitTimelineId)));
    }
}

bool CTimelineFinishPage::Validate()
{
    // The views are deleted before the commit, and only when the display of a section changed on a
    // track that already exists. A track found by FindTrack also means that m_data is not null, so
    // it can be dereferenced.
    if (m_item->m_sectionDisplayChanged && FindTrack(m_data, m_item->GetTrackId()) != nullptr)
        SendDeleteAllViews(*m_data);
    // This is where a full wizard commits what the earlier pages collected in the item.
    m_item->Commit();
    return true;
}

std::string CTimelineFinishPage::GetTitle() { return SetupPageText("lgLabel_TrackConfiguration_Finish"); }
std::string CTimelineFinishPage::GetSubtitle() { return SetupPageText("lgLabel_TrackConfiguration_Finish_Special"); }

// --- Create ----------------------------------------------------------------------------------

CTimelineCreatePage::CTimelineCreatePage(CTrackConfigurationItem* item, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_item(item)
{
}

std::string CTimelineCreatePage::GetTitle() { return SetupPageText("lgLabel_TrackConfiguration_Finish"); }
std::string CTimelineCreatePage::GetSubtitle() { return SetupPageText("lgLabel_TrackConfiguration_Finish_Special"); }

// --- The wizard ------------------------------------------------------------------------------

CTimelineWizardDialog::CTimelineWizardDialog(CWFComm* files, CData* data, bool editOnly, int32_t trackId,
                                             int32_t templateTrackId, QWidget* parent)
    : CZTLWizardDialog(parent), m_files(files), m_data(data), m_item(std::make_unique<CTrackConfigurationItem>())
{
    // The ids and the mode are set before Initialize and before CreatePages reads them. The wizard
    // owns the item, and the pages receive plain pointers to it.
    m_item->SetTrackId(trackId);
    m_item->SetTemplateTrackId(templateTrackId);
    m_item->SetEditOnly(editOnly);
    m_item->Initialize(files, data, "");
}

void CTimelineWizardDialog::CreatePages()
{
    SetWindowTextUTF8(
        SetupPageText(m_item->IsEditOnly() ? "lgTitle_Edit_Track_Settings" : "lgTitle_System_Setup_Wizard").c_str());
    if (auto* picture = GetDlgItem<QLabel>(ID_PICTURE))
        picture->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, kHeaderPicture)));
    // The order in this vector is the order of the pages. The first page is common to both modes,
    // the layout, section and finish pages belong to the full wizard.
    std::vector<CZTLWizardPageCallback*> pages{new CTimelineTrackPage(m_data, m_item.get(), this)};
    if (!m_item->IsEditOnly()) {
        pages.push_back(new CTimelineGeneralPage(m_files, m_data, m_item.get(), this));
        pages.push_back(new CTimelineSectionPage(m_data, m_item.get(), this));
        pages.push_back(new CTimelineFinishPage(m_data, m_item.get(), this));
        // The closing page is added for a new track, which has no id yet; for an existing track
        // the finish page is the last.
        if (m_item->GetTrackId() == CTrackConfigurationItem::kNone)
            pages.push_back(new CTimelineCreatePage(m_item.get(), this));
    }
    // Each page gets its context and creates its controls before it joins the wizard, so AddPage
    // receives a page that is ready.
    for (CZTLWizardPageCallback* page : pages) {
        page->SetContext(m_item.get());
        page->Create();
        AddPage(page);
    }
}

}  // namespace ravelo
