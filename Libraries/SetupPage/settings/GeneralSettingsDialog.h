#pragma once
// The site settings dialog: eleven pages beside a task bar, one shown at a time. OK saves the
// pages in key order and stays on the first that refuses; when all saved, the pending change
// sets are committed. GUI thread only.

#include <map>
#include <memory>

#include "console/controls/ImageList.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CDMComm;
class CN6DataComm;
class CRMComm;
class CSettingsPage;
class CZTLTasksControl;

class CGeneralSettingsDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 11363;
    static constexpr int kPictureId = 11360;
    static constexpr int kTitleId = 11390;
    static constexpr int kSubtitleId = 11375;
    static constexpr int kPageAreaId = 11401;
    static constexpr int kTasksId = 1000;
    static constexpr int kFirstCommand = 34000;

    CGeneralSettingsDialog(CRMComm* comm, CN6DataComm* n6Comm, CDMComm* dmComm, QWidget* parent = nullptr);
    ~CGeneralSettingsDialog() override;

    bool OnInitDialog() override;
    void OnOK() override;
    // A task's command: the page of key command - 34000; an id without a page does nothing.
    void OnCommand(int command);

    CSettingsPage* GetPage(int key) const;
    int GetShownKey() const { return m_shown; }
    CZTLTasksControl* GetTasks() const { return m_tasks; }

private:
    void Show(int key);

    CRMComm* m_comm;
    std::map<int, std::unique_ptr<CSettingsPage>> m_pages;  // by key, children of the page area
    CImageList m_images;
    CZTLTasksControl* m_tasks = nullptr;  // a child
    int m_shown = -1;
};

}  // namespace ravelo
