// The progress dialog driven by a scripted worker on its own thread: progress,
// when the dialog shows and closes, the overwrite question and its "for all"
// answers, Stop, Restore, and closing while running.
#include "LvTest.h"

#include "BatchFixture.h"
#include "BatchProcessor.h"
#include "BatchWorker.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <memory>

namespace {

// What the worker saw and how it answers; shared with the test because the dialog
// deletes the worker.
struct Script
{
    // Guards the lists that record() and restore() fill on the worker's thread. The switches below
    // are read there without it, so a test sets them before start() and leaves them alone during
    // the run.
    QMutex mutex;
    // Files whose answer is a failure (error 8).
    QStringList failing;
    // Files whose destination exists: "ask" answers error 3, "skip" 2, "overwrite" 3.
    QStringList existing;
    // Files whose undo fails.
    QStringList failingRestores;
    bool canRestore = false;
    int delayMs = 0;
    // When set, every request waits for a release.
    QSemaphore *gate = nullptr;

    QStringList requests;  // "name:mode"
    QList<QVariant> values;
    QStringList nextSources;
    QList<QVariant> nextValues;
    QStringList restores;

    void record(const QString &request, const QVariant &value, const QString &next, const QVariant &nextValue)
    {
        QMutexLocker lock(&mutex);
        requests << request;
        values << value;
        nextSources << next;
        nextValues << nextValue;
    }
    // Hands out a copy made under the lock, so a test can poll while the worker is still adding
    // requests.
    QStringList requested()
    {
        QMutexLocker lock(&mutex);
        return requests;
    }
};

class ScriptedWorker : public BatchWorker
{
public:
    explicit ScriptedWorker(std::shared_ptr<Script> script) : mScript(std::move(script)) {}
    bool canRestore() const override { return mScript->canRestore; }

    void process(const QString &src, const QVariantMap &parameters) override
    {
        const QString mode = parameters.value("overwriteMode").toString();
        // Recorded before any wait, so that a test can see the request arrive while its answer is
        // still held back.
        mScript->record(src + ":" + mode, parameters.value("_data"), parameters.value("nextSource").toString(),
                        parameters.value("nextData"));
        if (mScript->gate)
            mScript->gate->acquire();
        if (mScript->delayMs > 0)
            QThread::msleep(mScript->delayMs);
        const QString dst = src + ".out";
        // Failure is looked at first: a file in both lists fails with no destination, whatever the
        // mode. For an existing file a mode other than skip and overwrite gives DestinationExists,
        // which makes the dialog ask: "a:ask" fails, then "a:skip" comes back as Skipped.
        if (mScript->failing.contains(src))
            emitProcessed(src, QString(), Failed, OperationFailed);
        else if (!mScript->existing.contains(src))
            emitProcessed(src, dst, Written, NoError);
        else if (mode == "skip")
            emitProcessed(src, dst, Skipped, NoError);
        else if (mode == "overwrite")
            emitProcessed(src, dst, Overwritten, NoError);
        else
            emitProcessed(src, dst, Failed, DestinationExists);
    }
    void restore(const QString &src, const QString &dst) override
    {
        {
            // The lock covers only the list. It is gone before emitRestored, so a receiver called
            // directly can take the same mutex, which this thread could not lock twice.
            QMutexLocker lock(&mScript->mutex);
            mScript->restores << src;
        }
        emitRestored(src, dst, !mScript->failingRestores.contains(src));
    }

private:
    std::shared_ptr<Script> mScript;
};

// Answers every overwrite question with the button of the given name.
struct QuestionAnswerer
{
    explicit QuestionAnswerer(const QString &button)
    {
        // Polls instead of waiting for a signal: the timer also fires inside the event loop of a
        // modal question, while the code that asked has not returned yet. With no question open,
        // or another dialog on top, the tick does nothing and the next one looks again.
        QObject::connect(&timer, &QTimer::timeout, [this, button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->objectName() != "overwriteQuestion")
                return;
            ++asked;
            box->findChild<QPushButton *>(button)->click();
        });
        timer.start(5);
    }
    QTimer timer;
    int asked = 0;
};

struct ShowCounter : QObject
{
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Adds 1 for a Show event and 0 for the rest, so even a dialog shown and hidden again
        // between two checks is noticed.
        count += event->type() == QEvent::Show;
        return false;
    }
    int count = 0;
};

