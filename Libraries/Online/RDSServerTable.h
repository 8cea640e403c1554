#pragma once
// One XML result page of the export folder, following one result-manager view of the selected
// run: the run information with the linked result table ("current.xml"), the event schedule
// ("schedule.xml") or the announcements ("announcements.xml"). The results object writes no file:
// it keeps its "results" element for the run-information page, which embeds it as last built, so
// a change of the results alone rewrites nothing.
//
// Page attributes are taken from the view's cells through an attribute map ordered by name, byte
// by byte, and written in that order. Every value, the account name in the start tag included, is
// escaped. Disabled, nothing is built and no file is touched.
//
// GUI thread: the XML export dialog and the view notifications.

#include <map>
#include <string>

#include "Libraries/Online/ExportFileWriter.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CBaseRun;
class CRMComm;
class CTTView;
class CTTViewRow;

class CRDSServerTable : public CTTViewObserver {
public:
    CRDSServerTable(CRMComm* rmComm, std::string viewName);
    ~CRDSServerTable() override;

    // CTTViewObserver: the layout rebuilds the column index map, every data change the page.
    void OnViewOpened(CTTView& view) override;
    void OnViewUpdate(int code, CTTView& view) override { OnNotifyData(code, &view); }
    // The client's views go with its data when the server goes.
    void OnViewDeleted(CTTView& view) override
    {
        if (m_view == &view)
            m_view = nullptr;
    }
    // Builds the page and writes it (not for the results); the kind is ignored.
    void OnNotifyData(int type, CTTView* view);

    // Follows the run's view of this object's name; null is ignored.
    virtual void SetRun(CBaseRun* run);

    void Enable(bool on) { m_enabled = on; }
    void SetFolder(const std::string& folder) { m_folder = folder; }
    // Only on the run-information object: the results object whose table it embeds.
    void SetLinkedTable(CRDSServerTable* table) { m_linkedTable = table; }

    const std::string& GetViewName() const { return m_viewName; }
    // The "results" element as last built; empty before the first data.
    const std::string& GetTableText() const { return m_tableText; }
    // The page's file name; empty for the results, whose page is not written.
    const char* GetFileName() const;
    // The flag word of a run-information row: special state and the number of the flag text.
    static const char* FlagWord(int32_t special, int32_t flag, bool activeRun);

private:
    void FillAttributeMap();
    std::string CellText(const CTTViewRow& row, const std::string& key) const;
    std::string RunInfoFlag(const CTTViewRow& row) const;
    void BuildTable(const CTTView& view);
    void BuildLabels(const CTTView& view, std::string& page) const;

    CRMComm* m_rmComm;
    const std::string m_viewName;
    CTTView* m_view = nullptr;                        // the client's, not owned
    std::map<std::string, std::string> m_attributes;  // attribute name to column key
    std::map<std::string, int> m_columnIndex;         // column key to index, -1 when absent
    CRDSServerTable* m_linkedTable = nullptr;         // not owned
    CExportFileWriter m_writer;
    std::string m_folder;
    std::string m_tableText;
    bool m_enabled = false;
};

}  // namespace ravelo
