/*
 * Turns a page entry into a new property page and supplies the layout helpers the page templates
 * are built with. AddRow puts a label and a control into a shared two-part grid, and NumberField
 * makes an edit with its spin button that can be passed to AddRow as one control.
 */
#include "Libraries/ResultMonitor/DesignerPages.h"

#include <algorithm>
#include <climits>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>

#include "Libraries/ResultMonitor/BaseSettingsPage.h"
#include "Libraries/ResultMonitor/ColorStylePage.h"
#include "Libraries/ResultMonitor/LabelStylePage.h"
#include "Libraries/ResultMonitor/LabelTextPage.h"
#include "Libraries/ResultMonitor/LineStylePage.h"
#include "Libraries/ResultMonitor/ListStylePage.h"
#include "Libraries/ResultMonitor/ListViewPage.h"
#include "Libraries/ResultMonitor/PicturePage.h"
#include "Libraries/ResultMonitor/PositionPage.h"
#include "Libraries/ResultMonitor/PracticeStylePage.h"
#include "Libraries/ResultMonitor/WeatherDataPage.h"
#include "Libraries/ResultMonitor/WebStylePage.h"
#include "console/controls/SpinButtonCtrl.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

// Each call makes a fresh page and gives the caller ownership; no control is attached to it here.
std::unique_ptr<CBaseSettingsPage> CreatePropertyPage(EResultPage page)
{
    switch (page) {
    case EResultPage::kPosition:
        return std::make_unique<CPositionPage>();
    case EResultPage::kListView:
        return std::make_unique<CListViewPage>();
    case EResultPage::kListStyle:
        return std::make_unique<CListStylePage>();
    case EResultPage::kLabelText:
        return std::make_unique<CLabelTextPage>();
    case EResultPage::kLabelStyle:
        return std::make_unique<CLabelStylePage>();
    case EResultPage::kSimpleLabelText:
        return std::make_unique<CSimpleLabelTextPage>();
    case EResultPage::kLineStyle:
        return std::make_unique<CLineStylePage>();
    case EResultPage::kWeatherData:
        return std::make_unique<CWeatherDataPage>();
    case EResultPage::kPicture:
        return std::make_unique<CPicturePage>();
    case EResultPage::kSimplePicture:
        return std::make_unique<CSimplePicturePage>();
    case EResultPage::kPracticeStyle:
        return std::make_unique<CPracticeStylePage>();
    case EResultPage::kWebStyle:
        return std::make_unique<CWebStylePage>();
    case EResultPage::kColorStyle:
        return std::make_unique<CColorStylePage>();
    // A new EResultPage value without a case ends up here and yields null, so callers have to test
    // the result. With a default present, compilers do not usually warn about the missing case.
    default:
        return nullptr;
    }
}

namespace pagelayout {

void AddRow(CZTLDialog& d, QGridLayout* grid, int row, const char* labelKey, QWidget* control, int span)
{
    // Every label is given the same id, -1, so a single label cannot be picked out by id later.
    if (labelKey != nullptr)
        grid->addWidget(DialogControl<CUTF8Static>(d, -1, labelKey), row, 0);
    grid->setColumnMinimumWidth(0, 190);
    // Raises a narrow control to 240 but leaves a wider one alone: a minimum of 0 becomes 240, one
    // of 300 stays 300.
    control->setMinimumWidth(std::max(control->minimumWidth(), 240));
    grid->addWidget(control, row, 1, 1, span);
}

QWidget* NumberField(CZTLDialog& d, int editId, int spinId)
{
    auto* field = new QWidget(&d);
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    auto* edit = DialogControl<CUTF8Edit>(d, editId);
    edit->setMaximumWidth(80);
    auto* spin = DialogControl<CSpinButtonCtrl>(d, spinId);
    spin->SetBuddy(edit);
    row->addWidget(edit);
    row->addWidget(spin);
    // AddRow widens the field to at least 240 while the edit stops at 80; the stretch takes up the
    // spare width, so the spin button stays next to its edit.
    row->addStretch(1);
    return field;
}

}  // namespace pagelayout

}  // namespace ravelo
