// The mask history: which entries stay plain, undo, undo all and redo giving back
// the pairs byte for byte, redo emptied by a new step, and a decompression that
// fails leaving the caller's pair as it was.
#include "CutoutFixture.h"

#include "CutoutHistory.h"

using namespace CutoutFixture;

namespace {

// Pair k: hard mask filled with k, feathered with 255 - k (each distinct).
CutoutHistory::ImagePair historyPair(int k, const QSize &size = QSize(33, 7))
{
    // With the two members summing to 255, pair 1 is 1/254 and pair 4 is 4/251, so a wrong step, a
    // mixed-up pair or swapped members all fail the byte comparison.
    return qMakePair(filledMask(size, uchar(k)), filledMask(size, uchar(255 - k)));
}

bool samePair(const CutoutHistory::ImagePair &a, const CutoutHistory::ImagePair &b)
{
    return sameBytes(a.first, b.first) && sameBytes(a.second, b.second);
}

// One letter per entry in list order, p for plain and c for compressed, so a test can compare the
// storage of a whole list in one string.
QString plainPattern(const QList<CutoutHistory::HistoryEntry> &list)
{
    QString pattern;
    for (const CutoutHistory::HistoryEntry &entry : list)
        pattern += entry.compressed ? QLatin1Char('c') : QLatin1Char('p');
    return pattern;
}

} // namespace

class TstCutoutHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first and last entries stay plain and those between them are compressed: with 3 adds the
    // second entry is compressed once the third makes it an inner one, giving "pcp". One or two
    // entries are ends only.
    void plainEnds_data()
    {
        QTest::addColumn<int>("adds");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("1") << 1 << "p";
        QTest::newRow("2") << 2 << "pp";
        QTest::newRow("3") << 3 << "pcp";
        QTest::newRow("5") << 5 << "pcccp";
    }
    void plainEnds()
    {
        QFETCH(int, adds);
        QFETCH(QString, pattern);
        CutoutHistory history;
        for (int k = 0; k < adds; ++k)
            history.add(historyPair(k + 1));
        QCOMPARE(plainPattern(history.undoList()), pattern);
        QVERIFY(samePair(history.firstImagePair(), historyPair(1)));
        QVERIFY(samePair(history.lastImagePair(), historyPair(adds)));
    }

    // The caller's pair is the current state and is not in the undo list. A step hands back a
    // stored pair and files the caller's old one on the other side, so 4 adds plus a current pair
    // 5 make five states to walk through.
    void undoAndRedoGiveBackThePairs()
    {
        CutoutHistory history;
        for (int k = 1; k <= 4; ++k)
            history.add(historyPair(k));
        CutoutHistory::ImagePair pair = historyPair(5);
        QVERIFY(history.undo(pair));
        QVERIFY(samePair(pair, historyPair(4)));
        QVERIFY(history.undo(pair));
        QVERIFY(samePair(pair, historyPair(3)));
        // Undo holds pairs 1 and 2 here. Pair 2 was compressed while it was an inner entry and is
        // plain again now that it is the last one. Redo holds 5 and 4, and has no plain ends.
        QCOMPARE(plainPattern(history.undoList()), QStringLiteral("pp"));
        QCOMPARE(plainPattern(history.redoList()), QStringLiteral("cc"));
        QVERIFY(history.redo(pair));
        QVERIFY(samePair(pair, historyPair(4)));
        QVERIFY(history.redo(pair));
        QVERIFY(samePair(pair, historyPair(5)));
        QCOMPARE(history.redoCount(), 0);
        QVERIFY(!history.redo(pair));
        QCOMPARE(plainPattern(history.undoList()), QStringLiteral("pccp"));
        // Every stored state walks back in order.
        for (int k = 4; k >= 1; --k) {
            QVERIFY(history.undo(pair));
            QVERIFY2(samePair(pair, historyPair(k)), qPrintable(QString::number(k)));
        }
        // With nothing left to undo, the step returns false and the pair stays at the oldest
        // state.
        QVERIFY(!history.undo(pair));
        QVERIFY(samePair(pair, historyPair(1)));
    }

    // Going straight to pair 1 must still file the states passed on the way, 2, 3 and 4, and the
    // caller's pair 5. That makes the 4 redo steps, which then come back in the order 2, 3, 4, 5.
    void undoAllAndBack()
    {
        CutoutHistory history;
        for (int k = 1; k <= 4; ++k)
            history.add(historyPair(k));
        CutoutHistory::ImagePair pair = historyPair(5);
        QVERIFY(history.undoAll(pair));
        QVERIFY(samePair(pair, historyPair(1)));
        QCOMPARE(history.undoCount(), 0);
        QCOMPARE(history.redoCount(), 4);
        for (int k = 2; k <= 5; ++k) {
            QVERIFY(history.redo(pair));
            QVERIFY2(samePair(pair, historyPair(k)), qPrintable(QString::number(k)));
        }
        QCOMPARE(history.undoCount(), 4);
    }

    void addAfterUndoEmptiesRedo()
    {
        CutoutHistory history;
        history.add(historyPair(1));
        history.add(historyPair(2));
        CutoutHistory::ImagePair pair = historyPair(3);
        QVERIFY(history.undo(pair));
        QCOMPARE(history.redoCount(), 1);
        // Undo holds pair 1 and redo pair 3 at this point. Adding makes a new branch, so pair 3 is
        // dropped and undo grows to 2 entries.
        history.add(pair);
        QCOMPARE(history.redoCount(), 0);
        QCOMPARE(history.undoCount(), 2);
    }

    void emptyHistory()
    {
        CutoutHistory history;
        QVERIFY(history.firstImagePair().first.isNull() && history.firstImagePair().second.isNull());
        QVERIFY(history.lastImagePair().first.isNull() && history.lastImagePair().second.isNull());
        CutoutHistory::ImagePair pair = historyPair(9);
        QVERIFY(!history.undo(pair));
        QVERIFY(!history.undoAll(pair));
        QVERIFY(!history.redo(pair));
        QVERIFY(samePair(pair, historyPair(9)));
    }

    void failedDecompressionKeepsThePair_data()
    {
        QTest::addColumn<bool>("redo");
        QTest::newRow("undo") << false;
        QTest::newRow("redo") << true;
    }
    // A step has to do its decompression before it changes the lists or the caller's pair,
    // otherwise a failure would lose a state.
    void failedDecompressionKeepsThePair()
    {
        QFETCH(bool, redo);
        CutoutHistory history;
        for (int k = 1; k <= 4; ++k)
            history.add(historyPair(k));
        CutoutHistory::ImagePair pair = historyPair(5);
        // Redo entries are compressed, so one undo puts pair 5 where the redo must decompress it.
        // In the undo row pair 4 is plain already; what needs decompressing is pair 3, which
        // becomes the new last entry.
        if (redo)
            QVERIFY(history.undo(pair));
        const CutoutHistory::ImagePair before = pair;
        const int undoCount = history.undoCount();
        const int redoCount = history.redoCount();
        // As memory running out: a buffer shorter than the image.
        history.setUncompressForTesting([](const QByteArray &data) { return qUncompress(data).left(10); });
        // The image has 33 x 7 = 231 pixels, so 10 bytes cannot fill it and the step must report
        // failure.
        QVERIFY(!(redo ? history.redo(pair) : history.undo(pair)));
        QVERIFY(samePair(pair, before));
        QCOMPARE(history.undoCount(), undoCount);
        QCOMPARE(history.redoCount(), redoCount);
        // Once memory is back the same step succeeds.
        history.setUncompressForTesting(nullptr);
        // The failed attempt left its entry usable: redo gives pair 5 and undo gives pair 4, as if
        // nothing had been tried before.
        QVERIFY(redo ? history.redo(pair) : history.undo(pair));
        QVERIFY(samePair(pair, historyPair(redo ? 5 : 4)));
    }
};

LV_TEST_CLASS(TstCutoutHistory)
#include "tst_cutouthistory.moc"
