#include "console/controls/ZTLWizardDialog.h"

#include <QCloseEvent>
#include <QFrame>
#include <QPushButton>
#include <QTimer>

#include "console/controls/UITheme.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLStatic.h"
#include "framework/kernel/Languages.h"

namespace ravelo {

namespace {

QString Translated(const char* key)
{
    return Utf8ToQString(g_pLanguages != nullptr ? g_pLanguages->Translate(key) : std::string(key));
}

void BuildWizardTemplate(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Wizard"));
    d.setFixedSize(DialogUnits(d, 0, 0, 390, 284).size());
    auto* band = new QFrame(&d);
    band->setObjectName(QString::number(CZTLWizardDialog::ID_HEADER));
    band->setAutoFillBackground(true);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);
    band->setGeometry(DialogUnits(d, 0, 0, 419, 35));
    for (const int y : {35, 255}) {
        auto* line = new QFrame(&d);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(DialogUnits(d, 0, y, 390, 1).adjusted(0, 0, 0, 1));
    }
    auto* picture = new CZTLStatic(&d);
    picture->setObjectName(QString::number(CZTLWizardDialog::ID_PICTURE));
    picture->setGeometry(DialogUnits(d, 5, 2, 35, 30));
    auto* title = new CZTLStatic(&d);
    title->setObjectName(QString::number(CZTLWizardDialog::ID_TITLE));
    title->setGeometry(DialogUnits(d, 42, 5, 191, 8).adjusted(0, 0, 0, 4));
    auto* subtitle = new CZTLStatic(&d);
    subtitle->setObjectName(QString::number(CZTLWizardDialog::ID_SUBTITLE));
    subtitle->setGeometry(DialogUnits(d, 45, 15, 343, 17));
    subtitle->setWordWrap(true);
    subtitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* frame = new QFrame(&d);
    frame->setObjectName(QString::number(CZTLWizardDialog::ID_PAGE_FRAME));
    frame->setGeometry(DialogUnits(d, 10, 47, 370, 208));
    const struct {
        int id;
        const char* text;
        int x;
    } buttons[] = {{CZTLWizardDialog::ID_BACK, "lgButton_Wiz_Back", 195},
                   {CZTLWizardDialog::ID_NEXT, "lgButton_Wiz_Next", 255},
                   {IDCANCEL, "lgButton_Cancel", 325}};
    for (const auto& b : buttons) {
        auto* button = new CZTLButton(&d);
        button->setObjectName(QString::number(b.id));
        button->setText(QString::fromLatin1(b.text));
        button->setGeometry(DialogUnits(d, b.x, 265, 60, 14));
    }
}

}  // namespace

void CZTLWizardPageCallback::OnOK()
{
    if (m_pWizard != nullptr)
        m_pWizard->Next(true);
}

void CZTLWizardPageCallback::OnCancel()
{
    if (m_pWizard != nullptr)
        m_pWizard->OnCancel();
}

CZTLWizardDialog::CZTLWizardDialog(QWidget* parent) : CZTLDialog(TEMPLATE_ID, parent)
{
    static const bool registered = [] {
        RegisterDialogTemplate(TEMPLATE_ID, BuildWizardTemplate);
        return true;
    }();
    (void)registered;
}

CZTLWizardDialog::~CZTLWizardDialog()
{
    // The page windows go before the frame's children.
    DeletePages();
}

void CZTLWizardDialog::DeletePages()
{
    m_pages.clear();
    m_nCurrent = 0;
}

CZTLWizardPageCallback* CZTLWizardDialog::GetCurrentPage() const
{
    return m_nCurrent >= 0 && m_nCurrent < GetPageCount() ? m_pages[static_cast<std::size_t>(m_nCurrent)].get()
                                                          : nullptr;
}

void CZTLWizardDialog::AddPage(CZTLWizardPageCallback* page)
{
    std::unique_ptr<CZTLWizardPageCallback> owned(page);
    page->setParent(this, Qt::Widget);
    if (const QWidget* frame = GetDlgItem(ID_PAGE_FRAME))
        page->setGeometry(frame->geometry());
    page->SetWizard(this);
    m_pages.push_back(std::move(owned));
}

