/*
 * Turns the loop triggers of the decoder-manager client into rows of finished text. OnLoopTrigger
 * drops the oldest rows at the cap, appends one and fills its cells by column index, so later
 * changes of event, units or time decimals do not alter rows already listed. The dialog joins the
 * client's observers in OnInitDialog and leaves them in its destructor, which also saves the
 * column layout. Right clicks reach the dialog through an event filter on the list's viewport and
 * end in OnCommand.
 */
#include "Libraries/SetupPage/LoopTriggerMessageDialog.h"

#include <cmath>

#include <QContextMenuEvent>
#include <QResizeEvent>

#include "Libraries/SetupPage/SetupPageTexts.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/controls/ZTLMenu.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Data.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/ConversionHelper.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMRecords.h"

namespace ravelo {

namespace {

using D = CLoopTriggerMessageDialog;

// The position here is the column index that OnLoopTrigger writes to by number; moving an entry
// means changing the numbers there as well.
constexpr struct {
    const char* key;
    int format;
} kColumns[] = {
    {"#", LVCFMT_RIGHT},
    {"lgHeader_ID", LVCFMT_LEFT},
    {"lgHeader_TOD", LVCFMT_RIGHT},
    {"lgHeader_Strength", LVCFMT_RIGHT},
    {"lgHeader_Temperature", LVCFMT_RIGHT},
    {"lgHeader_UTCTime", LVCFMT_RIGHT},
    {"lgHeader_Date", LVCFMT_RIGHT},
    {"lgHeader_Timeline", LVCFMT_LEFT},
};
constexpr int kColumnWidth = 100;
// Selection drawn as a border too (the list keeps the bit for its style word).
constexpr unsigned kBorderSelect = 0x8000;

void BuildTemplate(CZTLDialog& d)
{
    d.setWindowFlags(Qt::Widget);
    DialogControl<CZTLListCtrl>(d, D::kList)->move(0, 0);
}

const bool kRegistered = (RegisterDialogTemplate(CLoopTriggerMessageDialog::kTemplateId, BuildTemplate), true);

// The number of decimals is read anew for each call, so a changed setting shows from the next
// trigger on.
std::string Time(int64_t time)
{
    char text[64];
    FormatTime(text, sizeof text, time, false, static_cast<uint32_t>(TimeDecimals[0].load()), false);
    return text;
}

}  // namespace

int GetLoopTriggerStrength(double strength)
{
    // A strength of 0 gives 289, -50 gives 146 (from 146.14) and -100 gives 3 (from 3.29). Below
    // about -101 the result turns negative, and truncation moves it up: -102 gives -2 (from
    // -2.43).
    return static_cast<int>(std::trunc(strength * 2.857142857142857 + 284.0 + 5.0));
}

CLoopTriggerMessageDialog::CLoopTriggerMessageDialog(CDMComm* comm, CData* data, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_comm(comm), m_data(data)
{
}

CLoopTriggerMessageDialog::~CLoopTriggerMessageDialog()
{
    // Leaving the observers comes first, so no trigger is reported to a dialog that is being taken
    // down. The list can still be asked for its layout here because the base class destructor runs
    // after this body.
    m_comm->RemoveObserver(this);
    if (auto* list = GetDlgItem<CZTLListCtrl>(kList))
        list->SaveColumnOrderAndWidth(kListName);
}

bool CLoopTriggerMessageDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_comm->AddObserver(this);
    auto* list = GetDlgItem<CZTLListCtrl>(kList);
    // The columns have to exist before the saved order and widths are loaded onto them. The text
    // returned by SetupPageText is a temporary that lives until the insert call has finished, so
    // its pointer is valid for the call.
    for (size_t i = 0; i < std::size(kColumns); ++i)
        list->InsertColumnUTF8(static_cast<int>(i), i == 0 ? "#" : SetupPageText(kColumns[i].key).c_str(),
                               kColumns[i].format, kColumnWidth, static_cast<int>(i));
    list->SetExtendedStyle(LVS_EX_DOUBLEBUFFER | kBorderSelect | LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT);
    list->LoadColumnOrderAndWidth(kListName);
    // Mouse and context menu events over the rows go to the viewport, not to the list widget
    // itself, so the filter sits there.
    list->viewport()->installEventFilter(this);
    return true;
}

std::string CLoopTriggerMessageDialog::TimelineName(uint32_t timelineId) const
{
    if (m_event == nullptr || m_data == nullptr)
        return {};
    // The track is looked up by id for each trigger instead of being kept as a pointer. A timeline
    // id that the event's track does not know gives an empty name.
    const CBaseTrack* track = m_data->GetTrack(m_event->m_trackId);
    const CBaseTimeline* timeline = track != nullptr ? track->GetTimeline(timelineId) : nullptr;
    return timeline != nullptr ? timeline->GetName() : std::string();
}

void CLoopTriggerMessageDialog::OnLoopTrigger(CDMLoopTrigger* trigger)
{
    auto* list = GetDlgItem<CZTLListCtrl>(kList);
    // The list would otherwise grow over a whole event.
    while (list->GetItemCount() >= kMaxRows)
        list->DeleteItem(0);
    // At most kMaxRows - 1 rows are left at this point, so the new one brings the list to the cap
    // and not past it.
    const int row = list->InsertItemUTF8(list->GetItemCount(), "", -1);
    list->SetItemTextUTF8(row, 0, std::to_string(trigger->m_id).c_str());
    list->SetItemTextUTF8(row, 3, std::to_string(GetLoopTriggerStrength(trigger->m_strength)).c_str());
    // Starts empty so that the temperature cell stays blank without a conversion helper. The
    // buffer is reused for the transponder and the date, so each text must go into its cell before
    // the next one is formatted.
    char text[64] = "";
    if (CConversionHelper* units = CConversionHelper::GetInstance())
        units->FormatTemperature(text, sizeof text, trigger->m_temperature, true);
    list->SetItemTextUTF8(row, 4, text);
    list->SetItemTextUTF8(row, 2, Time(trigger->m_secondTime).c_str());
    list->SetItemTextUTF8(row, 5, Time(trigger->m_utcTime).c_str());
    FormatTransponderId(text, sizeof text, trigger->m_triggerId);
    list->SetItemTextUTF8(row, 1, text);
    FormatDate(text, sizeof text, trigger->m_secondTime);
    list->SetItemTextUTF8(row, 6, text);
    list->SetItemTextUTF8(row, 7, TimelineName(trigger->m_timelineId).c_str());
}

void CLoopTriggerMessageDialog::OnCommand(unsigned command)
{
    auto* list = GetDlgItem<CZTLListCtrl>(kList);
    if (command == kExport) {
        const std::string title = SetupPageText("lgLabel_Loop_Triggers");
        list->Export(title, title, "", title, title, SetupPageText("lgLabel_Incompatible_Transponders_Details"));
    } else if (command == kPrint) {
        list->Print();
    }
}

bool CLoopTriggerMessageDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu) {
        CZTLMenu menu;
        menu.AppendItem(0, kExport, SetupPageText("lgMenu_Export").c_str());
        menu.AppendItem(0, kPrint, SetupPageText("lgMenu_Print").c_str());
        // 0 stands for a menu closed without a choice, so no command id may be 0.
        if (const unsigned command = CDialogLib::PopupMenuHandler()(menu); command != 0)
            OnCommand(command);
        // Reports the event as handled even when nothing was chosen, so the list does not act on
        // it too.
        return true;
    }
    return CZTLDialog::eventFilter(watched, event);
}

void CLoopTriggerMessageDialog::resizeEvent(QResizeEvent* event)
{
    CZTLDialog::resizeEvent(event);
    auto* list = GetDlgItem<CZTLListCtrl>(kList);
    // The left offset is kept as a margin on both sides, the top offset only above; placed at 0,0
    // by the template, the list fills the pane.
    list->setGeometry(list->x(), list->y(), event->size().width() - 2 * list->x(), event->size().height() - list->y());
}

}  // namespace ravelo
