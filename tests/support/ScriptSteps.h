#pragma once
// The script of a test console: the steps of RAVELO_TEST_SCRIPT (";"-separated, words split at
// spaces) run one at a time on a 50 ms timer of the console's own thread, and what the console
// sees goes into the journal file RAVELO_TEST_JOURNAL, which the test reads back.

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QTimer>

namespace ravelo::test {

inline void ScriptJournal(const std::string& line)
{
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
    CScriptSteps(int maxWaitMs, Step step) : m_maxTicks(maxWaitMs / kTickMs), m_step(std::move(step)) {}

    void Start()
    {
        const char* script = std::getenv("RAVELO_TEST_SCRIPT");
        m_steps = SplitScript(script != nullptr ? script : "", ';');
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(kTickMs);
    }
    void Stop() { m_timer.stop(); }
    int Ticks() const { return m_ticks; }

    // The next step runs once the condition holds.
    void WaitFor(std::function<bool()> condition) { m_waitFor = std::move(condition); }
    void WaitMs(int ms)
    {
        const int until = m_ticks + ms / kTickMs;
        m_waitFor = [this, until] { return m_ticks >= until; };
    }

private:
    void Tick()
    {
        ++m_ticks;
        if (m_waitFor) {
            if (!m_waitFor() && ++m_waited < m_maxTicks)
                return;
            if (m_waited >= m_maxTicks)
                ScriptJournal("timeout " + m_steps[m_next - 1]);
            m_waitFor = nullptr;
        }
        if (m_next >= m_steps.size()) {
            m_timer.stop();
            return;
        }
        m_waited = 0;
        const std::string step = m_steps[m_next++];
        ScriptJournal("step " + step);
        m_step(SplitScript(step, ' '));
    }

    const int m_maxTicks;
    Step m_step;
    QTimer m_timer;
    std::vector<std::string> m_steps;
    size_t m_next = 0;
    std::function<bool()> m_waitFor;
    int m_waited = 0;
    int m_ticks = 0;
};

}  // namespace ravelo::test
