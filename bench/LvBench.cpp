// The main() of every benchmark program: picks the entry by the name the program
// was started under (build/bench/bench_<name> links to it) or by its first
// argument, registers that entry's benchmarks and runs it. See LvBench.h.
#include "LvBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cmath>
#include <sched.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// One benchmark program, keyed by its file's base name. hold() and enter() may come in either
// order, as each creates the entry when absent; main stays null until enter(), and such an entry
// cannot be run.
struct Entry
{
    LvBench::EntryMain main = nullptr;
    std::vector<std::unique_ptr<benchmark::internal::Benchmark>> benchmarks;
};

// Filled while the program's files initialise their statics, before main().
std::map<std::string, Entry> &entries()
{
    // Built on first use, so static initialisers in other files can call in whatever order they
    // run.
    static std::map<std::string, Entry> table;
    return table;
}

// "bench_color" of ".../bench/editor/adjust/bench_color.cpp" or ".../bench/bench_color".
std::string entryName(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    std::string name = slash ? slash + 1 : path;
    const std::string::size_type dot = name.rfind('.');
    // A dot in first place is kept, so a name such as ".x" does not become empty.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

int usage(const char *program)
{
    std::fprintf(stderr, "usage: %s <entry> [arguments], or build/bench/<entry> [arguments]; entries:\n", program);
    for (const auto &entry : entries())
        if (entry.second.main)
            std::fprintf(stderr, "  %s\n", entry.first.c_str());
    return 2;
}

} // namespace

benchmark::internal::Benchmark *LvBench::hold(const char *file, benchmark::internal::Benchmark *benchmark)
{
    // The table owns the benchmark until main() releases it; the returned pointer lets the caller
    // go on configuring it.
    entries()[entryName(file)].benchmarks.emplace_back(benchmark);
    return benchmark;
}

bool LvBench::enter(const char *file, EntryMain main)
{
    entries()[entryName(file)].main = main;
    return true;
}

namespace {

// A field of a row line: tabs, line ends and runs of spaces become one space.
std::string rowField(const char *text)
{
    // Tabs separate the fields of a row, so text containing one would shift the columns: " a\t\n b
    // " becomes "a b".
    std::string field;
    for (const char *c = text ? text : ""; *c; ++c) {
        const bool space = *c == ' ' || *c == '\t' || *c == '\n' || *c == '\r';
        if (!space)
            field += *c;
        else if (!field.empty() && field.back() != ' ')
            field += ' ';
    }
    while (!field.empty() && field.back() == ' ')
        field.pop_back();
    return field;
}

void printRow(const char *name, double ours, const char *unit, const std::string &peer, const char *peerName,
              const std::string &ratio, const std::string &target, bool met)
{
    const char *bench = std::getenv("LV_BENCH_NAME");
    const std::string row = rowField(name);
    std::printf("BENCH-ROW\t%s\t%s\t%.6g\t%s\t%s\t%s\t%s\t%s\t%s\n", rowField(bench && *bench ? bench : "-").c_str(),
                row.empty() ? "-" : row.c_str(), ours, rowField(unit).c_str(), peer.c_str(), rowField(peerName).c_str(),
                ratio.c_str(), target.c_str(), met ? "met" : "missed");
    // Flushed per row, so rows already printed survive if a later benchmark aborts.
    std::fflush(stdout);
}

std::string formatted(const char *format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

void LvBench::ratioRow(const char *name, double ours, double peer, const char *peerName, const char *unit,
                       double target)
{
    // Without a positive, finite peer there is no ratio: its field stays empty and the row counts
    // as missed. With ours 12 and peer 10 the ratio is 1.200, which meets a target of 1.2; the
    // small tolerance absorbs rounding in the division.
    const bool compared = peer > 0 && std::isfinite(ours) && std::isfinite(peer);
    const double ratio = compared ? ours / peer : 0;
    const std::string peerText = rowField(peerName);
    printRow(name, ours, unit, formatted("%.6g", peer), peerText.empty() ? "peer" : peerText.c_str(),
             compared ? formatted("%.3f", ratio) : std::string(), formatted("<= %g", target),
             compared && ratio <= target + 1e-9);
}

int LvBench::threadCount()
{
    const char *given = std::getenv("LV_BENCH_THREADS");
    char *end = nullptr;
    const long n = given ? std::strtol(given, &end, 10) : 0;
    // The variable counts only when all of it parses as a number above zero; "4x", "0" or an empty
    // value falls through to the cores this process may run on, which can be fewer than the
    // machine has.
    if (given && end != given && *end == '\0' && n > 0)
        return int(n);
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
        return CPU_COUNT(&cores);
    return 1;
}

void LvBench::boundRow(const char *name, double ours, const char *unit, double limit, bool atLeast)
{
    // NaN and infinity miss the bound in both directions, even an infinite value under "at least".
    const bool met = std::isfinite(ours) && (atLeast ? ours >= limit - 1e-9 : ours <= limit + 1e-9);
    const int threads = threadCount();
    const std::string row = rowField(name);
    const std::string named = (row.empty() ? std::string("-") : row) + " (" + std::to_string(threads)
                              + (threads == 1 ? " thread)" : " threads)");
    printRow(named.c_str(), ours, unit, std::string(), "", std::string(),
             formatted(atLeast ? ">= %g" : "<= %g", limit) + " " + rowField(unit), met);
}

int main(int argc, char **argv)
{
    // The program's own name wins; the first argument is consulted only when that name has no
    // runnable entry.
    auto found = entries().find(entryName(argv[0]));
    if (found == entries().end() || !found->second.main) {
        if (argc < 2)
            return usage(argv[0]);
        found = entries().find(argv[1]);
        if (found == entries().end() || !found->second.main) {
            std::fprintf(stderr, "%s: no entry \"%s\"\n", argv[0], argv[1]);
            return usage(argv[0]);
        }
        // The entry sees itself as the program, started as its link beside this one
        // (a benchmark that starts itself again, as under xvfb-run, finds it so).
        static std::string link;
        const char *slash = std::strrchr(argv[0], '/');
        link = slash ? std::string(argv[0], std::size_t(slash + 1 - argv[0])) + found->first : found->first;
        // Static, because argv points into the string for the rest of the run. "out/prog
        // bench_color x" reaches the entry as "out/bench_color x", with argc down from 3 to 2.
        argv[1] = const_cast<char *>(link.c_str());
        --argc;
        ++argv;
    }
    Entry &entry = found->second;
    // Only the chosen entry's benchmarks are registered, so those of the other entries linked in
    // never run. release() passes ownership to the library.
    for (auto &benchmark : entry.benchmarks)
        benchmark::internal::RegisterBenchmarkInternal(benchmark.release());
    // As a program of its own would be named (settings, standard paths in test mode).
    QCoreApplication::setApplicationName(QString::fromStdString(found->first));
    return entry.main(argc, argv);
}

bool LvBench::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(5);
    // A condition that already holds returns without running the event loop. Otherwise it is
    // tested again every 5 ms while events are delivered, and before the timeout, so one that
    // comes true on the last tick still counts. A slow done() delays the timeout, which is noticed
    // only at a tick.
    bool held = done();
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        held = done();
        if (held || timer.elapsed() > timeoutMs)
            loop.quit();
    });
    if (!held) {
        tick.start();
        loop.exec();
    }
    return held;
}
