/*
 * Shows the decoders not yet connected under a white heading band, with buttons to search again,
 * to close, and to explain what to do about a missing decoder. A builder registered under
 * kTemplateId lays the controls out in dialog units; OnInitDialog then gives them their data,
 * picture and click handlers. From there on Layout places them in pixels at each resize, and
 * paintEvent greys whatever lies below the band. The CDMComm pointer is borrowed, not owned.
 */
#include "Libraries/SetupPage/ConnectDecodersDialog.h"

#include <QFrame>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

#include "Libraries/DecoderPage/widgets/DMDecoderListCtrl.h"
#include "Libraries/SetupPage/SetupPageTexts.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLStatic.h"
#include "console/resources/Resources.h"
#include "framework/views/DMComm.h"

namespace ravelo {

namespace {

using D = CConnectDecodersDialog;

void Place(CZTLDialog& d, QWidget* control, int x, int y, int cx, int cy)
{
    control->setGeometry(DialogUnits(d, x, y, cx, cy));
}

void BuildTemplate(CZTLDialog& d)
{
    d.setWindowTitle("lgTitle_Connect_Decoders");
    d.setSizeGripEnabled(true);
    // The band is the dialog's own white background (paintEvent greys the rest), so that the
    // picture, title and note over it show white around them.
    QPalette palette = d.palette();
    palette.setColor(QPalette::Window, Qt::white);
    d.setPalette(palette);
    Place(d, DialogControl<QWidget>(d, D::kBand), 0, 0, 457, 45);
    Place(d, DialogControl<CZTLStatic>(d, D::kPicture), 7, 6, 32, 32);
    Place(d, DialogControl<CZTLStatic>(d, D::kTitle, "lgTitle_Connect_Decoders"), 46, 7, 300, 12);
    auto* note = DialogControl<CZTLStatic>(d, D::kNote, "lgLabel_Connect_Decoders_Note");
    note->setWordWrap(true);
    Place(d, note, 46, 20, 404, 24);
    auto* separator = DialogControl<QFrame>(d, D::kSeparator);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    Place(d, separator, 0, 45, 457, 2);
    Place(d, DialogControl<CDMDecoderListCtrl>(d, D::kList), 7, 52, 443, 266);
    Place(d, DialogControl<QPushButton>(d, D::kNotInList, "lgButton_Not_In_List"), 7, 324, 90, 16);
    Place(d, DialogControl<QPushButton>(d, D::kRefresh, "lgButton_Refresh"), 306, 324, 70, 16);
    // A way out that needs no title bar; Escape ends the dialog the same way.
    auto* close = DialogControl<QPushButton>(d, IDCANCEL, "lgButton_Close");
    QObject::connect(close, &QPushButton::clicked, &d, [&d] { d.OnCancel(); });
    Place(d, close, 380, 324, 70, 16);
    d.resize(DialogUnits(d, 0, 0, 457, 345).size());
}

// The constant exists for its initialiser: the comma expression registers BuildTemplate during
// static initialisation and leaves true as the value.
const bool kRegistered = (RegisterDialogTemplate(CConnectDecodersDialog::kTemplateId, BuildTemplate), true);

}  // namespace

CConnectDecodersDialog::CConnectDecodersDialog(CDMComm* comm, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_comm(comm)
{
}

bool CConnectDecodersDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    GetDlgItem<CDMDecoderListCtrl>(kList)->Initialize(m_comm, 5, false);
    if (g_pUITheme != nullptr)
        GetDlgItem<CZTLStatic>(kTitle)->setFont(g_pUITheme->m_pFontBold);
    GetDlgItem<CZTLStatic>(kPicture)->SetPng(16625);
    const QImage icon = LoadResourceImage(EResourceKind::kIcon, 13812);
    if (!icon.isNull())
        setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    // m_comm is read at each click, so it must be non-null and still alive whenever the button can
    // be pressed.
    connect(GetDlgItem<QPushButton>(kRefresh), &QPushButton::clicked, this,
            [this] { m_comm->RequestDecoderRefresh(); });
    connect(GetDlgItem<QPushButton>(kNotInList), &QPushButton::clicked, this, [this] {
        platform::ShowMessageBox(this, SetupPageText("lgMsgGeneral_Click_On_Timeline_In_Overview"),
                                 SetupPageText("lgTitle_Decoder_Not_In_List"), MB_OK | MB_ICONINFORMATION);
    });
    // Replaces the template positions with the pixel layout at once, without waiting for a resize
    // event.
    Layout(width(), height());
    return true;
}

void CConnectDecodersDialog::Layout(int width, int height)
{
    auto* refresh = GetDlgItem<QWidget>(kRefresh);
    auto* close = GetDlgItem<QWidget>(IDCANCEL);
    auto* notInList = GetDlgItem<QWidget>(kNotInList);
    auto* list = GetDlgItem<QWidget>(kList);
    // If one of the four is missing nothing is moved, which covers a resize that comes before the
    // controls exist.
    if (refresh == nullptr || close == nullptr || notInList == nullptr || list == nullptr)
        return;
    // Close goes first because Refresh is placed from its new x. At 700 by 500 with buttons of 100
    // by 25, Close lands at (595, 470) and Refresh at (490, 470).
    close->move(width - 5 - close->width(), height - 5 - close->height());
    refresh->move(close->x() - 5 - refresh->width(), height - 5 - refresh->height());
    const int bottomMargin = refresh->height() + 10;
    notInList->move(notInList->x(), height - 5 - notInList->height());
    // The left margin is repeated on the right. In the same example a list at (10, 80) becomes 680
    // wide and 500 - 35 - 80 = 385 high, ending at 465, 5 pixels above the buttons.
    list->setGeometry(list->x(), list->y(), width - 2 * list->x(), height - bottomMargin - list->y());
    for (int id : {kBand, kSeparator})
        if (auto* w = GetDlgItem<QWidget>(id))
            w->resize(width, w->height());
    if (auto* note = GetDlgItem<QWidget>(kNote))
        note->resize(width - note->x(), note->height());
}

void CConnectDecodersDialog::paintEvent(QPaintEvent* event)
{
    CZTLDialog::paintEvent(event);
    const QWidget* band = GetDlgItem<QWidget>(kBand);
    // QRect::bottom() is the last row inside the band, hence the + 1: a band 70 high from y 0
    // gives 69, and the grey starts at 70. With no band the whole dialog is greyed.
    const int top = band != nullptr ? band->geometry().bottom() + 1 : 0;
    QPainter painter(this);
    painter.fillRect(QRect(0, top, width(), height() - top), ToQColor(GetSysColor(COLOR_BTNFACE)));
}

void CConnectDecodersDialog::resizeEvent(QResizeEvent* event)
{
    CZTLDialog::resizeEvent(event);
    Layout(event->size().width(), event->size().height());
}

}  // namespace ravelo
