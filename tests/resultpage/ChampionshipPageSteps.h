#pragma once
// What the championship page's server tests do on the page as an operator and read of it: a task's
// state, a click on a link of the browser's page, whether the browser shows a text of the page file,
// and the second console's record of a championship.

#include <functional>
#include <string>

#include <QString>
#include <QWebEnginePage>

#include "Libraries/ResultPage/page/ChampionshipPage.h"
#include "console/controls/ZTLTasksControl.h"
#include "tests/resultpage/ChampionshipPeer.h"

namespace ravelo::test {

inline bool TaskEnabled(const CZTLTasksControl& tasks, int command)
{
    for (const auto& group : tasks.GetGroups())
        for (const auto& task : group->m_tasks)
            if (task->m_nCommand == command)
                return task->m_bEnabled;
    return false;
}

// Clicks the first link of the browser's page whose address holds href.
inline void ClickLink(CChampionshipPage& page, const std::string& href)
{
    page.GetBrowser()->page()->runJavaScript(
        QString::fromStdString("document.querySelector('a[href*=\"" + href +
                               "\"]').dispatchEvent(new MouseEvent('click', "
                               "{bubbles: true, cancelable: true, view: window}));"));
}

// The browser has loaded the page file and shows the text.
inline bool PageShows(CChampionshipPage& page, const std::string& text)
{
    return page.GetBrowser()->GetPlainText().find(text) != std::string::npos &&
           page.GetBrowser()->url().toLocalFile().toStdString() == page.GetPageFile();
}

// The second console's record of the named championship ("<name>|<season>|<identifier>|<rounds>|
// <document>") when it satisfies holds; empty otherwise.
inline std::string RecordOf(PeerProcess& other, const std::string& name,
                            const std::function<bool(const std::string&)>& holds)
{
    for (const std::string& line : ChampionshipsOf(other))
        if (line.rfind(name + "|", 0) == 0 && holds(line))
            return line;
    return {};
}

}  // namespace ravelo::test
