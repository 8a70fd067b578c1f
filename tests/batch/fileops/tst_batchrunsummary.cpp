// What the end of a batch run says when it met damaged sources or sources that gave
// no picture: the count line of each mix, the folders the results went to, the
// damaged sources by name, and the unread ones with why (five, then how many more).
#include "LvTest.h"

#include "BatchRunSummary.h"
#include "CoLanguage.h"

// Each data row fills a new BatchRunSummary with its saved, damaged and unread sources, and
// linesOfEachMix then compares the problem flag, the saved count, the count line and the detail
// lines. The expected texts are whole English sentences, so initTestCase loads that language
// before the first row runs.
class TstBatchRunSummary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        CoLanguage::setResourcePath(LvTest::sourceDir() + QStringLiteral("/resources/res"));
        CoLanguage::load(QStringLiteral("en"));
    }

    void linesOfEachMix_data()
    {
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QStringList>("damaged");
        QTest::addColumn<int>("unread");
        QTest::addColumn<bool>("problems");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("details");
        // Two of the three paths share a folder, so the three files must give two folder lines,
        // with /out/a named once.
        const QStringList twoFolders{"/out/a/1.jpg", "/out/b/2.jpg", "/out/a/3.jpg"};
        QTest::newRow("clean") << twoFolders << QStringList{} << 0 << false << "3 saved, 0 damaged sources"
                               << QStringList{"They are in:", "/out/a", "/out/b"};
        // A damaged source does not lower the saved count: all 3 stay counted. The empty string in
        // the details is the blank line between two blocks.
        QTest::newRow("damaged") << twoFolders << QStringList{"/in/cut.jpg"} << 0 << true
                                 << "3 saved, 1 damaged sources"
                                 << QStringList{"They are in:", "/out/a", "/out/b", "",
                                                "The source file is damaged: part of its picture is missing or made up.",
                                                "cut.jpg"};
        QTest::newRow("unread") << QStringList{"/out/1.jpg"} << QStringList{} << 2 << true << "1 saved, 2 not read"
                                << QStringList{"They are in:", "/out", "", "2 files were left out:",
                                               "u1.jpg: reason 1", "u2.jpg: reason 2"};
        // With nothing saved the folder block is left out, and the text starts at the damaged
        // block without a leading blank line. A single unread file has its own wording, "One
        // file".
        QTest::newRow("both, nothing saved")
            << QStringList{} << QStringList{"/in/cut.jpg", "/in/torn.jpg"} << 1 << true
            << "0 saved, 2 damaged sources, 1 not read"
            << QStringList{"The source file is damaged: part of its picture is missing or made up.", "cut.jpg",
                           "torn.jpg", "", "One file was left out:", "u1.jpg: reason 1"};
        // Five of the seven are named and the last line counts the rest, 7 - 5 = 2.
        QTest::newRow("seven unread") << QStringList{} << QStringList{} << 7 << true << "0 saved, 7 not read"
                                      << QStringList{"7 files were left out:", "u1.jpg: reason 1", "u2.jpg: reason 2",
                                                     "u3.jpg: reason 3", "u4.jpg: reason 4", "u5.jpg: reason 5",
                                                     "and 2 more"};
    }
    void linesOfEachMix()
    {
        QFETCH(QStringList, saved);
        QFETCH(QStringList, damaged);
        QFETCH(int, unread);
        QFETCH(bool, problems);
        QFETCH(QString, count);
        QFETCH(QStringList, details);
        BatchRunSummary summary;
        for (const QString &path : saved)
            summary.addSaved(path);
        for (const QString &path : damaged)
            summary.addDamaged(path);
        // Counting from 1 gives the names the table expects: an unread value of 2 adds u1.jpg with
        // reason 1 and u2.jpg with reason 2.
        for (int i = 1; i <= unread; ++i)
            summary.addUnread(QStringLiteral("/in/u%1.jpg").arg(i), QStringLiteral("reason %1").arg(i));
        QCOMPARE(summary.hasProblems(), problems);
        QCOMPARE(summary.savedCount(), saved.size());
        QCOMPARE(summary.countLine(), count);
        // Splitting keeps empty parts, so a missing blank line between blocks or an extra newline
        // at the end fails the comparison.
        QCOMPARE(summary.details().split('\n'), details);
    }
};

LV_TEST_CLASS(TstBatchRunSummary)
#include "tst_batchrunsummary.moc"
