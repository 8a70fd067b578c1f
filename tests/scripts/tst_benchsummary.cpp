// bench/summary.py, the table of scripts/bench --summary, run on small trees of
// comparison scripts that print known row lines, fail, hang or print no row; and
// bench/benchrow.py, the helper that writes those lines, through bench/peer.bash.
#include "LvTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sched.h>

namespace {

// The exit code stays -1 when the process did not start, did not finish in time or crashed, which
// no expected code equals.
struct SummaryRun
{
    int exitCode = -1;
    QString output;
};

// Runs the summary on the tree below root, with root/build as its build folder. The timeout is the
// common limit for one script, in seconds.
SummaryRun runSummary(const QString &root, const QStringList &arguments = {}, const QString &timeout = "60")
{
    QProcess process;
    // Progress, table and error messages end up in one text, so a failed check can print all of
    // it.
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both settings are fixed here so that values in the environment of whoever runs the tests
    // cannot change the outcome.
    env.insert("LV_BENCH_TIMEOUT", timeout);
    env.remove("LV_BENCH_JOBS");
    process.setProcessEnvironment(env);
    process.start("python3", QStringList{LvTest::sourceDir() + "/bench/summary.py", root, root + "/build"} + arguments);
    SummaryRun run;
    // Two minutes is the limit for the whole run, well above the few seconds the sample scripts
    // need; it also ends the wait if the summary itself hangs.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

// The path is relative to bench/ and becomes the benchmark's name in the table without its suffix:
// "area/rows.sh" is listed as "area/rows".
bool writeScript(const QString &root, const QString &rel, const QString &body)
{
    return LvTest::writeFile(root + "/bench/" + rel, ("#!/usr/bin/env bash\n" + body + "\n").toUtf8());
}

// A script printing the given line verbatim (tabs and all).
QString printing(const QString &line)
{
    // Quoting EOF keeps the shell from expanding anything in the text.
    return "cat <<'EOF'\n" + line + "\nEOF";
}

// The table line of the row whose benchmark and name are given, spaces squeezed;
// empty when missing.
QString summaryRow(const QString &output, const QString &bench, const QString &name)
{
    // Two spaces before the name mark a column gap and the space after it ends the name, so "row"
    // is not found in "rows". Squeezing the spaces makes the result independent of the column
    // widths.
    for (const QString &line : output.split('\n'))
        if (line.startsWith(bench + " ") && line.contains("  " + name + " "))
            return line.simplified();
    return {};
}

// The threads bench/summary.py gives each script with --jobs jobs: the cores this
// process may use, cut into that many sets of equal size.
int coresPerJob(int jobs)
{
    cpu_set_t set;
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    // Bounding the jobs by the cores keeps the result at 1 or more: 8 cores and 3 jobs give 2,
    // while 2 cores and 5 jobs give 2 / 2 = 1.
    return cores / qBound(1, jobs, cores);
}

// Builds a row line from its fields: a label, the row name, our figure, its unit, the peer's
// figure, the peer's name, the ratio, the target and the verdict. The tests pass "x" as the label,
// and the table shows the script's path instead. Fewer fields can be passed to make a broken line.
QString tab(const QStringList &fields)
{
    return "BENCH-ROW\t" + fields.join('\t');
}

} // namespace

// The tests that run the summary each build a temporary tree of their own, so neither scripts nor
// earlier results carry over from one to the next.
class TstBenchSummary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row line is read field by field: figures in names, sizes in peer
    // commands and counts in the text around it are never taken for a ratio.
    void rowLinesAreReadAsPrinted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // the rest of the table line after the row name

