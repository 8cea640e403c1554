/*
 * Edits the look of a practice control through three tables that pair a page control with a member
 * of CResultPractice. The builder, OnInitDialog and Apply loop over the same tables, so a setting
 * added to a table is laid out, loaded and stored without further code. Numbers pass through text
 * and may be shifted by an offset; fonts and colours pass through their combo boxes as strings.
 * The page works on the practice control given to SetControl, and without one loading and storing
 * are skipped.
 */
#include "Libraries/ResultMonitor/PracticeStylePage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/ColorComboBox.h"
#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "Libraries/ResultMonitor/DesignerPages.h"
#include "Libraries/ResultMonitor/FontComboBox.h"
#include "Libraries/ResultMonitor/ResultPractice.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/SpinButtonCtrl.h"

namespace ravelo {

namespace {

using Page = CPracticeStylePage;

// A number of the page: its edit and spin, the label, the arrows' range and the step between
// the stored and the shown value.
struct SNumber {
    // Also the object the number is read from in Apply; the spin only receives the range.
    int edit;
    int spin;
    // Null places the field on the line of the preceding labelled number.
    const char* label;
    int lower;
    int upper;
    // Added when showing and subtracted when storing. With 1, a stored row number of 0 appears as
    // 1, and a typed 5 is stored as 4.
    int shownOffset;
    // A pointer to member, so one loop can read and write a different field for each entry.
    int32_t CResultPractice::*value;
};
// Order matters for the entry without a label: it has to follow the number it belongs to, here the
// row number.
constexpr SNumber kNumbers[] = {
    {Page::kRowNumber, 19589, "lgLabel_Set_RowNumber:", 1, 100, 1, &CResultPractice::m_nRowNumber},
    {Page::kRowCount, 19595, nullptr, 1, 100, 0, &CResultPractice::m_nRowCount},
    {Page::kBorderWidth, 19593, "lgLabel_Border_Width:", 0, 100, 1, &CResultPractice::m_nBorderWidth},
    {Page::kLapsWidth, 19604, "lgLabel_Lap_Width:", 0, 100, 0, &CResultPractice::m_nLapsWidth},
    {Page::kLapTimeWidth, 19606, "lgLabel_Laptime_Width:", 0, 100, 0, &CResultPractice::m_nLapTimeWidth},
};

// Serves fonts and colours alike, since both are held as strings; the table an entry stands in
// decides which kind of combo box is created for it.
struct SPicker {
    int id;
    const char* label;
    std::string CResultPractice::*value;
};
constexpr SPicker kFonts[] = {
    {Page::kNameFont, "lgLabel_Select_Name_Font:", &CResultPractice::m_nameFont},
    {Page::kLapsFont, "lgLabel_Select_Laps_Font:", &CResultPractice::m_lapsFont},
    {Page::kTimeFont, "lgLabel_Select_Time_Font:", &CResultPractice::m_timeFont},
};
// Entries here must stay apart from kFonts: OnInitDialog and Apply look these ids up as
// CColorComboBox.
constexpr SPicker kColours[] = {
    {Page::kNameFgColor, "lgLabel_Select_Name_Fg_Color:", &CResultPractice::m_nameFgColor},
    {Page::kNameBkColor, "lgLabel_Select_Name_Bk_Color:", &CResultPractice::m_nameBkColor},
    {Page::kLapsFgColor, "lgLabel_Select_Laps_Fg_Color:", &CResultPractice::m_lapsFgColor},
    {Page::kLapsBkColor, "lgLabel_Select_Laps_Bk_Color:", &CResultPractice::m_lapsBkColor},
    {Page::kLapTimeFgColor, "lgLabel_Select_Time_Fg_Color:", &CResultPractice::m_lapTimeFgColor},
    {Page::kLapTimeBkColor, "lgLabel_Select_Time_Bk_Color:", &CResultPractice::m_lapTimeBkColor},
};

// Puts the numbers in one group and the pickers in a second, with the fonts above the colours.
void BuildPracticeStylePage(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* general = new QGroupBox(QStringLiteral("lgLabel_General"), &d);
    auto* grid = new QGridLayout(general);
    // The row count has no label of its own: it stands beside the row shown.
    int row = 0;
    // The last labelled field, which an unlabelled one joins. It stays null until a label has been
    // seen, and an unlabelled entry before that would not be placed in the grid.
    QWidget* previous = nullptr;
    for (const SNumber& n : kNumbers) {
        QWidget* field = pagelayout::NumberField(d, n.edit, n.spin);
        if (n.label != nullptr) {
            pagelayout::AddRow(d, grid, row++, n.label, field);
            previous = field;
        } else if (previous != nullptr) {
            // Before the stretch that ends the previous field.
            auto* line = static_cast<QHBoxLayout*>(previous->layout());
            // The last item of the line is its stretch, so count() - 1 is the place just before
            // it: with edit, spin and stretch the count is 3 and the field goes in at 2. Appended
            // after the stretch, it would be pushed to the far edge.
            line->insertWidget(line->count() - 1, field);
        }
    }
    column->addWidget(general);
    auto* style = new QGroupBox(QStringLiteral("lgLabel_Style"), &d);
    grid = new QGridLayout(style);
    // The second group has its own grid, so the rows start again; fonts and colours then share
    // this one counter.
    row = 0;
    for (const SPicker& f : kFonts)
        pagelayout::AddRow(d, grid, row++, f.label, DialogControl<CFontComboBox>(d, f.id));
    for (const SPicker& c : kColours)
        pagelayout::AddRow(d, grid, row++, c.label, DialogControl<CColorComboBox>(d, c.id));
    column->addWidget(style);
    column->addStretch(1);
}

}  // namespace

CPracticeStylePage::CPracticeStylePage(QWidget* parent) : CBaseSettingsPage(kTemplateId, parent)
{
    // Done once for the class, however many pages are constructed.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildPracticeStylePage);
        return true;
    }();
    (void)registered;
}

