#pragma once
// The championship console's page: the championships by season in a selector, the rounds of the
// shown one, the tasks, and a browser pane with the overview of all championships or the
// standings of one. The pages are written to one temporary file of the page's own (removed with
// the page) and their "?action=" links come back here instead of being followed. The
// championships live in a CChampionshipList that exists while the page is shown; every change
// goes out through it, and its notices redraw the page.
//
// Threads: the console's window thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "Libraries/ResultPage/championship/ChampionshipList.h"
#include "console/browser/DHtmlDialog.h"
#include "console/shell/FrameLibraryPage.h"
#include "console/shell/PageFactories.h"

class QCheckBox;

namespace ravelo {

class CBaseEvent;
class CImageList;
class CRMComm;
class CUTF8ComboBoxEx;
class CZTLListCtrl;
class CZTLTasksControl;

// The browser pane: every navigation is offered to the handler first; false cancels it.
class CWebBrowser : public CDHtmlDialog {
public:
    explicit CWebBrowser(QWidget* parent) : CDHtmlDialog(parent) {}
    std::function<bool(const std::string&)> OnBeforeNavigate2;

protected:
    bool OnBeforeNavigate(const std::string& url) override { return !OnBeforeNavigate2 || OnBeforeNavigate2(url); }
};

class CChampionshipPage : public CFrameLibraryPage, public Championship::CChampionshipListObserver {
public:
    static constexpr int kDialogId = 10098;
    static constexpr int kSelectorLabel = 10001;
    static constexpr int kSelector = 10000;
    static constexpr int kRoundsLabel = 10027;
    static constexpr int kRounds = 10026;
    static constexpr int kDisplayTies = 10036;
    static constexpr int kBrowser = 10045;
    static constexpr int kTasks = 1000;
    enum : int {
        kNewChampionship = 33000,
        kEditChampionship = 33001,
        kDeleteChampionship = 33002,
        kNewRound = 33003,
        kEditRound = 33004,
        kDeleteRound = 33005,
        kDisplayOptions = 33006,
        kPrint = 33007,
        kExport = 33008,
        kPublish = 33009,
    };
    static constexpr const char* kProfileSection = "Modules\\Ravelo";
    static constexpr const char* kProfileKey = "LastChampionshipID";

    explicit CChampionshipPage(const SPageServices& services);
    ~CChampionshipPage() override;

    int GetDialogId() const override { return kDialogId; }
    int GetButtonPictureId() const override { return 10121; }
    std::string GetCaption() const override;
    bool OnInitDialog() override;
    void SelectEvent(CBaseEvent* event) override;
    void DetachData() override;

    void OnListChanged(int action, Championship::CChampionship* championship) override;

    void OnCommand(int command);
    // The link protocol: true when the browser may follow url; "?action=" links are carried out
    // and cancelled.
    bool OnBeforeNavigate2(const std::string& url);
    // None: the overview.
    void ShowChampionship(Championship::CChampionship* championship);
    void RefreshStandings();
    void FillChampionshipSelector(Championship::CChampionship* select);
    // The export's file name: ".html" added unless the name holds it (first filter only).
    static std::string ExportPath(const std::string& chosen, int filterIndex);

    Championship::CChampionshipList* GetList() const { return m_list.get(); }
    Championship::CChampionship* GetCurrent() const { return m_pCurrent; }
    Championship::CRound* GetSelectedRound() const { return m_pSelectedRound; }
    const std::string& GetPageFile() const { return m_pageFile; }
    CWebBrowser* GetBrowser() const { return m_browser; }
    CUTF8ComboBoxEx* GetSelector() const { return m_selector; }
    CZTLListCtrl* GetRoundList() const { return m_rounds; }
    CZTLTasksControl* GetTasks() const { return m_tasks; }
    QCheckBox* GetDisplayTies() const { return m_ties; }

    // The round list's rows changed their selection.
    void OnRoundSelectionChanged();
    void ShowRoundMenu();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OpenList();
    void CloseList();
    void FillRoundList();
    void OnSelectorChanged();
    void EnableChampionshipTasks(bool on);
    void EnableRoundTasks(bool on);
    void Navigate();
    void TellWriteFailure(const std::string& why);
    void Export();
    bool Confirm(const char* caption, const std::string& text);
    // What a command keeps across its dialog or question instead of the objects, which a notice
    // from the server may free meanwhile: a round by its stored form without the name and date
    // that the round dialog edits (the import date holds only the day), and its place to choose
    // among equal ones; a re-read that moves the rounds still finds it.
    struct SRoundKey {
        int32_t championship;
        int index;
        std::string identity;
    };
    static SRoundKey KeyOf(const Championship::CChampionship& championship, const Championship::CRound& round);
    // The list's championship or round now; none when it has gone (or the list with the page).
    Championship::CChampionship* FindAgain(int32_t id) const;
    Championship::CRound* FindAgain(const SRoundKey& key) const;
    void Layout(int cx, int cy);

    CBaseModule* m_pModule;
    CRMComm* m_pRMComm;
    std::unique_ptr<Championship::CChampionshipList> m_list;
    Championship::CChampionship* m_pCurrent = nullptr;  // in m_list
    Championship::CRound* m_pSelectedRound = nullptr;   // of m_pCurrent
    CBaseEvent* m_pCurrentEvent = nullptr;              // the console's
    std::unique_ptr<CImageList> m_images;
    std::string m_pageFile;
    // The commit context of the new championship stored last; 0 when none is awaited.
    int m_pendingContext = 0;
    CUTF8ComboBoxEx* m_selector = nullptr;
    CZTLListCtrl* m_rounds = nullptr;
    QCheckBox* m_ties = nullptr;
    CWebBrowser* m_browser = nullptr;
    CZTLTasksControl* m_tasks = nullptr;
};

void RegisterChampionshipPage();

}  // namespace ravelo
