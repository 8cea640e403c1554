/*
 * Lays out the competitor database dialog and ties its search box, class list, task bar and count
 * label to one competitor list. The builder runs when the base constructor asks for the template;
 * the derived dialog then hands over its list through SetCompetitorList, and after that
 * SetupControls fills in images, fonts, texts and signal connections. From there a typed search,
 * "Show All" and the class filter each rework the rows of that same list and refresh the count.
 * They share m_bSearch, which decides whether a class filter arriving later may replace what the
 * list shows.
 */
#include "Libraries/RegistrationPage/CompetitorDatabaseDialog.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "Libraries/RegistrationPage/ClassListCtrl.h"
#include "Libraries/RegistrationPage/CompetitorSearch.h"
#include "Libraries/RegistrationPage/DatabaseCompetitorListCtrl.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/resources/Resources.h"
#include "console/widgets/ClassImages.h"
#include "framework/kernel/Languages.h"
#include "framework/views/TTView.h"

namespace ravelo {

namespace {

using D = CCompetitorDatabaseDialog;

// The class and count columns side by side.
constexpr int kClassListWidth = 206;
constexpr int kTasksWidth = 170;

QPushButton* NonDefaultButton(CZTLDialog& d, int id, const char* text)
{
    auto* button = DialogControl<QPushButton>(d, id, text);
    // Enter in the search box presses no button.
    button->setAutoDefault(false);
    return button;
}

// Fills a grid of four rows: header, body, separator line, buttons. It gets only the plain
// CZTLDialog, so it can create controls under their EControl ids but can't reach the members of
// the derived class; connections that need those are made in SetupControls. Close is wired here
// because hiding needs nothing but the dialog.
void BuildDialog(CZTLDialog& d)
{
    d.setWindowTitle("lgTitle_Competitor_Database");
    auto* column = new QGridLayout(&d);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The banner lies under its texts: one cell for both.
    auto* banner = DialogControl<QFrame>(d, D::kBanner);
    // Without this the widget would not paint its palette's window colour, and the white set below
    // would have no effect.
    banner->setAutoFillBackground(true);
    banner->setFrameShape(QFrame::NoFrame);
    QPalette white = banner->palette();
    white.setColor(QPalette::Window, Qt::white);
    banner->setPalette(white);
    column->addWidget(banner, 0, 0);
    auto* header = new QHBoxLayout();
    header->setContentsMargins(8, 6, 10, 6);
    auto* picture = DialogControl<QLabel>(d, D::kPicture);
    picture->setFixedSize(48, 48);
    header->addWidget(picture);
    auto* titles = new QVBoxLayout();
    titles->addWidget(DialogControl<CUTF8Static>(d, D::kTitle));
    titles->addWidget(DialogControl<CUTF8Static>(d, D::kSubtitle));
    header->addLayout(titles, 1);
    header->addWidget(DialogControl<CUTF8Static>(d, D::kSearchLabel, "lgLabel_Search_for:"));
    auto* search = DialogControl<CUTF8Edit>(d, D::kSearch);
    search->setMinimumWidth(220);
    header->addWidget(search);
    header->addWidget(NonDefaultButton(d, D::kShowAll, "lgButton_ShowAll"));
    column->addLayout(header, 0, 0);

    auto* body = new QHBoxLayout();
    body->setContentsMargins(5, 8, 10, 0);
    auto* side = new QWidget(&d);
    side->setObjectName("sidebar");
    // The side bar is still empty and has no layout to give it a size, so its width is fixed here.
    // SetupControls finds it by its object name and puts the task control inside.
    side->setFixedWidth(kTasksWidth);
    body->addWidget(side);
    auto* classes = new QVBoxLayout();
    classes->addWidget(DialogControl<CUTF8Static>(d, D::kClassLabel));
    auto* classList = DialogControl<CDBClassListCtrl>(d, D::kClassList);
    classList->setFixedWidth(kClassListWidth);
    classList->SetHeaderShown(false);
    classes->addWidget(classList, 1);
    body->addLayout(classes);
    auto* competitors = new QVBoxLayout();
    competitors->addWidget(DialogControl<CUTF8Static>(d, D::kCountLabel));
    // The derived dialog's own list takes this place.
    auto* place = DialogControl<QWidget>(d, D::kCompetitorList);
    // SetCompetitorList copies this minimum to the list that replaces the placeholder, so the size
    // is set in this one place.
    place->setMinimumSize(420, 320);
    competitors->addWidget(place, 1);
    body->addLayout(competitors, 1);
    column->addLayout(body, 1, 0);

    auto* separator = DialogControl<QFrame>(d, D::kSeparator);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    column->addWidget(separator, 2, 0);
    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(10, 6, 10, 10);
    buttons->addStretch(1);
    auto* close = NonDefaultButton(d, D::kClose, "lgButton_Close");
    buttons->addWidget(close);
    column->addLayout(buttons, 3, 0);
    // Only the body row stretches: extra height goes to the two lists, while header, separator and
    // buttons keep theirs.
    column->setRowStretch(1, 1);
    QObject::connect(close, &QPushButton::clicked, &d, [&d] { d.hide(); });
    d.resize(900, 560);
}

// The comma expression makes the registration run as this constant is initialised, so the template
// is known before a dialog is constructed in normal program flow. The constructor mentions the
// constant merely to mark it as used.
const bool kRegistered = (RegisterDialogTemplate(CCompetitorDatabaseDialog::kTemplateId, BuildDialog), true);

}  // namespace

CCompetitorDatabaseDialog::CCompetitorDatabaseDialog(QWidget* parent, std::string countKey)
    : CZTLDialog(kTemplateId, parent), m_strCountKey(std::move(countKey))
{
    (void)kRegistered;
}

CCompetitorDatabaseDialog::~CCompetitorDatabaseDialog() = default;

CDBClassListCtrl* CCompetitorDatabaseDialog::GetClassList() const { return GetDlgItem<CDBClassListCtrl>(kClassList); }

// Has to run before SetupControls, the search and the filter, all of which use m_pCompetitorList
// without a null check. The list takes over the placeholder's id as its object name as well as its
// place in the layout.
void CCompetitorDatabaseDialog::SetCompetitorList(CDatabaseCompetitorListCtrl* list)
{
    QWidget* place = GetDlgItem<QWidget>(kCompetitorList);
    list->setObjectName(QString::number(kCompetitorList));
    if (place != nullptr) {
        list->setMinimumSize(place->minimumSize());
        // The placeholder sits in a nested layout, hence the recursive search. replaceWidget hands
        // back the old layout item, which the caller must delete; the placeholder widget itself is
        // not deleted with it and goes on the next line.
        delete layout()->replaceWidget(place, list, Qt::FindChildrenRecursively);
        delete place;
    }
    m_pCompetitorList = list;
    list->OnRowsChanged = [this] { UpdateCountLabel(); };
}

// The derived class must have set m_pModule and m_pRMComm by now, since both are passed on to the
// list's Init.
void CCompetitorDatabaseDialog::SetupControls()
{
    const QImage icon = LoadResourceImage(EResourceKind::kIcon, kWindowIcon);
    if (!icon.isNull())
        setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    LoadClassImages(m_classImages);
    m_taskImages.Create(LoadResourceImage(EResourceKind::kBitmap, kTaskBitmap), 16, RGB(255, 0, 255));
    m_pCompetitorList->Init(m_pModule, m_pRMComm, &m_classImages);
    if (g_pUITheme != nullptr) {
        GetDlgItem<QWidget>(kTitle)->setFont(g_pUITheme->m_pFontLargeBold);
        GetDlgItem<QWidget>(kSubtitle)->setFont(g_pUITheme->m_pFontNormal);
        GetDlgItem<QWidget>(kSearchLabel)->setFont(g_pUITheme->m_pFontBold);
    }
    SetControlText(GetDlgItem<QWidget>(kClassLabel),
                   QString::fromUtf8(g_pLanguages->Translate("lgLabel_Select_a_Class").c_str()));
    SetControlText(GetDlgItem<QWidget>(kSubtitle), QString());
    GetDlgItem<QLabel>(kPicture)->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, kBannerPicture)));
    // The task control doubles as the mark of a first call. A second call refreshes images and
    // texts but skips this block; otherwise textChanged would be connected twice and each
    // keystroke would filter twice.
    if (m_pTasks == nullptr) {
        QWidget* side = findChild<QWidget*>("sidebar");
        m_pTasks = new CZTLTasksControl();
        m_pTasks->Create(QRect(0, 0, side->width(), side->height()), side, kTasks);
        m_pTasks->Setup(&m_taskImages, RGB(255, 255, 255), 0);
        auto* fill = new QVBoxLayout(side);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(m_pTasks);
        // Goes through the virtual OnCommand, so a derived dialog's override receives the side
        // bar's commands.
        m_pTasks->OnCommand = [this](int command) { OnCommand(command); };
        connect(GetDlgItem<QLineEdit>(kSearch), &QLineEdit::textChanged, this, [this] { OnSearchChanged(); });
        connect(GetDlgItem<QPushButton>(kShowAll), &QPushButton::clicked, this, [this] { OnShowAll(); });
    }
    GetDlgItem<CUTF8Edit>(kSearch)->SetCueBannerUTF8(g_pLanguages->Translate("lgLabel_Search_Text").c_str(), true);
}

