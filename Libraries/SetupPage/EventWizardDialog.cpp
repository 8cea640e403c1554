/*
 * Registers the layouts of four wizard pages and runs them over one shared CEventItem. CreatePages
 * gives the item its data store and then builds the pages: all four for a new event, the details
 * page alone for an existing one. Each page's Validate moves the operator's choices from the
 * controls into the item. An existing event is committed by the details page's Validate, a new one
 * when the finish page is shown, by which time the item has its track. The track page either runs
 * the nested track wizard or leaves the choice to the list page.
 */
#include "Libraries/SetupPage/EventWizardDialog.h"

#include <limits>

#include <QBoxLayout>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QRadioButton>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "Libraries/SetupPage/SetupPageTexts.h"
#include "Libraries/SetupPage/TimelineWizardDialog.h"
#include "Libraries/SetupPage/TrackListCtrl.h"
#include "console/controls/ImageList.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8ComboBoxEx.h"
#include "console/controls/UTF8Controls.h"
#include "console/resources/Resources.h"
#include "console/widgets/LocalTimeText.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/Data.h"
#include "framework/data/Track.h"
#include "framework/kernel/LanguageTable.h"

namespace ravelo {

namespace {

constexpr int kNameLength = 40;
constexpr int kDescriptionLength = 240;
constexpr int kFooterLength = 75;
// Item data of selector rows that name no track. It has the same value as CEventItem::kNone, so
// TemplateTrack needs its return value to tell a new track from such a row.
constexpr int kHeadingData = -1;

QString Text(const char* key) { return QString::fromStdString(SetupPageText(key)); }

void Bold(QWidget* widget)
{
    // Without a theme the widget keeps its default font.
    if (g_pUITheme != nullptr)
        widget->setFont(g_pUITheme->m_pFontBold);
}

// Keys ending in a colon are looked up here: the template's own lookup passes them by.
CUTF8Static* Label(CZTLDialog& d, const char* key)
{
    auto* label = DialogControl<CUTF8Static>(d, -1);
    label->setText(Text(key));
    return label;
}

QDateTimeEdit* DatePicker(CZTLDialog& d, int id)
{
    auto* picker = DialogControl<QDateTimeEdit>(d, id);
    picker->setCalendarPopup(true);
    ShowShortDates(*picker);
    return picker;
}

void BuildGeneralPage(CZTLDialog& d)
{
    using P = CEventGeneralPage;
    auto* grid = new QGridLayout(&d);
    grid->addWidget(Label(d, "lgLabel_Event_Name:"), 0, 0);
    grid->addWidget(DialogControl<QLineEdit>(d, P::kName), 0, 1, 1, 3);
    auto* descriptionLabel = Label(d, "lgLabel_Event_Description:");
    auto* description = DialogControl<QLineEdit>(d, P::kDescription);
    // The description is built but not shown. OnInitDialog and Validate still use the edit, which
    // carries an existing event's description through to the commit.
    descriptionLabel->hide();
    description->hide();
    grid->addWidget(descriptionLabel, 1, 0);
    grid->addWidget(description, 1, 1, 1, 3);
    grid->addWidget(Label(d, "lgLabel_Event_Sport:"), 2, 0);
    grid->addWidget(DialogControl<CUTF8ComboBox>(d, P::kSport), 2, 1, 1, 3);
    grid->addWidget(Label(d, "lgLabel_Event_Begin:"), 3, 0);
    grid->addWidget(DatePicker(d, P::kBegin), 3, 1);
    grid->addWidget(Label(d, "lgLabel_Event_End:"), 3, 2);
    grid->addWidget(DatePicker(d, P::kEnd), 3, 3);
    grid->addWidget(DialogControl<CUTF8Static>(d, P::kFooterLabel, "lgLabel_Text_In_Footer"), 4, 0, 1, 4);
    // The footers take rows 5 to 8, which leaves row at 9 for the stretch below them.
    int row = 5;
    for (const auto& [id, key] :
         {std::pair{P::kFooter1, "lgLabel_Event_Footer1:"}, std::pair{P::kFooter2, "lgLabel_Event_Footer2:"},
          std::pair{P::kFooter3, "lgLabel_Event_Footer3:"}, std::pair{P::kFooter4, "lgLabel_Event_Footer4:"}}) {
        grid->addWidget(Label(d, key), row, 0);
        // The increment belongs here and not in the label's call: label and edit must share a row.
        grid->addWidget(DialogControl<QLineEdit>(d, id), row++, 1, 1, 3);
    }
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void BuildTrackPage(CZTLDialog& d)
{
    using P = CEventSimpleTrackPage;
    auto* column = new QVBoxLayout(&d);
    column->addWidget(DialogControl<QRadioButton>(d, P::kNewTrack, "lgButton_New_Setup_Button"));
    auto* explanation = DialogControl<CUTF8Static>(d, P::kExplanation, "lgButton_New_Setup_Button_Special");
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    column->addWidget(DialogControl<QRadioButton>(d, P::kPreviousTrack, "lgButton_Previous_Setup_Button"));
    auto* selector = DialogControl<CUTF8ComboBoxEx>(d, P::kSelector);
    // Matches the new-track button that OnInitDialog checks; a click on the previous-track button
    // enables it.
    selector->setEnabled(false);
    column->addWidget(selector);
    column->addWidget(DialogControl<QRadioButton>(d, P::kExistingTrack, "lgobsButton_Existing_Track"));
    column->addStretch(1);
}

void BuildAdvancedTrackPage(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* list = new CTrackListCtrl(&d);
    // This list is made without DialogControl, so its object name is set here to the id that
    // List() asks for.
    list->setObjectName(QString::number(CEventAdvancedTrackPage::kList));
    column->addWidget(list, 1);
}

void BuildFinishPage(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* text =
        DialogControl<CUTF8Static>(d, CEventFinishPage::kText, "lgLabel_General_Create_Event_On_Registration_Page");
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
}

// The comma expression runs the four registrations during static initialisation and yields true. A
// new page needs its own entry here.
const bool kRegistered = (RegisterDialogTemplate(CEventGeneralPage::kTemplateId, BuildGeneralPage),
                          RegisterDialogTemplate(CEventSimpleTrackPage::kTemplateId, BuildTrackPage),
                          RegisterDialogTemplate(CEventAdvancedTrackPage::kTemplateId, BuildAdvancedTrackPage),
                          RegisterDialogTemplate(CEventFinishPage::kTemplateId, BuildFinishPage), true);

// Gives local time, so the pickers show the operator's clock while the item holds seconds since
// 1970.
QDateTime FromSeconds(int64_t seconds) { return QDateTime::fromSecsSinceEpoch(seconds); }

std::string Field(QLineEdit* edit) { return edit->text().toStdString(); }

// Later begin first; equal begins by name, byte-wise.
bool Earlier(const CBaseEvent* a, const CBaseEvent* b)
{
    if (a->m_startDate != b->m_startDate)
        return a->m_startDate > b->m_startDate;
    return a->m_name < b->m_name;
}

}  // namespace

// --- Details ---------------------------------------------------------------------------------

CEventGeneralPage::CEventGeneralPage(CEventItem* item, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_item(item)
{
    (void)kRegistered;
}

// Works in layers: limits and defaults first, then the values of an existing event over them, and
// the signal handlers last. Connected earlier, the date handlers could move one picker while the
// other is still being filled.
bool CEventGeneralPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    auto* name = GetDlgItem<QLineEdit>(kName);
    // The limit counts UTF-16 units, not the bytes of the UTF-8 string stored later, and it also
    // cuts text set by code.
    name->setMaxLength(kNameLength);
    GetDlgItem<QLineEdit>(kDescription)->setMaxLength(kDescriptionLength);
    for (int id : {kFooter1, kFooter2, kFooter3, kFooter4})
        GetDlgItem<QLineEdit>(id)->setMaxLength(kFooterLength);
    Bold(GetDlgItem(kFooterLabel));
    name->setText(Text("lgLabel_New_Event"));
    GetDlgItem<QLineEdit>(kFooter1)->setText(Text("lgLabel_Chief"));
    GetDlgItem<QLineEdit>(kFooter2)->setText(Text("lgLabel_Race_Director"));

    // A sorted list: the operator finds the sport by its caption.
    auto* sport = GetDlgItem<CUTF8ComboBox>(kSport);
    int count = 0;
    const SportCode* codes = GetSportCodes(count);
    std::vector<std::pair<QString, int>> sports;
    for (int i = 0; i < count; ++i)
        sports.emplace_back(Text(codes[i].languageKey), codes[i].code);
    // Sorts by caption and, for equal captions, by code. The order thus depends on the language,
    // so a sport is identified by its item data and not by its row.
    std::sort(sports.begin(), sports.end());
    for (const auto& [caption, code] : sports)
        sport->addItem(caption, code);
    // If the default sport is not in the list, findData gives -1, nothing is selected and Validate
    // refuses the page until a sport is chosen.
    sport->setCurrentIndex(sport->findData(CBaseEvent::kDefaultSport));

    const QDateTime now = QDateTime::currentDateTime();
    auto* begin = GetDlgItem<QDateTimeEdit>(kBegin);
    auto* end = GetDlgItem<QDateTimeEdit>(kEnd);
    begin->setDateTime(now);
    end->setDateTime(now);
    // For a new event, a missing data store or an id the store does not know, the defaults above
    // stay.
    CData* data = m_item->GetData();
    if (m_item->m_eventId != CEventItem::kNone && data != nullptr)
        if (CBaseEvent* event = data->GetEvent(static_cast<unsigned>(m_item->m_eventId))) {
            name->setText(QString::fromStdString(event->m_name));
            begin->setDateTime(FromSeconds(event->m_startDate));
            end->setDateTime(FromSeconds(event->m_endDate));
            GetDlgItem<QLineEdit>(kDescription)->setText(QString::fromStdString(event->m_description));
            GetDlgItem<QLineEdit>(kFooter1)->setText(QString::fromStdString(event->GetTextLine(0)));
            GetDlgItem<QLineEdit>(kFooter2)->setText(QString::fromStdString(event->GetTextLine(1)));
            GetDlgItem<QLineEdit>(kFooter3)->setText(QString::fromStdString(event->GetTextLine(2)));
            GetDlgItem<QLineEdit>(kFooter4)->setText(QString::fromStdString(event->GetTextLine(4)));
            // The sport is stored as decimal text. Empty or non-numeric text gives 0, and -1 is
            // turned into 0 as well; a code that is not in the list leaves the default selected.
            int code = static_cast<int>(std::strtol(event->GetTextLine(3).c_str(), nullptr, 10));
            if (code == -1)
                code = 0;
            if (const int row = sport->findData(code); row >= 0)
                sport->setCurrentIndex(row);
        }
    // Begin never after end: whichever the operator moved drags the other along.
    QObject::connect(end, &QDateTimeEdit::dateTimeChanged, this, [begin](const QDateTime& at) {
        if (at < begin->dateTime())
            begin->setDateTime(at);
    });
    QObject::connect(begin, &QDateTimeEdit::dateTimeChanged, this, [end](const QDateTime& at) {
        if (at > end->dateTime())
            end->setDateTime(at);
    });
    // CanGoNext depends on the name being non-empty, so the buttons are refreshed with each change
    // of the text.
    QObject::connect(name, &QLineEdit::textChanged, this, [this] {
        if (m_pWizard != nullptr)
            m_pWizard->UpdateButtons();
    });
    return true;
}

void CEventGeneralPage::Activate(bool active)
{
    // The name is selected on entry so that typing replaces the suggested text at once.
    if (!active)
        return;
    auto* name = GetDlgItem<QLineEdit>(kName);
    name->setFocus();
    name->selectAll();
}

bool CEventGeneralPage::CanGoNext() { return !GetDlgItem<QLineEdit>(kName)->text().isEmpty(); }

// Makes its checks before the first write to the item, so a refused page leaves the item as it
// was.
bool CEventGeneralPage::Validate()
{
    auto* sport = GetDlgItem<CUTF8ComboBox>(kSport);
    if (sport->currentIndex() < 0)
        return false;
    // An event's dates are stored as unsigned 32-bit seconds since 1970: a date outside is
    // refused; on the first and last date the time of day is held within the limits.
    const QDateTime first = FromSeconds(0);
    // The largest value is 4294967295, which is 2106-02-07 06:28:15 UTC. Both limits are local
    // times, so the first and last permitted dates can differ by a day between time zones.
    const QDateTime last = FromSeconds(std::numeric_limits<uint32_t>::max());
    for (const int id : {kBegin, kEnd}) {
        auto* field = GetDlgItem<QDateTimeEdit>(id);
        const QDate date = field->date();
        // Compares whole dates only; the time of day on a limit date is dealt with by the clamp
        // below.
        if (date < first.date() || date > last.date()) {
            const std::string range = FillPlaceholder(
                SetupPageText("lgMsgGeneral_Date_Range", first.date().toString(Qt::ISODate).toStdString()),
                last.date().toString(Qt::ISODate).toStdString());
            // The wizard may be closed under the box (a lost link): the field only while it stands.
            const QPointer<QDateTimeEdit> held(field);
            MessageBoxUTF8(range.c_str(), SetupPageText("lgTitle_Event_Wizard").c_str(), MB_OK | MB_ICONINFORMATION);
            if (held)
                held->setFocus();
            return false;
        }
    }
    const auto stored = [&](int id) {
        // On a machine set to UTC, 2106-02-07 23:00 is stored as 06:28:15 of that day. Clamping
        // both ends to the same limits cannot put begin after end.
        return std::clamp(GetDlgItem<QDateTimeEdit>(id)->dateTime(), first, last).toSecsSinceEpoch();
    };
    m_item->m_name = Field(GetDlgItem<QLineEdit>(kName));
    m_item->m_footer1 = Field(GetDlgItem<QLineEdit>(kFooter1));
    m_item->m_footer2 = Field(GetDlgItem<QLineEdit>(kFooter2));
    m_item->m_footer3 = Field(GetDlgItem<QLineEdit>(kFooter3));
    m_item->m_footer4 = Field(GetDlgItem<QLineEdit>(kFooter4));
    m_item->m_beginDate = stored(kBegin);
    m_item->m_endDate = stored(kEnd);
    m_item->m_description = Field(GetDlgItem<QLineEdit>(kDescription));
    // Takes the sport's code from the item data, since the row number changes with the sorting.
    m_item->m_sport = sport->currentData().toInt();
    // An existing event has no finish page, so its changes are committed here. A new event still
    // lacks its track and waits.
    if (m_item->m_eventId != CEventItem::kNone)
        m_item->Commit();
    return true;
}

std::string CEventGeneralPage::GetTitle()
{
    return SetupPageText(m_item->m_eventId == CEventItem::kNone ? "lgLabel_Event_General"
                                                                : "lgLabel_Event_Edit_General");
}
std::string CEventGeneralPage::GetSubtitle() { return SetupPageText("lgLabel_Event_General_Special"); }

// --- Track -----------------------------------------------------------------------------------

CEventSimpleTrackPage::CEventSimpleTrackPage(CWFComm* files, CEventItem* item, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_files(files), m_item(item)
{
    // The item must already have its data store, or the page is never linked. The destructor
    // undoes the link unless SubjectGone has cleared m_linked first, in which case there is
    // nothing left to unlink from.
    if (CData* data = m_item->GetData()) {
        m_linked = data;
        LinkObserver(this, m_linked);
    }
}

CEventSimpleTrackPage::~CEventSimpleTrackPage()
{
    if (m_linked != nullptr)
        UnlinkObserver(this, m_linked);
}

void CEventSimpleTrackPage::SubjectGone(CTracksSubject*) { m_linked = nullptr; }

bool CEventSimpleTrackPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    for (int id : {kNewTrack, kPreviousTrack, kExistingTrack})
        Bold(GetDlgItem(id));
    auto* images = new CImageList();
    if (images->Create(LoadResourceImage(EResourceKind::kBitmap, kPictures), 16, RGB(255, 0, 255)))
        GetDlgItem<CUTF8ComboBoxEx>(kSelector)->SetImageList(images);
    // The page keeps no member for the image list, so the handler captures the pointer and frees
    // it with the page, whether or not Create succeeded.
    QObject::connect(this, &QObject::destroyed, [images] { delete images; });
    GetDlgItem<QRadioButton>(kNewTrack)->setChecked(true);
    // The clicked signal comes from the operator and not from setChecked, so the selector's first
    // state is the one set in the template. The existing-track button leaves the selector as it
    // is; Validate goes by the buttons.
    QObject::connect(GetDlgItem<QRadioButton>(kNewTrack), &QRadioButton::clicked, this,
                     [this] { GetDlgItem(kSelector)->setEnabled(false); });
    QObject::connect(GetDlgItem<QRadioButton>(kPreviousTrack), &QRadioButton::clicked, this,
                     [this] { GetDlgItem(kSelector)->setEnabled(true); });
    return true;
}

void CEventSimpleTrackPage::Activate(bool active)
{
    if (!active)
        return;
    // Refilled at each showing, so the rows follow the data store; an earlier choice in the
    // selector is dropped.
    Fill();
    GetDlgItem(kSelector)->setFocus();
}

void CEventSimpleTrackPage::Fill()
{
    auto* selector = GetDlgItem<CUTF8ComboBoxEx>(kSelector);
    selector->clear();
    CData* data = m_item->GetData();
    if (data == nullptr)
        return;
    // The walk's position is held by the data store, not by this loop, so the events are gathered
    // first and sorted and looked up afterwards.
    std::vector<const CBaseEvent*> events;
    // Keeps events without a parent that are not deleted and whose id is not the bare kEventIdBit.
    for (CBaseEvent* e = data->GetFirstEvent(); e != nullptr; e = data->GetNextEvent())
        if (e->m_parentId == CBaseEvent::kNone && !e->IsDeleted() && e->m_id != CBaseEvent::kEventIdBit)
            events.push_back(e);
    // Events with equal begin and name stay in the store's order.
    std::stable_sort(events.begin(), events.end(), Earlier);
    // Sorting by begin puts a year's events together, so a heading is due whenever the year
    // changes. Events of 2024, 2024 and 2023 get headings before the first and the third; the
    // start value 0 brings the first one.
    int previousYear = 0;
    for (const CBaseEvent* e : events) {
        const int year = LocalYear(e->m_startDate);
        if (year != previousYear)
            selector->InsertItemUTF8(selector->count(), std::to_string(year).c_str(), -1, -1, 0, kHeadingData);
        previousYear = year;
        CBaseTrack* track = data->GetTrack(e->m_trackId);
        const std::string row = (track != nullptr ? track->m_name : std::string("??")) + " - " + e->m_name + " [" +
                                LocalShortDate(e->m_startDate) + "]";
        selector->InsertItemUTF8(selector->count(), row.c_str(), kEventPicture, kEventPicture, 2,
                                 track != nullptr ? static_cast<int64_t>(track->m_id) : kHeadingData);
    }
}

// The result is only meaningful together with the return value: true with -1 means a new track,
// false with -1 means a heading, a row without a track or no selection.
bool CEventSimpleTrackPage::TemplateTrack(int32_t& templateTrack) const
{
    templateTrack = CEventItem::kNone;
    if (GetDlgItem<QRadioButton>(kNewTrack)->isChecked())
        return true;
    auto* selector = GetDlgItem<CUTF8ComboBoxEx>(kSelector);
    if (selector->currentIndex() < 0)
        return false;
    templateTrack = static_cast<int32_t>(selector->GetItemData(selector->currentIndex()));
    return templateTrack != kHeadingData;
}

bool CEventSimpleTrackPage::Validate()
{
    // Passes with no track chosen here; the list page that follows sets it.
    if (GetDlgItem<QRadioButton>(kExistingTrack)->isChecked())
        return true;
    int32_t templateTrack = CEventItem::kNone;
    if (!TemplateTrack(templateTrack))
        return false;
    // The nested wizard gets -1 or the id of the track to copy. It lives on the stack, so its item
    // can still be read after DoModal returns.
    CTimelineWizardDialog wizard(m_files, m_item->GetData(), false, CTrackConfigurationItem::kNone, templateTrack,
                                 this);
    wizard.DoModal();
    // The result of DoModal is not consulted: the track id alone decides. If the wizard ends
    // without a track, the id is -1 and this page stays.
    m_item->m_trackId = wizard.GetItem().GetTrackId();
    return m_item->m_trackId != CEventItem::kNone;
}

std::string CEventSimpleTrackPage::GetTitle() { return SetupPageText("lgLabel_Event_System"); }
std::string CEventSimpleTrackPage::GetSubtitle() { return SetupPageText("lgLabel_Event_System_Special"); }

// --- Existing track --------------------------------------------------------------------------

CEventAdvancedTrackPage::CEventAdvancedTrackPage(CEventItem* item, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_item(item)
{
}

CTrackListCtrl* CEventAdvancedTrackPage::List() const { return GetDlgItem<CTrackListCtrl>(kList); }

bool CEventAdvancedTrackPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    // The list needs its data store before it is filled.
    List()->SetContext(m_item->GetData());
    List()->Fill();
    return true;
}

void CEventAdvancedTrackPage::Activate(bool active)
{
    if (active)
        List()->setFocus();
}

bool CEventAdvancedTrackPage::CanGoNext() { return List()->GetSelectedTrack() != nullptr; }

bool CEventAdvancedTrackPage::Validate()
{
    // Asks the list again instead of relying on CanGoNext, and stores the id, not the pointer, so
    // the item does not depend on the track object's lifetime.
    CTrack* track = List()->GetSelectedTrack();
    if (track == nullptr)
        return false;
    m_item->m_trackId = static_cast<int32_t>(track->m_id);
    return true;
}

std::string CEventAdvancedTrackPage::GetTitle() { return SetupPageText("lgLabel_Event_System"); }
std::string CEventAdvancedTrackPage::GetSubtitle() { return SetupPageText("lgLabel_Event_System_Special"); }

// --- Finish ----------------------------------------------------------------------------------

CEventFinishPage::CEventFinishPage(CEventItem* item, QWidget* parent)
    : CZTLWizardPageCallback(kTemplateId, parent), m_item(item)
{
}

// Showing the page is what creates the event. CanGoNext stays false until the item's Update has
// received the new event and set m_eventId.
void CEventFinishPage::Activate(bool active)
{
    if (active)
        m_item->Commit();
}

std::string CEventFinishPage::GetTitle() { return SetupPageText("lgLabel_Event_Finish"); }

// --- The wizard ------------------------------------------------------------------------------

CEventWizardDialog::CEventWizardDialog(CWFComm* files, CData* data, CDMComm* decoders, int32_t eventId, QWidget* parent)
    : CZTLWizardDialog(parent), m_files(files), m_data(data), m_decoders(decoders)
{
    // Decides between the two forms of the wizard, so it has to be set before CreatePages runs.
    m_item.m_eventId = eventId;
}

void CEventWizardDialog::CreatePages()
{
    // Must come before the pages are made: the track page's constructor links itself to the item's
    // data store.
    m_item.SetData(m_data);
    const bool edit = m_item.m_eventId != CEventItem::kNone;
    SetWindowTextUTF8(SetupPageText(edit ? "lgLabel_Event_Edit_General" : "lgTitle_Event_Wizard").c_str());
    if (auto* picture = GetDlgItem<QLabel>(ID_PICTURE))
        picture->setPixmap(
            QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, edit ? kEditPicture : kNewPicture)));
    // The order in this vector is the order in which the pages are added. They hold a pointer to
    // m_item, which is a member of this dialog, and have the dialog as parent.
    std::vector<CZTLWizardPageCallback*> pages{new CEventGeneralPage(&m_item, this)};
    if (!edit) {
        pages.push_back(new CEventSimpleTrackPage(m_files, &m_item, this));
        pages.push_back(new CEventAdvancedTrackPage(&m_item, this));
        pages.push_back(new CEventFinishPage(&m_item, this));
    }
    for (CZTLWizardPageCallback* page : pages) {
        page->SetContext(&m_item);
        page->Create();
        AddPage(page);
    }
}

}  // namespace ravelo
