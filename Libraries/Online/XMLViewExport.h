#pragma once
// The plain XML export of result-manager views: one file per followed view of the selected run,
// "<view name>.xml" in the export folder, holding the whole view (column keys and captions, every
// row) as CTTView::ToXml writes it, rewritten at every data change while enabled. Disabled, no
// file is touched and files already written stay.
//
// GUI thread: the XML export dialog and the view notifications.

#include <string>
#include <vector>

#include "Libraries/Online/ExportFileWriter.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CBaseRun;
class CRMComm;
class CTTView;

class CXMLViewExport : public CTTViewObserver {
public:
    explicit CXMLViewExport(CRMComm* rmComm);
    ~CXMLViewExport() override;

    // CTTViewObserver
    void OnViewUpdate(int code, CTTView& view) override { OnNotifyData(code, &view); }
    // Rewrites the notifying view's file; the kind is ignored.
    void OnNotifyData(int type, CTTView* view);

    // Follows the named views of the run; null is ignored.
    virtual void SetRun(CBaseRun* run);

    // Appends the names.
    void SetViewNames(int count, const char* const* names);
    void SetFolder(const std::string& folder) { m_folder = folder; }
    void Enable(bool on) { m_enabled = on; }

    // The file a view is written to.
    static std::string GetFileName(const CTTView& view);

private:
    void DetachAll();

    CRMComm* m_rmComm;
    CExportFileWriter m_writer;
    std::vector<std::string> m_viewNames;
    std::string m_folder;
    bool m_enabled = false;
};

}  // namespace ravelo
