/*
 * Builds the print dialog for championship standings and turns its controls into a print job. The
 * constructor registers the builder, SetContext and SetChampionship supply the data, OnInitDialog
 * sets the controls from it, and OnOK reads them back. OnOK recalculates the ticked championships,
 * hands them to a CStandingsPrintJob with the chosen layout and orientation, and starts it through
 * RunJob. SetContext has to come before the dialog opens, because OnInitDialog dereferences the
 * list.
 */
#include "Libraries/ResultPage/dialogs/PrintChampionshipDialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Libraries/ResultPage/championship/Championship.h"
#include "Libraries/ResultPage/championship/ChampionshipList.h"
#include "Libraries/ResultPage/dialogs/ChampionshipCheckList.h"
#include "Libraries/ResultPage/dialogs/ChampionshipDialogHeader.h"
#include "Libraries/ResultPage/dialogs/ChampionshipDisplayDialog.h"
#include "Libraries/ResultPage/dialogs/StandingsPrintJob.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FramedGroup.h"
#include "console/controls/Profile.h"

namespace ravelo {

using Championship::CChampionship;

namespace {

constexpr const char* kProfileSection = "championship";
constexpr const char* kProfileLandscape = "landscape";
// The index in this array is the championship's viewmode, so the order carries meaning: viewmode 1
// checks kRunTotals. The captions in kChampionshipLayoutKeys are taken by the same index. The
// job's codes are one higher, so that choice prints as kLayoutResults, which is 2.
constexpr int kLayoutRadios[3] = {CPrintChampionshipDialog::kEventTotals, CPrintChampionshipDialog::kRunTotals,
                                  CPrintChampionshipDialog::kEventRunTotals};

void BuildPrintDialog(CZTLDialog& d)
{
    using D = CPrintChampionshipDialog;
    d.setWindowTitle(QStringLiteral("lgTitle_Print_Championship"));
    d.setMinimumWidth(520);
    auto* column = new QVBoxLayout(&d);
    column->addLayout(ChampionshipDialogHeader(d, D::kTitle, "lgLabel_Print_Championship_Info", D::kSubtitle,
                                               "lgLabel_Print_Championship_Info_Special", D::kPicture));
    auto* groups = new QGridLayout();
    column->addLayout(groups);
    auto* listLayout = new QVBoxLayout();
    listLayout->addWidget(ChampionshipCheckList(d, D::kList, 2));
    FramedGroup(d, *groups, 0, -1, "lgLabel_Select_Championships", listLayout);
    auto* layouts = new QVBoxLayout();
    for (int i = 0; i < 3; ++i)
        layouts->addWidget(DialogControl<QRadioButton>(d, kLayoutRadios[i], kChampionshipLayoutKeys[i]));
    FramedGroup(d, *groups, 1, -1, "lgLabel_Select_Layout", layouts);
    auto* orientation = new QVBoxLayout();
    orientation->addWidget(DialogControl<QRadioButton>(d, D::kPortrait, "lgLabel_Portrait"));
    orientation->addWidget(DialogControl<QRadioButton>(d, D::kLandscape, "lgLabel_Landscape"));
    FramedGroup(d, *groups, 2, -1, "lgLabel_Orientation", orientation);
    DialogControl<CUTF8Button>(d, D::kSaveAsPdf, "lgButton_SaveAsPDF")->hide();
    QHBoxLayout* buttons = DialogOkCancel(d);
    column->addLayout(buttons);
}

}  // namespace

CPrintChampionshipDialog::CPrintChampionshipDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    // A static local registers the builder once, at the first construction, however many dialogs
    // are made later.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildPrintDialog);
        return true;
    }();
    (void)registered;
    // Set here and not in the header, where CStandingsPrintJob is only declared and Run could not
    // be called. A caller can replace it after construction.
    RunJob = [](Championship::CStandingsPrintJob& job) { job.Run(); };
}

CPrintChampionshipDialog::~CPrintChampionshipDialog() = default;

