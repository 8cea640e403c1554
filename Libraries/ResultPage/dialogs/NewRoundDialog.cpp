/*
 * Builds a championship round from a picked run or merge, a points file or just a typed name. One
 * dialog plays three pages: ShowPage switches the visible controls, while OnNext and OnBack move
 * between the pages according to m_page. Every source is first turned into XML text, which
 * BuildRound reads into m_round, so the later steps do not depend on where it came from. The class
 * page then removes the classes that were not ticked. Going back from the class page or cancelling
 * drops the round, and BuildRound makes a new one on the next pass.
 */
#include "Libraries/ResultPage/dialogs/NewRoundDialog.h"

#include <algorithm>
#include <map>
#include <vector>

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Libraries/ResultPage/championship/Championship.h"
#include "Libraries/ResultPage/dialogs/ChampionshipDialogHeader.h"
#include "Libraries/Wizards/MergeDialog.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FileDialog.h"
#include "console/controls/UTF8ComboBoxEx.h"
#include "console/controls/ZTLButton.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/LocalTimeText.h"
#include "console/widgets/RMEventComboBox.h"
#include "console/widgets/RMTreeCtrl.h"
#include "framework/data/BaseEvent.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/RMComm.h"

namespace ravelo {

using Championship::CCompetitor;
using Championship::CRound;

namespace {

using D = CNewRoundDialog;

// The controls each page shows besides the buttons.
const std::vector<int> kSourceControls = {D::kPickUp, D::kPickUpNote, D::kFromFile, D::kFromFileNote, D::kEmpty};
// ShowPage shows and hides exactly the controls named in these lists. A new page control must be
// added to one of them, or it stays visible on every page.
const std::vector<int> kPickUpControls = {D::kEvents, D::kTree};
constexpr unsigned kTreeImages = 10096;
// Events are indented under their year, whose row has an indent of 0.
constexpr int kEventIndent = 3;
const std::vector<int> kFileControls = {D::kPath, D::kBrowse};
const std::vector<int> kEmptyControls = {D::kRoundName};
const std::vector<int> kClassControls = {D::kClasses};

void BuildNewRoundDialog(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_New_Event_Result"));
    d.setMinimumSize(560, 420);
    auto* column = new QVBoxLayout(&d);
    column->addLayout(ChampionshipDialogHeader(d, D::kTitle, "lgLabel_Add_Round_General_Page", D::kSubtitle,
                                               "lgLabel_Add_Round_General_Page_Special", D::kPicture));
    // A note id of 0 means that the source has no explanation under its button, as for the empty
    // round.
    const struct {
        int radio;
        const char* key;
        int note;
        const char* noteKey;
    } sources[] = {
        {D::kPickUp, "lgLabel_Pickup_Result", D::kPickUpNote, "lgLabel_Pickup_Results_Special"},
        {D::kFromFile, "lgLabel_Load_Results_From_File", D::kFromFileNote, "lgLabel_Load_Results_From_File_Message_v2"},
        {D::kEmpty, "lgLabel_Manually_Edit", 0, nullptr}};
    for (const auto& s : sources) {
        column->addWidget(DialogControl<QRadioButton>(d, s.radio, s.key));
        if (s.note != 0) {
            auto* note = DialogControl<CZTLStatic>(d, s.note, s.noteKey);
            note->setWordWrap(true);
            note->setContentsMargins(24, 0, 0, 6);
            column->addWidget(note);
        }
    }
    column->addWidget(DialogControl<CZTLStatic>(d, D::kPageLabel));
    auto* events = DialogControl<CUTF8ComboBoxEx>(d, D::kEvents);
    // The activated signal comes only from a choice by the user, so the SetCurSel in FillEvents
    // does not rebuild the tree. The cast holds because this builder is registered for this
    // dialog's template alone.
    QObject::connect(events, &QComboBox::activated, &d, [&d](int index) { static_cast<D&>(d).OnEventSelected(index); });
    column->addWidget(events);
    auto* tree = DialogControl<CRMTreeCtrl>(d, D::kTree);
    tree->setHeaderHidden(true);
    // A double click counts as Next. On an entry that gives neither a run nor a merge, BuildRound
    // returns false and the page stays.
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, &d, [&d] { static_cast<D&>(d).OnNext(); });
    column->addWidget(tree, 1);
    auto* file = new QHBoxLayout();
    file->addWidget(DialogControl<CUTF8Edit>(d, D::kPath), 1);
    auto* browse = DialogControl<CZTLButton>(d, D::kBrowse, "lgButton_Browse");
    QObject::connect(browse, &QPushButton::clicked, &d, [&d] { static_cast<D&>(d).OnBrowse(); });
    file->addWidget(browse);
    column->addLayout(file);
    column->addWidget(DialogControl<CUTF8Edit>(d, D::kRoundName));
    auto* classes = DialogControl<QTreeWidget>(d, D::kClasses);
    classes->setRootIsDecorated(false);
    classes->setColumnCount(2);
    column->addWidget(classes, 1);
    // The spacer has no stretch of its own, so it takes the free height only on pages where both
    // the tree and the class list are hidden, and keeps the controls there at the top.
    column->addStretch();

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* back = DialogControl<CZTLButton>(d, D::kBack, "lgButton_Wiz_Back");
    auto* next = DialogControl<CZTLButton>(d, D::kNext, "lgButton_Wiz_Next");
    // Makes Enter press Next.
    next->setDefault(true);
    auto* cancel = DialogControl<CZTLButton>(d, IDCANCEL, "lgLabel_Cancel");
    QObject::connect(back, &QPushButton::clicked, &d, [&d] { static_cast<D&>(d).OnBack(); });
    QObject::connect(next, &QPushButton::clicked, &d, [&d] { static_cast<D&>(d).OnNext(); });
    QObject::connect(cancel, &QPushButton::clicked, &d, [&d] { d.OnCancel(); });
    for (QWidget* button : {back, next, cancel})
        buttons->addWidget(button);
    column->addLayout(buttons);
}

// The "round" element of an empty round: the typed name and one result "R1".
std::string EmptyRoundText(const std::string& name)
{
    CXmlDocument document;
    document.AddElementUtf8("round", "");
    document.SetAttributeText("name", name);
    // Entering the round makes the result its child; without this step it would be added beside
    // the round.
    document.EnterElement();
    document.AddElementUtf8("result", "");
    document.SetAttributeText("name", "R1");
    document.SetAttributeText("shortname", "R1");
    document.LeaveElement();
    return document.GetDocumentText();
}

}  // namespace

