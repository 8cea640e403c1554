#pragma once
// The competitors' speed levels, modeless: a level (at most 100) for the chosen competitor or for
// all, random speed changes on or off, a competitor sent to the pits. Closing tells the page (while
// it exists) and deletes the dialog. GUI thread.

#include <functional>
#include <optional>

#include <QPointer>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CTSCore;
class CTSCompetitor;

class SpeedsDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 15055;
    static constexpr int kNumber = 15052;
    static constexpr int kSpeed = 15053;
    static constexpr int kSetSpeed = 15056;
    static constexpr int kSetSpeedForAll = 15057;
    static constexpr int kRandomChanges = 15058;
    static constexpr int kTeleport = 15059;
    static constexpr int kMaxSpeed = 100;

    // closed: the page's message 1125, sent when the window goes while the page is still there.
    SpeedsDialog(CTSCore& core, QWidget* page, std::function<void()> closed);
    ~SpeedsDialog() override;

    bool OnInitDialog() override;
    void OnOK() override { Close(); }
    void OnCancel() override { Close(); }

    // The edit's level (shown as 100 when above); none when empty (the selected level shows again).
    std::optional<int> ReadSpeed();

protected:
    // Entering the speed edit empties it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CTSCompetitor* Selected() const;
    void ShowSelectedSpeed();
    void SetSpeed();
    void SetSpeedForAll();
    void Teleport();
    void Close();

    CTSCore& m_core;
    QPointer<QWidget> m_page;
    std::function<void()> m_closed;
};

}  // namespace ravelo
