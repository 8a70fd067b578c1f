/*
 * Checks ActionProperty as a plain value: an action with a parameter map, a name, a history flag
 * and times. Each test builds its own objects, changes them through the setters and reads them
 * back, so no editor is needed. Together they pin down what survives clearing, copying, storing as
 * an undo pair and a trip through QVariant.
 */
#include "LvTest.h"

#include "ActionProperty.h"

#include <QDateTime>

class TstActionProperty : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nullnessFollowsTheAction()
    {
        ActionProperty p;
        QVERIFY(p.isNull());
        p.setAction("");
        QVERIFY(!p.isNull());
        p.set("k", 1);
        p.clear();
        QVERIFY(!p.isNull());
        QVERIFY(p.parameters().isEmpty());
        QCOMPARE(p.action(), QString(""));
    }

    void parameterAccess()
    {
        ActionProperty p("a", "name", {{"x", 1}, {"y", 2}});
        const ActionProperty &cp = p;
        // Reading through the const reference leaves the map alone, while the same operator on the
        // mutable object inserts the key with an invalid QVariant; that is why "created" reappears
        // in the merged map below.
        QVERIFY(!cp["missing"].isValid());
        QVERIFY(!p.contains("missing"));
        QVERIFY(!p["created"].isValid());
        QVERIFY(p.contains("created"));
        // A stored invalid value wins over the default.
        QVERIFY(!p.value("created", 7).isValid());
        QCOMPARE(p.value("absent", 7), QVariant(7));
        p.mergeParameters({{"y", 20}, {"z", 30}});
        QCOMPARE(p.parameters(), (QVariantMap{{"x", 1}, {"y", 20}, {"z", 30}, {"created", QVariant()}}));
        p.remove("x");
        p["z"] = 31;
        QCOMPARE(p.value("z"), QVariant(31));
        QVERIFY(!p.contains("x"));
    }

    void undoPairKeepsOnlyActionAndParameters()
    {
        ActionProperty p("rotate", {{"angle", 90}});
        QVERIFY(p.undoProperty().isNull());
        QVERIFY(p.undoProperty().parameters().isEmpty());
        ActionProperty inverse("rotate", "Rotate", {{"angle", -90}});
        // Flag and time are set here so that their absence after the round trip shows they were
        // dropped, not merely never set.
        inverse.setFromHistory(true);
        inverse.setTime(55);
        p.setUndoProperty(inverse);
        const ActionProperty u = p.undoProperty();
        QCOMPARE(u.action(), QString("rotate"));
        QCOMPARE(u.parameters(), (QVariantMap{{"angle", -90}}));
        QVERIFY(u.actionName().isNull());
        QVERIFY(!u.fromHistory());
        QCOMPARE(u.time(), 0);
    }

    void copiesKeepFlagAndTimesAndTravelInVariants()
    {
        ActionProperty p("a", {{"k", 1}});
        p.setFromHistory(true);
        p.setTime(42);
        const qint64 start = p.startTime();
        ActionProperty copy = p;
        copy.set("k", 2);
        QCOMPARE(p.value("k"), QVariant(1));
        QVERIFY(copy.fromHistory());
        QCOMPARE(copy.time(), 42);
        QVERIFY(copy.elapsedTime() >= 0);
        // The two clock readings may happen in either order, so the extra 1 allows for a
        // millisecond passing between them.
        QVERIFY(copy.elapsedTime() <= QDateTime::currentMSecsSinceEpoch() - start + 1);
        ActionProperty::registerMetaType();
        const QVariant v = QVariant::fromValue(copy);
        QCOMPARE(QMetaType::typeName(v.userType()), "ActionProperty");
        QCOMPARE(v.value<ActionProperty>().value("k"), QVariant(2));
    }

    void elapsedTimeWithoutStart()
    {
        ActionProperty p;
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        // Without a start the time counts from zero, giving at least the whole epoch time.
        QVERIFY(p.elapsedTime() >= before);
    }
};

LV_TEST_CLASS(TstActionProperty)
#include "tst_actionproperty.moc"
