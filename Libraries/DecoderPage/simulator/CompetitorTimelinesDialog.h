#pragma once
// Which loops give passings for which competitor, modeless: the competitors, and for the one
// chosen the enabled active loops whose number names a timeline, each with its skip box. Loops of
// one number share the competitor's one skip entry. Closing tells the page (while it exists) and
// deletes the dialog. GUI thread.

#include <functional>

#include <QPointer>

#include "console/controls/ZTLDialog.h"

class QTreeWidgetItem;

namespace ravelo {

class CTSCore;

class CompetitorTimelinesDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 15060;
    static constexpr int kCompetitors = 15062;
    static constexpr int kTimelines = 15063;

    // closed: the page's message 1126, sent when the window goes while the page is still there.
    CompetitorTimelinesDialog(CTSCore& core, QWidget* page, std::function<void()> closed);
    ~CompetitorTimelinesDialog() override;

    bool OnInitDialog() override;
    void OnOK() override { Close(); }
    void OnCancel() override { Close(); }

    // The competitor shown: its number, or -1.
    int ShownCompetitor() const { return m_number; }
    // Fills the timelines list for the competitor of the number (empty when none has it).
    void ShowCompetitor(int number);

private:
    void OnTimelineChanged(QTreeWidgetItem* item);
    void Close();

    CTSCore& m_core;
    QPointer<QWidget> m_page;
    std::function<void()> m_closed;
    int m_number = -1;
    bool m_filling = false;
};

}  // namespace ravelo
