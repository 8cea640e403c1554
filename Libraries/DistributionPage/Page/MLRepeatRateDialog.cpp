/*
 * Lays out the repeat rate dialog from a table, shows the multiloop proxy's rates and stores them
 * on OK. The proxy counts rates by index while the table follows the order on screen, and kEdits
 * joins the two. A reset only asks for the defaults; when they arrive, the observer callback runs
 * ShowDefaultRates, and StoreRates later saves whatever the edits then hold.
 */
#include "Libraries/DistributionPage/Page/MLRepeatRateDialog.h"

#include <QGroupBox>

#include "Libraries/DistributionPage/DatafeedComm.h"
#include "Libraries/DistributionPage/Page/DistributionTexts.h"
#include "Libraries/DistributionPage/Page/FeedDialogSupport.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLStatic.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

using D = CMLRepeatRateDialog;
// For labels and headings that are never looked up.
constexpr int kNoId = 0xFFFF;

// One line of the dialog: a picture and a label, with an optional heading above and an optional
// rate edit.
struct SRateLine {
    const char* group;  // null: in the group above
    const char* label;
    int edit;  // 0: a line without a rate
    unsigned png;
};

// Order on screen, not rate order: rate 1 has the edit 18574, which stands in the tenth line. Each
// id in kEdits must occur here, or the lookups by index would find no edit.
constexpr SRateLine kLines[] = {
    {"lgLabel_RepeatLevel1", "lgLabel_RepeatHeartbeat", 18565, 18540},
    {"lgLabel_RepeatLevel2", "lgLabel_RepeatEventDriven", 0, 18537},
    {"lgLabel_RepeatLevel3", "lgLabel_RepeatLapResult", 18567, 18544},
    {nullptr, "lgLabel_RepeatSectionResult", 18568, 18548},
    {nullptr, "lgLabel_RepeatInvalidLap", 18569, 18542},
    {nullptr, "lgLabel_RepeatFlagInformation", 18570, 18539},
    {"lgLabel_RepeatLevel4", "lgLabel_RepeatEntries", 18571, 18536},
    {nullptr, "lgLabel_RepeatRuns", 18572, 18546},
    {nullptr, "lgLabel_RepeatTracks", 18573, 18550},
    {nullptr, "lgLabel_RepeatAnnouncements", 18574, 18535},
    {nullptr, "lgLabel_RepeatVersion", 18575, 18552},
};

void BuildTemplate(CZTLDialog& d)
{
    d.resize(DialogUnits(d, 0, 0, 240, 300).size());
    PlaceFeedControl<CZTLStatic>(d, 18616, 0, 0, 240, 32);
    PlaceFeedControl<CUTF8Static>(d, 18615, 44, 4, 190, 10, "lgLabel_Change_Multiloop_Repeat");
    PlaceFeedControl<CUTF8Static>(d, 18614, 44, 15, 190, 16, "lgLabel_Change_Multiloop_Repeat_Extra")
        ->setWordWrap(true);
    // A heading takes 16 units and a line another 16: the first heading is at 42, its line at 54,
    // and the next heading at 74.
    int y = 38;
    int picture = 18566;
    for (const SRateLine& line : kLines) {
        if (line.group != nullptr) {
            y += 4;
            PlaceFeedControl<CUTF8Static>(d, kNoId, 7, y, 200, 10, line.group);
            y += 12;
        }
        auto* image = PlaceFeedControl<CZTLStatic>(d, picture, 14, y - 1, 14, 14);
        image->SetPng(line.png);
        // Jumps from 18566 to 18576 because the edits use ids from 18567 to 18575; the eleven
        // pictures end at 18585.
        picture = picture == 18566 ? 18576 : picture + 1;
        PlaceFeedControl<CUTF8Static>(d, kNoId, 32, y + 1, 120, 10, line.label);
        if (line.edit != 0) {
            auto* edit = PlaceFeedControl<CUTF8Edit>(d, line.edit, 160, y, 36, 13);
            edit->setToolTip(QString::fromStdString(DistributionText("lgMessage_RepeatRateZero")));
            PlaceFeedControl<CUTF8Static>(d, kNoId, 200, y + 1, 10, 10)->setText("s");
        }
        y += 16;
    }
    PlaceFeedControl<CUTF8Button>(d, D::kResetToDefaults, 7, y + 6, 80, 14, "lgLabel_ResetToDefaults");
    auto* ok = PlaceFeedControl<CUTF8Button>(d, IDOK, 127, y + 6, 50, 14, "lgButton_OK");
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    auto* cancel = PlaceFeedControl<CUTF8Button>(d, IDCANCEL, 183, y + 6, 50, 14, "lgButton_Cancel");
    QObject::connect(cancel, &QPushButton::clicked, &d, [&d] { d.OnCancel(); });
    // Fits the height to the table. Four headings and eleven lines bring y from 38 to 278, so the
    // buttons end at 298 and the dialog at 304.
    d.resize(d.width(), DialogUnits(d, 0, 0, 0, y + 26).height());
}

}  // namespace