class TstBatchProcessor : public QObject
{
    Q_OBJECT

    std::shared_ptr<Script> mScript;
    // Texts with their arguments, so that the counts and names put in show.
    struct Translator : QTranslator
    {
        bool isEmpty() const override { return false; }
        QString translate(const char *, const char *source, const char *, int) const override
        {
            if (QString(source) == "batch/restorefailed")
                return QStringLiteral("%1 of %2 failed");
            if (QString(source) == "fileop/queryoverwrite")
                return QStringLiteral("%1 exists");
            // A null string means no translation, and Qt then falls back to the source text. The
            // log therefore holds bare keys such as "status/cancelled", which the tests look for.
            return QString();
        }
    } mTranslator;

    // A dialog over the files; a QPointer because it deletes itself.
    QPointer<BatchProcessor> makeDialog(const QStringList &files, const QList<QVariant> &values = {})
    {
        auto *dialog = new BatchProcessor;
        dialog->setTiming(BatchFixture::quickTiming());
        dialog->setData(new ScriptedWorker(mScript), files, values, {{"title", "Batch test"}}, SaveLocationConfig(),
                        SaveNameConfig(), SaveOptionConfig());
        return dialog;
    }
    // State 3 is reached at the end of a run, stopped and failed runs included. A dialog that has
    // deleted itself gives false, so a wait for it times out instead of reading a dead object.
    static bool finishedRun(BatchProcessor *dialog) { return dialog && dialog->state() == 3; }
    static QString log(BatchProcessor *dialog)
    {
        return LvTest::child<QTextEdit>(dialog, "fullLog")->toPlainText();
    }

private Q_SLOTS:
    void initTestCase() { QCoreApplication::installTranslator(&mTranslator); }
    void cleanupTestCase() { QCoreApplication::removeTranslator(&mTranslator); }
    void init() { mScript = std::make_shared<Script>(); }

    void progressOfThreeFiles()
    {
        QPointer<BatchProcessor> dialog = makeDialog({"a", "b", "c"}, {"value a", "value b", "value c"});
        QSignalSpy progress(LvTest::child<QProgressBar>(dialog, "progressBar"), &QProgressBar::valueChanged);
        QSignalSpy succeeded(dialog.data(), &BatchProcessor::success);
        dialog->start();
        QVERIFY(LvTest::waitFor([&] { return finishedRun(dialog); }));
        QList<int> values;
        for (const auto &args : progress)
            values << args.at(0).toInt();
        // The share of answered files in whole percent, rounded down: 100/3 gives 33, 200/3 gives
        // 66. valueChanged comes only on a change, so a jump back to 0 in between would show up as
        // an extra entry.
        QCOMPARE(values, (QList<int>{33, 66, 100}));
        QCOMPARE(succeeded.size(), 3);
        // Each request names the file after it and its value, the last none.
        QCOMPARE(mScript->nextSources, (QStringList{"b", "c", ""}));
        QCOMPARE(mScript->nextValues, (QList<QVariant>{"value b", "value c", QVariant()}));
        QCOMPARE(succeeded.at(2), (QList<QVariant>{"c", "c.out"}));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Batch test"));
        delete dialog;
    }

