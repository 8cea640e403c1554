#pragma once
// The list of championships with check boxes that the print and upload dialogs share: a row per
// championship of the list in display order, its name and season, the dialog's own championship
// ticked. A row keeps its championship's id, not the championship: a notice under the dialog may
// read one anew or delete it.

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <QHeaderView>
#include <QTreeWidget>

#include "Libraries/ResultPage/championship/Championship.h"
#include "Libraries/ResultPage/championship/ChampionshipList.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

inline QTreeWidget* ChampionshipCheckList(CZTLDialog& d, int id, int columns)
{
    auto* list = DialogControl<QTreeWidget>(d, id);
    list->setRootIsDecorated(false);
    list->setColumnCount(columns);
    list->setMinimumHeight(150);
    return list;
}

// columns: caption keys and widths.
inline void FillChampionshipCheckList(QTreeWidget& list, Championship::CChampionshipList& championships,
                                      const Championship::CChampionship* ticked,
                                      std::initializer_list<std::pair<const char*, int>> columns)
{
    list.clear();
    QStringList captions;
    for (const auto& [key, width] : columns)
        captions << QString::fromStdString(TranslateKey(key));
    list.setHeaderLabels(captions);
    int column = 0;
    for (const auto& [key, width] : columns)
        list.header()->resizeSection(column++, width);
    for (Championship::CChampionship* c = championships.GetFirst(); c != nullptr; c = championships.GetNext()) {
        auto* item = new QTreeWidgetItem(&list);
        item->setText(0, QString::fromStdString(c->name));
        item->setText(1, QString::fromStdString(c->season));
        item->setData(0, Qt::UserRole, c->entityId);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, c == ticked ? Qt::Checked : Qt::Unchecked);
    }
}

// The ticked rows top to bottom, with their championships' ids.
inline std::vector<std::pair<QTreeWidgetItem*, int32_t>> TickedChampionshipIds(QTreeWidget& list)
{
    std::vector<std::pair<QTreeWidgetItem*, int32_t>> ticked;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list.topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            ticked.emplace_back(item, static_cast<int32_t>(item->data(0, Qt::UserRole).toInt()));
    }
    return ticked;
}

// The ticked rows with their championships as the list holds them now; one gone meanwhile is left
// out.
inline std::vector<std::pair<QTreeWidgetItem*, Championship::CChampionship*>> TickedChampionships(
    QTreeWidget& list, const Championship::CChampionshipList& championships)
{
    std::vector<std::pair<QTreeWidgetItem*, Championship::CChampionship*>> ticked;
    for (const auto& [item, id] : TickedChampionshipIds(list))
        if (Championship::CChampionship* c = championships.FindById(id))
            ticked.emplace_back(item, c);
    return ticked;
}

}  // namespace ravelo
