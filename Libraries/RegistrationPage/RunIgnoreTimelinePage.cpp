/*
 * Lets the user choose which timelines of the track count for a run. Load makes one row per
 * timeline with the id stored in it, and Save gathers the ids of the unchecked rows into the
 * entry. LogIgnoredTimelines works from the run's stored list, not from the rows, so it can also
 * be called without the page.
 */
#include "Libraries/RegistrationPage/RunIgnoreTimelinePage.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>

#include <cstdio>
#include <vector>

#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/ModifyRun.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

void BuildTemplate(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* list = DialogControl<QTreeWidget>(d, CRunIgnoreTimelinePage::kListId);
    list->setRootIsDecorated(false);
    list->setColumnCount(2);
    column->addWidget(list);
}

const bool kRegistered = (RegisterDialogTemplate(CRunIgnoreTimelinePage::kTemplateId, BuildTemplate), true);

}  // namespace

CRunIgnoreTimelinePage::CRunIgnoreTimelinePage(IRunDialog& dialog, CRMComm* comm, std::string title)
    : RunPage(dialog, kTemplateId, std::move(title)), m_pRMComm(comm)
{
    (void)kRegistered;
}

bool CRunIgnoreTimelinePage::OnInitDialog()
{
    RunPage::OnInitDialog();
    auto* list = GetDlgItem<QTreeWidget>(kListId);
    list->setHeaderLabels({QString::fromStdString(RunPageText("lgobsLabel_Use")),
                           QString::fromStdString(RunPageText("lgLabel_Timeline"))});
    list->header()->resizeSection(0, 50);
    list->header()->resizeSection(1, 150);
    return true;
}

void CRunIgnoreTimelinePage::Load()
{
    auto* list = GetDlgItem<QTreeWidget>(kListId);
    list->clear();
    // The list is cleared before this test, so without a track the page is empty and Save stores
    // an empty set of ignored timelines.
    CBaseTrack* track = m_dialog.GetTrack();
    if (track == nullptr)
        return;
    CBaseRun* run = m_dialog.GetRun();
    for (CBaseTimeline* t = track->GetFirstTimeline(); t != nullptr; t = track->GetNextTimeline()) {
        auto* row = new QTreeWidgetItem(list);
        row->setText(1, QString::fromStdString(t->GetName()));
        // The id travels with the row, in column 0, because Save identifies a timeline by it and
        // not by its name.
        row->setData(0, Qt::UserRole, static_cast<qulonglong>(t->m_id));
        row->setCheckState(0, run->IsTimelineIgnored(t->m_id) ? Qt::Unchecked : Qt::Checked);
    }
}

void CRunIgnoreTimelinePage::Save(CModifyRun& entry)
{
    auto* list = GetDlgItem<QTreeWidget>(kListId);
    std::vector<uint32_t> ignored;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        if (row->checkState(0) != Qt::Checked)
            ignored.push_back(static_cast<uint32_t>(row->data(0, Qt::UserRole).toULongLong()));
    }
    entry.SetIgnoredTimelines(ignored);
    // The log is written from the entry's own list, so SetIgnoredTimelines has to come first.
    if (m_dialog.SendsRun() && m_pRMComm != nullptr)
        LogIgnoredTimelines(*m_pRMComm, m_dialog.GetTrack(), entry);
}

void LogIgnoredTimelines(CRMComm& comm, const CBaseTrack* track, const CBaseRun& run)
{
    for (const uint32_t id : run.GetIgnoredTimelines()) {
        // An id the track does not know, or a missing track, is still logged, with an empty name.
        const CBaseTimeline* timeline = track != nullptr ? track->GetTimeline(id) : nullptr;
        char text[512];
        // snprintf cuts the text at 511 characters, so long names shorten the log item and cannot
        // overrun the buffer.
        std::snprintf(text, sizeof text, "Timeline '%s' with ID %u is ignored in run '%s' with ID [0x%X]",
                      timeline != nullptr ? timeline->GetName().c_str() : "", id, run.GetName().c_str(), run.m_id);
        comm.WriteLog("ignoretimeline", text, 100, 0);
    }
}

}  // namespace ravelo
