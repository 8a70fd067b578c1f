// bench/summary.py, the table of scripts/bench --summary, run on small trees of
// comparison scripts that print known lines, fail or print nothing it can read.
#include "LvTest.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct SummaryRun
{
    int exitCode = -1;
    QString output;
};

SummaryRun runSummary(const QString &root, const QStringList &names = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("python3", QStringList{LvTest::sourceDir() + "/bench/summary.py", root, root + "/build"} + names);
    SummaryRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

bool writeScript(const QString &root, const QString &rel, const QString &body)
{
    return LvTest::writeFile(root + "/bench/" + rel, ("#!/usr/bin/env bash\n" + body + "\n").toUtf8());
}

// The table line of the row whose benchmark and name are given, empty when missing.
QString summaryRow(const QString &output, const QString &bench, const QString &name)
{
    for (const QString &line : output.split('\n'))
        if (line.startsWith(bench + " ") && line.contains("  " + name + " "))
            return line.simplified();
    return {};
}

} // namespace

class TstBenchSummary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsAreReadWithTheirVerdicts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // ours peer ratio target verdict, as the table prints them
        QTest::newRow("peer ratio above 1") << "negative   46.7 ms   cv2.LUT   20.6 ms   ours / peer =  2.27"
                                            << "negative" << "46.7 ms cv2.LUT 20.6 ms 2.27 <= 1 missed";
        QTest::newRow("peer ratio below 1") << "grey   30.0 ms   3 x cv2.calcHist + cv2.LUT   40.0 ms   ours / peer =  0.75"
                                            << "grey" << "30.0 ms 3 x cv2.calcHist + cv2.LUT 40.0 ms 0.75 <= 1 met";
        QTest::newRow("a size in the peer's name") << "grey   13.3 ms   memcpy 96 MB, one thread   12.6 ms   ours / peer =  1.06"
                                                   << "grey" << "13.3 ms memcpy 96 MB, one thread 12.6 ms 1.06 <= 1 missed";
        QTest::newRow("a long peer name keeps the figure")
            << "Bloom   101.4 ms   cv2.GaussianBlur + LUT + screen blend, each time   2230.0 ms   ours / peer =  0.05"
            << "Bloom" << "101.4 ms cv2.GaussianBlur + LUT + screen blend, e 2230.0 ms 0.05 <= 1 met";
        QTest::newRow("peer ratio, stated target")
            << "  change   ours   12.0   step alone   11.0   ratio  1.09  target <= 1.1" << "change"
            << "12.0 step alone 11.0 1.09 <= 1.1 met";
        QTest::newRow("ratio of our own, stated target") << "negative / memcpy (1 thread) =  1.83 (target 1.5)"
                                                         << "negative / memcpy (1 thread)" << "1.83 <= 1.5 missed";
        QTest::newRow("time against its target") << "lens chain, 2560 x 1440   80.5 ms   (target < 100 ms)"
                                                 << "lens chain, 2560 x 1440" << "80.5 ms <= 100 ms met";
        QTest::newRow("seconds against milliseconds") << "Glass   1600.0 ms   no peer; target 1.5 s"
                                                      << "Glass" << "1600.0 ms <= 1500 ms missed";
        QTest::newRow("the script's own word") << "r 15: bokeh  90.0 ms   disc  100.0 ms   ours / peer =  0.90 (target 1.00: MISSED)"
                                               << "r 15: bokeh" << "90.0 ms disc 100.0 ms 0.90 <= 1 missed";
        QTest::newRow("a missed line") << "target missed: loupe 4 cells 900 MiB > 800 MiB"
                                       << "loupe 4 cells 900 MiB > 800 MiB" << "see row missed";
    }

    void rowsAreReadWithTheirVerdicts()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(writeScript(root.path(), "area/rows.sh", "cat <<'EOF'\nheader 6000 x 4000, 4 threads\n" + line + "\nEOF"));
        const SummaryRun run = runSummary(root.path());
        QCOMPARE(run.exitCode, 0);
        const QString row = summaryRow(run.output, "area/rows", name);
        QVERIFY2(!row.isEmpty(), qPrintable(run.output));
        QCOMPARE(row, QString("area/rows " + name + " " + expected));
    }

    void tablesOfColumnsAreRead()
    {
        QTemporaryDir root;
        QVERIFY(writeScript(root.path(), "area/table.sh", "cat <<'EOF'\n"
                                                          "  peer            ours      peer ours/peer  target\n"
                                                          "  mogrify         1200      1500      0.80  <= 1.0\n"
                                                          "  thumbnailer     1200       500      2.40  <= 1.0\n"
                                                          "  vipsthumbnail   1200       500      2.40  (no target)\n"
                                                          "\n"
                                                          "  later line      3 4 5\n"
                                                          "EOF"));
        const SummaryRun run = runSummary(root.path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(summaryRow(run.output, "area/table", "mogrify"), QString("area/table mogrify 1200 1500 0.80 <= 1 met"));
        QCOMPARE(summaryRow(run.output, "area/table", "thumbnailer"),
                 QString("area/table thumbnailer 1200 500 2.40 <= 1 missed"));
        QCOMPARE(summaryRow(run.output, "area/table", "vipsthumbnail"), QString("area/table vipsthumbnail 1200 500 2.40 -"));
        QVERIFY2(summaryRow(run.output, "area/table", "later line").isEmpty(), qPrintable(run.output));
        QVERIFY2(run.output.contains("1 rows met, 1 missed; 0 of 1 scripts failed"), qPrintable(run.output));
    }

    void failingAndUnreadScriptsAreRowsAndTheRunGoesOn()
    {
        QTemporaryDir root;
        QVERIFY(writeScript(root.path(), "a/first.sh", "echo 'peer tool missing (package x)' >&2; exit 3"));
        QVERIFY(writeScript(root.path(), "a/second.sh", "echo 'nothing to read here'"));
        QVERIFY(writeScript(root.path(), "b/c/third.sh", "echo 'fill   50.0 ms   peer   25.0 ms   ours / peer =  2.00'"));
        const SummaryRun run = runSummary(root.path());
        QCOMPARE(run.exitCode, 0);
        const QString failed = summaryRow(run.output, "a/first", "script failed");
        QVERIFY2(failed.contains("exit 3: peer tool missing (package x)") && failed.endsWith("failed"),
                 qPrintable(run.output));
        QVERIFY2(summaryRow(run.output, "a/second", "no row read from its output").endsWith("unread"),
                 qPrintable(run.output));
        QVERIFY2(summaryRow(run.output, "b/c/third", "fill").endsWith("2.00 <= 1 missed"), qPrintable(run.output));
        QVERIFY2(run.output.contains("0 rows met, 1 missed; 1 of 3 scripts failed"), qPrintable(run.output));
    }

    void namesPickTheScriptsRun()
    {
        QTemporaryDir root;
        QVERIFY(writeScript(root.path(), "a/one.sh", "echo 'one   5.0 ms   peer   10.0 ms   ours / peer =  0.50'"));
        QVERIFY(writeScript(root.path(), "b/two.sh", "echo 'two   5.0 ms   peer   10.0 ms   ours / peer =  0.50'"));
        QVERIFY(writeScript(root.path(), "b/three.sh", "echo 'three   5.0 ms   peer   1.0 ms   ours / peer =  5.00'"));
        const SummaryRun run = runSummary(root.path(), {"a/", "three"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!summaryRow(run.output, "a/one", "one").isEmpty());
        QVERIFY(!summaryRow(run.output, "b/three", "three").isEmpty());
        QVERIFY2(summaryRow(run.output, "b/two", "two").isEmpty(), qPrintable(run.output));
        QVERIFY2(run.output.contains("1 rows met, 1 missed; 0 of 2 scripts failed"), qPrintable(run.output));
        const SummaryRun none = runSummary(root.path(), {"nothing"});
        QCOMPARE(none.exitCode, 0);
        QVERIFY(none.output.contains("no comparison script"));
    }
};

LV_TEST_CLASS(TstBenchSummary)
#include "tst_benchsummary.moc"
