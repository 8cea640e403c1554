#pragma once
// The document model of the print engine: one print template with its page setup, its draw
// objects (texts and tables; those of the linked header and footer templates too, told apart
// by their origin) and its screens (pages). It reads and writes the ".pmt" format through
// template documents of the file module, loads the linked header and footer templates, keeps
// the number of screens in step with what the objects need, binds the objects to a print
// job's data and draws the current screen.
//
// Threads: the window thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Libraries/Printing/PageSetup.h"
#include "Libraries/Printing/PrintDocument.h"
#include "Libraries/Printing/ResultScreen.h"
#include "console/controls/LogFont.h"
#include "framework/kernel/Parameters.h"

class QPrinter;

namespace ravelo {

class CBaseModule;
class CManagerDialog;
class CPrintingDialog;
class CTable;
class CTTViewList;

// The record of one print, copied whole wherever it goes.
struct PrintJob {
    std::string templateName;
    CParameters parameters;
    std::string printerName;
    SPrinterSettings printerSettings;
    int32_t saveAsPdf = 0;
    std::string pdfFileName;
    // The id of the view (in the console's view list) the print was started from, which tables are
    // bound to: looked up when they are, since the view may go while the template loads.
    std::optional<uint32_t> resultSource;
    int32_t copies = 1;
    int32_t furtherValue = 0;
    int32_t blackHeader = 0;
    int32_t useCurrentColumns = 0;
    int32_t extraFolder = 0;
};

class CWorkspace : public CPrintDocumentCallback {
public:
    static constexpr uint32_t kFormatVersion = 22;

    CWorkspace(CBaseModule* mainModule, CWFComm* fileClient, CRMComm* rmComm, CMainWnd* window);
    ~CWorkspace() override;
    CWorkspace(const CWorkspace&) = delete;
    CWorkspace& operator=(const CWorkspace&) = delete;

    // A draw object of the type code; null for a code this engine does not hold. Pictures take
    // the file client and read their files below the picture folder.
    static std::unique_ptr<CDrawObject> CreateObject(int32_t typeCode, uint32_t origin, CBaseModule* mainModule,
                                                     CWFComm* fileClient, CRMComm* rmComm, CMainWnd* window,
                                                     const std::string& pictureFolder = std::string());
    // Whether a linked header or footer name, as cut, stays inside the data folder's "Print\".
    static bool IsSafeLinkedName(const std::string& name);

    // False when the template is cut short, holds counts it cannot hold, or an object of an
    // unknown type code; what was read before stays.
    bool LoadTemplate(CPrintDocument& document, bool asMain);
    void OnDocumentLoaded(CPrintDocument* document) override;
    void ClearTemplate();
    void SaveTemplate(const std::string& name);
    void SaveLinkedTemplate(uint32_t origin, const std::string& name);
    // The pictures' bytes into the data folder's "pictures", none over a file already there.
    void SendPictures();
    // The bytes SaveTemplate (origin 2 with the linked names) or SaveLinkedTemplate (0, 1)
    // writes.
    void WriteTemplate(CTTBuffer& buffer, uint32_t origin, bool linkedNames);

    CResultScreen* AddScreen();
    void EnsureScreens();
    void TrimScreens();
    void ApplyParameters();
    void BindResultViews(CTTView* source, int value);
    // Binds every table the template holds (not its continuations) to the view that find
    // gives for its view name, when it gives one.
    void BindViewsByName(const std::function<CTTView*(const std::string&)>& find);
    void ApplyFont(const LOGFONTW& font);
    void AddObject(std::unique_ptr<CDrawObject> object);
    std::unique_ptr<CDrawObject> RemoveObject(CDrawObject* object);
    void RemoveHeaderObjects() { RemoveObjectsOf(CDrawObject::kHeaderOrigin); }
    void RemoveFooterObjects() { RemoveObjectsOf(CDrawObject::kFooterOrigin); }

