#pragma once
// A control's properties dialog opened as the designer opens it and answered on one of its pages:
// the page's controls by id, and the tab captions in order.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QString>
#include <QTabWidget>
#include <QWidget>

#include "Libraries/ResultMonitor/ResultControl.h"
#include "Libraries/ResultMonitor/ResultPropertiesDialog.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {

template <typename T = QWidget>
T* Item(QWidget* page, int id)
{
    T* item = page->findChild<T*>(QString::number(id));
    EXPECT_NE(item, nullptr) << id;
    return item;
}

// The control's full (or simple) properties, answered on the page of type Page once open;
// the answer returns whether to press OK. The tab captions in order.
template <typename Page>
std::vector<std::string> Properties(CResultControl& control, bool full, std::function<bool(Page*)> answer)
{
    std::vector<std::string> tabs;
    WhenOpen<CResultPropertiesDialog>([&](CResultPropertiesDialog* open) {
        auto* tabWidget = open->findChild<QTabWidget*>();
        for (int i = 0; i < tabWidget->count(); ++i)
            tabs.push_back(tabWidget->tabText(i).toStdString());
        // The pages declare no meta-object of their own, so they are told apart by their type.
        Page* page = nullptr;
        for (int i = 0; i < tabWidget->count() && page == nullptr; ++i)
            page = dynamic_cast<Page*>(tabWidget->widget(i));
        EXPECT_NE(page, nullptr);
        bool ok = false;
        if (page != nullptr) {
            tabWidget->setCurrentWidget(page);
            ok = answer(page);
        }
        if (ok)
            open->OnOK();
        else
            open->OnCancel();
    });
    if (full)
        control.ShowProperties();
    else
        control.ShowSimpleProperties();
    return tabs;
}

// Shows the tab of type Page in the open dialog of page; the page, null when there is none.
template <typename Page>
Page* ShowTab(QWidget* page)
{
    auto* tabWidget = page->window()->findChild<QTabWidget*>();
    for (int i = 0; tabWidget != nullptr && i < tabWidget->count(); ++i)
        if (auto* found = dynamic_cast<Page*>(tabWidget->widget(i))) {
            tabWidget->setCurrentWidget(found);
            return found;
        }
    return nullptr;
}

}  // namespace ravelo::test
