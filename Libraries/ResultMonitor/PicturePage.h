#pragma once
// The picture tabs. The full page edits the list of pictures with each one's display time and
// the choice of showing them unscaled; a control without pictures opens straight on the file
// dialog for its first. The quick page edits one file name. Both keep their rows until Apply,
// which rebuilds the control's pictures (rows without a file name are dropped).
//
// Thread: the GUI thread.

#include "Libraries/ResultMonitor/BaseSettingsPage.h"

class QLineEdit;

namespace ravelo {

class CResultPicture;
class CUTF8ListCtrl;

// The file dialog of a picture, in the theme's pictures folder: the chosen path into the edit.
void BrowsePicture(CResultPicture& picture, QLineEdit& edit, QWidget* parent);

class CPicturePage : public CBaseSettingsPage {
public:
    static constexpr unsigned kTemplateId = 19516;
    static constexpr int kList = 19529;
    static constexpr int kTimeout = 19530;
    static constexpr int kFileName = 19531;
    static constexpr int kBrowse = 19532;
    static constexpr int kOriginalSize = 19549;
    static constexpr int kAdd = 19527;
    static constexpr int kRemove = 19528;
    // The delay before an empty control's first Add.
    static constexpr int kFirstAddDelayMs = 100;

    explicit CPicturePage(QWidget* parent = nullptr);
    ~CPicturePage() override;

    bool OnInitDialog() override;
    void Apply() override;
    void SetControl(CResultControl* control) override;
    std::string GetCaption() override;

    void OnAdd();
    void OnRemove();
    void OnBrowse();

private:
    void RefreshDetails();
    int SelectedRow() const;
    CUTF8ListCtrl* List() const;

    CResultPicture* m_pPicture = nullptr;
    bool m_bUpdating = false;
};

class CSimplePicturePage : public CBaseSettingsPage {
public:
    static constexpr unsigned kTemplateId = 19578;
    static constexpr int kFileName = 19531;
    static constexpr int kBrowse = 19532;

    explicit CSimplePicturePage(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void Apply() override;
    void SetControl(CResultControl* control) override;
    std::string GetCaption() override;

private:
    CResultPicture* m_pPicture = nullptr;
};

}  // namespace ravelo
