// The copy dialog and the copier in front of it: which buttons each state shows,
// the answers going back to the thread, the bar and its text, the result line, and
// when the dialog closes by itself.
#include "LvTest.h"

#include "BrowserFixture.h"

#include "FileCopier.h"
#include "FileCopyDialog.h"
#include "FileCopyThread.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace {

// The names of the visible buttons of the dialog, in form order.
QStringList visibleButtons(const FileCopyDialog &dialog)
{
    // The names come out in the order of this fixed list, not in creation or layout order, so
    // tests can compare whole lists. A button missing from the list would go unnoticed in every
    // comparison made through this helper.
    QStringList names;
    for (const char *name : {"skipButton", "skipAllButton", "overwriteButton", "overwriteAllButton", "cancelButton",
                             "closeButton"}) {
        // isVisibleTo asks whether the button would show if the dialog were shown, so a button
        // hidden by the current state is left out even while the dialog itself is not on screen.
        if (LvTest::child<QPushButton>(&dialog, name)->isVisibleTo(&dialog))
            names << QLatin1String(name);
    }
    return names;
}

// Object name of the first button marked as default, or an empty string when no button is, so a
// comparison fails with a readable value instead of a null pointer.
QString defaultButton(const FileCopyDialog &dialog)
{
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->isDefault())
            return button->objectName();
    }
    return QString();
}

// Text of the label that carries both the question during a request and the result line at its
// end. Because the two share it, a non-empty message alone does not tell which of them is showing.
QString message(const FileCopyDialog &dialog)
{
    return LvTest::child<QLabel>(&dialog, "messageLabel")->text();
}

} // namespace

// Most tests here run real requests on files in a temporary folder. Two of them instead emit the
// thread's signals by hand, to reach totals and reasons that would be awkward to produce with real
// files.
class TstFileCopyDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    // Both paths are set anew by init(), so a test must not keep files or expectations from an
    // earlier one.
    QString mSrc;
    QString mDst;
    // Goes up before every test function and every data row, which gives each its own case folder
    // inside the one temporary directory. Files moved or overwritten by one case are never seen by
    // the next.
    int mSerial = 0;

