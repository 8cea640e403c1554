/*
 * Edits the fonts, colours, row heights and header switch of a result table through one settings
 * page. The table kColours ties each colour picker to its label, to the table member it edits and
 * to its default entry, so building, filling and applying all work from the same rows.
 * OnInitDialog copies the table's values into the controls and Apply copies them back; nothing is
 * written in between. Both need SetControl to have supplied a table first, and without one the
 * controls stay unfilled and Apply does nothing.
 */
#include "Libraries/ResultMonitor/ListStylePage.h"

#include <tuple>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

#include "Libraries/ResultMonitor/ColorComboBox.h"
#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "Libraries/ResultMonitor/DesignerPages.h"
#include "Libraries/ResultMonitor/FontComboBox.h"
#include "Libraries/ResultMonitor/ResultListCtrl.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/SpinButtonCtrl.h"

namespace ravelo {

namespace {

using Page = CListStylePage;

// A colour picker of the page: the table's text it edits and the label of its default entry.
struct SColour {
    // The control id, which is also the key Colour searches by.
    int id;
    const char* label;
    // A pointer to the style member, so one loop can read or write a different text of the table
    // for each picker.
    std::string SCellStyle::*value;
    // Null means the picker offers no default entry, as for the general and header text colours.
    const char* defaultKey;
};

// A new colour needs a row here and an AddColour call in the builder. With the row alone,
// OnInitDialog and Apply would look for a picker that was never created.
constexpr SColour kColours[] = {
    {Page::kBgColor, "lgLabel_Select_a_Background_Color:", &SCellStyle::m_bgColor, "lgLabel_Transparent"},
    {Page::kColor, "lgLabel_Select_a_Text_Color:", &SCellStyle::m_color, nullptr},
    {Page::kHeaderBgColor, "lgLabel_Select_a_Header_Bg_Color:", &SCellStyle::m_headerBgColor, "lgLabel_Transparent"},
    {Page::kHeaderColor, "lgLabel_Select_a_Header_Fg_Color:", &SCellStyle::m_headerColor, nullptr},
    {Page::kEvenBgColor, "lgLabel_Select_a_Even_Bg_Color:", &SCellStyle::m_evenBgColor, "lgLabel_Do_Not_Use"},
    {Page::kEvenColor, "lgLabel_Select_a_Even_Fg_Color:", &SCellStyle::m_evenColor, "lgLabel_Do_Not_Use"},
    {Page::kOddBgColor, "lgLabel_Select_a_Odd_Bg_Color:", &SCellStyle::m_oddBgColor, "lgLabel_Do_Not_Use"},
    {Page::kOddColor, "lgLabel_Select_a_Odd_Fg_Color:", &SCellStyle::m_oddColor, "lgLabel_Do_Not_Use"},
};

// An id that is not in the table gets the first row, the background colour, so the reference
// returned is always valid.
const SColour& Colour(int id)
{
    for (const SColour& c : kColours)
        if (c.id == id)
            return c;
    return kColours[0];
}

// Takes the label from kColours, so the builder names a picker by its id alone.
void AddColour(CZTLDialog& d, QGridLayout* grid, int row, int id)
{
    pagelayout::AddRow(d, grid, row, Colour(id).label, DialogControl<CColorComboBox>(d, id));
}

// Creates each control under the id that OnInitDialog, EnableHeights and Apply look it up by. The
// texts given here are keys, which OnInitDialog has translated.
void BuildListStylePage(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);

    auto* general = new QGroupBox(QStringLiteral("lgLabel_General"), &d);
    auto* grid = new QGridLayout(general);
    pagelayout::AddRow(d, grid, 0, "lgLabel_Select_a_Font:", DialogControl<CFontComboBox>(d, Page::kFont));
    AddColour(d, grid, 1, Page::kBgColor);
    AddColour(d, grid, 2, Page::kColor);
    grid->addWidget(DialogControl<QCheckBox>(d, Page::kHasFixedRowHeight, "lgButton_Fixed_Row_Height"), 3, 0);
    grid->addWidget(pagelayout::NumberField(d, Page::kFixedRowHeight, Page::kFixedRowHeightSpin), 3, 1);
    column->addWidget(general);

    auto* header = new QGroupBox(QStringLiteral("lgLabel_Header"), &d);
    // The grid pointer is reused for each group box; the earlier grids belong to their boxes, and
    // row numbers start again at 0.
    grid = new QGridLayout(header);
    pagelayout::AddRow(d, grid, 0, "lgLabel_Select_a_Font:", DialogControl<CFontComboBox>(d, Page::kHeaderFont));
    AddColour(d, grid, 1, Page::kHeaderBgColor);
    AddColour(d, grid, 2, Page::kHeaderColor);
    grid->addWidget(DialogControl<QCheckBox>(d, Page::kHasFixedHeaderHeight, "lgButton_Fixed_Header_Row_Height"), 3, 0);
    grid->addWidget(pagelayout::NumberField(d, Page::kFixedHeaderHeight, Page::kFixedHeaderHeightSpin), 3, 1);
    grid->addWidget(DialogControl<QCheckBox>(d, Page::kHideHeader, "lgButton_Hide_Header_Row"), 4, 0, 1, 2);
    column->addWidget(header);

    auto* rows = new QGroupBox(QStringLiteral("lgLabel_Rows"), &d);
    grid = new QGridLayout(rows);
    AddColour(d, grid, 0, Page::kEvenBgColor);
    AddColour(d, grid, 1, Page::kEvenColor);
    AddColour(d, grid, 2, Page::kOddBgColor);
    AddColour(d, grid, 3, Page::kOddColor);
    column->addWidget(rows);
    column->addStretch(1);
}

}  // namespace

