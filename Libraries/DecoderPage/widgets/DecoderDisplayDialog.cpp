/*
 * Builds two one-page wizards, one mirroring a decoder's front panel and one showing a timeline
 * beside its passings. In both, the dialog's CreatePages sets the header, then makes the page,
 * calls its Create and adds it. The pages hold references to members of their dialog, the copied
 * decoder record or the followed track, so a page must not outlive its dialog. The page's
 * OnInitDialog then connects the controls from the template with the comm and that data.
 */
#include "Libraries/DecoderPage/widgets/DecoderDisplayDialog.h"

#include <QLabel>
#include <QPushButton>

#include "Libraries/DecoderPage/widgets/DMDecoderDisplayCtrl.h"
#include "Libraries/DecoderPage/widgets/DMPassingListCtrl.h"
#include "Libraries/DecoderPage/widgets/DMTimelineListBox.h"
#include "Libraries/DecoderPage/widgets/DecoderRules.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseTimeline.h"
#include "framework/views/DMComm.h"

namespace ravelo {

namespace {

// Control ids inside the page templates; GetDlgItem finds the controls by them, so a change here
// has to go with the same change in the template.
constexpr int kDisplay = 16594;
constexpr int kSelect = 16596;
constexpr int kEnter = 16601;
constexpr int kTimelineList = 16589;
constexpr int kPassingList = 16590;

// A wizard without the picture label still gets its caption.
void SetHeader(CZTLWizardDialog& wizard, unsigned picture, const std::string& caption)
{
    if (auto* label = wizard.GetDlgItem<QLabel>(CZTLWizardDialog::ID_PICTURE))
        label->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, picture)));
    wizard.SetWindowTextUTF8(caption.c_str());
}

}  // namespace

// --- Display ------------------------------------------------------------------------------------

CDecoderDisplayPage::CDecoderDisplayPage(CDMComm* comm, const CDMDecoder& decoder, QWidget* parent)
    : CZTLWizardPageCallback(kTemplate, parent), m_comm(comm), m_decoder(decoder)
{
}

bool CDecoderDisplayPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    GetDisplay()->SetComm(m_comm);
    // The control is given the address of the dialog's own copy of the record, which stays in
    // place as long as the dialog does.
    GetDisplay()->SetDecoder(&m_decoder);
    // The page is the context object of both connections, so Qt drops them when the page is
    // destroyed and the lambdas cannot run on a dead page.
    connect(GetDlgItem<QPushButton>(kSelect), &QPushButton::clicked, this, [this] { PressKeys(1, 0); });
    connect(GetDlgItem<QPushButton>(kEnter), &QPushButton::clicked, this, [this] { PressKeys(0, 1); });
    return true;
}

CDMDecoderDisplayCtrl* CDecoderDisplayPage::GetDisplay() const { return GetDlgItem<CDMDecoderDisplayCtrl>(kDisplay); }

// The two flags go to the decoder as one request; the buttons send (1, 0) or (0, 1), so one click
// presses one key.
void CDecoderDisplayPage::PressKeys(uint32_t select, uint32_t enter)
{
    if (IsConnected(m_decoder))
        m_comm->RequestDecoderDisplay(m_decoder.m_id, select, enter);
}

std::string CDecoderDisplayPage::GetTitle()
{
    return DecoderWidgetText("lgLabel_Device_Display_General", m_decoder.m_name);
}

std::string CDecoderDisplayPage::GetSubtitle()
{
    return DecoderWidgetText("lgLabel_Device_Display_General_Special", m_decoder.m_name);
}

CDecoderDisplayDialog::CDecoderDisplayDialog(CDMComm* comm, const CDMDecoder& decoder, CBaseTrack*, QWidget* parent)
    : CZTLWizardDialog(parent), m_comm(comm), m_decoder(decoder)
{
}

// Several types share a picture: type 5 gives 16509 and type 6 gives 16511, while a type without a
// case, such as 32, gets 16513.
unsigned CDecoderDisplayDialog::HeaderPicture(uint32_t decoderType)
{
    switch (decoderType) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 8:
    case 9:
        return 16509;
    case 4:
    case 6:
        return 16511;
    default:
        return 16513;
    }
}

void CDecoderDisplayDialog::CreatePages()
{
    SetHeader(*this, HeaderPicture(m_decoder.m_decoderType),
              DecoderWidgetText("lgTitle_Decoder_Display_Wizard", m_decoder.m_name));
    m_page = new CDecoderDisplayPage(m_comm, m_decoder, this);
    m_page->Create();
    AddPage(m_page);
}

// --- Passing check ------------------------------------------------------------------------------

CDecoderPassingPage::CDecoderPassingPage(CDMComm* comm, const CFollowedTrack& track, uint32_t timelineId,
                                         QWidget* parent)
    : CZTLWizardPageCallback(kTemplate, parent), m_comm(comm), m_track(track), m_timelineId(timelineId)
{
}

// Both lists get the comm before a timeline is set. When the track no longer has the timeline, the
// page still opens and its lists are left without one.
bool CDecoderPassingPage::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    GetTimelines()->Initialize(m_comm, nullptr);
    GetPassings()->Init(m_comm, true);
    if (CBaseTimeline* timeline = m_track.Timeline(m_timelineId)) {
        GetTimelines()->SetTrack(m_track.Get(), timeline);
        GetPassings()->SetTimeline(m_track.Get(), timeline);
    }
    return true;
}

CDMTimelineListBox* CDecoderPassingPage::GetTimelines() const { return GetDlgItem<CDMTimelineListBox>(kTimelineList); }
CDMPassingListCtrl* CDecoderPassingPage::GetPassings() const { return GetDlgItem<CDMPassingListCtrl>(kPassingList); }

std::string CDecoderPassingPage::GetTitle() { return DecoderWidgetText("lgTitle_Check_Timeline_General"); }

std::string CDecoderPassingPage::GetSubtitle()
{
    const CBaseTimeline* timeline = m_track.Timeline(m_timelineId);
    return DecoderWidgetText("lgTitle_Check_Timeline_General_Special",
                             timeline != nullptr ? timeline->GetName() : std::string("??"));
}

CDecoderPassingDialog::CDecoderPassingDialog(CDMComm* comm, CBaseTrack* track, uint32_t timelineId, QWidget* parent)
    : CZTLWizardDialog(parent), m_comm(comm), m_track(track), m_timelineId(timelineId)
{
}

void CDecoderPassingDialog::CreatePages()
{
    SetHeader(*this, 16625, DecoderWidgetText("lgTitle_Decoder_Passing_Wizard"));
    // The page refers to the m_track of this dialog and does not follow the track on its own.
    m_page = new CDecoderPassingPage(m_comm, m_track, m_timelineId, this);
    m_page->Create();
    AddPage(m_page);
}

}  // namespace ravelo
