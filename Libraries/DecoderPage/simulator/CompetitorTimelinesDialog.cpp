/*
 * Lists the race's competitors beside the enabled loops of the track and lets the user tick the
 * loops a competitor skips. Selecting a competitor rebuilds the right-hand list from its
 * m_skippedLoops, and ticking a row writes straight back into that map, so there is nothing to
 * confirm on closing. Both paths look the competitor up by number, and both use m_filling to keep
 * the code's own changes to the list from being taken for the user's.
 */
#include "Libraries/DecoderPage/simulator/CompetitorTimelinesDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Libraries/DecoderPage/Loop.h"
#include "Libraries/DecoderPage/TSCompetitor.h"
#include "Libraries/DecoderPage/TSCore.h"
#include "Libraries/DecoderPage/simulator/OptionsHeader.h"
#include "Libraries/DecoderPage/simulator/SimulatorTexts.h"
#include "framework/data/BaseTimeline.h"

namespace ravelo {

namespace {

QTreeWidget* List(CZTLDialog& d, int id, QBoxLayout& row, const char* groupKey)
{
    QGridLayout* inner = AddOptionsGroup(d, row, groupKey);
    auto* list = new QTreeWidget(&d);
    list->setObjectName(QString::number(id));
    list->setRootIsDecorated(false);
    list->setMinimumHeight(220);
    inner->addWidget(list, 0, 0);
    return list;
}

void BuildTemplate(CZTLDialog& d)
{
    auto* layout = new QVBoxLayout(&d);
    AddOptionsHeader(d, *layout, "lgobsTitle_Competitor_Timelines_Dialog", 15064);
    auto* row = new QHBoxLayout();
    QTreeWidget* competitors = List(d, CompetitorTimelinesDialog::kCompetitors, *row, "lgobsLabel_Competitors_List");
    competitors->setHeaderLabels({QString::fromStdString(SimulatorText("lgobsHeader_CompetitorId"))});
    competitors->setColumnWidth(0, 150);
    competitors->setMinimumWidth(170);
    QTreeWidget* timelines = List(d, CompetitorTimelinesDialog::kTimelines, *row, "lgobsLabel_Timelines_List");
    timelines->setHeaderLabels({QString::fromStdString(SimulatorText("lgobsHeader_Skip")),
                                QString::fromStdString(SimulatorText("lgobsHeader_Timeline"))});
    timelines->setColumnWidth(0, 50);
    timelines->setColumnWidth(1, 150);
    timelines->setMinimumWidth(220);
    layout->addLayout(row);
    layout->addLayout(DialogOkCancel(d, false));
    // Comes after DialogOkCancel because the button must exist before its text can be replaced.
    d.GetDlgItem<QPushButton>(IDOK)->setText(QString::fromStdString(SimulatorText("lgButton_Close")));
}

// Runs during static initialisation, so the template is known by the time the running program
// opens the dialog.
const bool kRegistered = [] {
    RegisterDialogTemplate(CompetitorTimelinesDialog::kTemplateId, BuildTemplate);
    return true;
}();

// The timeline name of a loop number (1 to 11), or null.
const char* TimelineName(int32_t loopNumber)
{
    int count = 0;
    const TimelineCode* codes = GetTimelineCodes(count);
    for (int i = 0; i < count; ++i)
        if (codes[i].position == loopNumber)
            return codes[i].name;
    return nullptr;
}

}  // namespace

CompetitorTimelinesDialog::CompetitorTimelinesDialog(CTSCore& core, QWidget* page, std::function<void()> closed)
    : CZTLDialog(kTemplateId, page), m_core(core), m_page(page), m_closed(std::move(closed))
{
    (void)kRegistered;
}

// The callback runs on destruction, not in Close(), so it follows the deferred delete. An empty
// function is skipped, since calling one would throw.
CompetitorTimelinesDialog::~CompetitorTimelinesDialog()
{
    if (m_page != nullptr && m_closed)
        m_closed();
}

bool CompetitorTimelinesDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    auto* competitors = GetDlgItem<QTreeWidget>(kCompetitors);
    for (const auto& c : m_core.m_competitors) {
        const int number = static_cast<CTSCompetitor&>(*c).m_number;
        auto* item = new QTreeWidgetItem(competitors, {QString::number(number)});
        item->setData(0, Qt::UserRole, number);
    }
    connect(competitors, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // With no current item, -1 is passed; unless a competitor has that number, the timeline
        // list is left empty.
        ShowCompetitor(item != nullptr ? item->data(0, Qt::UserRole).toInt() : -1);
    });
    connect(GetDlgItem<QTreeWidget>(kTimelines), &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { OnTimelineChanged(item); });
    return true;
}

void CompetitorTimelinesDialog::ShowCompetitor(int number)
{
    m_number = number;
    auto* timelines = GetDlgItem<QTreeWidget>(kTimelines);
    // Each setter on a row already in the tree emits itemChanged. Without the flag, half-built
    // rows would be written back as the user's choice.
    m_filling = true;
    timelines->clear();
    CTSCompetitor* shown = nullptr;
    for (const auto& c : m_core.m_competitors)
        if (static_cast<CTSCompetitor&>(*c).m_number == number)
            shown = static_cast<CTSCompetitor*>(c.get());
    // The conditional yields a temporary vector that lives as long as the loop; it is empty when
    // no competitor matched, so shown is not dereferenced as null below.
    for (const CLoop* loop : shown != nullptr ? m_core.m_activeLoops : std::vector<CLoop*>{}) {
        const char* name = TimelineName(loop->m_loopNumber);
        if (loop->m_enabled == 0 || name == nullptr)
            continue;
        // Inserts false only where the loop has no entry yet: a stored true for loop 3 stays true,
        // while a missing loop 5 becomes false. Merely showing a competitor can therefore add
        // entries to its map.
        const bool skipped = shown->m_skippedLoops.try_emplace(loop->m_loopNumber, false).first->second;
        auto* item = new QTreeWidgetItem(timelines, {QString(), QString::fromLatin1(name)});
        item->setData(0, Qt::UserRole, loop->m_loopNumber);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, skipped ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

void CompetitorTimelinesDialog::OnTimelineChanged(QTreeWidgetItem* item)
{
    if (m_filling)
        return;
    const int loopNumber = item->data(0, Qt::UserRole).toInt();
    const bool skip = item->checkState(0) == Qt::Checked;
    for (const auto& c : m_core.m_competitors) {
        auto& competitor = static_cast<CTSCompetitor&>(*c);
        if (competitor.m_number == m_number)
            competitor.m_skippedLoops[loopNumber] = skip;
    }
    // Rows of the same loop number show the one shared entry.
    m_filling = true;
    // If two rows both carry loop 3, ticking one ticks the other here. The flag stops these
    // setCheckState calls from re-entering this method.
    auto* timelines = GetDlgItem<QTreeWidget>(kTimelines);
    for (int i = 0; i < timelines->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = timelines->topLevelItem(i);
        if (row->data(0, Qt::UserRole).toInt() == loopNumber)
            row->setCheckState(0, skip ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

// deleteLater leaves the deletion to the event loop, so a signal handler of the dialog or its
// buttons can still return through live objects.
void CompetitorTimelinesDialog::Close()
{
    hide();
    deleteLater();
}

}  // namespace ravelo