void CPrintChampionshipDialog::SetContext(CRMComm* comm, Championship::CChampionshipList* list)
{
    m_pComm = comm;
    m_pList = list;
}

bool CPrintChampionshipDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    SetChampionshipDialogHeader(*this, kTitle, kPicture, 10135);
    // The OK button of the row prints.
    if (auto* ok = GetDlgItem<QPushButton>(IDOK))
        SetControlText(ok, QString::fromStdString(TranslateKey("lgButton_Print")));
    // The radios are all children of the dialog: a group each for the layout and the orientation.
    if (m_layouts == nullptr) {
        // Made only once, so a repeated OnInitDialog does not stack up groups. Without separate
        // groups, Qt's exclusion among sibling radio buttons would let the choice of an
        // orientation clear the layout.
        m_layouts = new QButtonGroup(this);
        for (int id : kLayoutRadios)
            m_layouts->addButton(GetDlgItem<QRadioButton>(id));
        auto* orientation = new QButtonGroup(this);
        orientation->addButton(GetDlgItem<QRadioButton>(kPortrait));
        orientation->addButton(GetDlgItem<QRadioButton>(kLandscape));
    }
    // A view mode without a layout checks none, which an exclusive group does not allow.
    m_layouts->setExclusive(false);
    // Without a championship the mode is -1, which equals no index, so the loop leaves all three
    // layouts unchecked.
    const int32_t mode = m_pChampionship != nullptr ? m_pChampionship->viewmode : -1;
    for (int i = 0; i < 3; ++i)
        GetDlgItem<QRadioButton>(kLayoutRadios[i])->setChecked(i == mode);
    m_layouts->setExclusive(true);
    // The default of 1 gives landscape until a choice has been stored.
    const bool landscape = AppProfile().GetProfileInt(kProfileSection, kProfileLandscape, 1) != 0;
    GetDlgItem<QRadioButton>(landscape ? kLandscape : kPortrait)->setChecked(true);

    FillChampionshipCheckList(*GetDlgItem<QTreeWidget>(kList), *m_pList, m_pChampionship,
                              {{"lgHeader_Name", 250}, {"lgLabel_Season", 100}});
    return true;
}

void CPrintChampionshipDialog::OnOK()
{
    // Stays -1 when no layout is checked. The job then has neither result columns nor round totals
    // and prints just the left-hand columns of the standings.
    int32_t code = -1;
    if (GetDlgItem<QRadioButton>(kEventRunTotals)->isChecked())
        code = Championship::CStandingsPrintJob::kLayoutBoth;
    else if (GetDlgItem<QRadioButton>(kRunTotals)->isChecked())
        code = Championship::CStandingsPrintJob::kLayoutResults;
    else if (GetDlgItem<QRadioButton>(kEventTotals)->isChecked())
        code = Championship::CStandingsPrintJob::kLayoutTotals;
    Championship::CStandingsPrintJob job;
    job.SetClient(m_pComm);
    int added = 0;
    for (const auto& [item, c] : TickedChampionships(*GetDlgItem<QTreeWidget>(kList), *m_pList)) {
        // The job reads the standings as it finds them, so they are calculated before the
        // championship is added. The job keeps bare pointers, which have to stay valid until
        // RunJob returns.
        c->Calculate();
        job.AddChampionship(c);
        ++added;
    }
    // With nothing ticked no job runs, yet the dialog still closes with IDOK.
    if (added > 0) {
        job.m_nLayout = code;
        job.m_bLandscape = GetDlgItem<QRadioButton>(kLandscape)->isChecked() ? 1 : 0;
        job.m_bPdf = 0;
        RunJob(job);
    }
    EndDialog(IDOK);
}

// The orientation is kept however the dialog ends.
void CPrintChampionshipDialog::done(int result)
{
    // The radio button is read before the base class ends the dialog.
    AppProfile().WriteProfileInt(kProfileSection, kProfileLandscape,
                                 GetDlgItem<QRadioButton>(kLandscape)->isChecked() ? 1 : 0);
    CZTLDialog::done(result);
}

}  // namespace ravelo
