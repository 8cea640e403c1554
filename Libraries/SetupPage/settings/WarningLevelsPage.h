#pragma once
// The settings page of the six signal-quality warning levels: a group is checked when one of its
// edited boxes loses the focus, and both groups before either is written on OK. GUI thread only.

#include "Libraries/SetupPage/settings/SettingsPage.h"

namespace ravelo {

class CN6DataComm;
class CRMComm;

class CWarningLevelsPage : public CSettingsPage {
public:
    static constexpr unsigned kTemplateId = 16265;
    static constexpr int kFirstEditId = 12126;  // hits normal, low, critical, then strength
    static constexpr int kResetId = 12138;

    CWarningLevelsPage(CRMComm* comm, CN6DataComm* n6Comm, QWidget* parent = nullptr);
    bool OnInitDialog() override;
    bool OnApply() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int64_t Value(int index) const;
    // Shows the group's error; false when it has one.
    bool CheckGroup(int group);

    CRMComm* m_comm;
    CN6DataComm* m_n6Comm;  // kept, not used
    bool m_changed = false;
};

}  // namespace ravelo
