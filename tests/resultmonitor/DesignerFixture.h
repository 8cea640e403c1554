/*
 * Sets up a designer test in two steps: the members are built in declared order, then the
 * constructor loads the languages, fills the designer's table, hooks the message boxes and lists
 * the monitors. A test queues button answers in m_answers before it acts and reads m_boxes
 * afterwards. The designer's table and the message box handler belong to the whole process, so the
 * destructor puts both back for the next test.
 */
#pragma once
// What the sequence designer's tests share: the offscreen application with the monitor's texts,
// the designer's dialogs in the designer's table, a catalogue over temporary sequence and theme
// folders with the monitors a test gives, message boxes answered from a script (and recorded),
// and the files a test writes.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include <QWidget>

#include "Libraries/ResultMonitor/ResultDesigner.h"
#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/Languages.h"
#include "platform/MessageBox.h"
#include "tests/resultmonitor/MonitorTestSupport.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {

// One message box as the code under test asked for it, kept so that a test can compare words,
// caption and type.
struct SMessageBox {
    std::string text;
    std::string caption;
    uint32_t type;
};

class DesignerFixture : public ::testing::Test {
protected:
    DesignerFixture()
    {
        m_languages.Init("/nonexistent/");
        InstallSequenceDesigner(ResultDesigner());
        // Answers are used up front to back. Once none is left, the default button of the box's
        // type is returned, so a test queues answers only where it wants another button.
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, uint32_t type) {
            m_boxes.push_back({text, caption, type});
            if (m_answers.empty())
                return platform::DefaultMessageBoxButton(type);
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
        m_catalog.EnumerateMonitors();
        m_parent.resize(800, 600);
        m_parent.show();
    }
    ~DesignerFixture() override
    {
        // The handler holds this fixture's address, so it must go before the fixture does.
        platform::SetMessageBoxHandler({});
        ResultDesigner() = CResultDesigner();
    }

    // A sequence file in the sequences folder; its path.
    std::string WriteSequence(const std::string& name, int width, int height, bool adjust,
                              const std::string& panes = "<pane name=\"one\"/>")
    {
        // The name is used as it stands, extension included, and goes unescaped into the XML, so
        // it must hold no quote or markup characters. WriteTheme differs in adding its extension
        // itself.
        const std::string path = m_sequences.File(name);
        EXPECT_EQ(WriteFileAtomically(path,
                                      "<sequence name=\"" + name + "\" width=\"" + std::to_string(width) +
                                          "\" height=\"" + std::to_string(height) + "\" adjusttoscreen=\"" +
                                          (adjust ? "1" : "0") + "\">" + panes + "</sequence>",
                                      0644),
                  0);
        return path;
    }
    std::string WriteTheme(const std::string& name, const std::string& colors)
    {
        const std::string path = m_themes.File(name + ".xtheme");
        EXPECT_EQ(
            WriteFileAtomically(
                path, "<theme name=\"" + name + "\" description=\"\"><colors>" + colors + "</colors></theme>", 0644),
            0);
        return path;
    }

    // Declared first because m_parent is a widget, and Qt needs the application before any widget
    // is built.
    struct SApp {
        SApp() { MonitorTestApp(); }
    } m_app;
    TestEnvironment m_kernel;
    CLanguages m_languages;
    LanguagesGuard m_guard{&m_languages};
    TempFolder m_sequences{"designer_sequences"};
    TempFolder m_themes{"designer_themes"};
    std::vector<SDisplayDevice> m_displays{{"DP-1", "Main", QRect(0, 0, 1920, 1080), false, nullptr},
                                           {"DP-2", "Side", QRect(1920, 0, 1280, 1024), false, nullptr}};
    // The lambda reads m_displays whenever it is called, so a test may change the list and
    // enumerate again.
    CResultMonitorCatalog m_catalog{m_sequences.Path(), m_themes.Path(), [this] { return m_displays; }};
    QWidget m_parent;
    std::vector<SMessageBox> m_boxes;
    std::deque<int> m_answers;
};

}  // namespace ravelo::test
