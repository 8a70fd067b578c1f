// The benchmarks of one folder are one program (bench/CMakeLists.txt), which
// saves a link per benchmark on a build from nothing. Each bench_<name>.cpp of
// the folder is an entry of that program: it writes
//
//     LV_BENCH_MAIN(argc, argv)
//     {
//         ...what main() would do...
//     }
//
// and registers its benchmarks with Google Benchmark's macros as usual. Started
// as build/bench/bench_<name> (a link to the folder's program) or as
// "<program> bench_<name> [arguments]", the program runs that entry alone, with
// the benchmarks its own file registered and no other entry's.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>

// The source file whose entry the macros below fill. A unity batch of entries
// (bench/CMakeLists.txt) names each of its files here before including it.
#ifndef LV_BENCH_FILE
#define LV_BENCH_FILE __BASE_FILE__
#endif

namespace LvBench {

using EntryMain = int (*)(int, char **);

// Keeps a benchmark that the macros below made in the source file `file` until
// that file's entry runs (only then is it registered with Google Benchmark).
benchmark::internal::Benchmark *hold(const char *file, benchmark::internal::Benchmark *benchmark);

// Enters the entry of the source file `file`.
bool enter(const char *file, EntryMain main);

// The row lines that bench/summary.py reads, as bench/benchrow.py writes them
// ("BENCH-ROW" and tab-separated fields; the benchmark's name from LV_BENCH_NAME),
// for an entry that judges a figure itself: ours against a peer (met when ours /
// peer <= target), or against a bound of its own (at most limit, or at least it),
// whose row name ends with the thread count it was measured on, "(2 threads)".
void ratioRow(const char *name, double ours, double peer, const char *peerName, const char *unit = "ms",
              double target = 1.0);
void boundRow(const char *name, double ours, const char *unit, double limit, bool atLeast = false);
// The threads a benchmark runs on: LV_BENCH_THREADS when it is a count (bench/summary.py
// sets it to the size of the script's share of the cores), else the cores the
// process may use.
int threadCount();

// Runs the event loop until done() holds or timeoutMs have passed, looking every
// 5 ms; the loop sleeps in between, so that the cores stay with the program's
// threads. Whether done() held.
bool waitFor(const std::function<bool()> &done, int timeoutMs);

} // namespace LvBench

// The registration macros of Google Benchmark, holding their benchmark for the
// entry of the file being compiled (LV_BENCH_FILE, also from a header) instead of
// registering it for the whole program.
#undef BENCHMARK
#define BENCHMARK(...)                                                                                                 \
    BENCHMARK_PRIVATE_DECLARE(_benchmark_) = ::LvBench::hold(                                                          \
        LV_BENCH_FILE, new ::benchmark::internal::FunctionBenchmark(#__VA_ARGS__, &__VA_ARGS__))

#undef BENCHMARK_CAPTURE
#define BENCHMARK_CAPTURE(func, test_case_name, ...)                                                                   \
    BENCHMARK_PRIVATE_DECLARE(func) = ::LvBench::hold(                                                                 \
        LV_BENCH_FILE, new ::benchmark::internal::FunctionBenchmark(                                                   \
                           #func "/" #test_case_name, [](::benchmark::State &st) { func(st, __VA_ARGS__); }))

#undef BENCHMARK_TEMPLATE
#define BENCHMARK_TEMPLATE(n, ...)                                                                                     \
    BENCHMARK_PRIVATE_DECLARE(n) = ::LvBench::hold(                                                                    \
        LV_BENCH_FILE, new ::benchmark::internal::FunctionBenchmark(#n "<" #__VA_ARGS__ ">", n<__VA_ARGS__>))

// Registering for the whole program would run a benchmark under every entry.
#undef BENCHMARK_MAIN
#undef BENCHMARK_TEMPLATE1
#undef BENCHMARK_TEMPLATE2
#undef BENCHMARK_F
#undef BENCHMARK_DEFINE_F
#undef BENCHMARK_REGISTER_F

// The entry of this source file, written where a program writes main().
#define LV_BENCH_MAIN(argc, argv)                                                                                      \
    static int lvBenchMain(int argc, char **argv);                                                                     \
    BENCHMARK_UNUSED static const bool lvBenchEntered = ::LvBench::enter(LV_BENCH_FILE, lvBenchMain);                  \
    static int lvBenchMain(int argc, char **argv)