CMLRepeatRateDialog::CMLRepeatRateDialog(CDatafeedComm* datafeed, CMultiloopComm* multiloop, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_datafeed(datafeed), m_multiloop(multiloop)
{
}

bool CMLRepeatRateDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(DistributionText("lgLabel_MLRepeatRateSettings")));
    SetupFeedHeader(*this, 18616, 11448, 18615, 18614);
    // The first rate is for display only, yet StoreRates still writes it back with the others.
    GetDlgItem(kEdits[0])->setEnabled(false);
    // Keeps a second run from connecting the button twice, which would ask for confirmation twice.
    if (!m_connected) {
        QObject::connect(GetDlgItem<QPushButton>(kResetToDefaults), &QPushButton::clicked, this,
                         [this] { OnResetToDefaults(); });
        m_connected = true;
    }
    ShowRates();
    return true;
}

void CMLRepeatRateDialog::ShowRates()
{
    if (m_multiloop == nullptr)
        return;
    for (int kind = 0; kind < kRateCount; ++kind)
        GetDlgItem<CUTF8Edit>(kEdits[kind])->SetUInt64(m_multiloop->GetRepeatRate(kind));
}

// Fills the edits without storing anything, so Cancel still leaves the proxy's rates unchanged.
void CMLRepeatRateDialog::ShowDefaultRates()
{
    if (m_multiloop == nullptr)
        return;
    for (int kind = 0; kind < kRateCount; ++kind)
        GetDlgItem<CUTF8Edit>(kEdits[kind])->SetUInt64(m_multiloop->GetDefaultRepeatRate(kind));
}

// Anything but Yes leaves the dialog as it is.
void CMLRepeatRateDialog::OnResetToDefaults()
{
    if (platform::ShowMessageBox(nullptr, DistributionText("lgMessage_ConfirmResetToDefaults"),
                                 DistributionText("lgLabel_MLRepeatRateSettings"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (m_datafeed == nullptr || m_multiloop == nullptr)
        return;
    // The edits change only once the server's defaults are here.
    m_multiloop->RequestDefaultRepeatRates();
    // Makes this dialog an observer of the data feed, through which OnRepeatRateDefaults is
    // reached.
    LinkObserver(this, m_datafeed);
}

// Sets all ten rates in the proxy before the single send, so that they go out together. With
// either proxy missing, nothing is stored.
void CMLRepeatRateDialog::StoreRates()
{
    if (m_datafeed == nullptr || m_multiloop == nullptr)
        return;
    for (int kind = 0; kind < kRateCount; ++kind)
        m_multiloop->SetRepeatRate(kind, static_cast<uint32_t>(GetDlgItem<CUTF8Edit>(kEdits[kind])->GetInt64()));
    m_datafeed->SendAllSettings();
}

void CMLRepeatRateDialog::OnOK()
{
    StoreRates();
    CZTLDialog::OnOK();
}

void RegisterMLRepeatRateDialogTemplate() { RegisterDialogTemplate(CMLRepeatRateDialog::kTemplateId, BuildTemplate); }

}  // namespace ravelo