CNewRoundDialog::CNewRoundDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildNewRoundDialog);
        return true;
    }();
    (void)registered;
}

CNewRoundDialog::~CNewRoundDialog() = default;

void CNewRoundDialog::SetContext(CRMComm* comm, int32_t eventId)
{
    m_pComm = comm;
    m_eventId = eventId;
}

bool CNewRoundDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    SetChampionshipDialogHeader(*this, kTitle, kPicture, 10112);
    if (g_pUITheme != nullptr)
        for (int id : {kPickUp, kFromFile, kEmpty})
            GetDlgItem(id)->setFont(g_pUITheme->m_pFontBold);
    auto* classes = GetDlgItem<QTreeWidget>(kClasses);
    classes->setHeaderLabels({QString::fromStdString(TranslateKey("lgHeader_Class")),
                              QString::fromStdString(TranslateKey("lgHeader_Competitor_Count"))});
    classes->header()->resizeSection(0, 250);
    classes->header()->resizeSection(1, 150);
    auto* tree = GetDlgItem<CRMTreeCtrl>(kTree);
    tree->SetData(m_pComm);
    tree->LoadImages(kTreeImages);
    tree->Setup(false, false, 0, true);
    tree->SetOptions(true, true);
    // Without data the tree stays empty, but a file or an empty round can still be used.
    if (m_pComm != nullptr) {
        // The tree is built around the top event of the given id first, so that the entry for the
        // id itself exists when SelectView looks for it.
        tree->RebuildWithSelection(TopMergeEvent(m_pComm, static_cast<uint32_t>(m_eventId)), true);
        tree->SelectView(static_cast<uint32_t>(m_eventId));
    }
    FillEvents();
    GetDlgItem<QRadioButton>(kPickUp)->setChecked(true);
    ShowPage(kSourcePage);
    return true;
}

