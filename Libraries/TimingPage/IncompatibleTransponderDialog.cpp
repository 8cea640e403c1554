/*
 * Collects reported transponders in a list and looks up who holds them. A template registered at
 * static initialization creates the child controls; OnInitDialog then fills in the columns,
 * restores the saved layout and starts listening to both communication objects. Run changes update
 * m_activeRunId and clear the tick box, and each report uses that id to find the run, name the
 * holders and decide whether the window shows itself. Closing only hides the window, so the list
 * keeps filling until the destructor stops listening and stores the layout.
 */
#include "Libraries/TimingPage/IncompatibleTransponderDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "console/controls/ColumnWidth.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLStatic.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Languages.h"
#include "framework/views/DMComm.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

using Self = CIncompatibleTransponderDialog;
// Equal to the initial value of m_activeRunId in the header; both mean that no run is active.
constexpr uint32_t kNoRun = 0xFFFFFFFF;
constexpr const char* kPlacement = "IncompatibleTransponderScreen";
constexpr const char* kListName = "IncompatibleTransponders";
constexpr unsigned kPicture = 14708;
constexpr int kAlignLeft = 0;
constexpr int kAlignRight = 1;

// Without a language object a caption reads as its key.
std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

void BuildTemplate(CZTLDialog& d)
{
    d.resize(DialogUnits(d, 0, 0, 261, 179).size());
    // The numbers are dialog units, not pixels; DialogUnits converts them for this dialog.
    const auto place = [&d](QWidget* widget, int x, int y, int cx, int cy) {
        widget->setGeometry(DialogUnits(d, x, y, cx, cy));
    };
    place(DialogControl<CZTLStatic>(d, Self::kPictureId), 7, 5, 24, 24);
    place(DialogControl<CUTF8Static>(d, Self::kTitleId, "lgLabel_Incompatible_Transponders"), 38, 7, 215, 12);
    auto* details = DialogControl<CUTF8Static>(d, Self::kDetailsId, "lgLabel_Incompatible_Transponders_Details");
    details->setWordWrap(true);
    place(details, 38, 20, 215, 18);
    place(DialogControl<CZTLListCtrl>(d, Self::kListId), 7, 42, 245, 88);
    place(DialogControl<QCheckBox>(d, Self::kHideThisRunId, "lgButton_Hide_This_Run"), 7, 136, 245, 10);
    place(DialogControl<QPushButton>(d, Self::kClearId, "lgButton_Clear"), 148, 155, 50, 14);
    place(DialogControl<QPushButton>(d, Self::kCloseId, "lgButton_Close"), 202, 155, 50, 14);
}

// The comma expression exists for its side effect: registration runs during static initialization,
// and the bool only gives it a variable to hang on.
const bool kRegistered = (RegisterDialogTemplate(Self::kTemplateId, BuildTemplate), true);

}  // namespace

CIncompatibleTransponderDialog::CIncompatibleTransponderDialog(CBaseModule* module, CDMComm* dmComm, CRMComm* rmComm,
                                                               QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pModule(module), m_pDMComm(dmComm), m_pRMComm(rmComm)
{
    (void)kRegistered;
}

CIncompatibleTransponderDialog::~CIncompatibleTransponderDialog()
{
    // A report that came after the destructor would reach a dead object, so both registrations end
    // first.
    if (m_pDMComm != nullptr)
        m_pDMComm->RemoveObserver(this);
    if (m_pRMComm != nullptr)
        m_pRMComm->RemoveDataCallback(this);
    // m_list stays null until OnInitDialog has run; a dialog that was never initialised has no
    // columns to save.
    if (m_list == nullptr)
        return;
    SavePlacement(kPlacement);
    m_list->SaveColumnOrderAndWidth(kListName);
}

bool CIncompatibleTransponderDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(Text("lgTitle_Incompatible_Transponders")));
    RestorePlacement(kPlacement, true);
    if (m_pRMComm != nullptr) {
        m_pRMComm->AddDataCallback(this);
        // OnActiveRunChanged tells of later changes only, so a run that is already active is
        // picked up here; otherwise its reports would find no run and the window would stay
        // hidden.
        if (const CBaseRun* run = m_pRMComm->GetActiveRun())
            m_activeRunId = run->m_id;
    }
    if (m_pDMComm != nullptr)
        m_pDMComm->AddObserver(this);
    m_list = GetDlgItem<CZTLListCtrl>(kListId);
    const struct {
        const char* caption;
        int format;
        int width;
    } columns[] = {{"lgHeader_Transponder", kAlignRight, 70},
                   {"lgHeader_Number", kAlignRight, 45},
                   {"lgHeader_Name", kAlignLeft, 120},
                   {"lgHeader_Class", kAlignLeft, 90}};
    // A column is at least as wide as its caption, so that no caption is cut.
    const QFontMetrics metrics(m_list->font());
    // The position k is also the column that OnIncompatibleTransponders writes to: 1 for the
    // number, 2 for the name, 3 for the class. A new order here needs the same change there.
    for (int k = 0; k < 4; ++k) {
        const std::string caption = Text(columns[k].caption);
        m_list->InsertColumnUTF8(k, caption.c_str(), columns[k].format,
                                 CaptionFittingWidth(metrics, caption, columns[k].width), k);
    }
    m_list->SetExtendedStyle(m_list->GetExtendedStyle() | CZTLListCtrl::kExtendedStyles);
    // Has to follow the inserts: a saved order and saved widths can apply only to columns that
    // exist, and they replace the widths computed above.
    m_list->LoadColumnOrderAndWidth(kListName);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_list, &QWidget::customContextMenuRequested, this, [this] { ShowContextMenu(); });
    if (g_pUITheme != nullptr)
        GetDlgItem<QLabel>(kTitleId)->setFont(g_pUITheme->m_pFontBold);
    GetDlgItem<CZTLStatic>(kPictureId)->SetPng(kPicture);
    QObject::connect(GetDlgItem<QPushButton>(kClearId), &QPushButton::clicked, this,
                     [this] { m_list->DeleteAllItems(); });
    QObject::connect(GetDlgItem<QPushButton>(kCloseId), &QPushButton::clicked, this, [this] { hide(); });
    return true;
}

