#pragma once
// The console-wide library of shared dialogs and commands: the pages and lists of every console
// open their event, group, run, merge, competitor, class, penalty, translation, export, import,
// printing and upload dialogs through this one object. The dialogs themselves belong to the other
// consoles' libraries, which register a factory per kind at console start; an operation whose kind
// has no factory does nothing. The library keeps the car/driver requests and the penalty
// competitors between calls, and carries the commands with logic of its own: deleting events,
// groups and merges, choosing a group for a new run, the starting-grid sequence, the once-only
// what's-new dialog and the automatic upload. One instance per console (the main module's).
// GUI thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/Parameters.h"

class QObject;

namespace ravelo {

class CBaseModule;
class CDMComm;
class CImageList;
class CN6DataComm;
class CRMComm;
class CWFComm;
class CZTLMenu;
class CZTLListCtrl;

enum class EDialogKind {
    kCarDriver,
    kPenalty,
    kPenalties,
    kTotalTimePenalty,
    kAnnouncements,
    kClass,
    kGroupWizard,
    kGroup,
    kCopyGroupWizard,
    kRun,
    kPassingImport,
    kImportRun,
    kExportRun,
    kImportCompetitor,
    kImportHVTB,
    kExportCompetitor,
    kExport,
    kExportLaptimes,
    kExportPoints,
    kMerge,
    kStartingGridWizard,
    kStartingGrid,
    kPointSchemes,
    kPoints,
    kPointsWizard,
    kGeneralSettings,
    kNotifications,
    kTranslation,
    kTranslations,
    kPrintTemplate,
    kDesignerPreview,
    kUploadSettings,
    kUpload,
    kWhatIsNew,
    kAutoUpload,
};

// A car/driver request: kind 0 merge, 1 event (0x80000000 the competitor database), 2 run,
// 4 new competitor of an owner, 5 new competitor of a run.
struct SCarDriverRequest {
    int kind = 0;
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    std::string text;
    bool operator==(const SCarDriverRequest&) const = default;
};

// What a dialog is given; fields an operation does not use stay at their defaults.
struct SDialogRequest {
    EDialogKind kind = EDialogKind::kCarDriver;
    uint32_t id = 0;
    uint32_t id2 = 0;
    int mode = 0;
    int value = 0;
    std::string text;
    std::vector<uint32_t> ids;
    CParameters parameters;
    // The kind's object: the export's list, a championship, a print document.
    const void* object = nullptr;
    unsigned wizardPicture = 0;
    // The car/driver dialog's queue and the penalty dialog's competitors.
    std::vector<SCarDriverRequest> carDriverQueue;
    std::vector<uint32_t> penaltyCompetitors;
};

// How a dialog ended: its result code, whether it asks to run again (another group, another
// pass, the wizard), an id it chose, a text it chose, and a ticked box.
struct SDialogResult {
    int code = 2;
    bool again = false;
    uint32_t chosenId = 0;
    std::string text;
    bool flag = false;
    bool shown = true;
};

class CDialogLib;
class CPrintPreview;
using DialogFactory = std::function<SDialogResult(CDialogLib&, const SDialogRequest&)>;

// Replaces the kind's factory; an empty one removes it.
void RegisterDialogFactory(EDialogKind kind, DialogFactory factory);
bool HasDialogFactory(EDialogKind kind);

class CDialogLib {
public:
    static constexpr unsigned kSelectGroupCommand = 31999;
    static constexpr unsigned kFirstGroupCommand = 32000;
    static constexpr uint32_t kNoEvent = 0x80000000;
    static constexpr uint32_t kMergeIdBit = 0x20000000;

    CDialogLib(CBaseModule* module, CRMComm* rmComm, CWFComm* wfComm, CDMComm* dmComm, CN6DataComm* n6Comm);
    virtual ~CDialogLib();
    CDialogLib(const CDialogLib&) = delete;
    CDialogLib& operator=(const CDialogLib&) = delete;

    static CDialogLib* Create(CBaseModule* module, CRMComm* rmComm, CWFComm* wfComm, CDMComm* dmComm,
                              CN6DataComm* n6Comm);
    static void Destroy();
    static CDialogLib* Instance();

    void SetWizardPictureId(unsigned id) { m_nWizardPicture = id; }
    unsigned GetWizardPictureId() const { return m_nWizardPicture; }