// The flag is set last on purpose: dropping the class selection can itself end a search through
// ClearSearchFlag. With the flag set afterwards, the class filter that follows the settled
// selection finds a search shown and leaves its rows alone.
void CCompetitorDatabaseDialog::OnSearchChanged()
{
    FilterBySearchText(*m_pCompetitorList, GetDlgItem<CUTF8Edit>(kSearch)->GetWindowTextUTF8());
    UpdateCountLabel();
    GetClassList()->SelectAll(false);
    m_bSearch = true;
}

void CCompetitorDatabaseDialog::OnShowAll()
{
    m_pCompetitorList->Reload();
    m_pCompetitorList->SelectAll(false);
    m_pCompetitorList->SortByViewColumn("lgHeader_Class");
    m_pCompetitorList->RedrawVisibleRows();
    UpdateCountLabel();
    m_bSearch = false;
}

// Starts from a full reload, so a new choice of classes replaces the previous one instead of
// narrowing it further. A call turned away by the first check is not kept; a later call has to
// bring its classes again.
void CCompetitorDatabaseDialog::ApplyClassFilter(const std::vector<std::string>& classes)
{
    if (m_pCompetitorList->IsDragging() || m_bSearch)
        return;
    m_strNewClass.clear();
    m_pCompetitorList->Reload();
    if (classes.empty()) {
        m_pCompetitorList->SetPresetClass(std::string());
    } else {
        m_strNewClass = classes.front();
        m_pCompetitorList->SetPresetClass(m_strNewClass);
        // The filter takes columns and texts in pairs, so the class column is repeated once per
        // class. Classes "A" and "B" give the columns {lgHeader_Class, lgHeader_Class} with the
        // texts {A, B}, and a row stays when either pair matches.
        m_pCompetitorList->RequeryView(std::vector<std::string>(classes.size(), "lgHeader_Class"), classes,
                                       CTTView::kFilterAnyMatches, 0);
    }
    UpdateCountLabel();
    m_bSearch = false;
}

// The total comes from the open view and the middle number from the rows listed: 120 competitors
// with 15 listed pass 120, 15, 120. While no view is open the total is 0.
void CCompetitorDatabaseDialog::UpdateCountLabel()
{
    const CTTView* view = m_pCompetitorList->GetOpenView();
    const int all = view != nullptr ? view->GetRowCount() : 0;
    const std::string text = g_pLanguages->TranslateFormat(m_strCountKey, all, m_pCompetitorList->GetItemCount(), all);
    SetControlText(GetDlgItem<QWidget>(kCountLabel), QString::fromUtf8(text.c_str()));
}

void CCompetitorDatabaseDialog::OnCommand(int command)
{
    if (command == kChooseColumnsCommand)
        m_pCompetitorList->ShowColumnDialog();
}

}  // namespace ravelo