        QTest::newRow("a size in the peer's command")
            << "camera.jpg 108.0 253.0 vipsthumbnail -s 512 0.43 <= 1.0\n"
                   + tab({"x", "camera.jpg", "108", "ms", "253", "vipsthumbnail -s 512", "0.427", "<= 1", "met"})
            << "camera.jpg" << "108 ms vipsthumbnail -s 512 253 ms 0.427 <= 1 met";
        // The table rounds 1641.7 to 1642 and 2604.8 to 2605 but leaves the ratio as it was
        // printed.
        QTest::newRow("a count in the row's name")
            << "200 files, 1641.7 ms against 2604.8 ms\n"
                   + tab({"x", "scan of 200 files", "1641.7", "ms", "2604.8", "find + stat", "0.630", "<= 1", "met"})
            << "scan of 200 files" << "1642 ms find + stat 2605 ms 0.630 <= 1 met";
        QTest::newRow("a missed ratio with a target of its own")
            << tab({"x", "negative / memcpy", "27.5", "ms", "15", "memcpy, one thread", "1.833", "<= 1.5", "missed"})
            << "negative / memcpy" << "27.5 ms memcpy, one thread 15 ms 1.833 <= 1.5 missed";
        // The three empty fields for peer, name and ratio leave only spaces in the table, which
        // summaryRow() squeezes away.
        QTest::newRow("a time against a bound, no peer")
            << "lens chain 80.5 ms (target < 100 ms)\n" + tab({"x", "lens chain", "80.5", "ms", "", "", "", "<= 100 ms", "met"})
            << "lens chain" << "80.5 ms <= 100 ms met";
        // Playing a 10 s clip in real time cannot take less than 10 s, so the bound is the length
        // plus half a second.
        QTest::newRow("real-time play within its length and a margin")
            << tab({"x", "play of a 10 s clip", "10.02", "s", "", "", "", "<= 10.5 s", "met"}) << "play of a 10 s clip"
            << "10.02 s <= 10.5 s met";
        // With ">=" a larger figure is better, so 24 against 30 is a miss.
        QTest::newRow("a frame rate at least its bound")
            << tab({"x", "frames shown", "24", "fps", "", "", "", ">= 30 fps", "missed"}) << "frames shown"
            << "24 fps >= 30 fps missed";
        QTest::newRow("a memory bound")
            << tab({"x", "peak of a stroke", "412", "MB", "", "", "", "<= 380 MB", "missed"}) << "peak of a stroke"
            << "412 MB <= 380 MB missed";
        // 90 / 100 = 0.900 would meet "<= 1", yet the row says missed: the summary must show the
        // verdict it was given and not work out its own.
        QTest::newRow("the script's verdict stands")
            << tab({"x", "judged", "90", "ms", "100", "peer", "0.900", "<= 1", "missed"}) << "judged"
            << "90 ms peer 100 ms 0.900 <= 1 missed";
        // The verdict is left out here. A line that cannot be read still gives a row, named
        // "unreadable row" and failed, whose note holds the reason and the line itself.
        QTest::newRow("eight fields") << tab({"x", "short", "1", "ms", "2", "peer", "0.5", "<= 1"}) << "unreadable row"
                                      << "8 fields instead of 9: BENCH-ROW x short 1 ms 2 peer 0.5 <= 1 failed";
        QTest::newRow("ours not a number") << tab({"x", "word", "fast", "ms", "", "", "", "<= 1 ms", "met"})
                                           << "unreadable row"
                                           << "ours is not a number: 'fast': BENCH-ROW x word fast ms <= 1 ms met failed";
        // Without a peer the target is not a ratio but a limit on our own figure, so it has to
        // name the unit; "<= 1" alone is valid only beside a peer.
        QTest::newRow("a bound without its unit") << tab({"x", "bare", "5", "ms", "", "", "", "<= 1", "met"})
                                                  << "unreadable row"
                                                  << "a row without a peer whose target has no unit: '<= 1': BENCH-ROW x "
                                                     "bare 5 ms <= 1 met failed";
        QTest::newRow("a verdict of another word") << tab({"x", "maybe", "5", "ms", "6", "peer", "0.83", "<= 1", "ok"})
                                                   << "unreadable row"
                                                   << "verdict 'ok' is neither met nor missed: BENCH-ROW x maybe 5 ms 6 "
                                                      "peer 0.83 <= 1 ok failed";
        // The fields are the usual ones, but without tabs their borders are lost, since names may
        // contain spaces themselves.
        QTest::newRow("spaces in place of tabs") << "BENCH-ROW x spaced 5 ms 6 peer 0.83 <= 1 met" << "unreadable row"
                                                 << "the mark is not followed by a tab: BENCH-ROW x spaced 5 ms 6 peer "
                                                    "0.83 <= 1 met failed";
    }

    void rowLinesAreReadAsPrinted()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QTemporaryDir root;
        // The header line adds figures that belong to no row, so every case also checks that such
        // text is passed over.
        QVERIFY(writeScript(root.path(), "area/rows.sh", printing("header 6000 x 4000, 4 threads\n" + text)));
        const SummaryRun run = runSummary(root.path());
        // Missed and unreadable rows leave the exit code at 0; they are results in the table and
        // not errors of the summary.
        QCOMPARE(run.exitCode, 0);
        const QString row = summaryRow(run.output, "area/rows", name);
        QVERIFY2(!row.isEmpty(), qPrintable(run.output));
        // The whole line is compared, so a figure in the wrong column or an extra one fails as
        // well.
        QCOMPARE(row, QString("area/rows " + name + " " + expected));
    }

    // The lines of the old text form (ratios, targets, MISSED) are for people: a
    // script printing only those has no row, and says so as a failed row.
    void scriptsWithoutRowsAndFailingScriptsAreFailedRows()
    {
        QTemporaryDir root;
        // The message goes to standard error, and the note of the failed row is expected to quote
        // it after the exit code.
        QVERIFY(writeScript(root.path(), "a/first.sh", "echo 'peer tool missing (package x)' >&2; exit 3"));
        QVERIFY(writeScript(root.path(), "a/second.sh",
                            printing("embedded  108.0  253.0  vipsthumbnail -s 512  ours / peer = 0.43  target <= 1.0\n"
                                     "real-time play of 10 s: MISSED")));
        QVERIFY(writeScript(root.path(), "a/third.sh",
                            printing(tab({"x", "before", "5", "ms", "10", "peer", "0.500", "<= 1", "met"})) + "\nexit 1"));
        QVERIFY(writeScript(root.path(), "b/c/fourth.sh",
                            printing(tab({"x", "fill", "50", "ms", "25", "peer", "2.000", "<= 1", "missed"}))));
        // Sleeps far beyond the 2 s limit given below, so it can end only by being stopped.
        QVERIFY(writeScript(root.path(), "b/hangs.sh", "sleep 60"));
        const SummaryRun run = runSummary(root.path(), {}, "2");
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(summaryRow(run.output, "a/first", "script failed").endsWith("exit 3: peer tool missing (package x) failed"),
                 qPrintable(run.output));
        QVERIFY2(summaryRow(run.output, "a/second", "printed no row").endsWith("failed"), qPrintable(run.output));
        // The old-form line holds a ratio and a target, but without the row mark it must not
        // become a row.
        QVERIFY2(summaryRow(run.output, "a/second", "embedded").isEmpty(), qPrintable(run.output));
        // A script's rows count even when it fails afterwards, beside its failure.
        QVERIFY2(summaryRow(run.output, "a/third", "before").endsWith("met"), qPrintable(run.output));
        // The row line already printed is not taken for an explanation of the failure, hence "no
        // output".
        QVERIFY2(summaryRow(run.output, "a/third", "script failed").endsWith("exit 1: no output failed"),
                 qPrintable(run.output));
        QVERIFY2(summaryRow(run.output, "b/c/fourth", "fill").endsWith("2.000 <= 1 missed"), qPrintable(run.output));
        QVERIFY2(summaryRow(run.output, "b/hangs", "script failed").endsWith("timed out after 2 s failed"),
                 qPrintable(run.output));
        // "before" is met and "fill" is missed; the failed rows are those of first, second, third
        // and hangs. fourth is the one script that did not fail, because a missed target is no
        // failure of the script.
        QVERIFY2(run.output.contains("1 rows met, 1 missed, 4 failed; 4 of 5 scripts failed; total "),
                 qPrintable(run.output));
    }

    // A script that declares a longer time of its own is given it; the others keep
    // the common limit, and a declared time never shortens it.
    void aScriptsOwnTimeoutOutlastsTheCommonOne()
    {
        QTemporaryDir root;
        const QString row = printing(tab({"x", "row", "1", "ms", "2", "peer", "0.5", "<= 1", "met"}));
        // Sleeps longer than the common 2 s but well within its declared 30 s, so its row has to
        // arrive.
        QVERIFY(writeScript(root.path(), "a/long.sh", "# bench-timeout: 30\nsleep 3\n" + row));
        // The same sleep without a declaration is cut off after 2 s.
        QVERIFY(writeScript(root.path(), "b/plain.sh", "sleep 3\n" + row));
        // With the time to start the shell this takes a little over its declared 1 s, so it
        // finishes only if the common 2 s still apply.
        QVERIFY(writeScript(root.path(), "c/shorter.sh", "# bench-timeout: 1\nsleep 1\n" + row));
        const SummaryRun run = runSummary(root.path(), {}, "2");
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(summaryRow(run.output, "a/long", "row").endsWith("met"), qPrintable(run.output));
        QVERIFY2(summaryRow(run.output, "b/plain", "script failed").endsWith("timed out after 2 s failed"),
                 qPrintable(run.output));
        QVERIFY2(summaryRow(run.output, "c/shorter", "row").endsWith("met"), qPrintable(run.output));
    }

    // The helper computes the ratio and the verdict; the summary reads back what it
    // wrote, from bash and from Python alike, and writes the rows as TSV.
    void helperRowsComeBackThroughTheSummary()
    {
        QTemporaryDir root;
        const QString peer = LvTest::sourceDir() + "/bench/peer.bash";
        // The script lies in the temporary tree but sources the real peer.bash by its full path.
        // It stops at the first failing command, so a broken helper shows up as a failed row. The
        // Python names contain a tab and a line break, which would split the row line if the
        // helper wrote them unchanged; a space is expected in place of each.
        QVERIFY(writeScript(root.path(), "area/helper.sh",
                            "set -euo pipefail\nsource '" + peer + "'\n"
                            "bench_ratio 'read, -s 512' 108 253 'vipsthumbnail -s 512'\n"
                            "bench_ratio 'equal at the edge' 11 10 'step alone' 1.1\n"
                            "bench_ratio 'just over' 10.3 10 'cv2.LUT'\n"
                            "bench_bound 'peak' 120 MB 100\n"
                            "bench_bound 'frames' 31 fps 30 at-least\n"
                            "python3 - <<'PY'\n"
                            "from benchrow import ratio_row, bound_row\n"
                            "ratio_row('from python\\tand a tab', 2.5, 5, 'peer\\nname', unit='s')\n"
                            "bound_row('first show', 301, 'ms', 300)\n"
                            "PY"));
        const SummaryRun run = runSummary(root.path(), {"--jobs", "2"});
        // A bound's row names the threads the script was given, there being no peer
        // measured beside it on the same cores.
        const int n = coresPerJob(2);
        // The helper writes the singular for one thread, so the expected name depends on the
        // machine.
        const QString threads = n == 1 ? QString("(1 thread)") : QString("(%1 threads)").arg(n);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(summaryRow(run.output, "area/helper", "read, -s 512"),
                 QString("area/helper read, -s 512 108 ms vipsthumbnail -s 512 253 ms 0.427 <= 1 met"));
        // 11 / 10 = 1.1 equals the target given as the last argument, and a ratio equal to its
        // target is met.
        QCOMPARE(summaryRow(run.output, "area/helper", "equal at the edge"),
                 QString("area/helper equal at the edge 11 ms step alone 10 ms 1.100 <= 1.1 met"));
        // Without a target argument the limit is 1, so 10.3 / 10 = 1.030 is a miss.
        QCOMPARE(summaryRow(run.output, "area/helper", "just over"),
                 QString("area/helper just over 10.3 ms cv2.LUT 10 ms 1.030 <= 1 missed"));
        QCOMPARE(summaryRow(run.output, "area/helper", "peak " + threads),
                 "area/helper peak " + threads + " 120 MB <= 100 MB missed");
        // "at-least" turns the comparison round: 31 is met against 30, while "peak" and "first
        // show" miss by being above their bounds.
        QCOMPARE(summaryRow(run.output, "area/helper", "frames " + threads),
                 "area/helper frames " + threads + " 31 fps >= 30 fps met");
        QCOMPARE(summaryRow(run.output, "area/helper", "from python and a tab"),
                 QString("area/helper from python and a tab 2.5 s peer name 5 s 0.500 <= 1 met"));
        QCOMPARE(summaryRow(run.output, "area/helper", "first show " + threads),
                 "area/helper first show " + threads + " 301 ms <= 300 ms missed");
        // Met are the first two ratios, "frames" and the Python ratio; missed are "just over",
        // "peak" and "first show".
        QVERIFY2(run.output.contains("4 rows met, 3 missed, 0 failed; 0 of 1 scripts failed"), qPrintable(run.output));

        QFile tsv(root.path() + "/build/bench-summary.tsv");
        QVERIFY(tsv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(tsv.readAll()).split('\n', Qt::SkipEmptyParts);
        // The header and seven rows; skipping empty parts drops the piece after the last line
        // break.
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines.first(), QString("benchmark\trow\tours\tunit\tpeer\tpeer_name\tratio\ttarget\tverdict\tnote\tseconds"));
        // Columns 0 to 9 are compared and the seconds left out, as they differ from run to run.
        // The tab at the end stands before the empty note.
        QCOMPARE(lines.at(1).section('\t', 0, 9),
                 QString("area/helper\tread, -s 512\t108\tms\t253\tvipsthumbnail -s 512\t0.427\t<= 1\tmet\t"));
        // The rows keep the order in which the script printed them, so "peak" is the fourth. Its
        // three peer columns are empty, and its target carries the unit although the script passed
        // a bare 100.
        QCOMPARE(lines.at(4).section('\t', 0, 9),
                 "area/helper\tpeak " + threads + "\t120\tMB\t\t\t\t<= 100 MB\tmissed\t");
        bool whole = false;
        // toInt() gives 0 for text that is no number, so the comparison alone would let that pass;
        // "whole" catches it and is read only after the call has set it.
        QVERIFY2(lines.at(4).section('\t', 10).toInt(&whole) >= 0 && whole, qPrintable(lines.at(4)));
    }

    // Every comparison script prints its rows through the shared helpers: from bash or
    // Python (bench_ratio, bench_bound, benchrow), or through a benchmark program of its
    // own whose source writes them (LvBench::ratioRow, LvBench::boundRow).
    void everyScriptPrintsRowsThroughTheHelper()
    {
        // Judges the scripts by their text and runs none of them, so no peer tool has to be
        // installed for this test.
        const QString bench = LvTest::sourceDir() + "/bench";
        QHash<QString, QString> programs; // bench_<name> -> its source
        QDirIterator sources(bench, {"bench_*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (sources.hasNext()) {
            const QString path = sources.next();
            programs.insert(QFileInfo(path).completeBaseName(), path);
        }
        const QRegularExpression helper(QStringLiteral("\\bbench_(ratio|bound)\\b|\\bbenchrow\\b"));
        // This would match bench_ratio and bench_bound too, but scripts naming those have already
        // been passed by the check on the helper pattern.
        const QRegularExpression program(QStringLiteral("\\bbench_\\w+"));
        int scripts = 0;
        QStringList silent;
        QDirIterator it(bench, {"*.sh"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            ++scripts;
            if (helper.match(text).hasMatch())
                continue;
            bool viaProgram = false;
            auto names = program.globalMatch(text);
            while (names.hasNext() && !viaProgram) {
                // A name with no source gives an empty path, which cannot be opened, and the
                // search goes on with the next name. One program that writes rows is enough for
                // the script.
                QFile source(programs.value(names.next().captured(0)));
                viaProgram = source.open(QIODevice::ReadOnly)
                    && QString::fromUtf8(source.readAll()).contains(QRegularExpression("LvBench::(ratio|bound)Row\\("));
            }
            if (!viaProgram)
                silent << QDir(bench).relativeFilePath(path);
        }
        // Finding no script at all would otherwise pass as every script being in order.
        QVERIFY2(scripts > 0, qPrintable(bench));
        QVERIFY2(silent.isEmpty(), qPrintable("scripts printing no row through the row helpers: " + silent.join(", ")));
    }

    // The scripts that took longest in the last run start first; new ones before all.
    void theLongestScriptsOfTheLastRunStartFirst()
    {
        QTemporaryDir root;
        for (const QString &name : QStringList{"a/quick", "b/slow", "c/new"})
            QVERIFY(writeScript(root.path(), name + ".sh",
                                printing(tab({"x", "row", "1", "ms", "2", "peer", "0.5", "<= 1", "met"}))));
        // Stands in for the table of an earlier run: 3 s for a/quick, 200 s for b/slow and nothing
        // for c/new. The expected order c, b, a is the reverse of both the file's order and the
        // alphabet, so neither can pass for it.
        QVERIFY(LvTest::writeFile(root.path() + "/build/bench-summary.tsv",
                                  "benchmark\trow\tours\tunit\tpeer\tpeer_name\tratio\ttarget\tverdict\tnote\tseconds\n"
                                  "a/quick\trow\t1\tms\t2\tpeer\t0.5\t<= 1\tmet\t\t3\n"
                                  "b/slow\trow\t1\tms\t2\tpeer\t0.5\t<= 1\tmet\t\t200\n"));
        const SummaryRun run = runSummary(root.path());
        QCOMPARE(run.exitCode, 0);
        // The ".. name" lines report the scripts as they start, so their places in the output give
        // the order.
        const int fresh = run.output.indexOf(".. c/new");
        const int slow = run.output.indexOf(".. b/slow");
        const int quick = run.output.indexOf(".. a/quick");
        // indexOf() gives -1 for a missing line. Checking the first place against 0 is enough,
        // since the others must be greater still.
        QVERIFY2(fresh >= 0 && fresh < slow && slow < quick, qPrintable(run.output));
    }

    void namesPickTheScriptsRun()
    {
        QTemporaryDir root;
        const auto row = [](const QString &name, const QString &verdict) {
            return printing(tab({"x", name, "5", "ms", "10", "peer", "0.5", "<= 1", verdict}));
        };
        QVERIFY(writeScript(root.path(), "a/one.sh", row("one", "met")));
        QVERIFY(writeScript(root.path(), "b/two.sh", row("two", "met")));
        QVERIFY(writeScript(root.path(), "b/three.sh", row("three", "missed")));
        // "a/" picks by folder and "three" by script name; a script matching either one runs,
        // which leaves out b/two.
        const SummaryRun run = runSummary(root.path(), {"a/", "three"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!summaryRow(run.output, "a/one", "one").isEmpty());
        QVERIFY(!summaryRow(run.output, "b/three", "three").isEmpty());
        QVERIFY2(summaryRow(run.output, "b/two", "two").isEmpty(), qPrintable(run.output));
        // The counts cover the picked scripts only: two, not the three in the tree.
        QVERIFY2(run.output.contains("1 rows met, 1 missed, 0 failed; 0 of 2 scripts failed"), qPrintable(run.output));
        // A name that matches nothing is answered with a message and still exits with 0.
        const SummaryRun none = runSummary(root.path(), {"nothing"});
        QCOMPARE(none.exitCode, 0);
        QVERIFY(none.output.contains("no comparison script"));
        // A job count of 0 is refused with exit code 2, which sets a wrong call apart from a run
        // with missed or failed rows.
        const SummaryRun bad = runSummary(root.path(), {"--jobs", "0"});
        QCOMPARE(bad.exitCode, 2);
    }
};

LV_TEST_CLASS(TstBenchSummary)
#include "tst_benchsummary.moc"
