#pragma once
// The script of a test console: the steps of RAVELO_TEST_SCRIPT (";"-separated, words split at
// spaces) run one at a time on a 50 ms timer of the console's own thread, and what the console
// sees goes into the journal file RAVELO_TEST_JOURNAL, which the test reads back.
//
// Steps of every console's script, run here:
//   until STEP = TEXT [= TEXT ...]  STEP again on each tick until its journal lines hold one line
//                                   with each TEXT (and, after "!=", none with that TEXT); those
//                                   lines are journalled then (a step that reads, once
//                                   the event it needs came: the server's answer, a page's state)
//   journal N TEXT                  until the journal holds N lines starting with TEXT
//   wait MS                         MS of nothing but the console's own work: only where the test
//                                   checks that something does not happen, or counts what happens
//                                   within a time (not scaled)
// A step waits at most the console's deadline, scaled by the build's time factor.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QTimer>

#include "tests/support/WaitUntil.h"

namespace ravelo::test {

// Where the journal lines go while an "until" step tries its step: not into the file.
inline std::vector<std::string>*& JournalCapture()
{
    static std::vector<std::string>* capture = nullptr;
    return capture;
}

inline void ScriptJournal(const std::string& line)
{
    if (JournalCapture() != nullptr) {
        JournalCapture()->push_back(line);
        return;
    }
    const char* path = std::getenv("RAVELO_TEST_JOURNAL");
    if (path == nullptr)
        return;
    std::ofstream out(path, std::ios::app);
    out << line << "\n";
}

inline std::vector<std::string> SplitScript(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

class CScriptSteps {
public:
    static constexpr int kTickMs = 50;
    using Step = std::function<void(const std::vector<std::string>& words)>;

    // A step that waits longer than maxWaitMs writes "timeout <step>" and the script goes on.
    CScriptSteps(int maxWaitMs, Step step)
        : m_maxTicks(static_cast<int>(Scaled(std::chrono::milliseconds(maxWaitMs)).count() / kTickMs)),
          m_step(std::move(step))
    {
    }

    void Start()
    {
        const char* script = std::getenv("RAVELO_TEST_SCRIPT");
        m_steps = SplitScript(script != nullptr ? script : "", ';');
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(kTickMs);
    }
    void Stop() { m_timer.stop(); }
    int Ticks() const { return m_ticks; }

    // The next step runs once the condition holds; a step that waits on a time-out of the
    // programs gives a deadline of its own, scaled as the console's.
    void WaitFor(std::function<bool()> condition) { m_waitFor = std::move(condition); }
    void WaitFor(std::function<bool()> condition, std::chrono::milliseconds deadline)
    {
        m_waitFor = std::move(condition);
        m_stepMaxTicks = static_cast<int>(Scaled(deadline).count() / kTickMs);
    }

private:
    // The steps every console's script has; false for the console's own.
    bool OwnStep(const std::vector<std::string>& words)
    {
        if (words.empty())
            return false;
        if (words[0] == "wait" && words.size() == 2) {
            // A window the test counts in (what happens in it, or that nothing does): not scaled.
            const int until = m_ticks + std::stoi(words[1]) / kTickMs;
            m_waitFor = [this, until] { return m_ticks >= until; };
            return true;
        }
        if (words[0] == "journal" && words.size() > 2) {
            std::string text;
            for (size_t i = 2; i < words.size(); ++i)
                text += (i > 2 ? " " : "") + words[i];
            WaitFor([text, count = std::stoi(words[1])] { return JournalCount(text) >= count; });
            return true;
        }
        if (words[0] == "until")
            return Until(words);
        return false;
    }

    static int JournalCount(const std::string& start)
    {
        const char* path = std::getenv("RAVELO_TEST_JOURNAL");
        int count = 0;
        std::ifstream in(path != nullptr ? path : "");
        for (std::string line; std::getline(in, line);)
            count += line.rfind(start, 0) == 0 ? 1 : 0;
        return count;
    }

    bool Until(const std::vector<std::string>& words)
    {
        std::vector<std::string> step;
        std::vector<std::string> lines;
        std::vector<std::string> absent;
        std::string* text = nullptr;
        for (size_t i = 1; i < words.size(); ++i) {
            if (words[i] == "=" || words[i] == "!=") {
                text = &(words[i] == "=" ? lines : absent).emplace_back();
            } else if (text != nullptr) {
                *text += (text->empty() ? "" : " ") + words[i];
            } else {
                step.push_back(words[i]);
            }
        }
        WaitFor([this, step, lines, absent] {
            std::vector<std::string> got;
            JournalCapture() = &got;
            m_step(step);
            // A step that waits is tried once each tick.
            if (m_waitFor) {
                auto condition = std::move(m_waitFor);
                m_waitFor = nullptr;
                condition();
            }
            JournalCapture() = nullptr;
            std::vector<bool> used(got.size(), false);
            for (const std::string& text : lines) {
                size_t i = 0;
                while (i < got.size() && (used[i] || got[i].find(text) == std::string::npos))
                    ++i;
                if (i == got.size())
                    return false;
                used[i] = true;
            }
            for (const std::string& text : absent)
                for (const std::string& line : got)
                    if (line.find(text) != std::string::npos)
                        return false;
            for (const std::string& line : got)
                ScriptJournal(line);
            return true;
        });
        return true;
    }

    void Tick()
    {
        ++m_ticks;
        if (m_waitFor) {
            // Out of the member while it runs: an "until" step runs its step, which may wait, inside.
            auto condition = std::move(m_waitFor);
            m_waitFor = nullptr;
            const int most = m_stepMaxTicks > 0 ? m_stepMaxTicks : m_maxTicks;
            if (!condition() && ++m_waited < most) {
                m_waitFor = std::move(condition);
                return;
            }
            if (m_waited >= most)
                ScriptJournal("timeout " + m_steps[m_next - 1]);
        }
        if (m_next >= m_steps.size()) {
            m_timer.stop();
            return;
        }
        m_waited = 0;
        m_stepMaxTicks = 0;
        const std::string step = m_steps[m_next++];
        ScriptJournal("step " + step);
        const std::vector<std::string> words = SplitScript(step, ' ');
        if (!OwnStep(words))
            m_step(words);
    }

    const int m_maxTicks;
    Step m_step;
    QTimer m_timer;
    std::vector<std::string> m_steps;
    size_t m_next = 0;
    std::function<bool()> m_waitFor;
    int m_waited = 0;
    int m_stepMaxTicks = 0;  // the step's own deadline, 0 for the console's
    int m_ticks = 0;
};

}  // namespace ravelo::test
