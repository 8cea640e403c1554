/*
 * Lists the competitors of one run that carry a correction, and adds, changes or deletes
 * corrections through a context menu. OnInitDialog finds the run, fills the list and attaches to
 * the run, after which Update refills the list when the competitors change. BuildContextMenu notes
 * in m_addCompetitors which competitor each "add" entry means, and OnCommand reads that back, so a
 * command belongs to the menu built last. m_run is null until the run is found and again once the
 * dialog is done or the run is gone.
 */
#include "Libraries/RegistrationPage/PenaltiesDialog.h"

#include <QBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Libraries/RegistrationPage/NextOkCancel.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8ListCtrl.h"
#include "console/controls/ZTLMenu.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

// The largest signed 64-bit value marks a time that is not there; the formatter and the filter
// below both treat it like 0.
constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;

std::string Translate(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

std::string NoCorrection() { return Translate("lgLabel_NoCorrection"); }

// The decimals setting is read on each call, so a changed setting shows at the next refill.
// Callers pass a positive value and put the sign in front themselves.
std::string Time(int64_t value)
{
    char text[64];
    FormatTime(text, sizeof text, value, false, static_cast<uint32_t>(TimeDecimals[0].load()), false);
    return text;
}

// Takes a magnitude, not a signed value: 2.0 gives "2" and 1.5 gives "1.5". For a negative value
// fmod would be negative too, the test would fail and -1.5 would come out rounded as "-2".
std::string Points(double magnitude)
{
    char text[64];
    std::snprintf(text, sizeof text, std::fmod(magnitude, 1.0) > 0 ? "%g" : "%0.0lf", magnitude);
    return text;
}

void BuildTemplate(CZTLDialog& d)
{
    d.setWindowTitle("lgTitle_Penalties");
    auto* column = new QVBoxLayout(&d);
    auto* header = new QHBoxLayout();
    auto* picture = DialogControl<QLabel>(d, CPenaltiesDialog::kPictureId);
    picture->setFixedSize(32, 32);
    header->addWidget(picture);
    header->addWidget(DialogControl<CUTF8Static>(d, CPenaltiesDialog::kTitleId, "lgLabel_Select_a_Run"), 1);
    column->addLayout(header);
    auto* list = DialogControl<CUTF8ListCtrl>(d, CPenaltiesDialog::kListId);
    list->setMinimumSize(820, 260);
    column->addWidget(list, 1);
    column->addLayout(DialogClose(d));
}

// Initialising this constant registers the template as a side effect, so no separate start-up call
// is needed.
const bool kRegistered = (RegisterDialogTemplate(CPenaltiesDialog::kTemplateId, BuildTemplate), true);

struct SColumn {
    const char* header;
    int format;
    int width;
};
// The order is shared with FillList: column 0 takes the number when the row is inserted, and
// columns 1 to 7 take its cells in turn. A column added or moved here needs the same change there.
constexpr SColumn kColumns[] = {
    {"lgHeader_No", LVCFMT_LEFT, 50},
    {"lgHeader_Name", LVCFMT_LEFT, 120},
    // Wide enough for "No Correction".
    {"lgHeader_BestTm", LVCFMT_RIGHT, 100},
    {"lgHeader_Laps", LVCFMT_RIGHT, 100},
    {"lgHeader_TotalTm", LVCFMT_RIGHT, 100},
    {"lgHeader_Position", LVCFMT_RIGHT, 100},
    {"lgHeader_Points", LVCFMT_RIGHT, 100},
    {"lgHeader_Comment", LVCFMT_RIGHT, 120},
};

// The digits of a number in order, at most five.
int NumberValue(const std::string& number)
{
    // For example "12A3" gives 123, "1234567" stops at 12345 and a text without digits gives 0.
    // The limit of five digits keeps the result at 99999 or below, so the int cannot overflow.
    int value = 0;
    int digits = 0;
    for (const char c : number)
        if (c >= '0' && c <= '9' && digits < 5) {
            value = value * 10 + (c - '0');
            ++digits;
        }
    return value;
}

}  // namespace

// The sign is written here and Time gets the magnitude, so a value of -5 is formatted as "-"
// followed by the time 5.
std::string FormatTimeCorrection(int64_t value)
{
    if (value == 0 || value == kNoTime)
        return NoCorrection();
    return value > 0 ? "+" + Time(value) : "-" + Time(-value);
}

std::string FormatCountCorrection(int value)
{
    if (value == 0)
        return NoCorrection();
    return value > 0 ? "+" + std::to_string(value) : "-" + std::to_string(-value);
}

