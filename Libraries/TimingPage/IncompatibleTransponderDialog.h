#pragma once
// The incompatible transponders window of the timing page: the transponders the decoder manager
// reports as incompatible with the current sport, newest on top and each once, with the competitor
// that holds it; it shows itself when such a report comes during an active run, unless "Don't show
// again during this run" is ticked (until the active run changes). GUI thread only.

#include <cstdint>
#include <vector>

#include "console/controls/ZTLDialog.h"
#include "framework/views/DMCommObserver.h"
#include "framework/views/RMCommObserver.h"

namespace ravelo {

class CBaseModule;
class CBaseRun;
class CDMComm;
class CRMComm;
class CZTLListCtrl;

class CIncompatibleTransponderDialog : public CZTLDialog, public CRMCommObserver, public CDMCommObserver {
public:
    static constexpr unsigned kTemplateId = 14688;
    static constexpr int kPictureId = 14689;
    static constexpr int kTitleId = 14690;
    static constexpr int kDetailsId = 14691;
    static constexpr int kListId = 14692;
    static constexpr int kHideThisRunId = 14693;
    static constexpr int kClearId = 14694;
    static constexpr int kCloseId = 14695;
    static constexpr unsigned kExportCommand = 40000;
    static constexpr unsigned kPrintCommand = 40001;

    CIncompatibleTransponderDialog(CBaseModule* module, CDMComm* dmComm, CRMComm* rmComm, QWidget* parent = nullptr);
    // Unregisters; saves the placement and the list's columns.
    ~CIncompatibleTransponderDialog() override;

    bool OnInitDialog() override;
    void OnCancel() override { hide(); }
    void OnOK() override {}
    void OnCommand(unsigned command);
    CZTLListCtrl* GetList() const { return m_list; }

    void OnActiveRunChanged(CBaseRun* run) override;
    void OnIncompatibleTransponders(std::vector<uint32_t> transponders) override;

private:
    void ShowContextMenu();

    CBaseModule* m_pModule;
    CDMComm* m_pDMComm;
    CRMComm* m_pRMComm;
    uint32_t m_activeRunId = 0xFFFFFFFF;
    CZTLListCtrl* m_list = nullptr;
};

}  // namespace ravelo
