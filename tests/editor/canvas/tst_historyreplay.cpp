/*
 * Tests how HistoryManager gets back bitmaps it has freed, by having the client run actions again.
 * Undo and redo move the index at once, start the replay and return; the 'changed' signal follows
 * when the bitmap is ready, so most tests start a move, wait and then compare the recorded lines.
 * The test client can hold a replay open or let it fail, which shows what happens to moves, loads
 * and the index in between. Red levels again add up the deltas, so they tell which entry a run
 * started from and what it produced.
 */
#include "LvTest.h"

#include "HistoryDoubles.h"

using namespace HistoryTest;

namespace {

// Gives false if the wait runs out before the replay ends, which the callers turn into a test
// failure.
bool replayEnds(const HistoryManager &history)
{
    return LvTest::waitFor([&] { return !history.isReplaying(); });
}

QList<int> reds(const QList<QImage> &images)
{
    QList<int> out;
    for (const QImage &image : images)
        out << redLevel(image);
    return out;
}

// Entries 1 to 3 (100, 200 and 300 ms) are cheap to replay and freed; 4 and 5 are
// kept. Red levels 0, 1, 3, 6, 10, 15.
void buildCheapChain(Fixture &f)
{
    // Replaying from the loaded picture costs 100, then 300, then 600 ms, so all three entries can
    // go. Entry 4 stays as the previous entry and 5 as the current one.
    f.add(1, 100);
    f.add(2, 200);
    f.add(3, 300);
    f.add(4);
    f.add(5);
    QCOMPARE(f.kept(), QStringLiteral("100011"));
}

} // namespace

class TstHistoryReplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void redoAfterUndoReplaysTheRedoneAction()
    {
        Fixture f;
        f.add(10);
        f.add(20);
        f.history.undo();
        QCOMPARE(f.kept(), QStringLiteral("110"));
        f.client.shown.clear();
        Recorder recorder(&f.history);
        ActionProperty property;
        f.history.redo(&property);
        QCOMPARE(property.actionName(), QStringLiteral("Add 20"));
        // The index is already at 2 when the replay starts, but no 'changed' line appears until
        // the bitmap exists.
        QCOMPARE(recorder.take(), (QStringList{"state 2 0", "started 1 [1]"}));
        QVERIFY(f.history.isReplaying());
        QCOMPARE(f.client.runs.size(), 1);
        // The run starts from level 10, the bitmap of entry 1, and adds the recorded delta of 20.
        // The fromHistory flag marks it as a replay for the client.
        QCOMPARE(f.client.runs.first().red, 10);
        QCOMPARE(f.client.runs.first().property.value("delta").toInt(), 20);
        QVERIFY(f.client.runs.first().property.fromHistory());

        QVERIFY(replayEnds(f.history));
        QCOMPARE(recorder.take(), (QStringList{"changed 1 'Add 20' red 30", "finished"}));
        QCOMPARE(f.client.shown.size(), 1);
        QCOMPARE(f.client.shown.first().red, 30);
        // The replayed bitmap is stored again as the snapshot of entry 2.
        QCOMPARE(f.kept(), QStringLiteral("111"));
    }

    void redoFromAnEntryWithoutSnapshotTakesTheShownImage()
    {
        // An entry added without a bitmap: redo starts from what its client shows.
        Fixture f;
        f.history.add(&f.client, addAction(10), QImage(), 5000, true, {{"state", 1}}, 0);
        f.client.shownImage = tinyPicture(10);
        // Added past the fixture, this action is missing from its list of levels; with 10 entered
        // by hand, the next addition gives 30.
        f.reds << 10;
        f.add(20);
        f.history.undo();
        QCOMPARE(f.kept(), QStringLiteral("100"));
        // Sets what the client shows to the bitmap of entry 1 again, since the redo has no
        // snapshot to start from and asks the client instead.
        f.client.shownImage = tinyPicture(10);
        f.history.redo();
        QCOMPARE(f.client.currentImageCalls, 1);
        QVERIFY(replayEnds(f.history));
        QCOMPARE(f.client.runs.first().red, 10);
        QVariantMap properties;
        QCOMPARE(redLevel(f.history.currentImage(properties)), 30);
        // Entry 1 had no bitmap of its own before; the one taken from the client now serves as the
        // previous image.
        QCOMPARE(redLevel(f.history.previousImage(properties)), 10);
    }

    void undoRebuildsThePreviousEntryForward()
    {
        Fixture f;
        buildCheapChain(f);
        f.client.shown.clear();
        Recorder recorder(&f.history);
        f.history.undo();
        QVERIFY(replayEnds(f.history));
        // Entry 4 still has its bitmap; the replay is for entry 3, which becomes the previous one.
        // It starts at the kept entry 0 and goes through 1 and 3 to 6, and 'changed' waits until
        // that is done. A 'replayed' line follows each step but the last.
        QCOMPARE(recorder.take(), (QStringList{"state 4 1", "started 600 [100,200,300]", "replayed", "replayed",
                                               "changed -1 'Add 5' red 10", "finished"}));
        QCOMPARE(f.client.runs.size(), 3);
        QCOMPARE(f.client.runs.at(0).red, 0);
        QCOMPARE(f.client.runs.at(1).red, 1);
        QCOMPARE(f.client.runs.at(2).red, 3);
        for (const Client::Run &run : f.client.runs)
            QVERIFY(run.property.fromHistory());
        QCOMPARE(f.client.shown.size(), 1);
        QCOMPARE(f.client.shown.first().red, 10);
        QVariantMap properties;
        QCOMPARE(redLevel(f.history.previousImage(properties)), 6);
        QCOMPARE(properties.value("state").toInt(), 3);
    }

    void undoRebuildsByTheInverse()
    {
        Fixture f;
        f.add(1);
        f.add(2, 5000, true);
        f.add(3, 5000, true);
        f.add(4, 5000, true);
        f.add(5, 5000, true);
        QCOMPARE(f.kept(), QStringLiteral("110011"));
        Recorder recorder(&f.history);
        f.history.undo();
        QVERIFY(replayEnds(f.history));
        // Going back from entry 4 takes one inverse step, 10 - 4 = 6, instead of replaying forward
        // from entry 1. The step is reported as 1 of 1, not with its recorded 5000 ms.
        QCOMPARE(recorder.take(), (QStringList{"state 4 1", "started 1 [1]", "changed -1 'Add 5' red 10", "finished"}));
        QCOMPARE(f.client.runs.size(), 1);
        const Client::Run run = f.client.runs.first();
        QCOMPARE(run.red, 10);
        QCOMPARE(run.property.action(), QStringLiteral("Sub"));
        QCOMPARE(run.property.value("delta").toInt(), 4);
        // The inverse has its own action and delta but keeps the name of the action it takes back.
        QCOMPARE(run.property.actionName(), QStringLiteral("Add 4"));
        QVERIFY(run.property.fromHistory());
        QVariantMap properties;
        QCOMPARE(redLevel(f.history.previousImage(properties)), 6);
    }

    void navigationIsIgnoredWhileReplaying()
    {
        Fixture f;
        buildCheapChain(f);
        f.client.hold = true;
        f.history.undo();
        QVERIFY(f.history.isReplaying());
        Recorder recorder(&f.history);
        f.history.undo();
        f.history.redo();
        f.history.undoAll();
        QCOMPARE(recorder.take(), QStringList());
        // Still 4: the first undo moved the index when it began, and the three calls after it
        // changed nothing.
        QCOMPARE(f.history.currentIndex(), 4);
        // The rebuild has two more steps after the held one, so holding is switched off before the
        // release.
        f.client.hold = false;
        f.client.release();
        QVERIFY(replayEnds(f.history));
        QCOMPARE(recorder.take().last(), QStringLiteral("finished"));
        f.history.undo();
        QCOMPARE(f.history.currentIndex(), 3);
    }

    void imageList_data()
    {
        QTest::addColumn<bool>("withStates");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QStringList>("lines");
        // The list has the loaded picture and the last three bitmap changes, here entries 0, 3, 4
        // and 5. Entry 3 was freed and is rebuilt from 0 in three steps of 100 ms.
        QTest::newRow("five changes") << false << QList<int>{0, 6, 10, 15} << "100011"
                                      << QStringList{"started 300 [100,100,100]", "replayed", "replayed", "finished"};
        // State-only entries add no picture of their own: entries 0, 3, 5 and 6 are listed. Entry
        // 3 again lies three entries from the loaded picture, the state-only entry 2 among them,
        // hence 300 ms.
        QTest::newRow("state-only entries skipped")
            << true << QList<int>{0, 3, 6, 10} << "1000011"
            << QStringList{"started 300 [100,100,100]", "replayed", "replayed", "finished"};
    }
    void imageList()
    {
        QFETCH(bool, withStates);
        QFETCH(QList<int>, expected);
        QFETCH(QString, kept);
        QFETCH(QStringList, lines);
        Fixture f;
        // Without any action the list is just the loaded picture.
        QCOMPARE(reds(f.history.createImageList()), QList<int>{0});
        if (withStates) {
            f.add(1, 100);
            f.addState("a", 100);
            f.add(2, 100);
            f.addState("b", 100);
            f.add(3, 100);
            f.add(4, 100);
        } else {
            for (int i = 1; i <= 5; ++i)
                f.add(i, 100);
        }
        QCOMPARE(f.kept(), kept);
        Recorder recorder(&f.history);
        QCOMPARE(reds(f.history.createImageList()), expected);
        QCOMPARE(recorder.take(), lines);
        // The rebuilt bitmaps went only into the list.
        QCOMPARE(f.kept(), kept);
        // Unlike undo and redo, createImageList returns only when its rebuild is over, so nothing
        // has to be waited for.
        QVERIFY(!f.history.isReplaying());
    }

    void failedRedoReturnsToTheShownEntry()
    {
        Fixture f;
        f.add(10);
        f.add(20);
        f.history.undo();
        f.client.fail = true;
        f.client.shown.clear();
        Recorder recorder(&f.history);
        f.history.redo();
        QVERIFY(replayEnds(f.history));
        // The redo had moved the index to 2, so the failure sends a second 'state' line to take it
        // back to 1. The client showed entry 1 all along and is told nothing.
        QCOMPARE(recorder.take(), (QStringList{"state 2 0", "started 1 [1]", "state 1 1", "failed 'Add 20'", "finished"}));
        QVERIFY(f.client.shown.isEmpty());
        QCOMPARE(f.history.currentIndex(), 1);
        QCOMPARE(f.kept(), QStringLiteral("110"));

        // A failure leaves nothing behind that blocks the next try: the same redo now passes.
        f.client.fail = false;
        f.history.redo();
        QVERIFY(replayEnds(f.history));
        QCOMPARE(recorder.take(), (QStringList{"state 2 0", "started 1 [1]", "changed 1 'Add 20' red 30", "finished"}));
    }

    void failedUndoRebuildReturnsToTheShownEntry()
    {
        Fixture f;
        buildCheapChain(f);
        f.client.fail = true;
        Recorder recorder(&f.history);
        f.history.undo();
        QVERIFY(replayEnds(f.history));
        // The rebuild already fails at its first step, 'Add 1', and the index returns from 4 to 5.
        QCOMPARE(recorder.take(), (QStringList{"state 4 1", "started 600 [100,200,300]", "state 5 0",
                                               "failed 'Add 1'", "finished"}));
        QCOMPARE(f.history.currentIndex(), 5);
        // The undo had freed entry 5; its client still shows it.
        QCOMPARE(f.client.currentImageCalls, 1);
        QVariantMap properties;
        QCOMPARE(redLevel(f.history.currentImage(properties)), 15);
        QCOMPARE(properties.value("state").toInt(), 5);

        f.client.fail = false;
        f.history.undo();
        QVERIFY(replayEnds(f.history));
        // Skips the 'state', 'started' and two 'replayed' lines, the same as in a normal undo from
        // entry 5.
        QCOMPARE(recorder.take().mid(4), (QStringList{"changed -1 'Add 5' red 10", "finished"}));
    }

    void failedImageListIsEmpty()
    {
        Fixture f;
        for (int i = 1; i <= 5; ++i)
            f.add(i, 100);
        f.client.fail = true;
        Recorder recorder(&f.history);
        QVERIFY(f.history.createImageList().isEmpty());
        // There is no 'state' line, since building the list does not move the index, on failure
        // either.
        QCOMPARE(recorder.take(), (QStringList{"started 300 [100,100,100]", "failed 'Add 1'", "finished"}));
        QCOMPARE(f.history.currentIndex(), 5);
        QVERIFY(!f.history.isReplaying());
        f.client.fail = false;
        QCOMPARE(reds(f.history.createImageList()), (QList<int>{0, 6, 10, 15}));
    }

    void loadDuringAReplayDropsItsResult()
    {
        Fixture f;
        buildCheapChain(f);
        f.client.hold = true;
        f.history.undo();
        // Unlike undo and redo, a load is accepted during a replay. The replay is not stopped, but
        // its outcome no longer has an entry to go to.
        f.history.load(&f.client, tinyPicture(77), {});
        Recorder recorder(&f.history);
        f.client.hold = false;
        f.client.release();
        QVERIFY(replayEnds(f.history));
        // The remaining steps still run and report, but without a 'changed' line, so the loaded
        // picture of level 77 stays the current one.
        QCOMPARE(recorder.take(), (QStringList{"replayed", "replayed", "finished"}));
        QCOMPARE(f.history.entryCount(), 1);
        QVariantMap properties;
        QCOMPARE(redLevel(f.history.currentImage(properties)), 77);
    }
};

LV_TEST_CLASS(TstHistoryReplay)
#include "tst_historyreplay.moc"