    CWFComm* GetFileClient() const { return m_fileClient; }
    int GetScreenCount() const { return static_cast<int>(m_screens.size()); }
    bool HasPendingLoads() const { return m_pendingLoads > 0; }
    int GetPendingLoads() const { return m_pendingLoads; }
    bool IsFirstScreen() const;
    bool IsLastScreen() const;
    std::string GetPageLabel() const;
    void ShowFirstScreen();
    void ShowLastScreen();
    void ShowNextScreen();
    void ShowPreviousScreen();
    PrintJob GetPrintJob() const { return m_printJob; }
    void SetPrintJob(const PrintJob& job) { m_printJob = job; }
    void DrawCurrentScreen(CDC* dc);
    // Every object measured and the screens it needs made, before a print walks them.
    void LayOutPages();
    // Every screen as a page, copies times, on the printer of the name; false after a failure
    // (reported in a message box). The second form prints on a printer the caller set up.
    bool Print(const std::string& printerName, const SPrinterSettings& settings);
    bool Print(QPrinter& printer);
    // Asks for the file (defaultFileName, else the template's name) and writes one page per
    // screen; false when cancelled or when the file could not be written (reported).
    bool SaveAsPdf(const std::string& defaultFileName);
    // The same into the path, without asking; the file appears whole or not at all.
    bool WritePdf(const std::string& path);
    // Makes the screen (1-based) current; false when there is none.
    bool SetCurrentScreen(int number);

    PageSetup& GetPageSetup() { return m_pageSetup; }
    const PageSetup& GetPageSetup() const { return m_pageSetup; }
    DrawObjectList& GetObjects() { return m_objects; }
    const std::vector<std::unique_ptr<CResultScreen>>& GetScreens() const { return m_screens; }
    CResultScreen* GetCurrentScreen() const { return m_current; }
    const std::string& GetTemplateName() const { return m_templateName; }
    const std::string& GetHeaderName() const { return m_headerName; }
    const std::string& GetFooterName() const { return m_footerName; }
    void SetLinkedNames(const std::string& header, const std::string& footer);
    // Asks the file module for a linked template; the document comes back to OnDocumentLoaded.
    void RequestLinked(const std::string& name);
    // The header and footer dialog with the current names, shown modeless.
    void EditHeaderFooter();
    // Made hidden with the workspace when it has a window; null without one.
    CPrintingDialog* GetPrintingDialog() const { return m_printingDialog.get(); }
    CManagerDialog* GetManagerDialog() const { return m_managerDialog.get(); }
    CParameters& GetParameters() { return m_parameters; }
    const int32_t* GetSourceValues() const { return m_sourceValues; }
    // The scale factors of the last main load.
    float GetLastScaleX() const { return m_lastScaleX; }
    float GetLastScaleY() const { return m_lastScaleY; }

    int32_t m_copies = 1;
    int32_t m_useOwnFont = 0;
    LOGFONTW m_ownFont;
    std::string m_pictureFolder;

private:
    void RemoveObjectsOf(uint32_t origin);
    void DeleteAll();
    void Redraw();
    // Asks whether to save unsaved changes of a template that holds objects.
    void OfferSave();
    void Renumber();
    int NeededScreens() const;

    CBaseModule* m_mainModule;
    CWFComm* m_fileClient;
    CRMComm* m_rmComm;
    CMainWnd* m_window;
    std::string m_templateName;
    std::string m_headerName;
    std::string m_footerName;
    PageSetup m_pageSetup;
    int32_t m_sourceValues[4] = {-1, -1, -1, 0};
    DrawObjectList m_objects;
    std::vector<std::unique_ptr<CResultScreen>> m_screens;
    CResultScreen* m_current = nullptr;
    int32_t m_pendingLoads = 0;
    CParameters m_parameters;
    PrintJob m_printJob;
    // Header and footer documents on their way; each is handed back through OnDocumentLoaded.
    std::vector<std::unique_ptr<CPrintDocument>> m_loading;
    std::unique_ptr<CPrintingDialog> m_printingDialog;
    std::unique_ptr<CManagerDialog> m_managerDialog;
    float m_lastScaleX = 0;
    float m_lastScaleY = 0;
};

}  // namespace ravelo
