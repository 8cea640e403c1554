#pragma once
// Three small pages of the site settings dialog: how a competitor's transponders are used, the
// temperature unit, and the two photo-finish cameras with a connection test. GUI thread only.

#include <memory>

#include <QTimer>

#include "Libraries/SetupPage/settings/SettingsPage.h"

namespace ravelo {

class CRMComm;
class CTcpConnectionTest;

class TransponderSettingsPage : public CSettingsPage {
public:
    static constexpr unsigned kTemplateId = 11361;
    static constexpr int kAutomaticId = 12118;
    static constexpr int kManualId = 12119;
    static constexpr int kDriverIdId = 12120;

    TransponderSettingsPage(CRMComm* comm, QWidget* parent = nullptr);
    bool OnInitDialog() override;
    bool OnApply() override;

private:
    CRMComm* m_comm;
};

class CDisplaySettingsPage : public CSettingsPage {
public:
    static constexpr unsigned kTemplateId = 16139;
    static constexpr int kTemperatureId = 12113;

    CDisplaySettingsPage(CRMComm* comm, QWidget* parent = nullptr);
    bool OnInitDialog() override;
    bool OnApply() override;

private:
    CRMComm* m_comm;
};

// The test runs on a worker for at most three seconds; the page polls it, so the window keeps
// answering while a connect hangs.
class CameraIntegrationPage : public CSettingsPage {
public:
    static constexpr unsigned kTemplateId = 12117;
    static constexpr int kAlKamelId = 12116;
    static constexpr int kLynxHostId = 12146;
    static constexpr int kLynxPortId = 12148;
    static constexpr int kTestId = 12147;
    static constexpr int kStatusId = 12149;
    static constexpr const char* kAlKamelPlaceholder = "http://camera.example/";

    CameraIntegrationPage(CRMComm* comm, QWidget* parent = nullptr);
    ~CameraIntegrationPage() override;
    bool OnInitDialog() override;
    bool OnApply() override;
    void OnTestConnection();
    bool IsTesting() const { return m_test != nullptr; }

private:
    // The port of the field, 0 when it is not one of 1 to 65535.
    uint16_t LynxPort() const;
    void PollTest();

    CRMComm* m_comm;
    std::unique_ptr<CTcpConnectionTest> m_test;
    QTimer m_poll;
};

}  // namespace ravelo