bool CZTLWizardDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    if (g_pUITheme != nullptr)
        if (QWidget* title = GetDlgItem(ID_TITLE))
            title->setFont(g_pUITheme->m_pFontBold);
    if (auto* next = GetDlgItem<QPushButton>(ID_NEXT)) {
        next->setDefault(true);
        QObject::connect(next, &QPushButton::clicked, this, [this] { Next(true); });
    }
    if (auto* back = GetDlgItem<QPushButton>(ID_BACK))
        QObject::connect(back, &QPushButton::clicked, this, [this] { Back(); });
    if (auto* cancel = GetDlgItem<QPushButton>(IDCANCEL))
        QObject::connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    CreatePages();
    ShowCurrentPage();
    m_timer = new QTimer(this);
    m_timer->setObjectName(QString::number(TIMER_ID));
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    m_timer->start(TIMER_MS);
    return false;
}

void CZTLWizardDialog::ShowCurrentPage()
{
    for (int i = 0; i < GetPageCount(); ++i) {
        CZTLWizardPageCallback* page = m_pages[static_cast<std::size_t>(i)].get();
        page->Activate(i == m_nCurrent);
        page->setVisible(i == m_nCurrent);
    }
    if (CZTLWizardPageCallback* page = GetCurrentPage()) {
        if (auto* title = GetDlgItem<QLabel>(ID_TITLE))
            title->setText(Utf8ToQString(page->GetTitle()));
        if (auto* subtitle = GetDlgItem<QLabel>(ID_SUBTITLE))
            subtitle->setText(Utf8ToQString(page->GetSubtitle()));
    }
    for (const int id : {ID_BACK, ID_NEXT})
        if (QWidget* button = GetDlgItem(id))
            button->setEnabled(false);
    UpdateButtons();
}

void CZTLWizardDialog::UpdateButtons()
{
    CZTLWizardPageCallback* page = GetCurrentPage();
    if (page == nullptr)
        return;
    auto* back = GetDlgItem<QPushButton>(ID_BACK);
    auto* next = GetDlgItem<QPushButton>(ID_NEXT);
    if (back != nullptr)
        back->setEnabled(m_nCurrent != 0 && page->CanGoBack());
    if (next != nullptr)
        next->setEnabled(page->CanGoNext());
    if (QWidget* cancel = GetDlgItem(IDCANCEL))
        cancel->setEnabled(page->CanCancel());
    if (next == nullptr)
        return;
    if (GetPageCount() == 1) {
        next->setText(Translated("lgButton_OK"));
        if (back != nullptr)
            back->hide();
        return;
    }
    const QString text = Translated(page->IsFinish() ? "lgButton_Finish" : "lgButton_Wiz_Next");
    if (next->text() != text)
        next->setText(text);
}

void CZTLWizardDialog::Next(bool button)
{
    CZTLWizardPageCallback* page = GetCurrentPage();
    if (page == nullptr)
        return;
    const bool last = m_nCurrent == GetPageCount() - 1;
    if (button || last) {
        // A page's question may outlive the wizard's run (a lost link): nothing goes on then.
        if (!page->Validate() || IsClosedFromOutside() || !page->CanGoNext())
            return;
        if (page->IsFinish() || last) {
            EndDialog(IDOK);
            return;
        }
    }
    int index = m_nCurrent + 1;
    while (index < GetPageCount() - 1 && m_pages[static_cast<std::size_t>(index)]->IsSkipped())
        ++index;
    m_nCurrent = std::min(index, GetPageCount() - 1);
    ShowCurrentPage();
    UpdateButtons();
}

void CZTLWizardDialog::Back()
{
    if (m_nCurrent == 0) {
        OnCancel();
        return;
    }
    int index = m_nCurrent - 1;
    while (index > 0 && m_pages[static_cast<std::size_t>(index)]->IsSkipped())
        --index;
    m_nCurrent = std::max(index, 0);
    ShowCurrentPage();
    UpdateButtons();
}

void CZTLWizardDialog::OnTimer()
{
    UpdateButtons();
    if (CZTLWizardPageCallback* page = GetCurrentPage(); page != nullptr && page->AutoAdvance())
        Next(false);
}

void CZTLWizardDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
    CZTLWizardPageCallback* page = GetCurrentPage();
    if (page != nullptr && (page->IsFinish() || page->CanCancel()))
        OnCancel();
}

}  // namespace ravelo