// Lists the events under a heading for each year. Events of 2025, 2025 and 2024 give the rows
// 2025, event, event, 2024, event. This needs the events sorted by date; otherwise a year would
// get several headings.
void CNewRoundDialog::FillEvents()
{
    auto* events = GetDlgItem<CUTF8ComboBoxEx>(kEvents);
    events->clear();
    const uint32_t root = m_pComm != nullptr ? TopMergeEvent(m_pComm, static_cast<uint32_t>(m_eventId)) : 0;
    int year = 0;
    bool first = true;
    for (const CBaseEvent* event : RootEventsNewestFirst(m_pComm)) {
        const int eventYear = LocalYear(event->m_startDate);
        // The flag forces a heading above the first event, so the starting value of year never has
        // to differ from a real one.
        if (first || eventYear != year)
            events->InsertItemUTF8(-1, std::to_string(eventYear).c_str(), -1, -1, 0, -1);
        first = false;
        year = eventYear;
        const std::string text = event->m_name + ", " + FormatLocalTime("%A, %d %B %Y", event->m_startDate);
        // The event id is stored with the row, and year rows carry -1 instead, which is how
        // OnEventSelected tells them apart.
        const int index = events->InsertItemUTF8(-1, text.c_str(), -1, -1, kEventIndent, event->m_id);
        // Preselects the event whose tree OnInitDialog has just built, so that the list and the
        // tree agree.
        if (event->m_id == root)
            events->SetCurSel(index);
    }
}

void CNewRoundDialog::OnEventSelected(int index)
{
    auto* events = GetDlgItem<CUTF8ComboBoxEx>(kEvents);
    const int64_t id = events->GetItemData(index);
    // A year heading can be chosen in the list but names no event, so the tree keeps what it
    // shows.
    if (id == -1 || m_pComm == nullptr)
        return;
    GetDlgItem<CRMTreeCtrl>(kTree)->RebuildWithSelection(static_cast<uint32_t>(id), true);
}

int CNewRoundDialog::CheckedSource() const
{
    for (int id : {kPickUp, kFromFile, kEmpty})
        if (GetDlgItem<QRadioButton>(id)->isChecked())
            return id;
    // Falls back to the source that OnInitDialog checks at the start.
    return kPickUp;
}

// The round page looks different for each source, so the checked button is read again on each
// call. Any page other than the source and class pages is handled as the round page.
void CNewRoundDialog::ShowPage(int page)
{
    m_page = page;
    std::vector<int> shown;
    const char* label = nullptr;
    if (page == kSourcePage) {
        shown = kSourceControls;
    } else if (page == kClassPage) {
        shown = kClassControls;
        label = "lgLabel_Select_Classes";
    } else if (CheckedSource() == kFromFile) {
        shown = kFileControls;
        label = "lgLabel_Points_Files";
    } else if (CheckedSource() == kEmpty) {
        shown = kEmptyControls;
        label = "lgLabel_Event_Name";
    } else {
        shown = kPickUpControls;
        label = "lgLabel_Select_a_Run_Merge";
    }
    // Walks through all the lists rather than just the previous page's, so the result does not
    // depend on which page was shown before.
    for (const std::vector<int>* controls :
         {&kSourceControls, &kPickUpControls, &kFileControls, &kEmptyControls, &kClassControls})
        for (int id : *controls)
            GetDlgItem(id)->setVisible(std::find(shown.begin(), shown.end(), id) != shown.end());
    auto* pageLabel = GetDlgItem<CZTLStatic>(kPageLabel);
    pageLabel->setVisible(label != nullptr);
    if (label != nullptr)
        pageLabel->SetWindowTextUTF8((TranslateKey(label) + ":").c_str());
    // The source page is the first, so there is nothing to go back to.
    GetDlgItem(kBack)->setEnabled(page != kSourcePage);
}

// False keeps the operator on the round page: the file did not open, nothing was selected or the
// export gave no text. True only says that a text was obtained, so OnNext tests m_round itself
// before using it.
bool CNewRoundDialog::BuildRound()
{
    std::string text;
    const int source = CheckedSource();
    if (source == kFromFile) {
        QFile file(GetDlgItem<QLineEdit>(kPath)->text());
        // The path can be typed as well as browsed for, so it may be empty or name no file.
        if (!file.open(QIODevice::ReadOnly))
            return false;
        text = file.readAll().toStdString();
    } else if (source == kEmpty) {
        text = EmptyRoundText(GetDlgItem<CUTF8Edit>(kRoundName)->GetWindowTextUTF8());
    } else {
        const auto* tree = GetDlgItem<CRMTreeCtrl>(kTree);
        // A selected run wins; the merge is asked for only when no run is selected.
        uint32_t id = tree->GetSelectedRunId();
        if (id == CRMTreeCtrl::kNone)
            id = tree->GetSelectedMergeId();
        CDialogLib* library = CDialogLib::Instance();
        if (id == CRMTreeCtrl::kNone || library == nullptr)
            return false;
        text = library->ChoosePointsExport(id);
        // The wizard gives nothing when it was cancelled or the results never came: the
        // operator stays on the pick-up rather than seeing the dialog finish with no round.
        if (text.empty())
            return false;
    }
    CXmlDocument document;
    if (document.SetDocumentUtf8(text) && document.FindElementUtf8("round")) {
        m_round = std::make_unique<CRound>();
        // Reading comes before the import date is set, so nothing in the text can replace the date
        // stamped below.
        m_round->ReadXml(document);
        char date[64];
        // The package clock reads local time already.
        m_round->importdate = FormatCurrentTime(date, sizeof date, "%x", true);
    }
    return true;
}

