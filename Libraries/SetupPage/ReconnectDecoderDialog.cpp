/*
 * Polls the number of decoders in a list box and shows or hides the dialog when that number
 * changes. OnInitDialog fills the list and starts the timer, and from then on OnWatch makes the
 * decisions, with m_lastCount as its memory between ticks.
 */
#include "Libraries/SetupPage/ReconnectDecoderDialog.h"

#include <QBoxLayout>
#include <QPushButton>

#include "Libraries/DecoderPage/widgets/DMDecoderListBox.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLStatic.h"
#include "framework/views/DMComm.h"

namespace ravelo {

namespace {

using D = CReconnectDecoderDialog;

void BuildTemplate(CZTLDialog& d)
{
    d.setWindowTitle("lgTitle_Connection_Lost");
    auto* column = new QVBoxLayout(&d);
    auto* header = new QHBoxLayout();
    auto* picture = DialogControl<CZTLStatic>(d, D::kPicture);
    picture->setFixedSize(48, 48);
    header->addWidget(picture, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->addWidget(DialogControl<CZTLStatic>(d, D::kLabel, "lgLabel_Connection_Lost"));
    auto* extra = DialogControl<CZTLStatic>(d, D::kExtra, "lgLabel_Connection_Lost_Extra");
    extra->setWordWrap(true);
    texts->addWidget(extra);
    header->addLayout(texts, 1);
    column->addLayout(header);
    column->addWidget(DialogControl<CDMDecoderListBox>(d, D::kList), 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* close = DialogControl<QPushButton>(d, IDCANCEL, "lgButton_Close");
    QObject::connect(close, &QPushButton::clicked, &d, [&d] { d.OnCancel(); });
    buttons->addWidget(close);
    column->addLayout(buttons);
    d.resize(DialogUnits(d, 0, 0, 312, 180).size());
}

const bool kRegistered = (RegisterDialogTemplate(CReconnectDecoderDialog::kTemplateId, BuildTemplate), true);

}  // namespace

CReconnectDecoderDialog::CReconnectDecoderDialog(CDMComm* comm, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_comm(comm)
{
    // The timer is only prepared here; it starts at the end of OnInitDialog, because a tick reads
    // the list box, which must be initialized by then.
    m_watch.setInterval(kWatchMs);
    connect(&m_watch, &QTimer::timeout, this, [this] { OnWatch(); });
}

CReconnectDecoderDialog::~CReconnectDecoderDialog() { m_comm->RemoveObserver(this); }

bool CReconnectDecoderDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_comm->AddObserver(this);
    if (g_pUITheme != nullptr)
        GetDlgItem<CZTLStatic>(kLabel)->setFont(g_pUITheme->m_pFontBold);
    GetDlgItem<CZTLStatic>(kPicture)->SetPng(16625);
    GetDlgItem<CDMDecoderListBox>(kList)->Initialize(m_comm, std::vector<uint8_t>{0}, 3, "");
    m_watch.start();
    return true;
}

void CReconnectDecoderDialog::OnWatch()
{
    const int count = GetDlgItem<CDMDecoderListBox>(kList)->GetCount();
    if (count == m_lastCount)
        return;
    // Stored before the visibility checks, so one change is acted on once. Counts of 0, 2, 2, 1, 0
    // show the dialog at the first 2, leave it hidden at the second if the user closed it, show it
    // again at 1 and hide it at 0. The start value of 0 makes an empty list at the first tick do
    // nothing.
    m_lastCount = count;
    if (count == 0 && isVisible())
        hide();
    else if (count > 0 && !isVisible())
        ShowBesideModal();
}

}  // namespace ravelo
