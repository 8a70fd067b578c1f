/*
 * Covers the bookkeeping of HistoryManager: its counts, saved mark and notifications, and the
 * choice of entries whose snapshots are freed. The fixture adds actions that raise the red level
 * of a tiny picture, so a bitmap is identified by one number, the sum of the actions so far. A
 * Recorder logs the manager's signals as text lines, and the test client notes what it is told to
 * show and which actions it is asked to run. Expected snapshots are written as a string with one
 * digit per entry, starting at the loaded picture, where 1 means kept and 0 freed. Undo and redo
 * are ignored while a replay runs, so tests wait for its end before the next step.
 */
#include "LvTest.h"

#include "HistoryDoubles.h"

#include <QThread>

#include <atomic>
#include <vector>

using namespace HistoryTest;

namespace {

// Atomic because the release may happen on another thread while the test thread polls the value.
std::atomic<QThread *> gReleasedOn{nullptr};

// QImage calls this cleanup function when the last image sharing the buffer goes away, on the
// thread that dropped it. That makes the current thread the answer the test needs.
void recordRelease(void *)
{
    gReleasedOn = QThread::currentThread();
}

// The notification cases start from five pinned entries (no snapshot is ever
// freed, so no replay runs): 1 "Add 10", 2 state-only "Move", 3 "Add 20",
// 4 "Add 30", 5 state-only "Text".
void buildPinned(Fixture &f)
{
    // The red levels of entries 0 to 5 become 0, 10, 10, 30, 60 and 60, which is where the numbers
    // in the notification table come from. The last argument pins the entry.
    f.add(10, 5000, false, 1);
    f.addState(QStringLiteral("Move"), 5000, 1);
    f.add(20, 5000, false, 1);
    f.add(30, 5000, false, 1);
    f.addState(QStringLiteral("Text"), 5000, 1);
}

// QFAIL returns from this helper only; an unknown command therefore marks the test as failed, but
// the caller still runs on to its comparisons.
void run(HistoryManager &history, const QString &command)
{
    if (command == QLatin1String("undo"))
        history.undo();
    else if (command == QLatin1String("redo"))
        history.redo();
    else if (command == QLatin1String("undoAll"))
        history.undoAll();
    else if (command == QLatin1String("forward"))
        history.callHistoryChanged(history.entryCount() - 1, 0);
    else
        QFAIL(qPrintable(command));
}

QStringList toldLines(const Client &client)
{
    // The direction is the signed number of steps, such as -5 for undo-all from entry 5. The
    // action is the plain 'Add', whereas the Recorder's lines carry the full name 'Add 30'.
    QStringList out;
    for (const Client::Shown &s : client.shown)
        out << QStringLiteral("%1 '%2' red %3").arg(s.direction).arg(s.action).arg(s.red);
    return out;
}

} // namespace

class TstHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadStartsSavedWithNoSteps()
    {
        Fixture f;
        QVERIFY(f.history.isSaved());
        QCOMPARE(f.history.undoCount(), 0);
        QCOMPARE(f.history.redoCount(), 0);
        QVariantMap properties;
        // At entry 0 there is no earlier entry, and previousImage gives the loaded picture itself.
        QCOMPARE(redLevel(f.history.previousImage(properties)), 0);
        QCOMPARE(properties.value("state").toInt(), 0);

        // A second load starts over.
        f.add(10);
        f.add(20);
        // Created after the two additions, so the only line it can hold is the one from the second
        // load.
        Recorder recorder(&f.history);
        f.history.load(&f.client, tinyPicture(99), {{"state", 7}});
        QCOMPARE(recorder.take(), QStringList{"state 0 0"});
        QCOMPARE(f.history.entryCount(), 1);
        QVERIFY(f.history.isSaved());
        QCOMPARE(redLevel(f.history.currentImage(properties)), 99);
        QCOMPARE(properties.value("state").toInt(), 7);
    }

    void countsFollowEveryMove()
    {
        Fixture f;
        Recorder recorder(&f.history);
        for (int i = 1; i <= 5; ++i)
            f.add(i);
        // Each addition reports the undo count and then the redo count.
        QCOMPARE(recorder.take(), (QStringList{"state 1 0", "state 2 0", "state 3 0", "state 4 0", "state 5 0"}));
        QVERIFY(!f.history.isSaved());

        ActionProperty property;
        f.history.undo(&property);
        QCOMPARE(property.actionName(), QStringLiteral("Add 5"));
        QCOMPARE(f.history.undoCount(), 4);
        QCOMPARE(f.history.redoCount(), 1);
        QVariantMap properties;
        // The levels are 0, 1, 3, 6, 10 and 15, so after one undo the current entry is 10 and the
        // one before it 6.
        QCOMPARE(redLevel(f.history.currentImage(properties)), 10);
        QCOMPARE(redLevel(f.history.previousImage(properties)), 6);
        QCOMPARE(redLevel(f.history.originalImage(properties)), 0);

        // Adding from the middle drops the redo entry.
        f.reds.removeLast();
        f.add(100);
        QCOMPARE(f.history.entryCount(), 6);
        QCOMPARE(f.history.undoCount(), 5);
        QCOMPARE(f.history.redoCount(), 0);

        // Empties the recorder, so that the first line taken next is from undoAll.
        recorder.take();
        f.history.undoAll();
        QCOMPARE(recorder.take().first(), QStringLiteral("state 0 5"));
        QCOMPARE(f.history.undoCount(), 0);
        QCOMPARE(f.history.redoCount(), 5);
        // Undo-all has freed snapshots, so each redo may start a replay, and a redo during a
        // replay would be ignored and clear the property. The loop therefore issues a redo only
        // when idle and stops at entry 5.
        QVERIFY(LvTest::waitFor([&] {
            if (!f.history.isReplaying())
                f.history.redo(&property);
            return f.history.currentIndex() == 5;
        }));
        QCOMPARE(property.actionName(), QStringLiteral("Add 100"));
        // The index moves when a redo starts, not when its replay ends, so reaching entry 5 does
        // not yet mean that its bitmap is there.
        QVERIFY(LvTest::waitFor([&] { return !f.history.isReplaying(); }));
        QCOMPARE(redLevel(f.history.currentImage(properties)), 110);
    }

    void savedMarkFollowsTheSavedEntry()
    {
        // Saved at entry 2, back to 1, then a new action: the saved state is gone.
        {
            Fixture f;
            f.add(1);
            f.add(2);
            f.history.setSaved();
            QVERIFY(f.history.isSaved());
            f.history.undo();
            QVERIFY(!f.history.isSaved());
            // Keeps the fixture's levels in step with the undo, as entry 2 is about to be
            // replaced.
            f.reds.removeLast();
            f.add(3);
            // The new action took the place of the saved entry 2, so the mark becomes -1 and no
            // position counts as saved, not even entry 0.
            QCOMPARE(f.history.savedIndex(), -1);
            f.history.undo();
            QVERIFY(!f.history.isSaved());
            f.history.undoAll();
            QVERIFY(!f.history.isSaved());
        }
        // Saved at entry 1, new actions added from entry 3: undoing to 1 is saved again.
        {
            Fixture f;
            f.add(1);
            f.history.setSaved();
            f.add(2);
            f.add(3);
            QVERIFY(!f.history.isSaved());
            f.add(4);
            QCOMPARE(f.history.savedIndex(), 1);
            // Three undos lead from entry 4 back to the saved entry 1. Each waits first, since an
            // undo during a replay would be dropped and the index would end too high.
            for (int i = 0; i < 3; ++i) {
                QVERIFY(LvTest::waitFor([&] { return !f.history.isReplaying(); }));
                f.history.undo();
            }
            QVERIFY(LvTest::waitFor([&] { return !f.history.isReplaying(); }));
            QCOMPARE(f.history.currentIndex(), 1);
            QVERIFY(f.history.isSaved());
        }
    }

    void notifications_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("told");

        // The name in a 'changed' line is that of the action undone or redone, while the red level
        // is that of the entry arrived at: undoing 'Add 30' from entry 4 shows level 30 of entry
        // 3.
        QTest::newRow("undo of a state-only entry tells no client")
            << QStringList() << "undo" << QStringList{"state 4 1", "changed -1 'Text' red 60"} << QStringList();
        QTest::newRow("undo of a bitmap change tells its client")
            << QStringList{"undo"} << "undo" << QStringList{"state 3 2", "changed -1 'Add 30' red 30"}
            << QStringList{"-1 'Add' red 30"};
        QTest::newRow("redo of a bitmap change tells its client")
            << QStringList{"undo", "undo"} << "redo" << QStringList{"state 4 1", "changed 1 'Add 30' red 60"}
            << QStringList{"1 'Add' red 60"};
        QTest::newRow("redo of a state-only entry tells no client")
            << QStringList{"undo"} << "redo" << QStringList{"state 5 0", "changed 1 'Text' red 60"} << QStringList();
        QTest::newRow("undo-all from 5 tells entry 5's client")
            << QStringList() << "undoAll" << QStringList{"state 0 5", "changed -5 '' red 0"}
            << QStringList{"-5 '' red 0"};
        QTest::newRow("several steps forward tell the target's client")
            << QStringList{"undoAll"} << "forward" << QStringList{"changed 5 '' red 60"}
            << QStringList{"5 '' red 60"};
        // The counts are reported even if nothing moves, but without a 'changed' line; a single
        // undo or redo at its end reports nothing at all.
        QTest::newRow("undo-all at entry 0 only counts")
            << QStringList{"undoAll"} << "undoAll" << QStringList{"state 0 5"} << QStringList();
        QTest::newRow("undo at entry 0") << QStringList{"undoAll"} << "undo" << QStringList() << QStringList();
        QTest::newRow("redo at the last entry") << QStringList() << "redo" << QStringList() << QStringList();
    }
    void notifications()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, command);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, told);
        Fixture f;
        buildPinned(f);
        for (const QString &c : before)
            run(f.history, c);
        // The preparing commands have told the client as well; without this their lines would mix
        // with those of the command under test.
        f.client.shown.clear();
        Recorder recorder(&f.history);
        run(f.history, command);
        QCOMPARE(recorder.take(), lines);
        QCOMPARE(toldLines(f.client), told);
        // All snapshots are pinned, so no command may need the client to run an action again.
        QVERIFY(f.client.runs.isEmpty());
    }

    void notificationCarriesTheTargetsProperties()
    {
        Fixture f;
        buildPinned(f);
        QVariantMap seen;
        connect(&f.history, &HistoryManager::historyChanged,
                [&](QImage, ActionProperty, QVariantMap properties, int) { seen = properties; });
        f.history.undo();
        // The properties are those of the entry arrived at, 4 after the undo from 5, not those of
        // the entry undone.
        QCOMPARE(seen.value("state").toInt(), 4);
        f.history.undoAll();
        QCOMPARE(seen.value("state").toInt(), 0);
    }

    void ignoredMovesResetTheOutProperty()
    {
        Fixture f;
        // Filled in beforehand, so that an empty action afterwards shows that the ignored undo
        // cleared it.
        ActionProperty property = addAction(1);
        f.history.undo(&property);
        QCOMPARE(property.action(), QString());
        f.add(1);
        f.history.undo();
        // The undo freed entry 1, so the redo has to replay it; the client holds that replay open,
        // which keeps the history busy for the next two calls.
        f.client.hold = true;
        f.history.redo();
        QVERIFY(f.history.isReplaying());
        property = addAction(1);
        f.history.redo(&property);
        QCOMPARE(property.action(), QString());
        property = addAction(1);
        f.history.undo(&property);
        QCOMPARE(property.action(), QString());
        // Lets the held replay go on instead of leaving it open at the end of the test.
        f.client.release();
    }

    void freedSnapshotsAreReleasedOffTheGuiThread()
    {
        // QImage does not copy a buffer handed to it, so the pixels must outlive every image using
        // them, also one released later on another thread. Static storage ensures that.
        static uchar pixels[4 * 4 * 4];
        Fixture f;
        {
            // The block ends the life of this local image, so that it does not keep the buffer in
            // use after the history has let go of its own.
            const QImage tracked(pixels, 4, 4, QImage::Format_RGB32, recordRelease, nullptr);
            f.history.add(&f.client, addAction(1), tracked, 5000, true, {}, 0);
        }
        f.add(2);
        // Cleared just before the step under test, so that an earlier release cannot be mistaken
        // for it.
        gReleasedOn = nullptr;
        f.history.undoAll();
        QVERIFY(f.history.entry(1).image.isNull());
        QVERIFY(LvTest::waitFor([] { return gReleasedOn.load() != nullptr; }));
        QVERIFY(gReleasedOn.load() != QThread::currentThread());
    }

    void onlyRedoSnapshotsAreFreedUpToEntryTwo()
    {
        Fixture f;
        f.add(1, 10);
        f.add(2, 10);
        // A replay of 10 ms is cheap, yet at entry 2 nothing is freed; the losses below come from
        // the undos, which give up the entries left behind as redo steps.
        QCOMPARE(f.kept(), QStringLiteral("111"));
        f.history.undo();
        QCOMPARE(f.kept(), QStringLiteral("110"));
        f.history.undo();
        QCOMPARE(f.kept(), QStringLiteral("100"));
    }

    void pinnedEntriesKeepTheirSnapshots_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("unpinned");
        QTest::addColumn<QString>("pinned");
        // Entry 2 pinned in each.
        QTest::newRow("equal to a kept one") << "rule1" << "100011" << "101011";
        QTest::newRow("inverse chain") << "inverse" << "110011" << "111011";
        QTest::newRow("cheap replay") << "cheap" << "100011" << "101011";
        QTest::newRow("undone") << "undo" << "1100" << "1110";
    }
    void pinnedEntriesKeepTheirSnapshots()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, unpinned);
        QFETCH(QString, pinned);
        // Each scenario runs once without and once with the pin, so the pin is the sole difference
        // between the two results.
        for (int keep : {0, 1}) {
            Fixture f;
            if (scenario == QLatin1String("rule1")) {
                f.add(1);
                f.addState("a", 5000, keep);
                f.addState("b");
                f.addState("c");
                f.addState("d");
            } else if (scenario == QLatin1String("inverse")) {
                f.add(1);
                f.add(2, 5000, true, keep);
                f.add(3, 5000, true);
                f.add(4, 5000, true);
                f.add(5, 5000, true);
            } else if (scenario == QLatin1String("cheap")) {
                f.add(1, 100);
                f.add(2, 100, false, keep);
                f.add(3, 100);
                f.add(4, 100);
                f.add(5, 100);
            } else {
                f.add(1);
                f.add(2, 5000, false, keep);
                f.add(3);
                f.history.undo();
                // The next undo would be ignored if the first were still rebuilding a bitmap.
                QVERIFY(LvTest::waitFor([&] { return !f.history.isReplaying(); }));
                f.history.undo();
            }
            QCOMPARE(f.kept(), keep ? pinned : unpinned);
        }
    }

    void equalSnapshotsAreRebuiltByCopying()
    {
        // 1 and 2 change the bitmap, 3, 4 and 5 only state: at entry 5, entries 2
        // and 3 hold the bitmap of entry 4 and are freed, entry 1 stays.
        Fixture f;
        f.add(10);
        f.add(20);
        f.addState("a");
        f.addState("b");
        f.addState("c");
        QCOMPARE(f.kept(), QStringLiteral("110011"));
        Recorder recorder(&f.history);
        f.history.undo();
        f.history.undo();
        f.history.undo();
        // No wait is needed before this check: the bitmaps of entries 3 and 2 are copied from an
        // equal entry, so each undo is complete on return and the client runs nothing.
        QVERIFY(!f.history.isReplaying());
        QVERIFY(f.client.runs.isEmpty());
        QCOMPARE(recorder.take(), (QStringList{"state 4 1", "changed -1 'c' red 30", "state 3 2",
                                               "changed -1 'b' red 30", "state 2 3", "changed -1 'a' red 30"}));
        QVariantMap properties;
        QCOMPARE(redLevel(f.history.previousImage(properties)), 10);
        QCOMPARE(properties.value("state").toInt(), 1);
    }

    void memoryBudget_data()
    {
        QTest::addColumn<int>("changedEntry");
        QTest::addColumn<int>("byteChange");
        QTest::addColumn<QList<int>>("freed");
        // 64 entries of 16 MiB are exactly the budget; entry 10 weighs least.
        QTest::newRow("exactly the budget") << 0 << 0 << QList<int>{10};
        QTest::newRow("one byte below") << 64 << -1 << QList<int>();
        QTest::newRow("largest first") << 40 << 1 << QList<int>{40};
    }
    void memoryBudget()
    {
        QFETCH(int, changedEntry);
        QFETCH(int, byteChange);
        QFETCH(QList<int>, freed);
        constexpr int kBytes = 16 << 20;
        // One bitmap shared by every entry, counted once per entry.
        QImage shared(2048, 2048, QImage::Format_ARGB32);
        shared.fill(Qt::white);
        QCOMPARE(shared.sizeInBytes(), qsizetype(kBytes));
        // A column of grey bytes gives an image of any byte count.
        std::vector<uchar> buffer(size_t(kBytes + 1), 0);
        const QImage odd(buffer.data(), 1, kBytes + byteChange, 1, QImage::Format_Grayscale8);
        QCOMPARE(odd.sizeInBytes(), qsizetype(kBytes + byteChange));

        HistoryManager history;
        Client client;
        client.history = &history;
        history.load(&client, shared, {});
        for (int i = 1; i <= 66; ++i) {
            // Entry 10's neighbours are the cheapest to replay (entry 1's left
            // neighbour, the loaded image, counts 0, so entry 2 is made costly).
            const qint64 time = (i == 9 || i == 11) ? 2500 : i == 2 ? 6000 : 3000;
            history.add(&client, addAction(i), i == changedEntry ? odd : shared, time, true, {}, 0);
        }
        QCOMPARE(history.currentIndex(), 66);
        QList<int> gone;
        for (int i = 0; i < history.entryCount(); ++i) {
            if (history.entry(i).image.isNull())
                gone << i;
        }
        QCOMPARE(gone, freed);
    }

    void cheapReplayLimit_data()
    {
        QTest::addColumn<int>("time");
        QTest::addColumn<QString>("kept");
        // The limit is inclusive: 1000 + 1000 = 2000 ms is still cheap enough to free entry 3,
        // while 1001 + 1000 = 2001 ms is not.
        QTest::newRow("2000 ms frees") << 1000 << "110011";
        QTest::newRow("2001 ms keeps") << 1001 << "110111";
    }
    void cheapReplayLimit()
    {
        QFETCH(int, time);
        QFETCH(QString, kept);
        // Entry 2 (1000 ms) is freed first; entry 3 then costs its own time plus 2's.
        Fixture f;
        f.add(1);
        f.add(2, 1000);
        f.add(3, time);
        f.add(4);
        f.add(5);
        QCOMPARE(f.kept(), kept);
    }

    void inverseChainNeedsAnInverseOnEveryLink()
    {
        Fixture f;
        f.add(1);
        f.add(2, 5000, true);
        f.add(3, 5000, true);
        f.add(4);
        f.add(5, 5000, true);
        f.add(6, 5000, true);
        // Entry 2 is rebuilt from 3 by its inverse; 3 stays, since 4 has none.
        QCOMPARE(f.kept(), QStringLiteral("1101111"));
        // This makes entry 6 the previous one, so 5 is no longer needed at once and can be rebuilt
        // from 6 by the inverse of action 6.
        f.add(7, 5000, true);
        // The chain down from 6 frees 5 and stops at 4.
        QCOMPARE(f.kept(), QStringLiteral("11011011"));
    }
};

LV_TEST_CLASS(TstHistory)
#include "tst_history.moc"
