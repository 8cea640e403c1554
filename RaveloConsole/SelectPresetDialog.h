#pragma once
// The launch pad's preset tiles: one tile per preset, three to a row, inert and veiled by the
// not-connected picture until a server is linked; a click on a tile starts a console process of
// that preset for the linked server. Window thread only.

#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "RaveloConsole/ConsolePreset.h"
#include "console/controls/ZTLDialog.h"
#include "console/controls/ZTLPng.h"

namespace ravelo {

class CConsoleApp;
class CDC;
class CKernelThread;

class CPresetItem {
public:
    explicit CPresetItem(CConsolePreset* preset);
    void Draw(CDC* dc, bool underMouse, bool enabled);

    CConsolePreset* m_preset;
    CZTLPng m_picture;
    QRect m_rect;
};

class CPresetControl : public QWidget {
public:
    explicit CPresetControl(QWidget* parent);

    void SetPresets(const PresetList& presets);
    void SetEnabledTiles(bool enabled);
    bool AreTilesEnabled() const { return m_enabled; }
    void LayoutTiles();
    const std::vector<std::unique_ptr<CPresetItem>>& GetTiles() const { return m_tiles; }
    // What a click there chooses, or null (not enabled, or no tile there).
    CConsolePreset* PresetAt(const QPoint& point) const;

    // Called with the chosen preset (the parent's message 1124).
    std::function<void(CConsolePreset*)> OnChosen;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CPresetItem* TileAt(const QPoint& point) const;

    std::vector<std::unique_ptr<CPresetItem>> m_tiles;
    CPresetItem* m_underMouse = nullptr;
    bool m_enabled = false;
    std::unique_ptr<CZTLPng> m_notConnected;
};

class CSelectPresetDialog : public CZTLDialog {
public:
    CSelectPresetDialog(QWidget* parent, CConsoleApp* app, CKernelThread* kernel, const PresetList* presets);

    bool OnInitDialog() override;
    void SetConnected(const std::string& serverName);
    void SetDisconnected();
    // Starts "<this program> <server name> <preset name>" as a process of its own.
    bool OnPresetChosen(CConsolePreset* preset);
    CPresetControl* GetPresetControl() const { return m_control; }
    // The console program the tiles start; this program unless set.
    void SetProgram(const std::string& program) { m_program = program; }
    const std::string& GetServerName() const { return m_serverName; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void OnCancel() override {}

private:
    CConsoleApp* m_app;
    CKernelThread* m_kernel;
    const PresetList* m_presets;
    CPresetControl* m_control = nullptr;
    std::string m_serverName;
    std::string m_program;
};

}  // namespace ravelo