std::string FormatPositionCorrection(int value)
{
    if (value == 0)
        return NoCorrection();
    return value > 0 ? "+" + std::to_string(value) : std::to_string(-value);
}

// Values within 0.0001 of zero count as no correction. This hides the residue of floating-point
// subtraction: 0.3 - 0.1 - 0.2 is not exactly 0 and would otherwise show up as a tiny penalty.
std::string FormatPointsCorrection(double value)
{
    if (value > 0.0001)
        return "+" + Points(value);
    if (value < -0.0001)
        return "-" + Points(-value);
    return NoCorrection();
}

// One of the five values is enough. A comment alone does not put a competitor in the list.
bool HasCorrection(const CBaseCompetitor& c)
{
    const auto time = [](int64_t t) { return t != 0 && t != kNoTime; };
    return time(c.m_correctionTotalTime) || time(c.m_correctionBestLapTime) || c.m_correctionPoints != 0.0 ||
           c.m_correctionLaps != 0 || c.m_correctionPosition != 0;
}

CPenaltiesDialog::CPenaltiesDialog(CRMComm* comm, uint32_t runId, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pRMComm(comm), m_runId(runId)
{
    (void)kRegistered;
}

CPenaltiesDialog::~CPenaltiesDialog()
{
    // Needed when the dialog is destroyed without passing through done, which detaches and clears
    // the pointer itself.
    if (m_run != nullptr)
        DetachSubject(m_run);
}

CUTF8ListCtrl* CPenaltiesDialog::GetList() const { return GetDlgItem<CUTF8ListCtrl>(kListId); }

bool CPenaltiesDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    CUTF8ListCtrl* list = GetList();
    int index = 0;
    for (const SColumn& c : kColumns) {
        list->InsertColumnUTF8(index, Translate(c.header).c_str(), c.format, c.width, index);
        ++index;
    }
    GetDlgItem<QLabel>(kPictureId)->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, 11174)));
    if (g_pUITheme != nullptr)
        GetDlgItem<QWidget>(kTitleId)->setFont(g_pUITheme->m_pFontBold);
    m_run = m_pRMComm->GetRun(m_runId);
    if (m_run == nullptr) {
        // The close is queued so that it runs from the event loop, after OnInitDialog has
        // returned, and not in the middle of the opening.
        QMetaObject::invokeMethod(
            this, [this] { EndDialog(IDCANCEL); }, Qt::QueuedConnection);
        return true;
    }
    GetDlgItem<CUTF8Static>(kTitleId)->SetWindowTextUTF8(
        g_pLanguages != nullptr ? g_pLanguages->TranslateWithText("lgHeader_Penalties_of", m_run->GetName()).c_str()
                                : m_run->GetName().c_str());
    FillList();
    AttachSubject(m_run);
    // Qt emits this signal only under the CustomContextMenu policy, which is set below. The chosen
    // command goes straight to OnCommand, where a value that matches no entry does nothing.
    QObject::connect(list, &CUTF8ListCtrl::customContextMenuRequested, this, [this] {
        CZTLMenu menu;
        if (BuildContextMenu(menu))
            OnCommand(CDialogLib::PopupMenuHandler()(menu));
    });
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    return true;
}

void CPenaltiesDialog::Update(int action, CCompetitorsSubject*, int, int)
{
    // Other action codes leave the rows alone, and with them the user's selection.
    if (action >= 1 && action <= 3)
        FillList();
}

void CPenaltiesDialog::SubjectGone(CCompetitorsSubject*) { m_run = nullptr; }

// Rebuilds the whole list from the run's present state. The rows are deleted before the run is
// tested, so a run that has gone leaves an empty list and not stale rows.
void CPenaltiesDialog::FillList()
{
    CUTF8ListCtrl* list = GetList();
    list->DeleteAllItems();
    CBaseCompetitorContainer* competitors = m_run != nullptr ? m_run->GetCompetitorContainer() : nullptr;
    if (competitors == nullptr)
        return;
    std::vector<CBaseCompetitor*> shown;
    // GetNext takes no position, so the place of the walk is kept by the container. The loop
    // therefore only collects pointers and leaves the sorting and the list work until the walk is
    // over.
    for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext())
        if (!c->IsHidden() && HasCorrection(*c))
            shown.push_back(c);
    // Sorting by id keeps the rows in the same order from one refill to the next, whatever order
    // the container gives.
    std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->m_id < b->m_id; });
    for (const CBaseCompetitor* c : shown) {
        const int row = list->InsertItemUTF8(list->GetItemCount(), c->m_number.c_str(), -1);
        const std::string cells[] = {
            c->m_name,
            FormatTimeCorrection(c->m_correctionBestLapTime),
            FormatCountCorrection(c->m_correctionLaps),
            FormatTimeCorrection(c->m_correctionTotalTime),
            FormatPositionCorrection(c->m_correctionPosition),
            FormatPointsCorrection(c->m_correctionPoints),
            c->m_comment,
        };
        for (int i = 0; i < 7; ++i)
            list->SetItemTextUTF8(row, i + 1, cells[i].c_str());
        // OnCommand finds the competitor through this id, so the row's position carries no
        // meaning.
        list->SetItemData(row, static_cast<intptr_t>(c->m_id));
    }
}