private Q_SLOTS:
    // The expected messages are literal English strings, so the texts must be loaded before any
    // dialog is built. A failure here keeps Qt Test from running the test functions at all.
    void initTestCase()
    {
        QVERIFY(mHolder.isValid());
        QVERIFY(BrowserFixture::loadEnglishTexts());
    }

    void init()
    {
        const QString root = QStringLiteral("%1/case%2").arg(mHolder.path()).arg(++mSerial);
        mSrc = root + "/src";
        mDst = root + "/dst";
        // The sizes matter to the expected texts: a.jpg has 5 bytes, the source b.jpg 9 and the
        // destination b.jpg 3. Only b.jpg exists on both sides, so it raises the conflict question
        // while a.jpg goes through without one.
        QVERIFY(LvTest::writeFile(mSrc + "/a.jpg", "alpha"));
        QVERIFY(LvTest::writeFile(mSrc + "/b.jpg", "new bravo"));
        QVERIFY(LvTest::writeFile(mDst + "/b.jpg", "old"));
    }

    void questionsAndAnswers()
    {
        FileCopyDialog dialog;
        QSignalSpy processed(&dialog, &FileCopyDialog::processed);
        QSignalSpy finished(&dialog, &FileCopyDialog::processFinished);
        // The order sets the script: first a name conflict, then a source that does not exist,
        // then a plain copy that needs no answer.
        dialog.copyFiles({mSrc + "/b.jpg", mSrc + "/none.jpg", mSrc + "/a.jpg"}, mDst);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Copy"));

        // A name conflict offers every answer, skip first.
        QVERIFY(LvTest::waitFor([&] { return !message(dialog).isEmpty(); }));
        QCOMPARE(message(dialog), QStringLiteral("A file of this name is already in the destination folder."));
        QCOMPARE(visibleButtons(dialog),
                 (QStringList{"skipButton", "skipAllButton", "overwriteButton", "overwriteAllButton", "cancelButton"}));
        QCOMPARE(defaultButton(dialog), QStringLiteral("skipButton"));
        // Neither Escape nor the window's close button ends a running request.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        dialog.close();
        QVERIFY(dialog.isVisible());

        LvTest::child<QPushButton>(&dialog, "overwriteButton")->click();
        // Checked right after click() with no event loop in between, so the dialog must take the
        // question away in the click itself. The emptied message also matters to the next wait,
        // which would otherwise be satisfied at once by the old question.
        QCOMPARE(visibleButtons(dialog), QStringList{"cancelButton"});
        QCOMPARE(message(dialog), QString());
        // Another kind of failure: no overwrite answers.
        QVERIFY(LvTest::waitFor([&] { return !message(dialog).isEmpty(); }));
        QCOMPARE(message(dialog), QStringLiteral("The file no longer exists."));
        QCOMPARE(visibleButtons(dialog), (QStringList{"skipButton", "skipAllButton", "cancelButton"}));
        LvTest::child<QPushButton>(&dialog, "skipButton")->click();

        // QSignalSpy::wait() returns true only for a signal that arrives while it waits. The count
        // covers the case where the signal came before the call.
        QVERIFY(finished.wait(10000) || finished.count() == 1);
        QCOMPARE(visibleButtons(dialog), QStringList{"closeButton"});
        QCOMPARE(defaultButton(dialog), QStringLiteral("closeButton"));
        QCOMPARE(processed.count(), 3);
        QCOMPARE(processed.at(0), (QVariantList{true, mSrc + "/b.jpg", mDst + "/b.jpg"}));
        // For the missing file only the success flag is compared; the paths reported with it are
        // not fixed by this test.
        QCOMPARE(processed.at(1).value(0).toBool(), false);
        QCOMPARE(processed.at(2), (QVariantList{true, mSrc + "/a.jpg", mDst + "/a.jpg"}));
        QCOMPARE(LvTest::readFile(mDst + "/b.jpg"), QByteArray("new bravo"));
        // 14B is 9 for b.jpg plus 5 for a.jpg. The missing file counts as skipped with 0 bytes,
        // and the bar still counts it among the 3 files done.
        QCOMPARE(message(dialog), QStringLiteral("Copied 2 files (14B), skipped 1 files (0B)."));
        auto *bar = LvTest::child<QProgressBar>(&dialog, "sizeProgressBar");
        QCOMPARE(bar->value(), 100);
        QCOMPARE(bar->text(), QStringLiteral("100% (3/3)"));

        // After questions the dialog waits for Close.
        QTest::qWait(FileCopyDialog::AutoCloseDelayMs + 300);
        QVERIFY(dialog.isVisible());
        LvTest::child<QPushButton>(&dialog, "closeButton")->click();
        QVERIFY(!dialog.isVisible());
    }

    void lastAnswerIsTheDefault()
    {
        // A second conflict beside b.jpg, so that one "skip all" answer has another file to cover.
        // The skipped 12B below are 9 for b.jpg and 3 for c.jpg.
        QVERIFY(LvTest::writeFile(mSrc + "/c.jpg", "new"));
        QVERIFY(LvTest::writeFile(mDst + "/c.jpg", "old"));
        FileCopyDialog dialog;
        QSignalSpy finished(&dialog, &FileCopyDialog::processFinished);
        dialog.moveFiles({mSrc + "/b.jpg", mSrc + "/c.jpg"}, mDst);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Move"));
        QVERIFY(LvTest::waitFor([&] { return !message(dialog).isEmpty(); }));
        LvTest::child<QPushButton>(&dialog, "skipAllButton")->click();
        QVERIFY(finished.wait(10000) || finished.count() == 1);
        QCOMPARE(message(dialog), QStringLiteral("Moved 0 files (0B), skipped 2 files (12B)."));
        QCOMPARE(LvTest::readFile(mDst + "/c.jpg"), QByteArray("old"));

        // The same dialog is used again on purpose: the remembered answer becomes the default
        // button, yet the new request still asks instead of applying it silently.
        dialog.moveFiles({mSrc + "/b.jpg"}, mDst);
        // The result line of the first request may still be in the label, so a non-empty message
        // is not enough. More than one visible button marks a question, since a running or
        // finished request shows just one.
        QVERIFY(LvTest::waitFor([&] { return !message(dialog).isEmpty() && visibleButtons(dialog).size() > 1; }));
        QCOMPARE(defaultButton(dialog), QStringLiteral("skipAllButton"));
        LvTest::child<QPushButton>(&dialog, "cancelButton")->click();
        // The spy has watched both requests, so the second end brings its count to 2.
        QVERIFY(finished.wait(10000) || finished.count() == 2);
        QCOMPARE(LvTest::readFile(mSrc + "/b.jpg"), QByteArray("new bravo"));
    }

    // Cancel at the question about the second file of a move: the line says what
    // was done before (none when the first file was the one asked about), the bar
    // counts only the files done, and the dialog waits for Close.
    void cancelReportsWhatWasDone_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("bar");
        // With b.jpg first the question comes before anything is moved, so nothing is counted.
        // With a.jpg first, 5 of 14 bytes are done, which is 35.7 percent and shows as 35.
        QTest::newRow("at the first file") << QStringList{"b.jpg", "a.jpg"}
                                           << "Cancelled: no file was moved." << "0% (0/2)";
        QTest::newRow("after one moved") << QStringList{"a.jpg", "b.jpg"}
                                         << "Cancelled: moved 1 files (5B), skipped 0 files (0B); 1 files were not moved."
                                         << "35% (1/2)";
    }
    void cancelReportsWhatWasDone()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, line);
        QFETCH(QString, bar);
        FileCopyDialog dialog;
        QSignalSpy finished(&dialog, &FileCopyDialog::processFinished);
        QStringList sources;
        for (const QString &name : names)
            sources << mSrc + "/" + name;
        dialog.moveFiles(sources, mDst);
        // Waits for the overwrite button because only the conflict on b.jpg offers it; by then an
        // a.jpg listed earlier has already been moved.
        QVERIFY(LvTest::waitFor([&] { return visibleButtons(dialog).contains("overwriteButton"); }));
        LvTest::child<QPushButton>(&dialog, "cancelButton")->click();
        QVERIFY(finished.wait(10000) || finished.count() == 1);
        QCOMPARE(message(dialog), line);
        QCOMPARE(LvTest::child<QProgressBar>(&dialog, "sizeProgressBar")->text(), bar);
        QCOMPARE(visibleButtons(dialog), QStringList{"closeButton"});
        QCOMPARE(LvTest::readFile(mDst + "/b.jpg"), QByteArray("old"));
        // The source a.jpg survives exactly when b.jpg was asked about first; in the other row it
        // was moved before the cancel, and cancelling does not bring it back.
        QCOMPARE(QFileInfo::exists(mSrc + "/a.jpg"), names.first() == "b.jpg");
        QTest::qWait(FileCopyDialog::AutoCloseDelayMs + 300);
        QVERIFY(dialog.isVisible());
    }

    // The bar from the thread's reports: its share of the request's bytes, and 0
    // until the end when the request holds no bytes.
    void barFollowsTheBytes_data()
    {
        QTest::addColumn<qlonglong>("totalBytes");
        QTest::addColumn<QList<qlonglong>>("finishedSizes");
        QTest::addColumn<qlonglong>("current");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        // The value is the finished sizes plus the current bytes, over the total: 250 of 1000
        // gives 25, and 600 + 100 of 1000 gives 70. One of 3 bytes gives 33, and a total of 0 must
        // not lead to a division.
        QTest::newRow("first file half done") << 1000LL << QList<qlonglong>{} << 250LL << 25 << "25% (0/3)";
        QTest::newRow("after one file") << 1000LL << QList<qlonglong>{600} << 100LL << 70 << "70% (1/3)";
        QTest::newRow("rounded down") << 3LL << QList<qlonglong>{1} << 0LL << 33 << "33% (1/3)";
        QTest::newRow("no bytes at all") << 0LL << QList<qlonglong>{0, 0} << 0LL << 0 << "0% (2/3)";
    }
    void barFollowsTheBytes()
    {
        QFETCH(qlonglong, totalBytes);
        QFETCH(QList<qlonglong>, finishedSizes);
        QFETCH(qlonglong, current);
        QFETCH(int, value);
        QFETCH(QString, text);
        FileCopyDialog dialog;
        // This thread() yields the dialog's own FileCopyThread, not the QThread that
        // QObject::thread() would give. No request is started; the signals are emitted from the
        // test, and the dialog has to react within each emit because the widgets are read straight
        // afterwards.
        FileCopyThread *thread = dialog.thread();
        emit thread->processStarted(false, 3, totalBytes);
        for (const qlonglong size : finishedSizes) {
            emit thread->processItemStarted("/x/f", "f", size, "/y");
            emit thread->processItemFinished(true, "/x/f", "/y/f", size, 1, QString());
        }
        emit thread->processItemStarted("/x/g", "g", totalBytes, "/y");
        emit thread->progress(current, 1);
        auto *bar = LvTest::child<QProgressBar>(&dialog, "sizeProgressBar");
        QCOMPARE(bar->value(), value);
        QCOMPARE(bar->text(), text);
        QCOMPARE(LvTest::child<QLabel>(&dialog, "sourceLabel")->text(), QStringLiteral("g"));
        QCOMPARE(LvTest::child<QLabel>(&dialog, "destinationLabel")->text(), QStringLiteral("/y"));
        // The end sets the bar to 100 whatever it showed before, including the row with no bytes,
        // which stood at 0 until here.
        emit thread->processFinished(3, totalBytes, 0, 0);
        QCOMPARE(bar->value(), 100);
    }

    // The files a request left as they were for a reason are named under the end's
    // line, the first five of them and then how many more; a name is shown as it is.
    void resultNamesTheFilesLeftAsTheyWere_data()
    {
        QTest::addColumn<int>("refused");
        QTest::addColumn<bool>("canceled");
        QTest::addColumn<QStringList>("lines");
        // The two places left open are the skipped files and their bytes. Each row that is not
        // cancelled has one more skipped file than named ones, the plain one of 0 bytes, so one
        // refused file reads as 2 files and 10B.
        const QString done = "Copied 1 files (5B), skipped %1 files (%2B).";
        QStringList named;
        for (int i = 1; i <= 7; ++i)
            named << QStringLiteral("<b>%1</b>.jpg was not replaced: the file is read-only.").arg(i);
        QTest::newRow("none") << 0 << false << QStringList{done.arg(1).arg(0)};
        QTest::newRow("one") << 1 << false << QStringList{done.arg(2).arg(10), named.at(0)};
        QTest::newRow("five") << 5 << false << (QStringList{done.arg(6).arg(50)} + named.mid(0, 5));
        // The + binds tighter than <<, so the closing line is appended to the joined list: the
        // result line, five names, then "and 2 more" for the remaining two of seven.
        QTest::newRow("seven") << 7 << false << (QStringList{done.arg(8).arg(70)} + named.mid(0, 5) << "and 2 more");
        QTest::newRow("cancelled after two")
            << 2 << true
            << (QStringList{"Cancelled: copied 1 files (5B), skipped 2 files (20B); 6 files were not copied."}
                + named.mid(0, 2));
    }
    void resultNamesTheFilesLeftAsTheyWere()
    {
        QFETCH(int, refused);
        QFETCH(bool, canceled);
        QFETCH(QStringList, lines);
        FileCopyDialog dialog;
        // No copyFiles() call opens the dialog here, so it must be shown by hand for the
        // visibility check at the end to mean anything.
        dialog.show();
        FileCopyThread *thread = dialog.thread();
        // Always announces 9 files and 95 bytes, even in rows that report fewer. The cancelled row
        // depends on the 9: less 1 copied and 2 skipped, 6 files were not copied.
        emit thread->processStarted(false, 9, 5 + 10 * 9);
        emit thread->processItemStarted("/x/a.jpg", "a.jpg", 5, "/y");
        emit thread->processItemFinished(true, "/x/a.jpg", "/y/a.jpg", 5, 1, QString());
        for (int i = 1; i <= refused; ++i) {
            const QString name = QStringLiteral("<b>%1</b>.jpg").arg(i);
            emit thread->processItemStarted("/x/" + name, name, 10, "/y");
            emit thread->processItemFinished(false, "/x/" + name, "/y/" + name, 0, 1,
                                             name + " was not replaced: the file is read-only.");
        }
        // A file skipped without a reason the file layer told is counted, not named.
        if (canceled) {
            // The cancel is reported before processFinished, which still follows and brings the
            // result line in its cancelled wording.
            emit thread->canceled();
        } else {
            emit thread->processItemStarted("/x/plain.jpg", "plain.jpg", 0, "/y");
            emit thread->processItemFinished(false, "/x/plain.jpg", "/y/plain.jpg", 0, 1, QString());
        }
        emit thread->processFinished(1, 5, canceled ? refused : refused + 1, 10 * refused);
        auto *label = LvTest::child<QLabel>(&dialog, "messageLabel");
        QCOMPARE(label->text().split('\n'), lines);
        // The names contain <b> tags; a label left to detect the format itself could render them
        // as markup instead of showing the name as it is.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // Named files keep the dialog open, as a question does.
        QTest::qWait(FileCopyDialog::AutoCloseDelayMs + 300);
        // Only the row "none" closes by itself: its single skipped file came without a reason.
        QCOMPARE(dialog.isVisible(), refused > 0 || canceled);
    }

    void copierClosesItsDialogWhenNothingWasAsked()
    {
        QWidget owner;
        FileCopier copier(&owner);
        QStringList events;
        connect(&copier, &FileCopier::started, this, [&] { events << "started"; });
        connect(&copier, &FileCopier::processed, this,
                [&](bool success, const QString &src, const QString &dst) {
                    // The flag prints as 1 or 0. Name and path are filled in by one arg() call, so
                    // a percent sign in the name cannot be taken for a placeholder.
                    events << QStringLiteral("%1 %2 %3").arg(success).arg(QFileInfo(src).fileName(), dst);
                });
        connect(&copier, &FileCopier::finished, this, [&] { events << "finished"; });
        copier.copyFiles({mSrc + "/a.jpg"}, mDst);
        // started has already arrived when copyFiles() returns, while the other two events need
        // the event loop to run.
        QCOMPARE(events, QStringList{"started"});
        // The dialog is found as a child of the copier's owner widget. QPointer turns null when
        // the dialog is deleted, which is how the last wait can see the deletion without touching
        // a dead object.
        QPointer<FileCopyDialog> dialog = owner.findChild<FileCopyDialog *>();
        QVERIFY(dialog);
        QVERIFY(LvTest::waitFor([&] { return events.size() == 3; }));
        QCOMPARE(events, (QStringList{"started", "1 a.jpg " + mDst + "/a.jpg", "finished"}));
        QVERIFY(dialog && dialog->isVisible());
        // It deletes itself a second after the result.
        QVERIFY(LvTest::waitFor([&] { return dialog.isNull(); }, 5000));
        QCOMPARE(LvTest::readFile(mDst + "/a.jpg"), QByteArray("alpha"));
    }
};

LV_TEST_CLASS(TstFileCopyDialog)
#include "tst_filecopydialog.moc"
