/*
 * Checks how ProgressHelper divides an overall integer range among weighted stages, and how
 * ProgressCount resets its steps. Stages are added first, analyze() then turns their weights into
 * ranges, and range() looks one up by name or by name and index. Adding stages or setting a new
 * overall range has no effect on the ranges until the next analyze(), while remove() can redo the
 * division itself.
 */
#include "LvTest.h"

#include "ProgressUtil.h"

using ProgressUtil::ProgressData;
using ProgressUtil::ProgressHelper;

namespace {

using Range = QPair<double, double>;

} // namespace

class TstProgressUtil : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Stages of given weights over a range, and the range each one gets.
    void rangesOfWeightedStages_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QList<double>>("weights");
        QTest::addColumn<QList<int>>("bounds"); // start and end of each stage
        QTest::newRow("10 + 10 over 0-100") << 0 << 100 << QList<double>{10, 10} << QList<int>{0, 50, 50, 100};
        // Bounds are cut down to whole numbers: the middle of 10 to 15 is 12.5 and becomes 12. A
        // stage starts at the bound where the one before it ended, so no gap appears.
        QTest::newRow("10 + 10 over 10-15") << 10 << 15 << QList<double>{10, 10} << QList<int>{10, 12, 12, 15};
        QTest::newRow("1, 1, 2 over 0-100") << 0 << 100 << QList<double>{1, 1, 2}
                                            << QList<int>{0, 25, 25, 50, 50, 100};
        QTest::newRow("one stage over 40-60") << 40 << 60 << QList<double>{3} << QList<int>{40, 60};
        // 6.67 becomes 6 and not 7, which tells cutting from rounding. The last stage still ends
        // exactly at 10.
        QTest::newRow("thirds of 0-10") << 0 << 10 << QList<double>{1, 1, 1} << QList<int>{0, 3, 3, 6, 6, 10};
    }
    void rangesOfWeightedStages()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QList<double>, weights);
        QFETCH(QList<int>, bounds);
        ProgressHelper helper(start, end);
        QList<ProgressData> stages;
        for (int i = 0; i < weights.size(); ++i)
            stages.append(ProgressData(QByteArray("stage").append(char('a' + i)).constData(), weights[i]));
        helper.analyze(stages);
        for (int i = 0; i < weights.size(); ++i) {
            const QByteArray name = QByteArray("stage").append(char('a' + i));
            // Asking for a range also makes that stage the current one, which the next check
            // relies on.
            QCOMPARE(helper.range(name.constData()), Range(bounds[2 * i], bounds[2 * i + 1]));
            QCOMPARE(helper.currentStage(), QString::fromLatin1(name));
        }
    }

    void removingAStageGivesItsShareToTheFollowingOnes()
    {
        ProgressHelper helper(0, 100);
        helper.add("first", 1);
        helper.add("second", 1);
        helper.add("third", 2);
        helper.analyze();
        // The weights 1, 1, 2 first give 0-25, 25-50 and 50-100. Only the stages after the removed
        // one are divided anew, so "first" keeps 0-25, where a full division over weights 1 and 2
        // would give it 0-33. Progress already reported for it stays valid.
        helper.remove("second", true);
        QCOMPARE(helper.range("first"), Range(0, 25));
        QCOMPARE(helper.range("third"), Range(25, 100));
        // The removed stage's range stays as it was computed.
        QCOMPARE(helper.range("second"), Range(25, 50));
        QCOMPARE(helper.stageCount(), 2);

        // Without re-analysis only the list changes.
        ProgressHelper kept(0, 100);
        kept.add("a", 1);
        kept.add("b", 1);
        kept.analyze();
        kept.remove("a", false);
        QCOMPARE(kept.range("b"), Range(50, 100));
        QCOMPARE(kept.stageCount(), 1);
    }

    void removingTheLastOrAnAbsentStageChangesNoRange()
    {
        ProgressHelper helper(0, 100);
        helper.add("a", 1);
        helper.add("b", 3);
        helper.analyze();
        helper.remove("missing", true);
        QCOMPARE(helper.stageCount(), 2);
        // No stage follows "b" to take over its share, so "a" is not stretched to 100.
        helper.remove("b", true);
        QCOMPARE(helper.range("a"), Range(0, 25));
        QCOMPARE(helper.range("b"), Range(25, 100));
    }

    void evenAndPowerStages()
    {
        ProgressHelper even(0, 90);
        // The three stages are equal and alone in the list, so each gets 90 / 3 = 30 whatever the
        // weight. Their names are the given name followed by the index, as "align2" below shows.
        even.addEven("align", 3, 100);
        even.analyze();
        QCOMPARE(even.range("align", 0), Range(0, 30));
        QCOMPARE(even.range("align", 1), Range(30, 60));
        QCOMPARE(even.range("align", 2), Range(60, 90));
        QCOMPARE(even.currentStage(), QStringLiteral("align2"));

        // 10, 20, 40 over 0..70; and 40, 20, 10.
        ProgressHelper up(0, 70);
        // Each weight is double the one before. The weights add up to 70, the length of the range,
        // so every stage's span equals its weight. A negative base gives the same weights in
        // reverse order.
        up.addPower("laplacian", 3, 10);
        up.analyze();
        QCOMPARE(up.range("laplacian", 0), Range(0, 10));
        QCOMPARE(up.range("laplacian", 1), Range(10, 30));
        QCOMPARE(up.range("laplacian", 2), Range(30, 70));
        ProgressHelper down(0, 70);
        down.addPower("level", 3, -10);
        down.analyze();
        QCOMPARE(down.range("level", 0), Range(0, 40));
        QCOMPARE(down.range("level", 1), Range(40, 60));
        QCOMPARE(down.range("level", 2), Range(60, 70));
    }

    void stagesWithoutARange()
    {
        ProgressHelper helper(0, 100);
        helper.add("scale", 10);
        // A stage that is listed but not yet analyzed yields an empty range and does not become
        // the current one.
        QCOMPARE(helper.range("scale"), Range(0, 0));
        QVERIFY(helper.currentStage().isEmpty());
        helper.analyze();
        QCOMPARE(helper.range("scale"), Range(0, 100));
        // With an index the lookup is for a numbered stage, which add() did not create.
        QCOMPARE(helper.range("scale", 0), Range(0, 0));

        // All-zero weights leave the ranges as they were.
        helper.clear();
        // clear() empties the list but keeps the ranges already computed. With a total weight of
        // zero there is nothing to divide by, so "scale" still has 0-100 from before, and
        // "sharper", which never had a range, gives 0-0.
        helper.add("scale", 0);
        helper.add("sharper", 0);
        helper.analyze();
        QCOMPARE(helper.range("scale"), Range(0, 100));
        QCOMPARE(helper.range("sharper"), Range(0, 0));

        // A new overall range takes effect at the next analysis.
        ProgressHelper moved(0, 100);
        moved.add("one", 1);
        moved.analyze();
        moved.setProgress(50, 60);
        QCOMPARE(moved.range("one"), Range(0, 100));
        moved.analyze();
        QCOMPARE(moved.range("one"), Range(50, 60));
        moved.debugTime();
    }

    void progressCount()
    {
        ProgressUtil::ProgressCount count(20, 80);
        QCOMPARE(count.value, 20);
        // A new count begins with 100 steps, not with the span 80 - 20 = 60; only setRange derives
        // the steps from its bounds, 45 - 30 = 15.
        QCOMPARE(count.steps, 100);
        // A step other than zero is needed to show that setRange starts the counting again.
        count.step = 7;
        count.setRange(30, 45);
        QCOMPARE(count.steps, 15);
        QCOMPARE(count.step, 0);
    }
};

LV_TEST_CLASS(TstProgressUtil)
#include "tst_progressutil.moc"