    // A clean run inside the minimum duration closes without ever showing; a failure
    // shows the dialog at once and keeps it open despite auto close.
    void showingAndClosing_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<bool>("shown");
        QTest::newRow("clean run") << QStringList() << false;
        QTest::newRow("first file fails") << QStringList{"a"} << true;
    }
    void showingAndClosing()
    {
        QFETCH(QStringList, failing);
        QFETCH(bool, shown);
        mScript->failing = failing;
        QPointer<BatchProcessor> dialog = makeDialog({"a", "b"});
        // A minute is far longer than the run, so the dialog can show only because of a failure,
        // not because time ran out.
        dialog->setMinimumDuration(60000);
        dialog->setAutoClose(true);
        // Visible by the time the failure is reported.
        bool shownAtFailure = false;
        // Looked at inside the signal: a dialog shown only after the report would still pass a
        // later check.
        QObject::connect(dialog.data(), &BatchProcessor::error, [&] { shownAtFailure = dialog->isVisible(); });
        ShowCounter shows;
        dialog->installEventFilter(&shows);
        QSignalSpy succeeded(dialog.data(), &BatchProcessor::success);
        dialog->start();
        if (!shown) {
            // The dialog deletes itself here, so from now on only the spy and the counter may be
            // read; both keep what they gathered.
            QVERIFY(LvTest::waitFor([&] { return dialog.isNull(); }));
            QCOMPARE(succeeded.size(), 2);
            QCOMPARE(shows.count, 0);
            return;
        }
        QVERIFY(LvTest::waitFor([&] { return finishedRun(dialog); }));
        QVERIFY(shownAtFailure);
        // Four times the auto close delay, enough for a close to have happened if the failure did
        // not hold it off.
        QTest::qWait(BatchFixture::quickTiming().autoClose * 4);
        QVERIFY(!dialog.isNull());
        QVERIFY(dialog->isVisible());
        delete dialog;
    }

    // "Overwrite" and "Skip" answer one file; the "All" answers hold until the next
    // start.
    void overwriteQuestion_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("succeeded");
        QTest::newRow("overwrite") << "overwrite" << 3 << "overwrite" << 3;
        QTest::newRow("overwrite all") << "overwriteall" << 1 << "overwrite" << 3;
        QTest::newRow("skip") << "skip" << 3 << "skip" << 0;
        QTest::newRow("skip all") << "skipall" << 1 << "skip" << 0;
    }
    void overwriteQuestion()
    {
        QFETCH(QString, button);
        QFETCH(int, asked);
        QFETCH(QString, mode);
        QFETCH(int, succeeded);
        mScript->existing = QStringList{"a", "b", "c"};
        QuestionAnswerer answerer(button);
        QPointer<BatchProcessor> dialog = makeDialog({"a", "b", "c"});
        QSignalSpy success(dialog.data(), &BatchProcessor::success);
        // The second run shows that an "All" answer has lapsed: the question is asked again.
        // Answerer and spy go on counting across both runs, so after the second "overwriteall" run
        // they stand at 2 and 6.
        for (int run = 1; run <= 2; ++run) {
            mScript->requests.clear();
            dialog->start();
            QVERIFY(LvTest::waitFor([&] { return finishedRun(dialog); }));
            QCOMPARE(answerer.asked, asked * run);
            QCOMPARE(success.size(), succeeded * run);
            // Every file is asked for with "ask" first, then with the answer; after an
            // "All" answer the later files are asked for with the mode at once.
            const QStringList requests = mScript->requested();
            QCOMPARE(requests.first(), QStringLiteral("a:ask"));
            QCOMPARE(requests.last(), "c:" + mode);
            // The first file brings one question in each run; the rest fall to b and c: 3 - 1 = 2
            // for "skip", 1 - 1 = 0 for "skipall".
            QCOMPARE(requests.count("b:ask") + requests.count("c:ask"), asked - 1);
        }
        delete dialog;
    }

    void stopSendsNoFurtherRequest()
    {
        QStringList files;
        // Forty files at 20 ms each take at least 800 ms, so the click after the first answer
        // lands well inside the run.
        for (int i = 0; i < 40; ++i)
            files << QString("f%1").arg(i);
        mScript->delayMs = 20;
        QPointer<BatchProcessor> dialog = makeDialog(files);
        QSignalSpy succeeded(dialog.data(), &BatchProcessor::success);
        dialog->start();
        QVERIFY(succeeded.wait());
        // Stop does not recall the request the worker already holds: that file is still answered
        // and reported, and the run ends after it.
        LvTest::child<QPushButton>(dialog, "stopButton")->click();
        QVERIFY(LvTest::waitFor([&] { return finishedRun(dialog); }));
        const int requested = mScript->requested().size();
        QVERIFY(requested < files.size());
        // Every request was answered (and counted), and nothing follows the end.
        QTest::qWait(100);
        QCOMPARE(mScript->requested().size(), requested);
        QCOMPARE(succeeded.size(), requested);
        QVERIFY(log(dialog).trimmed().endsWith("----- status/cancelled"));
        delete dialog;
    }

    void restoreWalksBackOverSucceededFiles()
    {
        mScript->canRestore = true;
        mScript->failing = QStringList{"b"};
        mScript->failingRestores = QStringList{"c"};
        QPointer<BatchProcessor> dialog = makeDialog({"a", "b", "c"});
        QSignalSpy restored(dialog.data(), &BatchProcessor::restored);
        dialog->start();
        QVERIFY(LvTest::waitFor([&] { return finishedRun(dialog); }));
        auto *restore = LvTest::child<QPushButton>(dialog, "restoreButton");
        QVERIFY(restore->isVisible());
        QVERIFY(restore->isEnabled());
        restore->click();
        // The undo ends in a state of its own, 5; finishedRun() looks for 3 and would not tell its
        // end.
        QVERIFY(LvTest::waitFor([&] { return dialog->state() == 5; }));
        // Last file first. b failed, so there is nothing to undo for it and it counts in neither
        // number of "1 of 2 failed": c and a are the two, c the one.
        QCOMPARE(mScript->restores, (QStringList{"c", "a"}));
        QCOMPARE(restored.size(), 1);
        QCOMPARE(restored.at(0), (QList<QVariant>{"a", "a.out"}));
        QVERIFY(log(dialog).contains("----- batch/restore\n"));
        QVERIFY(log(dialog).trimmed().endsWith("----- 1 of 2 failed"));
        delete dialog;
    }

    void closingIsRefusedWhileRunning()
    {
        QSemaphore gate;
        mScript->gate = &gate;
        QPointer<BatchProcessor> dialog = makeDialog({"a"});
        dialog->start();
        QVERIFY(dialog->isVisible());
        // The worker records a request before it waits at the gate, so an entry in the list means
        // that it is busy and cannot finish until the release.
        QVERIFY(LvTest::waitFor([&] { return !mScript->requested().isEmpty(); }));
        // Escape reaches QDialog as a key press, close() as a close event; both ways out must be
        // barred during a run.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!dialog->close());
        QTest::qWait(20);
        QVERIFY(!dialog.isNull());
        QVERIFY(dialog->isVisible());
        gate.release();
        QVERIFY(LvTest::waitFor([&] { return finishedRun(dialog); }));
        // The same key closes the dialog once the run is over. It deletes itself, possibly a
        // little later through the event loop, so the test polls and has nothing left to delete.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(dialog.isNull());
    }

    // The full log, filled while the dialog is on show, holds every answer in order
    // whether the dialog showed at the start or only at a failure.
    void fullLogHoldsEveryAnswer_data()
    {
        QTest::addColumn<int>("minimumDuration");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("shown from the start")
            << 0 << QStringList() << QStringList{"a -> a.out", "b -> b.out", "c -> c.out"};
        // The dialog is still hidden while a is answered; a's line must be there all the same once
        // the failure of b brings the dialog up.
        QTest::newRow("shown at the second file")
            << 60000 << QStringList{"b"} << QStringList{"a -> a.out", "b [status/failed]", "c -> c.out"};
        QTest::newRow("shown at the last file")
            << 60000 << QStringList{"c"} << QStringList{"a -> a.out", "b -> b.out", "c [status/failed]"};
    }
    void fullLogHoldsEveryAnswer()
    {
        QFETCH(int, minimumDuration);
        QFETCH(QStringList, failing);
        mScript->failing = failing;
        QPointer<BatchProcessor> dialog = makeDialog({"a", "b", "c"});
        dialog->setMinimumDuration(minimumDuration);
        dialog->start();
        QVERIFY(LvTest::waitFor([&] { return finishedRun(dialog); }));
        QVERIFY(dialog->isVisible());
        QTEST(log(dialog).split('\n', Qt::SkipEmptyParts), "lines");
        delete dialog;
    }

    void valuesGoToTheirEntries_data()
    {
        QTest::addColumn<QList<QVariant>>("values");
        QTest::addColumn<QList<QVariant>>("seen");
        QTest::newRow("one each") << QList<QVariant>{1, 2} << QList<QVariant>{1, 2};
        // Values are matched to files by position only when their numbers agree. One value for two
        // files, or three, leaves both requests without data rather than with a wrong one.
        QTest::newRow("too few") << QList<QVariant>{1} << QList<QVariant>{QVariant(), QVariant()};
        QTest::newRow("too many") << QList<QVariant>{1, 2, 3} << QList<QVariant>{QVariant(), QVariant()};
    }
    void valuesGoToTheirEntries()
    {
        QFETCH(QList<QVariant>, values);
        QPointer<BatchProcessor> dialog = makeDialog({"a", "b"}, values);
        dialog->start();
        QVERIFY(LvTest::waitFor([&] { return finishedRun(dialog); }));
        QTEST(mScript->values, "seen");
        delete dialog;
    }
};

} // namespace

LV_TEST_CLASS(TstBatchProcessor)
#include "tst_batchprocessor.moc"
