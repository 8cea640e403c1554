/*
 * Edits the folder and two rates of a weather-data control. SetControl picks the control,
 * OnInitDialog copies its values into the fields, and Apply copies the fields back. SetControl has
 * to come before OnInitDialog, because it only stores the pointer and does not refill the fields.
 * Browsing changes the text alone, so a chosen folder reaches the control with the next Apply.
 */
#include "Libraries/ResultMonitor/WeatherDataPage.h"

#include <algorithm>

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "Libraries/ResultMonitor/DesignerPages.h"
#include "Libraries/ResultMonitor/ResultWeatherData.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/ZTLImage.h"

namespace ravelo {

namespace {

void BuildWeatherDataPage(CZTLDialog& d)
{
    using Page = CWeatherDataPage;
    auto* column = new QVBoxLayout(&d);
    auto* source = new QGroupBox(QStringLiteral("lgLabel_WeatherData"), &d);
    auto* grid = new QGridLayout(source);
    pagelayout::AddRow(d, grid, 0, "lgLabel_WeatherDataLocation:", DialogControl<CUTF8Edit>(d, Page::kSource));
    grid->addWidget(DialogControl<CUTF8Button>(d, Page::kBrowse, "lgButton_Browse"), 0, 2);
    column->addWidget(source);

    auto* rates = new QGroupBox(QStringLiteral("lgLabel_GraphUpdates"), &d);
    grid = new QGridLayout(rates);
    const struct {
        int id;
        const char* label;
    } fields[] = {{Page::kReloadRate, "lgLabel_GraphRefreshRate"}, {Page::kSwitchRate, "lgLabel_GraphSwitchRate"}};
    // The row advances in the last addWidget of the loop, so label, edit and unit share one row.
    int row = 0;
    for (const auto& f : fields) {
        auto* edit = DialogControl<CUTF8Edit>(d, f.id);
        edit->setMaximumWidth(80);
        grid->addWidget(DialogControl<CUTF8Static>(d, -1, f.label), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(DialogControl<CUTF8Static>(d, -1, "sec."), row++, 2);
    }
    grid->setColumnStretch(3, 1);
    column->addWidget(rates);
    column->addStretch(1);
}

// The validator lets through digits of any length, so the range is enforced here: 0 becomes 1 and
// 5000 becomes 3600.
int Rate(const QLineEdit* edit) { return std::clamp(LeadingNumber(QStringToUtf8(edit->text())), 1, 3600); }

}  // namespace

CWeatherDataPage::CWeatherDataPage(QWidget* parent) : CBaseSettingsPage(kTemplateId, parent)
{
    // The initialiser of a static local runs once, so later pages do not register the template
    // again. The base constructor has only been given the id by then.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildWeatherDataPage);
        return true;
    }();
    (void)registered;
}

std::string CWeatherDataPage::GetCaption() { return TranslateKey("lgLabel_WeatherData"); }

void CWeatherDataPage::SetControl(CResultControl* control)
{
    // The element name is checked before the static_cast, which does no check itself. A null or
    // another kind of control leaves the page without one, and the methods that would read or
    // write it return early.
    m_pWeather = control != nullptr && control->GetElementName() == "weatherdata"
                     ? static_cast<CResultWeatherData*>(control)
                     : nullptr;
}

bool CWeatherDataPage::OnInitDialog()
{
    CBaseSettingsPage::OnInitDialog();
    TranslateDesignerTexts(*this);
    // The pattern also matches empty text, so a field can be cleared while typing. The page is the
    // validators' parent and deletes them.
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    for (int id : {kReloadRate, kSwitchRate})
        PageItem<QLineEdit>(*this, id)->setValidator(new QRegularExpressionValidator(digits, this));
    connect(PageItem<CUTF8Button>(*this, kBrowse), &QPushButton::clicked, this, [this] { OnBrowse(); });
    if (m_pWeather == nullptr)
        return true;
    PageItem<QLineEdit>(*this, kSource)->setText(Utf8ToQString(m_pWeather->m_source));
    PageItem<QLineEdit>(*this, kReloadRate)->setText(QString::number(m_pWeather->m_nReloadRate));
    PageItem<QLineEdit>(*this, kSwitchRate)->setText(QString::number(m_pWeather->m_nSwitchRate));
    return true;
}

void CWeatherDataPage::OnBrowse()
{
    if (m_pWeather == nullptr)
        return;
    auto* source = PageItem<QLineEdit>(*this, kSource);
    QString start = source->text();
    if (start.isEmpty())
        start = Utf8ToQString(m_pWeather->m_source);
    // The data folder is the process's current folder.
    if (start.isEmpty())
        start = QDir::currentPath();
    CZTLDirDialog browser;
    browser.m_strWindowTitle = Utf8ToQString(TranslateKey("lgLabel_WeatherDataLocation"));
    browser.m_strPrompt = Utf8ToQString(TranslateKey("lgTitle_Select_WeatherData_Location"));
    browser.m_strInitialFolder = start;
    browser.m_bStatusText = 1;
    // A cancelled browser leaves the typed folder as it was.
    if (browser.Browse(this))
        source->setText(browser.m_strPath);
}

void CWeatherDataPage::Apply()
{
    if (m_pWeather == nullptr)
        return;
    // The folder is stored as typed, with no test that it exists. The rates are clamped on their
    // way to the control but the fields keep their text, so one may still show 5000 after 3600 was
    // stored.
    m_pWeather->m_source = QStringToUtf8(PageItem<QLineEdit>(*this, kSource)->text());
    m_pWeather->m_nReloadRate = Rate(PageItem<QLineEdit>(*this, kReloadRate));
    m_pWeather->m_nSwitchRate = Rate(PageItem<QLineEdit>(*this, kSwitchRate));
}

}  // namespace ravelo
