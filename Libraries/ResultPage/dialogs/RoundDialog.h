#pragma once
// One round of a championship as a table of its competitor records with their points per result.
// The competitor tasks change the round at once (through the round result editor); the name and
// date are taken over only by OK. The dialog works on its own copy of the round, which a change of
// the championship from the server cannot free while it is open: the caller looks its round up
// again afterwards, takes GetRound over and stores the championship however the dialog ended.
//
// Threads: the window thread only; the editor runs modally inside the task handlers.

#include <functional>
#include <memory>

#include "Libraries/ResultPage/championship/Round.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CImageList;
class CRMComm;
class CZTLTasksControl;
class CUTF8ListCtrl;

class CRoundDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 10108;
    static constexpr int kTitle = 10180;
    static constexpr int kSubtitle = 10178;
    static constexpr int kPicture = 10181;
    static constexpr int kName = 10182;
    static constexpr int kDate = 10176;
    static constexpr int kTableCaption = 10177;
    static constexpr int kTable = 10183;
    static constexpr int kImportNote = 10179;
    static constexpr int kTasks = 1000;
    static constexpr int kAdd = 32000;
    static constexpr int kEdit = 32001;
    static constexpr int kDelete = 32002;
    static constexpr int kFixedColumns = 5;

    explicit CRoundDialog(QWidget* parent = nullptr);
    ~CRoundDialog() override;

    // The dialog copies round; the original is not read or changed afterwards.
    void SetContext(CRMComm* comm, const Championship::CRound& round);
    // The round as the dialog leaves it: the competitor tasks' changes, the name and date from OK.
    const Championship::CRound& GetRound() const { return m_round; }
    // A competitor task changed the round's records.
    bool CompetitorsChanged() const { return m_competitorsChanged; }

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCommand(int command);
    // The edit and delete tasks follow whether a row is selected.
    void OnSelectionChanged();
    // The selected record's editor, or the editor adding one when no row is selected.
    void OnDoubleClick();
    CZTLTasksControl* Tasks() const { return m_tasks; }

    // How the editor runs: modally in the program, replaced by a test that drives it.
    std::function<int(CZTLDialog&)> RunEditor = [](CZTLDialog& editor) { return editor.DoModal(); };

private:
    void FillTable();
    void RunEditorFor(Championship::CCompetitor* record);
    Championship::CCompetitor* Selected() const;
    CUTF8ListCtrl* Table() const;

    CRMComm* m_pComm = nullptr;
    Championship::CRound m_round;
    std::unique_ptr<CImageList> m_images;  // released with the dialog
    CZTLTasksControl* m_tasks = nullptr;   // child
    bool m_competitorsChanged = false;
};

}  // namespace ravelo