std::string CPracticeStylePage::GetCaption() { return TranslateKey("lgLabel_Style"); }

// The name is compared before the cast because static_cast would accept a control of another kind
// unnoticed.
void CPracticeStylePage::SetControl(CResultControl* control)
{
    m_pPractice = control != nullptr && control->GetElementName() == "practice" ? static_cast<CResultPractice*>(control)
                                                                                : nullptr;
}

bool CPracticeStylePage::OnInitDialog()
{
    CBaseSettingsPage::OnInitDialog();
    TranslateDesignerTexts(*this);
    // The texts are translated before this test, so the page is labelled properly even without a
    // practice control.
    if (m_pPractice == nullptr)
        return true;
    for (const SNumber& n : kNumbers) {
        PageItem<QLineEdit>(*this, n.edit)->setText(QString::number(m_pPractice->*n.value + n.shownOffset));
        PageItem<CSpinButtonCtrl>(*this, n.spin)->SetRange(n.lower, n.upper);
    }
    // The font and colour boxes are filled from the control's own theme and receive the stored
    // value, so that the current choice can be shown.
    CResultTheme* theme = m_pPractice->GetTheme();
    const std::string none = TranslateKey("lgLabel_None");
    for (const SPicker& f : kFonts)
        PageItem<CFontComboBox>(*this, f.id)->Fill(theme, m_pPractice->*f.value, false, none);
    for (const SPicker& c : kColours)
        PageItem<CColorComboBox>(*this, c.id)->Fill(theme, m_pPractice->*c.value, false, none);
    return true;
}

// Writes the page back table by table, reversing what OnInitDialog loaded.
void CPracticeStylePage::Apply()
{
    if (m_pPractice == nullptr)
        return;
    // Subtracting the same offset that was added on loading means that opening the page and
    // applying it untouched leaves the numbers as they were.
    for (const SNumber& n : kNumbers)
        m_pPractice->*n.value =
            LeadingNumber(QStringToUtf8(PageItem<QLineEdit>(*this, n.edit)->text())) - n.shownOffset;
    // The selected value is stored, not the text shown, which may be a translated one such as the
    // entry for none.
    for (const SPicker& f : kFonts)
        m_pPractice->*f.value = PageItem<CFontComboBox>(*this, f.id)->GetSelectedValue();
    for (const SPicker& c : kColours)
        m_pPractice->*c.value = PageItem<CColorComboBox>(*this, c.id)->GetSelectedValue();
}

}  // namespace ravelo
