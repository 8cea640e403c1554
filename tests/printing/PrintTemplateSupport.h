#pragma once
// What the template tests share: a designer window with its workspace on a result-manager client
// bound to a recording owner, templates made by pmt.py and loaded as documents, and result views
// of the client filled from column and row texts (the view tests' writer).

#include <memory>
#include <string>
#include <vector>

#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/Table.h"
#include "Libraries/Printing/Workspace.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "framework/views/RMComm.h"
#include "tests/printing/PmtTool.h"
#include "tests/printing/PrintTestSupport.h"
#include "tests/support/BoundModule.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {

inline std::vector<uint8_t> BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A document holding the bytes under the name, as the file module hands it over.
inline std::unique_ptr<CPrintDocument> DocumentOf(const std::vector<uint8_t>& bytes, const std::string& name)
{
    auto document = std::make_unique<CPrintDocument>();
    document->SetName(name);
    if (!bytes.empty())
        document->GetBuffer().WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
    document->GetBuffer().Rewind();
    return document;
}

inline std::vector<uint8_t> WrittenTemplate(CWorkspace& workspace, uint32_t origin = CDrawObject::kTemplateOrigin,
                                            bool linkedNames = true)
{
    CPrintDatablock block;
    workspace.WriteTemplate(block, origin, linkedNames);
    return WrittenBytes(block);
}

// The window, its workspace and a result-manager client whose views the test fills.
class TemplateBench {
public:
    TemplateBench() : m_folder("pmt")
    {
        m_sent.Bind(m_module, 0x38, 77, 0x0000123456789ABCll);
        m_comm = std::make_unique<CRMComm>(&m_module, 1);
        m_window = std::make_unique<CMainWnd>(m_comm.get());
        m_window->resize(900, 1100);
        m_workspace = m_window->CreateWorkspace(nullptr, nullptr);
    }
    ~TemplateBench()
    {
        m_window.reset();
        m_comm.reset();
    }

    CWorkspace& Workspace() { return *m_workspace; }
    CMainWnd& Window() { return *m_window; }
    CRMComm& Comm() { return *m_comm; }
    std::string Path(const std::string& name) const { return m_folder.Path() + "/" + name; }

    // pmt.py's golden template of the version; its bytes.
    std::vector<uint8_t> Golden(uint32_t version, const std::string& extra = "")
    {
        const std::string path = Path("golden" + std::to_string(version) + ".pmt");
        Tool("golden " + std::to_string(version) + " '" + path + "' " + extra);
        return BytesOf(ReadWholeFile(path));
    }
    std::vector<uint8_t> Make(const std::string& json)
    {
        const std::string path = Path("made.pmt");
        WriteWholeFile(Path("made.json"), json);
        Tool("make template 0 \"$(cat '" + Path("made.json") + "')\" '" + path + "'");
        return BytesOf(ReadWholeFile(path));
    }
    bool Load(const std::vector<uint8_t>& bytes, const std::string& name = "Print\\A4\\Race.pmt")
    {
        std::unique_ptr<CPrintDocument> document = DocumentOf(bytes, name);
        return m_workspace->LoadTemplate(*document, true);
    }

    // A view of the client with the columns, filled with the rows (the table must observe it
    // for the rows to be read: the caller attaches first and fills after).
    CTTView* View(const std::string& name, const CParameters& parameters = CParameters())
    {
        return m_comm->GetView(name, false, parameters, 0);
    }
    static void Fill(CTTView& view, const std::vector<SColumnDef>& columns, const std::vector<SRowDef>& rows,
                     const InfoTexts& info = {})
    {
        const CViewWriter writer(columns);
        writer.ApplyLayout(view);
        writer.ApplyWhole(view, info, rows);
    }

    std::vector<CTable*> Tables()
    {
        std::vector<CTable*> tables;
        for (const auto& object : m_workspace->GetObjects())
            if (auto* table = dynamic_cast<CTable*>(object.get()))
                tables.push_back(table);
        return tables;
    }

private:
    PrintingTexts m_texts;
    TempFolder m_folder;
    OwnerModule m_module;
    SentMessages m_sent;
    std::unique_ptr<CRMComm> m_comm;
    std::unique_ptr<CMainWnd> m_window;
    CWorkspace* m_workspace = nullptr;
};

// Result rows "1".."n": position, number, name and class (A for odd numbers, B for even).
inline std::vector<SColumnDef> ResultColumns(bool withClass = true)
{
    std::vector<SColumnDef> columns = {{"lgHeader_Pos", kCellString, "Pos"},
                                       {"lgHeader_No", kCellString, "No"},
                                       {"lgHeader_Name", kCellString, "Name"}};
    if (withClass)
        columns.push_back({"lgHeader_Class", kCellString, "Class"});
    return columns;
}

inline std::vector<SRowDef> ResultRows(int n, bool withClass = true)
{
    std::vector<SRowDef> rows;
    for (int k = 1; k <= n; ++k) {
        SRowDef row{
            static_cast<uint32_t>(k), 0, {std::to_string(k), std::to_string(100 + k), "Driver" + std::to_string(k)}};
        if (withClass)
            row.texts.push_back(k % 2 != 0 ? "A" : "B");
        rows.push_back(row);
    }
    return rows;
}

}  // namespace ravelo::test
