#include "Libraries/Online/XMLViewExport.h"

#include "framework/data/BaseRun.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"

namespace ravelo {

CXMLViewExport::CXMLViewExport(CRMComm* rmComm) : m_rmComm(rmComm), m_writer(rmComm) {}

CXMLViewExport::~CXMLViewExport() { DetachAll(); }

void CXMLViewExport::SetViewNames(int count, const char* const* names)
{
    for (int i = 0; i < count; ++i)
        m_viewNames.emplace_back(names[i]);
}

void CXMLViewExport::DetachAll()
{
    // The base's own list: a view the client deleted meanwhile has left it already.
    const std::vector<CTTView*> followed = GetViews();
    for (CTTView* view : followed)
        DetachView(view);
}

void CXMLViewExport::SetRun(CBaseRun* run)
{
    if (run == nullptr || m_rmComm == nullptr)
        return;
    DetachAll();
    CParameters parameters;
    parameters.SetUInt("UniqueID", run->GetId());
    for (const std::string& name : m_viewNames) {
        CTTView* view = m_rmComm->GetView(name, false, parameters, 0);
        if (view == nullptr)
            continue;
        if (name == "lgView_Announcements")
            view->SetSortColumn("lgHeader_UniqueID", true);
        else if (name == "lgView_Results")
            view->SetSortColumn("lgHeader_Pos", true);
        // A view with columns notifies at once, so the files are written here when enabled.
        AttachView(view);
    }
}

std::string CXMLViewExport::GetFileName(const CTTView& view) { return view.GetName() + ".xml"; }

void CXMLViewExport::OnNotifyData(int, CTTView* view)
{
    if (!m_enabled || view == nullptr)
        return;
    m_writer.Write(m_folder, GetFileName(*view), view->ToXml());
}

}  // namespace ravelo