CListStylePage::CListStylePage(QWidget* parent) : CBaseSettingsPage(kTemplateId, parent)
{
    // Registers the builder once, when the first page is constructed; the static's value itself is
    // not used.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildListStylePage);
        return true;
    }();
    (void)registered;
}

std::string CListStylePage::GetCaption() { return TranslateKey("lgLabel_Style"); }

void CListStylePage::SetControl(CResultControl* control)
{
    // Only a control named "table" may be cast to the list type; anything else, null included,
    // leaves the page without a table.
    m_pList =
        control != nullptr && control->GetElementName() == "table" ? static_cast<CResultListCtrl*>(control) : nullptr;
}

bool CListStylePage::OnInitDialog()
{
    CBaseSettingsPage::OnInitDialog();
    TranslateDesignerTexts(*this);
    // clicked comes from the user's action and not from setChecked, so filling the boxes below
    // does not trigger it and EnableHeights has to be called once by hand.
    connect(PageItem<QCheckBox>(*this, kHasFixedRowHeight), &QCheckBox::clicked, this, [this] { EnableHeights(); });
    connect(PageItem<QCheckBox>(*this, kHasFixedHeaderHeight), &QCheckBox::clicked, this, [this] { EnableHeights(); });
    if (m_pList == nullptr)
        return true;
    CResultTheme* theme = m_pList->GetTheme();
    PageItem<CFontComboBox>(*this, kFont)->Fill(theme, m_pList->m_font, false, "");
    PageItem<CFontComboBox>(*this, kHeaderFont)->Fill(theme, m_pList->m_headerFont, false, "");
    // The member pointer picks the text to edit: for the kOddColor row, m_pList->*c.value is the
    // table's m_oddColor. The default's label is translated only when there is one.
    for (const SColour& c : kColours)
        PageItem<CColorComboBox>(*this, c.id)
            ->Fill(theme, m_pList->*c.value, c.defaultKey != nullptr,
                   c.defaultKey != nullptr ? TranslateKey(c.defaultKey) : std::string());

    // Pairs each check box with its number field and the table's current values, so both heights
    // are set up by the same loop. The edit id is not used in it; Apply reads the edits later.
    const struct {
        int check, edit, spin;
        int flag, height;
    } heights[] = {{kHasFixedRowHeight, kFixedRowHeight, kFixedRowHeightSpin, m_pList->m_nHasFixedRowHeight,
                    m_pList->m_nFixedRowHeight},
                   {kHasFixedHeaderHeight, kFixedHeaderHeight, kFixedHeaderHeightSpin, m_pList->m_nHasFixedHeaderHeight,
                    m_pList->m_nFixedHeaderHeight}};
    for (const auto& h : heights) {
        PageItem<QCheckBox>(*this, h.check)->setChecked(h.flag != 0);
        auto* spin = PageItem<CSpinButtonCtrl>(*this, h.spin);
        spin->SetRange(0, 400);
        spin->SetPos(h.height);
    }
    EnableHeights();
    PageItem<QCheckBox>(*this, kHideHeader)->setChecked(m_pList->m_nHideHeader != 0);
    return true;
}

// Makes each number field and its spin button follow their own check box. Turning a box off only
// disables the field; its number stays and Apply still stores it.
void CListStylePage::EnableHeights()
{
    for (auto [check, edit, spin] : {std::tuple{kHasFixedRowHeight, kFixedRowHeight, kFixedRowHeightSpin},
                                     std::tuple{kHasFixedHeaderHeight, kFixedHeaderHeight, kFixedHeaderHeightSpin}}) {
        const bool on = PageItem<QCheckBox>(*this, check)->isChecked();
        PageItem(*this, edit)->setEnabled(on);
        PageItem(*this, spin)->setEnabled(on);
    }
}

// Writes every setting back, changed or not. The controls must have been filled from this same
// table by OnInitDialog, otherwise their unfilled state would replace its style.
void CListStylePage::Apply()
{
    if (m_pList == nullptr)
        return;
    m_pList->m_font = PageItem<CFontComboBox>(*this, kFont)->GetSelectedValue();
    m_pList->m_headerFont = PageItem<CFontComboBox>(*this, kHeaderFont)->GetSelectedValue();
    // Uses the same rows as the fill loop, so each picker writes to the member it was filled from.
    for (const SColour& c : kColours)
        m_pList->*c.value = PageItem<CColorComboBox>(*this, c.id)->GetSelectedValue();
    // The table keeps its switches as integers, so a ticked box becomes 1 and a clear one 0.
    auto checked = [this](int id) { return PageItem<QCheckBox>(*this, id)->isChecked() ? 1 : 0; };
    auto number = [this](int id) { return LeadingNumber(QStringToUtf8(PageItem<QLineEdit>(*this, id)->text())); };
    m_pList->m_nHideHeader = checked(kHideHeader);
    // The height is stored even when its box is off, so a table with the switch at 0 and a height
    // of 30 shows 30 again when the page is next opened.
    m_pList->m_nFixedRowHeight = number(kFixedRowHeight);
    m_pList->m_nHasFixedRowHeight = checked(kHasFixedRowHeight);
    m_pList->m_nFixedHeaderHeight = number(kFixedHeaderHeight);
    m_pList->m_nHasFixedHeaderHeight = checked(kHasFixedHeaderHeight);
}

}  // namespace ravelo
