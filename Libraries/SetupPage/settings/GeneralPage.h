#pragma once
// Three pages of the site settings dialog: the names of the eight additional competitor fields,
// the N6 competitor export, and the site's timing rules. GUI thread only.

#include "Libraries/SetupPage/settings/SettingsPage.h"

namespace ravelo {

class CN6DataComm;
class CRMComm;

// The eight additional competitor fields (type 3): name and published flag, editable only while
// no run is active; a changed row becomes a change copy that the dialog's commit sends.
class CGeneralPage : public CSettingsPage {
public:
    static constexpr unsigned kTemplateId = 11358;
    static constexpr int kFirstEditId = 11379;
    static constexpr int kFirstCheckId = 11391;
    static constexpr int kShowHeadingId = 11399;
    static constexpr int kRows = 8;

    CGeneralPage(CRMComm* comm, CN6DataComm* n6Comm, QWidget* parent = nullptr);
    bool OnInitDialog() override;
    bool OnApply() override;

private:
    CRMComm* m_comm;
    CN6DataComm* m_n6Comm;  // kept for the page contract, not used
    bool m_loaded = false;
};

// Whether module 19 exports the active run's competitors; OK always sends the box (596).
class CN6Page : public CSettingsPage {
public:
    static constexpr unsigned kTemplateId = 11362;
    static constexpr int kExportId = 12115;

    CN6Page(CRMComm* comm, CN6DataComm* n6Comm, QWidget* parent = nullptr);
    bool OnInitDialog() override;
    bool OnApply() override;

private:
    CRMComm* m_comm;
    CN6DataComm* m_n6Comm;
};

// The timing rules: each a 64-bit parameter shown "on" only when it holds exactly 1.
class CTimingGeneralPage : public CSettingsPage {
public:
    static constexpr unsigned kTemplateId = 11436;
    static constexpr int kDnfOnStopId = 12085;
    static constexpr int kDnfBottomId = 12086;
    static constexpr int kBestInPitId = 12087;
    static constexpr int kBestSkipId = 12088;
    static constexpr int kRedSectionsId = 12089;
    static constexpr int kIntermediatesId = 12159;
    static constexpr int kRemoteConsoleId = 12139;

    CTimingGeneralPage(CRMComm* comm, QWidget* parent = nullptr);
    bool OnInitDialog() override;
    bool OnApply() override;

private:
    CRMComm* m_comm;
};

}  // namespace ravelo