void CIncompatibleTransponderDialog::OnActiveRunChanged(CBaseRun* run)
{
    const uint32_t id = run != nullptr ? run->m_id : kNoRun;
    // The tick holds for one run. A change from run 7 to run 8, or to no run, clears it; a
    // repeated notice for run 7 leaves the operator's choice alone.
    if (id != m_activeRunId)
        GetDlgItem<QCheckBox>(kHideThisRunId)->setChecked(false);
    m_activeRunId = id;
}

void CIncompatibleTransponderDialog::OnIncompatibleTransponders(std::vector<uint32_t> transponders)
{
    if (m_list == nullptr)
        return;
    // The run is looked up by id for each report, so no run pointer is kept between calls. With no
    // run the rows are still added, without a holder, but the window does not show itself.
    CBaseRun* run = m_pRMComm != nullptr && m_activeRunId != kNoRun ? m_pRMComm->GetRun(m_activeRunId) : nullptr;
    for (const uint32_t transponder : transponders) {
        // Removing the earlier row moves a repeated transponder to the top instead of listing it
        // twice. Going from the last row down keeps the indexes still to come valid after a
        // delete.
        for (int row = m_list->GetItemCount() - 1; row >= 0; --row)
            if (static_cast<uint32_t>(m_list->GetItemData(row)) == transponder)
                m_list->DeleteItem(row);
        char text[32];
        FormatTransponderNumber(text, sizeof text, transponder);
        const int row = m_list->InsertItemUTF8(0, text, -1);
        m_list->SetItemData(row, static_cast<intptr_t>(transponder));
        // The run's own competitors are searched first and the event's only if that gives nothing.
        // With no holder in either, columns 1 to 3 stay blank.
        const CBaseCompetitor* holder = nullptr;
        if (run != nullptr && run->GetCompetitorContainer() != nullptr)
            holder = run->GetCompetitorContainer()->FindByTransponder(transponder);
        if (holder == nullptr && run != nullptr && run->GetEvent() != nullptr &&
            run->GetEvent()->GetCompetitorContainer() != nullptr)
            holder = run->GetEvent()->GetCompetitorContainer()->FindByTransponder(transponder);
        if (holder != nullptr) {
            m_list->SetItemTextUTF8(row, 1, holder->m_number.c_str());
            m_list->SetItemTextUTF8(row, 2, holder->GetDriverDisplayName(255).c_str());
            m_list->SetItemTextUTF8(row, 3, holder->m_class.c_str());
        }
    }
    if (run != nullptr && !GetDlgItem<QCheckBox>(kHideThisRunId)->isChecked())
        show();
}

void CIncompatibleTransponderDialog::ShowContextMenu()
{
    CZTLMenu menu;
    menu.AppendItem(MF_STRING, kExportCommand, Text("lgMenu_Export").c_str());
    menu.AppendItem(MF_STRING, kPrintCommand, Text("lgMenu_Print").c_str());
    if (const unsigned command = CDialogLib::PopupMenuHandler()(menu); command != 0)
        OnCommand(command);
}

void CIncompatibleTransponderDialog::OnCommand(unsigned command)
{
    const auto selectAll = [this](bool on) {
        for (int row = 0; row < m_list->GetItemCount(); ++row)
            m_list->SetItemState(row, on ? LVIS_SELECTED : 0, LVIS_SELECTED);
    };
    if (command == kExportCommand) {
        m_list->Export(kListName, Text("lgTitle_Incompatible_Transponders"), "RaveloConsole",
                       Text("lgTitle_Incompatible_Transponders"), Text("lgTitle_Incompatible_Transponders"),
                       Text("lgLabel_Incompatible_Transponders_Details"));
    } else if (command == kPrintCommand) {
        // Selects every row for the print and clears the selection afterwards; rows the operator
        // had selected are not selected again.
        selectAll(true);
        m_list->Print();
        selectAll(false);
    }
}

}  // namespace ravelo