    bool NewCompetitor(uint32_t ownerId, const std::string& startText);
    bool NewRunCompetitor(uint32_t runId, const std::string& startText);
    bool OpenCarDriverDialogForEvent(uint32_t eventId, uint32_t competitorId, bool show);
    bool OpenCarDriverDialogForMerge(uint32_t mergeId, uint32_t competitorId, bool show);
    bool OpenCarDriverDialog(uint32_t runId, uint32_t competitorId, bool show);
    bool ShowCarDriverDialog();
    bool ShowPenaltyDialog(uint32_t runId, uint32_t competitorId, bool show);
    bool ShowPenaltyDialogForRun(uint32_t runId);
    void ShowPenalties(uint32_t runId);
    void ShowTotalTimePenalty(uint32_t runId, const std::vector<uint32_t>& competitors);
    void ShowAnnouncements(uint32_t runId);
    bool ShowClassDialog(const std::string& className, int mode, uint32_t ownerId, int classList);
    // The class dialog with the lists' class images (the request's object); true on OK.
    bool EditClass(const std::string& className, bool isNew, uint32_t ownerId, const CImageList* classImages);
    void NewGroup(uint32_t parentEventId);
    void EditGroup(uint32_t id);
    void CopyGroup(uint32_t groupId);
    void DeleteEventOrGroup(uint32_t id);
    void NewRunInEvent(uint32_t id);
    bool NewRunInGroup(uint32_t eventId);
    void EditRun(uint32_t runId);
    void EditRunDefaults();
    void ImportPassings(uint32_t runId);
    void ImportRun(uint32_t eventId);
    void ExportRun(uint32_t eventId);
    void ImportCompetitors(uint32_t selectedId);
    void ImportHVTBCompetitors(uint32_t eventId);
    // The list whose rows are exported goes to the wizard as the request's object.
    void ExportCompetitors(uint32_t eventId, int value, const CZTLListCtrl* list = nullptr);
    // The list that shows the run goes to the wizard as the request's object.
    void ShowExportDialog(uint32_t id, int value, const CZTLListCtrl* list = nullptr);
    void ExportLapTimes(uint32_t runId);
    void ExportPoints(uint32_t selectedId);
    std::string ChoosePointsExport(uint32_t selectedId);
    // A new merge of the event (the request's value), quick or full (the request's mode), again
    // while the wizard asks for another; the wizard commits with the context (the request's id2).
    bool NewMerge(int ownerId, int quick, int context = 0);
    void EditMerge(uint32_t mergeId);
    void DeleteMerge(uint32_t mergeId);
    bool CreateStartingGrid(uint32_t& id);
    void EditStartingGrid(uint32_t id);
    void StartingGridForRun(uint32_t id);
    void StartingGridWithWizard(uint32_t id, int source);
    void ShowPointSchemes();
    // The points wizard for the run or merge (its id with the run or merge bit).
    void ShowPointsWizard(uint32_t contextId);
    void ShowPoints(const void* championship);
    void ShowGeneralSettings();
    void ShowNotifications();
    void NewTranslation();
    void EditTranslation(uint32_t translationId);
    void DeleteTranslation(uint32_t translationId);
    void ShowTranslations();
    void PrintWithTemplate(const CParameters& parameters, const std::string& defaultTemplate,
                           const std::string& selection);
    void OpenDesignerPreview(const void* document);
    void OpenUploadSettings();
    void ShowUploadDialog(uint32_t eventId, int value);
    void AutoUploadIfEnabled(uint32_t eventId, uint32_t runId);
    void ShowWhatIsNewOnce();
    void ResetWhatIsNewPresented();

    const std::vector<SCarDriverRequest>& GetCarDriverQueue() const { return m_carDriverQueue; }
    const std::vector<uint32_t>& GetPenaltyCompetitors() const { return m_penaltyCompetitors; }
    bool IsCarDriverDialogOpen() const { return m_bCarDriverOpen; }
    CRMComm* GetRMComm() const { return m_pRMComm; }
    CWFComm* GetWFComm() const { return m_pWFComm; }
    CDMComm* GetDMComm() const { return m_pDMComm; }
    CN6DataComm* GetN6Comm() const { return m_pN6Comm; }
    CBaseModule* GetModule() const { return m_pModule; }
    // The console's one print preview, which the print engine makes on first use
    // (ConsolePrintPreview); kept for the library's life.
    std::shared_ptr<CPrintPreview>& PrintPreviewSlot() { return m_printPreview; }
    // The dialogs the library keeps for its life (the one competitor editor, the one penalty
    // editor), made by their kind's factory on first use; null before.
    QObject* GetKeptDialog(EDialogKind kind) const;
    QObject* KeepDialog(EDialogKind kind, std::unique_ptr<QObject> dialog);

    // Shows a pop-up menu at the cursor and returns the chosen command (0: none). Tests answer it.
    static std::function<unsigned(CZTLMenu&)>& PopupMenuHandler();

private:
    SDialogResult Run(SDialogRequest request);
    SDialogResult Run(EDialogKind kind, uint32_t id = 0, uint32_t id2 = 0);
    void Queue(int kind, uint32_t value1, uint32_t value2, const std::string& text = std::string());
    bool IsAncestorOfActiveRun(uint32_t id);

    CBaseModule* m_pModule;
    CRMComm* m_pRMComm;
    CWFComm* m_pWFComm;
    CDMComm* m_pDMComm;
    CN6DataComm* m_pN6Comm;
    unsigned m_nWizardPicture = 0;
    std::vector<SCarDriverRequest> m_carDriverQueue;
    bool m_bCarDriverOpen = false;
    std::vector<uint32_t> m_penaltyCompetitors;
    uint32_t m_nPenaltyRun = 0;
    std::shared_ptr<CPrintPreview> m_printPreview;
    std::map<EDialogKind, std::unique_ptr<QObject>> m_keptDialogs;
};

}  // namespace ravelo
