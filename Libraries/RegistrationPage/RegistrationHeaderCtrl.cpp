/*
 * Paints a short summary of one run or group from live data. SetItem opens a view on the item's
 * competitors, whose row count is read when needed; Describe turns the item id into a title,
 * label-value pairs and a picture, for both paintEvent and GetTexts. Event and run notifications
 * keep no copy of the data: they ask for a repaint, which reads the values anew. SetComm has to
 * come before SetItem, because SetItem opens no view without a comm and SetComm does not open one
 * later.
 */
#include "Libraries/RegistrationPage/RegistrationHeaderCtrl.h"

#include <utility>

#include <QPainter>

#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "console/widgets/LocalTimeText.h"
#include "console/widgets/RMCommImages.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Data.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"

namespace ravelo {

namespace {

// Has bit 31 set like a group id, so it must be ruled out before that bit is tested.
constexpr uint32_t kNoItem = 0xFFFFFFFF;
constexpr int kGroupImage = 13;
constexpr int kImageWidth = 40;
constexpr int kPairWidth = 100;

QString Text(const char* key) { return QString::fromStdString(g_pLanguages->Translate(key)); }

// Every type other than 1 and 2 reads as practice, 0 included.
QString RunTypeText(uint8_t type)
{
    if (type == 1)
        return Text("lgLabel_Qualify");
    if (type == 2)
        return Text("lgLabel_Race");
    return Text("lgLabel_Practice");
}

QFont ThemeFont(bool large)
{
    if (g_pUITheme == nullptr)
        return QFont();
    return large ? g_pUITheme->m_pFontLargeBold : g_pUITheme->m_pFontNormal;
}

}  // namespace

CRegistrationHeaderCtrl::CRegistrationHeaderCtrl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(kControlId));
}

CRegistrationHeaderCtrl::~CRegistrationHeaderCtrl()
{
    CloseView();
    if (m_pRMComm != nullptr && m_pRMComm->GetData() != nullptr) {
        // The data is both an event and a run subject, so the qualified name picks the list to
        // leave.
        m_pRMComm->GetData()->CEventsSubject::RemoveObserver(this);
        m_pRMComm->GetData()->CRunsSubject::RemoveObserver(this);
    }
}

void CRegistrationHeaderCtrl::SetComm(CRMComm* comm)
{
    m_pRMComm = comm;
    if (comm == nullptr || comm->GetData() == nullptr)
        return;
    LinkObserver(static_cast<CEventsObserver*>(this), static_cast<CEventsSubject*>(comm->GetData()));
    LinkObserver(static_cast<CRunsObserver*>(this), static_cast<CRunsSubject*>(comm->GetData()));
}

void CRegistrationHeaderCtrl::SetItem(uint32_t id)
{
    // The old view is let go first, so that it no longer reports to this control once another item
    // shows.
    CloseView();
    m_item = id;
    if (id != kNoItem && m_pRMComm != nullptr) {
        CParameters parameters;
        parameters.SetUInt("UniqueID", id);
        m_pView = m_pRMComm->GetView("lgView_Competitors", false, parameters, 0);
        AttachView(m_pView);
    }
    update();
}

void CRegistrationHeaderCtrl::CloseView()
{
    // The member is emptied before the detach, so a callback during DetachView finds no current
    // view, and a second CloseView does nothing.
    CTTView* view = std::exchange(m_pView, nullptr);
    if (view != nullptr)
        DetachView(view);
}

void CRegistrationHeaderCtrl::OnViewOpened(CTTView&) { update(); }

void CRegistrationHeaderCtrl::OnViewUpdate(int, CTTView&) { update(); }

void CRegistrationHeaderCtrl::OnViewDeleted(CTTView& view)
{
    // A view other than the current one may be reported here; the current pointer then stays.
    if (&view == m_pView)
        m_pView = nullptr;
    update();
}

QString CRegistrationHeaderCtrl::CountText() const
{
    return QString::number(m_pView != nullptr ? m_pView->GetRowCount() : 0);
}

void CRegistrationHeaderCtrl::Update(int action, CBaseEvent* event, int, int)
{
    if (action != 0 && event != nullptr && event->m_id == m_item)
        update();
}

void CRegistrationHeaderCtrl::Update(int action, CBaseRun* run, int, int)
{
    if (action != 0 && run != nullptr && run->m_id == m_item)
        update();
}

