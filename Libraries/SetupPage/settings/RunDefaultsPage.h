#pragma once
// Three pages of the site settings dialog: the default run's settings and the qualification text,
// the starting grid's default layout, and the oval racing defaults. GUI thread only.

#include "Libraries/SetupPage/settings/SettingsPage.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CRMComm;
class CZTLButton;

// The default run ("Def@ult Run Properties") shown read-only and followed through the runs; the
// qualification text ("ClassifiedText") saved only when that run exists.
class CRunDefaultsPage : public CSettingsPage, private CRunsObserver {
public:
    static constexpr unsigned kTemplateId = 11365;
    static constexpr int kListId = 11404;
    static constexpr int kEditId = 11370;
    static constexpr int kClassifiedId = 11402;

    CRunDefaultsPage(CRMComm* comm, QWidget* parent = nullptr);
    bool OnInitDialog() override;
    bool OnApply() override;
    // The value shown in a row (0 to 7).
    std::string GetValueText(int row) const;

private:
    void Update(int action, CBaseRun* run, int value1, int value2) override;
    void FillValues();

    CRMComm* m_comm;
    uint32_t m_defaultRunId = 0;
    bool m_found = false;
};

// The grid's order, pole side, competitors per odd and even row and the start-position numbering.
class CStartingGridPage : public CSettingsPage {
public:
    static constexpr unsigned kTemplateId = 11366;
    static constexpr int kAscendId = 11376;
    static constexpr int kDescendId = 11377;
    static constexpr int kLeftId = 11387;
    static constexpr int kRightId = 11389;
    static constexpr int kOddRowsId = 11388;
    static constexpr int kEvenRowsId = 11378;
    static constexpr int kPositionsId = 11400;

    CStartingGridPage(CRMComm* comm, QWidget* parent = nullptr);
    bool OnInitDialog() override;
    bool OnApply() override;

private:
    void Latch(CZTLButton* on, CZTLButton* off);

    CRMComm* m_comm;
};

// Oval racing: line-up method and scheme and sandbagging, enabled only with oval features on.
class COvalDefaultsPage : public CSettingsPage {
public:
    static constexpr unsigned kTemplateId = 11364;
    static constexpr int kEnableOvalId = 11373;
    static constexpr int kEnableSandbaggingId = 11374;
    static constexpr int kBackToLapId = 11367;
    static constexpr int kRaceToYellowId = 11403;
    static constexpr int kTrackOrderId = 11369;
    static constexpr int kCurrentResultId = 11368;
    static constexpr int kMethodLabelId = 11406;
    static constexpr int kSchemeLabelId = 11407;
    static constexpr int kTimeId = 11405;

    COvalDefaultsPage(CRMComm* comm, QWidget* parent = nullptr);
    bool OnInitDialog() override;
    bool OnApply() override;

private:
    void EnableGroup();

    CRMComm* m_comm;
};

}  // namespace ravelo
