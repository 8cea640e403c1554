#pragma once
// What the benchmarks share: figures kept over interleaved rounds, each beside
// the baseline measured in the same round, printed as medians with the ratio.
// Absolute times on a shared machine vary; the ratio to the same run's
// baseline is the figure to compare.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace ravelo::bench {

inline int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The wall time the body takes, in milliseconds.
template <typename Body>
double Millis(Body&& body)
{
    const int64_t start = NowNs();
    body();
    return static_cast<double>(NowNs() - start) / 1e6;
}

inline double CpuSeconds(clockid_t clock)
{
    timespec t{};
    ::clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// CPU time of the whole process (every thread), in seconds.
inline double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
// CPU time of the calling thread, in seconds.
inline double ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

// The nanoseconds a thread (or a process's main thread) has run, the first field of its /proc
// schedstat; -1 when it cannot be read.
inline int64_t SchedstatCpuNs(const std::string& schedstat)
{
    std::ifstream in(schedstat);
    int64_t cpu = -1;
    in >> cpu;
    return cpu;
}

// Another process's thread followed in 10 ms slices of its CPU, read about every millisecond:
// a slice in which it ran for more than busyNs (by default a fifth of it) is work, not a tick.
class CBusySlices {
public:
    // From the moment now, the thread's CPU then and the last busy moment to start from.
    CBusySlices(std::string schedstat, int64_t now, int64_t cpu, int64_t lastBusy, int64_t busyNs = 2'000'000)
        : m_schedstat(std::move(schedstat)),
          m_sliceStart(now),
          m_sliceCpu(cpu),
          m_cpu(cpu),
          m_lastBusy(lastBusy),
          m_busyNs(busyNs)
    {
    }
    // Reads the thread's CPU; true when a slice has ended, its work noted.
    bool Sample(int64_t now)
    {
        const int64_t read = SchedstatCpuNs(m_schedstat);
        if (read >= 0)
            m_cpu = read;
        if (now - m_sliceStart < 10'000'000)
            return false;
        if (m_cpu - m_sliceCpu > m_busyNs)
            m_lastBusy = now;
        m_sliceStart = now;
        m_sliceCpu = m_cpu;
        return true;
    }
    int64_t LastBusy() const { return m_lastBusy; }
    int64_t Cpu() const { return m_cpu; }

private:
    std::string m_schedstat;
    int64_t m_sliceStart;
    int64_t m_sliceCpu;
    int64_t m_cpu;
    int64_t m_lastBusy;
    int64_t m_busyNs;
};

// The value below which the share q of the values lie (q in 0..1); 0 for none.
inline double Percentile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    const size_t k = std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

inline double Median(const std::vector<double>& values) { return Percentile(values, 0.5); }

// Nanosecond samples as microsecond percentiles.
inline double PercentileMicros(const std::vector<int64_t>& ns, double q)
{
    std::vector<double> values(ns.begin(), ns.end());
    return Percentile(std::move(values), q) / 1000.0;
}

enum class EBetter { kLower, kHigher };

// One figure and its baseline, a value of each per round.
struct SFigure {
    std::string name;
    std::string unit;
    EBetter better;
    std::string baselineName;
    std::vector<double> values;
    std::vector<double> baseline;

    // How many times worse than the baseline: value / baseline for times,
    // baseline / value for rates (the issue tables' form); 0 without data.
    double Ratio() const
    {
        const double v = Median(values);
        const double b = Median(baseline);
        if (v <= 0 || b <= 0)
            return 0;
        return better == EBetter::kLower ? v / b : b / v;
    }
};

// A table of figures, printed once every round has run.
class CReport {
public:
    explicit CReport(std::string title) : m_title(std::move(title)) {}

    SFigure& Figure(const std::string& name, const std::string& unit, EBetter better, const std::string& baselineName)
    {
        // One figure may stand beside several baselines.
        for (SFigure& f : m_figures) {
            if (f.name == name && f.baselineName == baselineName)
                return f;
        }
        m_figures.push_back(SFigure{name, unit, better, baselineName, {}, {}});
        return m_figures.back();
    }

    // Also shows the figure on stderr at once, as progress.
    void Add(const std::string& name, const std::string& unit, EBetter better, const std::string& baselineName,
             double value, double baseline)
    {
        std::fprintf(stderr, "  %s: %.2f %s (%s: %.2f)\n", name.c_str(), value, unit.c_str(), baselineName.c_str(),
                     baseline);
        SFigure& f = Figure(name, unit, better, baselineName);
        f.values.push_back(value);
        f.baseline.push_back(baseline);
    }

    void Print() const
    {
        std::printf("\n%s (medians of %zu rounds)\n", m_title.c_str(),
                    m_figures.empty() ? 0 : m_figures[0].values.size());
        std::printf("%-40s %14s   %-36s %14s   %8s\n", "figure", "value", "baseline", "value", "ratio");
        for (const SFigure& f : m_figures) {
            std::printf("%-40s %14.2f   %-36s %14.2f   %7.2fx  %s\n", f.name.c_str(), Median(f.values),
                        f.baselineName.c_str(), Median(f.baseline), f.Ratio(), f.unit.c_str());
        }
        std::fflush(stdout);
    }

private:
    std::string m_title;
    std::vector<SFigure> m_figures;
};

// "--rounds N" (3 without it) and "--only part" (every part without it).
struct SArguments {
    int rounds = 3;
    std::string only;

    SArguments(int argc, char** argv)
    {
        for (int i = 1; i + 1 < argc; i += 2) {
            const std::string name = argv[i];
            if (name == "--rounds")
                rounds = std::max(1, std::atoi(argv[i + 1]));
            else if (name == "--only")
                only = argv[i + 1];
        }
    }
    bool Runs(const std::string& part) const { return only.empty() || only == part; }
};

}  // namespace ravelo::bench