bool CRegistrationHeaderCtrl::Describe(QString& title, std::vector<SPair>& pairs, int& image) const
{
    if (m_pRMComm == nullptr || m_item == kNoItem)
        return false;
    // Bit 31 decides first: 0x80000005 is looked up as a group whatever its other bits are. An id
    // with neither this bit nor kRunBit describes nothing.
    if ((m_item & 0x80000000u) != 0) {
        const CBaseEvent* group = m_pRMComm->GetEvent(m_item);
        if (group == nullptr)
            return false;
        image = kGroupImage;
        title = QString::fromStdString(group->GetName());
        pairs = {{Text("lgLabel_Competitors"), CountText()},
                 {Text("lgLabel_Description"), QString::fromStdString(group->m_description)}};
        return true;
    }
    if ((m_item & CRMComm::kRunBit) == 0)
        return false;
    const CBaseRun* run = m_pRMComm->GetRun(m_item);
    if (run == nullptr)
        return false;
    const CBaseEvent* group = run->GetEvent();
    image = CRMCommImages::GetRunImageIndex(*run);
    // A run without a group keeps the separator, so its title starts with " - ".
    title = QString::fromStdString((group != nullptr ? group->GetName() : std::string()) + " - " + run->GetName());
    // Five past two in the afternoon gives "02:05 PM" or "14:05".
    const char* format = UsesTwelveHourClock() ? "%I:%M %p" : "%H:%M";
    pairs = {{Text("lgHeader_Time"), QString::fromStdString(FormatLocalTime(format, run->GetDateTime()))},
             {Text("lgLabel_Type"), RunTypeText(run->GetType())},
             {Text("lgLabel_Competitors"), CountText()}};
    return true;
}

QString CRegistrationHeaderCtrl::GetTexts() const
{
    QString title;
    std::vector<SPair> pairs;
    int image = 0;
    if (!Describe(title, pairs, image))
        return {};
    QString texts = title;
    for (const SPair& pair : pairs)
        texts += "\n" + pair.label + ": " + pair.value;
    return texts;
}

void CRegistrationHeaderCtrl::paintEvent(QPaintEvent*)
{
    // Drawn into a buffer of the client size, then copied: no flicker while texts change.
    QPixmap buffer(size());
    buffer.fill(Qt::white);
    {
        // The inner block ends this painter before the buffer is drawn on the widget, since a
        // pixmap should not be copied while it is still being painted.
        QPainter painter(&buffer);
        const COLORREF border = g_pUITheme != nullptr ? g_pUITheme->m_crBorder : 0;
        painter.setPen(QColor(GetRValue(border), GetGValue(border), GetBValue(border)));
        // A one-pixel outline reaches one pixel beyond the given size, hence the - 1 to keep the
        // right and bottom edges visible.
        painter.drawRect(0, 0, width() - 1, height() - 1);
        QString title;
        std::vector<SPair> pairs;
        int image = 0;
        if (Describe(title, pairs, image)) {
            CDC dc(&painter);
            CRMCommImages::DrawImage(&dc, 6, 6, image);
            painter.setPen(Qt::black);
            const int left = 6 + kImageWidth;
            painter.setFont(ThemeFont(true));
            painter.drawText(QRect(left, 4, width() - left - 6, 20), Qt::AlignLeft | Qt::AlignVCenter, title);
            for (size_t i = 0; i < pairs.size(); ++i) {
                const int x = left + static_cast<int>(i) * kPairWidth;
                // The last pair takes the rest of the width. With three pairs at a width of 400, x
                // is 46, 146 and 246, and the texts get 94, 94 and 400 - 246 - 6 = 148 pixels.
                const int last = i + 1 == pairs.size() ? width() - x - 6 : kPairWidth - 6;
                painter.setFont(ThemeFont(false));
                painter.drawText(QRect(x, 24, last, 16), Qt::AlignLeft | Qt::AlignVCenter, pairs[i].label);
                painter.setFont(ThemeFont(true));
                painter.drawText(QRect(x, 40, last, 20), Qt::AlignLeft | Qt::AlignVCenter, pairs[i].value);
            }
        }
    }
    QPainter(this).drawPixmap(0, 0, buffer);
}

}  // namespace ravelo
