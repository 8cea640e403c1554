#pragma once
// The list of all transponder translations (the club transponders) with new, edit, delete, import
// from a text or binary file, export to a text file, print, and the two exchanges with the N6
// server through the decoder-manager client: the export (304, answered by 320) and the import
// (305; what arrives comes through the server view). The window is disabled while an export waits
// for its answer, at most kExportWait. The process's current folder is never changed. Made per
// use, modal. GUI thread only; the decoder-manager client's notifications arrive there too.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <QTimer>

#include "console/controls/ZTLDialog.h"
#include "framework/views/DMCommObserver.h"

namespace ravelo {

class CBaseModule;
class CDMComm;
class CImageList;
class CRMComm;
class CRMListCtrl;
class CZTLMenu;
class CZTLTasksControl;

class CTranslationsDialog : public CZTLDialog, public CDMCommObserver {
public:
    static constexpr unsigned kTemplateId = 11156;
    static constexpr int kPictureId = 11007;
    static constexpr int kTitleId = 11344;
    static constexpr int kSubtitleId = 11343;
    static constexpr int kListLabelId = 11346;
    static constexpr int kListId = 11345;
    static constexpr int kTasksId = 1000;
    static constexpr unsigned kMenuAdd = 34000;
    static constexpr unsigned kMenuModify = 34001;
    static constexpr unsigned kMenuDelete = 34002;
    static constexpr unsigned kNew = 34003;
    static constexpr unsigned kEdit = 34004;
    static constexpr unsigned kDelete = 34005;
    static constexpr unsigned kImport = 34006;
    static constexpr unsigned kExport = 34007;
    static constexpr unsigned kPrint = 34008;
    static constexpr unsigned kExportToN6 = 34009;
    static constexpr unsigned kImportFromN6 = 34010;
    static constexpr std::chrono::milliseconds kExportWait{10000};

    CTranslationsDialog(CBaseModule* module, CRMComm* rmComm, CDMComm* dmComm, QWidget* parent = nullptr);
    ~CTranslationsDialog() override;

    bool OnInitDialog() override;
    void OnCommand(unsigned command);
    void BuildContextMenu(CZTLMenu& menu) const;
    void OnTranslationsWritten(uint32_t result) override;
    // The source of the server's decoder manager decides the N6 tasks.
    void OnRegistered() override;
    void OnReset() override;
    CRMListCtrl* GetList() const;
    CZTLTasksControl* GetTasks() const { return m_tasks; }

    // The file forms. Each adds to the change set and commits; the text import returns true when a
    // line was rejected.
    bool ImportTextFile(const std::string& path);
    void ImportBinaryFile(const std::string& path);
    // False when the file cannot be written.
    bool ExportTextFile(std::string path) const;
    // The path the export writes for the chosen one: ".txt" appended unless the extension is txt
    // in any case or the path holds ".txt".
    static std::string ExportPath(std::string chosen);
    // Transponder to the short number's leading digits (0 without any), as the N6 server takes it.
    std::map<uint32_t, uint32_t> N6Translations() const;

protected:
    void done(int result) override;

private:
    void ImportFile();
    void ExportFile();
    void ExportToN6();
    void ExportAnswered(const char* key, uint32_t icon);
    // Lists the two N6 tasks while the server drives an appliance, else none.
    void ShowApplianceTasks();

    CBaseModule* m_pModule;
    CRMComm* m_pRMComm;
    CDMComm* m_pDMComm;
    CZTLTasksControl* m_tasks = nullptr;  // owned by its place in the window
    int m_taskGroup = 0;
    bool m_applianceTasks = false;  // the two N6 tasks are listed
    std::unique_ptr<CImageList> m_images;
    QTimer m_exportWait;
};

}  // namespace ravelo