// Needs a round in m_round. Competitors of the classes B, A and B give two rows, A with 1 and B
// with 2.
void CNewRoundDialog::FillClasses()
{
    auto* list = GetDlgItem<QTreeWidget>(kClasses);
    list->clear();
    std::map<std::string, int> counts;  // in byte order
    // A class seen for the first time starts at 0. Competitors without a class are counted under
    // an empty name and get a row of their own.
    for (const auto& record : m_round->Competitors().Items())
        ++counts[record->classname];
    for (const auto& [name, count] : counts) {
        auto* item = new QTreeWidgetItem(list);
        item->setText(0, QString::fromStdString(name));
        item->setText(1, QString::number(count));
        // The name is stored apart from the displayed text, and OnNext reads this copy when it
        // collects the classes to keep.
        item->setData(0, Qt::UserRole, QString::fromStdString(name));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Every class starts ticked, so pressing Next straight away keeps the whole round.
        item->setCheckState(0, Qt::Checked);
    }
}

void CNewRoundDialog::OnNext()
{
    if (m_page == kSourcePage) {
        ShowPage(kRoundPage);
        return;
    }
    if (m_page == kRoundPage) {
        if (!BuildRound())
            return;
        // An empty round has only its name and one result, so there are no classes to choose from
        // and the dialog ends here.
        if (m_round == nullptr || CheckedSource() == kEmpty) {
            EndDialog(IDOK);
            return;
        }
        FillClasses();
        ShowPage(kClassPage);
        // With one class or none there is nothing to choose, so the dialog ends at once and the
        // round keeps all its competitors.
        if (GetDlgItem<QTreeWidget>(kClasses)->topLevelItemCount() <= 1)
            EndDialog(IDOK);
        return;
    }
    // Only the class page gets this far. The ticked names are collected first, so the round is
    // untouched if the selection turns out to be empty.
    std::vector<std::string> kept;
    auto* list = GetDlgItem<QTreeWidget>(kClasses);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
            kept.push_back(list->topLevelItem(i)->data(0, Qt::UserRole).toString().toStdString());
    // A round without any class is refused: Next does nothing until at least one is ticked.
    if (kept.empty())
        return;
    m_round->KeepClasses(kept);
    EndDialog(IDOK);
}

// Does no harm when there is no round, so OnCancel can call it from any page.
void CNewRoundDialog::DropRound() { m_round.reset(); }

void CNewRoundDialog::OnBack()
{
    // The round was built from the source as it was then. Dropping it makes the next press of Next
    // build it again from whatever is selected by that time.
    if (m_page == kClassPage) {
        DropRound();
        ShowPage(kRoundPage);
    } else if (m_page == kRoundPage) {
        ShowPage(kSourcePage);
    }
}

void CNewRoundDialog::OnBrowse()
{
    // The filter is a description and its patterns separated by a bar, and the double bar ends the
    // list.
    const std::string filter = TranslateKey("lgLabel_Points_File") + " |*.xml; *.xml||";
    CFileDialog chooser(true, "", OFN_FILEMUSTEXIST, filter, this);
    chooser.m_strTitle = TranslateKey("lgTitle_Select_Points_File");
    if (chooser.DoModal() != IDOK)
        return;
    GetDlgItem<CUTF8Edit>(kPath)->SetWindowTextUTF8(chooser.GetPathName().c_str());
}

// The round is dropped before the dialog closes, so a caller finds none after a cancel, even from
// the class page where one had been built.
void CNewRoundDialog::OnCancel()
{
    DropRound();
    EndDialog(IDCANCEL);
}

}  // namespace ravelo
