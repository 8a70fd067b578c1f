#include "LvTest.h"

#include "FullScreenAnimator.h"

#include <QPropertyAnimation>
#include <QSignalSpy>

#include <algorithm>

namespace {

QPropertyAnimation *animationOf(const FullScreenAnimator &animator)
{
    return animator.findChild<QPropertyAnimation *>();
}

} // namespace

class TstFullScreenAnimator : public QObject
{
    Q_OBJECT

    // A bottom bar, a left panel and a widget that never moves, in a 1000 x 700 host.
    struct Panels
    {
        QWidget host;
        QWidget *bottom = new QWidget(&host);
        QWidget *left = new QWidget(&host);
        QWidget *still = new QWidget(&host);
        FullScreenAnimator animator{&host};
        Panels()
        {
            host.resize(1000, 700);
            animator.addTarget(bottom, 0, 1);
            animator.addTarget(left, -1, 0);
            animator.addTarget(still, 0, 0);
        }
        void place()
        {
            animator.setTargetGeometry(bottom, QRect(0, 600, 1000, 100));
            animator.setTargetGeometry(left, QRect(0, 0, 200, 600));
            animator.setTargetGeometry(still, QRect(300, 300, 50, 50));
        }
    };

private Q_SLOTS:
    // A new animator is hidden: a target is put off its place by its size plus 2.
    void startsHidden()
    {
        Panels p;
        QSignalSpy placed(&p.animator, &FullScreenAnimator::targetGeometryChanged);
        p.bottom->setGeometry(5, 5, 10, 10);
        p.animator.addTarget(new QWidget(&p.host), 1, 0); // no place yet: not moved
        p.animator.setPosition(1.0);
        QCOMPARE(p.bottom->geometry(), QRect(5, 5, 10, 10));
        p.place();
        QVERIFY(!p.animator.visible());
        QCOMPARE(p.animator.position(), 1.0);
        QCOMPARE(p.bottom->geometry(), QRect(0, 702, 1000, 100));
        QCOMPARE(p.left->geometry(), QRect(-202, 0, 200, 600));
        QCOMPARE(p.still->geometry(), QRect(300, 300, 50, 50));
        QCOMPARE(p.animator.targetGeometry(p.left), QRect(0, 0, 200, 600));
        QCOMPARE(p.animator.targetGeometry(&p.host), QRect());
        QCOMPARE(placed.size(), 3);
        QCOMPARE(placed.first().at(1).toRect(), QRect(0, 702, 1000, 100));

        p.animator.setPosition(0.5);
        QCOMPARE(p.bottom->geometry(), QRect(0, 651, 1000, 100));
        QCOMPARE(p.left->geometry(), QRect(-101, 0, 200, 600));
        QCOMPARE(p.still->geometry(), QRect(300, 300, 50, 50));
    }

    // Without animation the targets jump and both signals come at once; asking for
    // the state asked for last does nothing, also while the slide to it runs.
    void immediateAndRepeatedRequests()
    {
        Panels p;
        p.place();
        QSignalSpy changed(&p.animator, &FullScreenAnimator::visibilityChanged);
        p.animator.setVisible(true, false);
        QCOMPARE(p.bottom->geometry(), QRect(0, 600, 1000, 100));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0), QList<QVariant>({true, true}));
        QCOMPARE(changed.at(1), QList<QVariant>({true, false}));
        p.animator.setVisible(true, false);
        QCOMPARE(changed.size(), 2);

        p.animator.setVisible(false);
        QVERIFY(!p.animator.visible());
        QCOMPARE(changed.size(), 3);
        QCOMPARE(changed.at(2), QList<QVariant>({false, true}));
        QTest::qWait(100);
        const double midway = p.animator.position();
        p.animator.setVisible(false);
        QCOMPARE(changed.size(), 3);
        QCOMPARE(animationOf(p.animator)->startValue().toDouble(), 0.0);
        QVERIFY(changed.wait(2000));
        QCOMPARE(changed.at(3), QList<QVariant>({false, false}));
        QVERIFY(midway > 0.0 && midway < 1.0);
        QCOMPARE(p.animator.position(), 1.0);
        QCOMPARE(p.bottom->geometry(), QRect(0, 702, 1000, 100));
    }

    // A show asked for in the middle of a hide starts where the hide stood and runs
    // the show curve to 0; the interrupted hide reports no end.
    void reversalFromHalfway()
    {
        Panels p;
        p.place();
        p.animator.setAnimationStyle(QEasingCurve::Linear, QEasingCurve::Linear);
        p.animator.setVisible(true, false);
        QSignalSpy changed(&p.animator, &FullScreenAnimator::visibilityChanged);
        p.animator.setVisible(false);
        QVERIFY(LvTest::waitFor([&] { return p.animator.position() >= 0.4; }));
        p.animator.toggleVisible();
        const double from = p.animator.position();
        QVERIFY(p.animator.visible());
        QPropertyAnimation *animation = animationOf(p.animator);
        QCOMPARE(animation->startValue().toDouble(), from);
        QCOMPARE(animation->endValue().toDouble(), 0.0);
        QCOMPARE(animation->duration(), 500);
        QVERIFY(LvTest::waitFor([&] { return changed.size() == 3; }));
        QCOMPARE(changed.at(0), QList<QVariant>({false, true}));
        QCOMPARE(changed.at(1), QList<QVariant>({true, true}));
        QCOMPARE(changed.at(2), QList<QVariant>({true, false}));
        QCOMPARE(p.animator.position(), 0.0);
        QCOMPARE(p.left->geometry(), QRect(0, 0, 200, 600));
    }

    // With the back curves a showing panel overshoots its place and settles; a hiding
    // one first moves further in.
    void backCurvesOvershoot()
    {
        Panels p;
        p.place();
        p.animator.setAnimationStyle(QEasingCurve::OutBack, QEasingCurve::InBack);
        QList<double> positions;
        connect(&p.animator, &FullScreenAnimator::targetGeometryChanged, &p.animator,
                [&](QWidget *widget) {
                    if (widget == p.left)
                        positions << p.animator.position();
                });
        QSignalSpy changed(&p.animator, &FullScreenAnimator::visibilityChanged);
        p.animator.setVisible(true);
        QVERIFY(LvTest::waitFor([&] { return changed.size() == 2; }));
        QVERIFY(*std::min_element(positions.begin(), positions.end()) < 0.0);
        QCOMPARE(positions.last(), 0.0);
        positions.clear();
        p.animator.setVisible(false);
        QVERIFY(LvTest::waitFor([&] { return changed.size() == 4; }));
        QVERIFY(*std::min_element(positions.begin(), positions.end()) < 0.0);
        QCOMPARE(positions.last(), 1.0);
    }
};

LV_TEST_CLASS(TstFullScreenAnimator)
#include "tst_fullscreenanimator.moc"
