#include "Libraries/Printing/DesignerPreviewDlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "Libraries/Printing/PrintManager.h"
#include "Libraries/Printing/RaveloPrintViewObserver.h"
#include "framework/kernel/Parameters.h"

namespace ravelo {

namespace {

void BuildDesignerPreviewDialog(CZTLDialog& d)
{
    d.setFont(QFont("MS Shell Dlg", 8));
    const QRect size = DialogUnits(d, 0, 0, 321, 102);
    d.setFixedSize(size.size());
    auto* outer = new QVBoxLayout(&d);
    auto* group = DialogControl<QGroupBox>(d, CDesignerPreviewDlg::kGroup);
    outer->addWidget(group);
    auto* inner = new QVBoxLayout(group);
    // A plain text, not a language key.
    auto* text = new QLabel("Loading List and Label...", group);
    text->setObjectName(QString::number(CDesignerPreviewDlg::kText));
    text->setAlignment(Qt::AlignCenter);
    inner->addWidget(text);
}

}  // namespace

CDesignerPreviewDlg::CDesignerPreviewDlg(CRMComm* rmComm, const CParameters& parameters, CReportEngine& engine,
                                         QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_rmComm(rmComm), m_engine(engine)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildDesignerPreviewDialog);
        return true;
    }();
    (void)registered;
    uint32_t id = 0;
    parameters.GetUInt("UniqueID", id);
    m_observer = std::make_unique<RaveloPrintViewObserver>(m_rmComm, id);
    m_observer->SetReadyCallback([this](RaveloPrintViewObserver&) { RunDesigner(); });
}

// The print manager, which owns the observer from the designer step on, waits for a running
// preview before it goes.
CDesignerPreviewDlg::~CDesignerPreviewDlg()
{
    m_printManager.reset();
    m_observer.reset();
}

void CDesignerPreviewDlg::RunDesigner()
{
    // The manager owns the observer from here: it detaches from its views with the manager.
    m_printManager = std::make_unique<PrintManager>(std::move(m_observer), m_engine);
    const int32_t job = m_printManager->OpenJob(m_printManager->MakeDesignRecord(this));
    m_printManager->Run(job);
    EndDialog(IDOK);
}

}  // namespace ravelo
