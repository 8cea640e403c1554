#pragma once
// The console's print dialog for results and lists: a printer (by name, with its page setup as
// properties), a print template (the fifteen of a run, or any ".pmt" of the paper's template
// folder) and the print options; it hands the choice to the print preview as a print job.
//
// Threads: the window thread only (the file client answers there).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Libraries/Printing/Workspace.h"
#include "console/controls/ZTLDialog.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/WFComm.h"

namespace ravelo {

class CPrintPreview;
class CRMComm;
class CTTView;

class CPrintTemplateDialog : public CZTLDialog, public CFileObserver {
public:
    static constexpr unsigned kTemplateId = 11145;
    static constexpr int kPrinterList = 1139;
    static constexpr int kProperties = 1025;
    static constexpr int kTemplateGroup = 11238;
    static constexpr int kTemplateList = 11351;
    static constexpr int kLoadTemplate = 12106;
    static constexpr int kSortByClass = 11205;
    static constexpr int kAll = 11203;
    static constexpr int kSelection = 11237;
    static constexpr int kCopies = 11219;
    static constexpr int kCopiesSpin = 11220;
    static constexpr int kBlackHeader = 11204;
    static constexpr int kUseDisplayAs = 12102;
    static constexpr int kUseCurrentColumns = 11206;
    static constexpr int kPortrait = 11216;
    static constexpr int kLandscape = 11212;
    static constexpr int kPreview = 11217;
    static constexpr int kSaveAsPdf = 12107;
    static constexpr int kRaceReduced = 11236;
    static constexpr int kQualifyReduced = 11234;
    static constexpr int kLapchart = 11224;
    static constexpr int kLaptimes = 11227;
    static constexpr int kDriverLaptimes = 11226;
    static constexpr int kDriverResult = 11232;
    static constexpr int kDriverIdLabel = 11210;
    // The template group's section labels, each above the first choice of its kind.
    struct SSectionLabel {
        int id;
        const char* key;
        int firstChoice;
    };
    static constexpr SSectionLabel kSectionLabels[] = {{11223, "lgLabel_Race_Results", 11235},
                                                       {11222, "lgLabel_Qualify_Results", 11233},
                                                       {11215, "lgLabel_Lapchart", 11224},
                                                       {11213, "lgLabel_Laps_of_Competitor", 11227},
                                                       {kDriverIdLabel, "lgLabel_DriverID_Reports", kDriverLaptimes}};
    static constexpr int kMaximumCopies = 99;

    struct STemplateChoice {
        int id;
        const char* caption;
        const char* name;
        bool sortable;
        bool selectionFromParameters;
    };
    static const std::vector<STemplateChoice>& TemplateChoices();

    CPrintTemplateDialog(CPrintPreview* preview, QWidget* parent = nullptr);
    ~CPrintTemplateDialog() override;

    void Setup(CRMComm* rmComm, CWFComm* fileClient, const std::string& templateName, const CParameters& parameters,
               CTTView* resultSource);
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnFileList(uint32_t requestId, const std::vector<SFileEntry>& entries) override;

    // "Laptimes_sec<n>.pmt" for 1 to 9 lap sections, else "Laptimes.pmt".
    static std::string LaptimesTemplate(int lapSections);
    // "SortType" in the run layout: 1 (3 by class) for a name holding "Qualify", else 0 (2).
    static int SortTypeOf(const std::string& templateName, bool byClass);
    // "<event> - <run> - <template up to .pmt>", made usable as a file name.
    static std::string PdfFileName(const std::string& eventName, const std::string& runName,
                                   const std::string& templateName);

    const std::string& GetTemplateName() const { return m_templateName; }
    bool IsRunMode() const { return m_runMode; }
    const std::string& GetListedFolder() const { return m_listedFolder; }
    // The job last handed to the preview.
    const PrintJob& GetLastJob() const { return m_lastJob; }
    int GetHandedJobs() const { return m_handedJobs; }
    // Chooses a template radio button as a click would.
    void ChooseTemplate(int id);

private:
    // False when refused (no template name, copies out of range).
    bool HandOver(bool show, bool pdf);
    void SetSelectionFromParameters();
    void FillPrinters();
    void ShowProperties();
    SPrinterSettings CurrentPrinterSettings() const;

    CPrintPreview* m_preview;
    CRMComm* m_rmComm = nullptr;
    CWFComm* m_fileClient = nullptr;
    std::string m_templateName;
    CParameters m_parameters;
    std::optional<uint32_t> m_resultSource;  // the view's id: the view may go while the dialog is open
    bool m_runMode = false;
    int m_blackHeader = 1;
    std::string m_listedFolder;
    int m_listRequest = -1;
    // Per printer name, the settings its properties gave.
    std::vector<SPrinterSettings> m_printerSettings;
    PrintJob m_lastJob;
    int m_handedJobs = 0;
};

}  // namespace ravelo
