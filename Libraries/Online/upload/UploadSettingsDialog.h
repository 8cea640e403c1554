#pragma once
// The account settings of the online results service: which uploads go to the service (none,
// live timing, both, results), the organiser's account and the automatic upload of runs. An
// option with result uploads is stored only after the service accepted the account; the
// password is stored sealed (AccountPassword.h).
//
// Threads: the window thread only (the account check's reply arrives there).

#include <memory>
#include <string>

#include "Libraries/Online/QueltoConnStatus.h"
#include "console/controls/ZTLDialog.h"

class QButtonGroup;

namespace ravelo {

class CQueltoConnection;
class CRMComm;

class CUploadSettingsDialog : public CZTLDialog, public CQueltoConnStatus {
public:
    static constexpr unsigned kTemplateId = 16132;
    static constexpr unsigned kPictureId = 16143;
    static constexpr int kPicture = 16241;
    static constexpr int kTitle = 16277;
    static constexpr int kSubtitle = 16276;
    static constexpr int kDisableRadio = 16278;
    static constexpr int kOnlyLiveRadio = 16279;
    static constexpr int kBothRadio = 16281;
    static constexpr int kOnlyEventsRadio = 16280;
    static constexpr int kDisableText = 16282;
    static constexpr int kLiveLink = 16283;
    static constexpr int kBothText = 16284;
    static constexpr int kOnlyEventsText = 16286;
    static constexpr int kUserName = 16274;
    static constexpr int kPassword = 16275;
    static constexpr int kStatus = 16285;
    static constexpr int kAutomaticUpload = 12157;
    static constexpr int kCheckUploadedRuns = 12158;

    CUploadSettingsDialog(CRMComm* comm, QWidget* parent = nullptr);
    ~CUploadSettingsDialog() override;

    bool OnInitDialog() override;
    void OnOK() override;

    // The chosen option: 0 no uploads, 1 live timing, 2 both, 3 results (the radio buttons' order).
    int GetOption() const;

    void OnStatus(int32_t) override {}
    void OnProgress(uint32_t, uint32_t) override {}
    void OnDownloadComplete(int32_t success) override;
    void OnDownloadStarted() override {}

private:
    void LoadSettings();
    void SaveSettings();
    void OnUploadOptionChanged();
    void EnableAccount(bool enable);
    void OnLiveLinkClick();

    CRMComm* m_pComm;
    std::unique_ptr<CQueltoConnection> m_connection;
    QButtonGroup* m_options = nullptr;  // child
    std::string m_defaultName;
    bool m_checking = false;
};

// Registers the account settings with the console's dialog library.
void RegisterUploadSettingsDialog();

}  // namespace ravelo