bool CPenaltiesDialog::BuildContextMenu(CZTLMenu& menu)
{
    if (m_run == nullptr)
        return false;
    // The ids belong to one menu; leftovers of an earlier one would shift the commands to the
    // wrong competitors.
    m_addCompetitors.clear();
    CZTLMenu* add = menu.AppendPopup(Translate("lgMenu_Add_Penalty").c_str());
    std::vector<CBaseCompetitor*> all;
    if (CBaseCompetitorContainer* competitors = m_run->GetCompetitorContainer())
        for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext())
            if (!c->IsHidden())
                all.push_back(c);
    // Comparing by value puts "9" before "10", which a text comparison would not. Competitors
    // whose numbers have equal values keep the container's order.
    std::stable_sort(all.begin(), all.end(),
                     [](auto* a, auto* b) { return NumberValue(a->m_number) < NumberValue(b->m_number); });
    for (const CBaseCompetitor* c : all) {
        // The size before the push is the competitor's index: the third entry gets 34003 + 2 =
        // 34005, and OnCommand subtracts 34003 again to reach index 2.
        add->AppendItem(0, kFirstAddCommand + static_cast<unsigned>(m_addCompetitors.size()),
                        (c->m_number + "   " + c->m_name).c_str());
        m_addCompetitors.push_back(c->m_id);
    }
    const unsigned state = GetList()->GetSelectedCount() > 0 ? 0 : MF_GRAYED;
    // Static, so the picture is loaded once and the pointer given to the menu still holds after
    // this method returns, when the menu is shown.
    static const QImage icons = LoadResourceImage(EResourceKind::kBitmap, 11122);
    menu.AppendImageItem(state, kModifyCommand, Translate("lgMenu_Modify_Penalty").c_str(), &icons, 1);
    menu.AppendImageItem(state, kDeleteCommand, Translate("lgMenu_Delete_Penalty").c_str(), &icons, 2);
    return true;
}

void CPenaltiesDialog::OnCommand(unsigned command)
{
    // The ids are copied out before anything is done with them, because a change to a competitor
    // can refill the list through Update and make the row numbers meaningless.
    std::vector<uint32_t> selected;
    for (int row = GetList()->GetNextSelectedItem(-1); row >= 0; row = GetList()->GetNextSelectedItem(row))
        selected.push_back(static_cast<uint32_t>(GetList()->GetItemData(row)));
    CDialogLib* library = CDialogLib::Instance();
    if (command == kModifyCommand) {
        for (const uint32_t id : selected)
            if (library != nullptr)
                library->ShowPenaltyDialog(m_runId, id, true);
    } else if (command == kDeleteCommand) {
        // Deleting sets the five corrections to zero and leaves the competitor's comment as it is.
        // A competitor for which no change object is given is passed over.
        for (const uint32_t id : selected)
            if (CModifyCompetitor* change = m_pRMComm->ModifyCompetitor(m_runId, id)) {
                change->m_correctionTotalTime = 0;
                change->m_correctionBestLapTime = 0;
                change->m_correctionPoints = 0.0;
                change->m_correctionLaps = 0;
                change->m_correctionPosition = 0;
            }
        // One commit after the loop sends the changes of all the selected competitors together.
        m_pRMComm->Commit(0, 0);
    } else if (command >= kFirstAddCommand && command - kFirstAddCommand < m_addCompetitors.size()) {
        if (library != nullptr)
            library->ShowPenaltyDialog(m_runId, m_addCompetitors[command - kFirstAddCommand], true);
    }
}

void CPenaltiesDialog::done(int result)
{
    GetDlgItem<CUTF8Static>(kTitleId)->SetWindowTextUTF8(Translate("lgLabel_Select_a_Run").c_str());
    if (m_run != nullptr)
        DetachSubject(m_run);
    // Cleared so that the destructor does not detach a second time.
    m_run = nullptr;
    CZTLDialog::done(result);
}

}  // namespace ravelo
