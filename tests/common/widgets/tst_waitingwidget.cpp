#include "LvTest.h"

#include "CoIconButton.h"
#include "CoWaitingWidget.h"
#include "WidgetTestUtil.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

QList<bool> flags(const QSignalSpy &spy)
{
    return WidgetTestUtil::firstArgs<bool>(spy);
}

} // namespace

// Delays are short (tens of milliseconds); the tests wait for what the timers do
// and check the order of events, never how long they took.
class TstWaitingWidget : public QObject
{
    Q_OBJECT

    QWidget *mParent = nullptr;
    CoWaitingWidget *mOverlay = nullptr;

private Q_SLOTS:
    void init()
    {
        mParent = new QWidget;
        mParent->resize(300, 200);
        mOverlay = new CoWaitingWidget(mParent);
        mParent->show();
        QVERIFY(QTest::qWaitForWindowExposed(mParent));
    }
    void cleanup()
    {
        delete mParent;
    }

    // Until the delay passes, the parent is left as it is; then it shows through a
    // light veil under the spinner.
    void veilsTheParent()
    {
        QPalette black = mParent->palette();
        black.setColor(QPalette::Window, Qt::black);
        mParent->setPalette(black);
        mParent->setAutoFillBackground(true);
        mOverlay->showWaiting(false, 60);
        QCOMPARE(mParent->grab().toImage().pixelColor(5, 5), QColor(Qt::black));
        QVERIFY(LvTest::waitFor([&] { return mOverlay->isSpinnerVisible(); }));
        const QColor veiled = mParent->grab().toImage().pixelColor(5, 5);
        QVERIFY2(veiled.red() > 100 && veiled.red() < 160 && veiled.red() == veiled.blue(), qPrintable(veiled.name()));
        mOverlay->hideWaiting();
    }

    void hideBeforeDelayShowsNoSpinner()
    {
        QSignalSpy visible(mOverlay, &CoWaitingWidget::visibilityChanged);
        QCOMPARE(mOverlay->showWaiting(false, 200), 1);
        QVERIFY(mOverlay->isVisible());
        QCOMPARE(mOverlay->size(), mParent->size());
        QVERIFY(!mOverlay->isSpinnerVisible());
        mOverlay->hideWaiting();
        QVERIFY(mOverlay->isHidden());
        QCOMPARE(flags(visible), (QList<bool>{true, false}));
        QTest::qWait(250);
        QVERIFY(!mOverlay->isSpinnerVisible());
    }

    // Once the spinner is up, a quick hide is put off by the delay once more.
    void spinnerHideIsDeferred()
    {
        QSignalSpy visible(mOverlay, &CoWaitingWidget::visibilityChanged);
        mOverlay->showWaiting(false, 300);
        QVERIFY(LvTest::waitFor([&] { return mOverlay->isSpinnerVisible(); }));
        mOverlay->hideWaiting();
        QVERIFY(!mOverlay->isActive());
        QVERIFY(mOverlay->isVisible());
        QCOMPARE(flags(visible), (QList<bool>{true}));
        QVERIFY(LvTest::waitFor([&] { return mOverlay->isHidden(); }));
        QCOMPARE(flags(visible), (QList<bool>{true, false}));
        QVERIFY(!mOverlay->isSpinnerVisible());
    }

    void showDuringDeferredHideStartsOver()
    {
        mOverlay->showWaiting(false, 300);
        QVERIFY(LvTest::waitFor([&] { return mOverlay->isSpinnerVisible(); }));
        mOverlay->hideWaiting();
        QVERIFY(mOverlay->isVisible());
        mOverlay->showWaiting(false, 60);
        QVERIFY(mOverlay->isActive());
        QVERIFY(!mOverlay->isSpinnerVisible());
        QVERIFY(LvTest::waitFor([&] { return mOverlay->isSpinnerVisible(); }));
        QVERIFY(mOverlay->isVisible());
    }

    void nesting()
    {
        QSignalSpy visible(mOverlay, &CoWaitingWidget::visibilityChanged);
        QCOMPARE(mOverlay->showWaiting(true, 0), 1);
        QCOMPARE(mOverlay->showWaiting(true, 0), 2);
        mOverlay->showWaitingIfInvisible();
        QCOMPARE(mOverlay->nestingCount(), 2);
        mOverlay->hideWaiting();
        QVERIFY(mOverlay->isActive());
        QVERIFY(mOverlay->isVisible());
        mOverlay->hideWaiting();
        QVERIFY(mOverlay->isHidden());
        mOverlay->hideWaitingIfVisible();
        QCOMPARE(mOverlay->nestingCount(), 0);
        QCOMPARE(flags(visible), (QList<bool>{true, false}));
    }

    // An unmatched hide must not push the count below zero, or no later show
    // would ever appear.
    void unmatchedHideIsHarmless()
    {
        mOverlay->hideWaiting();
        mOverlay->hideWaiting();
        QCOMPARE(mOverlay->nestingCount(), 0);
        QCOMPARE(mOverlay->showWaiting(true, 0), 1);
        QVERIFY(mOverlay->isVisible());
        mOverlay->hideWaiting();
        QVERIFY(mOverlay->isHidden());
    }

    void progressAfterDelay()
    {
        mOverlay->showWaiting(true, 80);
        mOverlay->setProgress(10);
        QVERIFY(!mOverlay->isProgressVisible());
        QVERIFY(LvTest::waitFor([&] { return mOverlay->isProgressVisible(); }));
        mOverlay->hideWaiting();
        QVERIFY(!mOverlay->isProgressVisible());

        // Only values strictly between 0 and the threshold bring the bar up.
        mOverlay->showWaiting(true, 40);
        mOverlay->setProgress(90);
        QTest::qWait(100);
        QVERIFY(!mOverlay->isProgressVisible());
        mOverlay->setProgress(20);
        QVERIFY(mOverlay->isProgressVisible());
        QCOMPARE(mOverlay->findChild<QProgressBar *>()->value(), 20);
        mOverlay->hideWaiting();

        // Without a delay the bar comes up with the first value in range.
        mOverlay->showWaiting(true, 0);
        mOverlay->setProgress(0);
        QVERIFY(!mOverlay->isProgressVisible());
        mOverlay->setProgress(5);
        QVERIFY(mOverlay->isProgressVisible());
        mOverlay->hideWaiting();
    }

    void cancelButton()
    {
        QSignalSpy cancel(mOverlay, &CoWaitingWidget::cancelRequested);
        mOverlay->showWaiting(true, 0);
        auto *close = mOverlay->findChild<CoIconButton *>("close");
        QVERIFY(close->isHidden());
        mOverlay->setCancelable(true);
        mOverlay->setProgress(30);
        QVERIFY(close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton, Qt::NoModifier, close->rect().center());
        QCOMPARE(cancel.count(), 1);
        QVERIFY(close->isHidden());
        QVERIFY(mOverlay->isVisible());
        mOverlay->hideWaiting();
    }

    void followsParentAndBlocksIt()
    {
        auto *edit = new QLineEdit(mParent);
        edit->setGeometry(10, 10, 100, 24);
        edit->show();
        mOverlay->showWaiting(true, 0);
        mParent->resize(420, 260);
        QCOMPARE(mOverlay->size(), QSize(420, 260));
        QCOMPARE(mParent->childAt(20, 20), static_cast<QWidget *>(mOverlay));
        QCOMPARE(mParent->childAt(20, 20)->cursor().shape(), Qt::WaitCursor);
        // Keys pass on to the parent.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(mOverlay, &key);
        QVERIFY(!key.isAccepted());
        mOverlay->hideWaiting();
    }

    void focusReturns()
    {
        auto *edit = new QLineEdit(mParent);
        edit->show();
        mParent->activateWindow();
        edit->setFocus();
        QVERIFY(LvTest::waitFor([&] { return edit->hasFocus(); }));
        mOverlay->setFocusEnabled(true);
        mOverlay->showWaiting(true, 0);
        QVERIFY(LvTest::waitFor([&] { return mOverlay->hasFocus(); }));
        mOverlay->hideWaiting();
        QVERIFY(LvTest::waitFor([&] { return edit->hasFocus(); }));

        // A focus widget destroyed meanwhile is forgotten.
        mOverlay->showWaiting(true, 0);
        auto *other = new QLineEdit(mParent);
        delete edit;
        mOverlay->hideWaiting();
        QVERIFY(other);
    }

    void spinnerPaints()
    {
        mOverlay->setBackground(QBrush(QColor(0, 0, 255)));
        mOverlay->showWaiting(false, 30);
        QVERIFY(LvTest::waitFor([&] { return mOverlay->isSpinnerVisible(); }));
        QVERIFY(LvTest::waitFor([&] { return mOverlay->spinnerStep() > 0; }));
        QImage image(mOverlay->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        mOverlay->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(image.pixel(2, 2), qRgb(0, 0, 255));
        // Twelve grey dots on a circle of radius 32 around the centre.
        int grey = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                grey += (qRed(p) == qGreen(p) && qRed(p) >= 120) ? 1 : 0;
            }
        QVERIFY2(grey > 12 * 9, qPrintable(QString::number(grey)));
        mOverlay->hideWaiting();
    }

    // What waits for the work to end: at once without work; with work, neither
    // before its end nor inside the hide, but after every listener of the hide (the
    // work's result taken in) has run; and not while the spinner is still shown
    // after a quick end.
    void anActionWaitsForTheWorksEnd()
    {
        QStringList log;
        QObject owner;
        mOverlay->runWhenIdle(&owner, [&] { log << "at once"; });
        QCOMPARE(log, QStringList{"at once"});
        connect(mOverlay, &CoWaitingWidget::visibilityChanged, &owner, [&](bool visible) {
            if (!visible)
                log << "result in";
        });
        log.clear();
        mOverlay->showWaiting(true, 0);
        mOverlay->runWhenIdle(&owner, [&] { log << "after"; });
        QTest::qWait(30);
        QCOMPARE(log, QStringList());
        mOverlay->hideWaiting();
        QCOMPARE(log, QStringList{"result in"});
        QVERIFY(LvTest::waitFor([&] { return log.size() == 2; }));
        QCOMPARE(log, (QStringList{"result in", "after"}));

        log.clear();
        mOverlay->showWaiting(false, 300);
        QVERIFY(LvTest::waitFor([&] { return mOverlay->isSpinnerVisible(); }));
        mOverlay->hideWaiting();
        QVERIFY(!mOverlay->isActive());
        QVERIFY(mOverlay->isVisible());
        mOverlay->runWhenIdle(&owner, [&] { log << (mOverlay->isHidden() ? "once hidden" : "while shown"); });
        QCOMPARE(log, QStringList());
        QVERIFY(LvTest::waitFor([&] { return log.size() == 2; }));
        QCOMPARE(log, (QStringList{"result in", "once hidden"}));
    }

    // One action waits for each owner, in the order they came: a later one of the
    // same owner takes the place of the first, one run at once drops it, and it
    // goes with its owner or when dropped.
    void oneActionWaitsForEachOwner()
    {
        QStringList log;
        QObject first;
        QObject second;
        auto *third = new QObject;
        QObject fourth;
        mOverlay->showWaiting(true, 0);
        mOverlay->runWhenIdle(&first, [&] { log << "first, replaced"; });
        mOverlay->runWhenIdle(&second, [&] { log << "second"; });
        mOverlay->runWhenIdle(third, [&] { log << "third, gone"; });
        mOverlay->runWhenIdle(&fourth, [&] { log << "fourth, dropped"; });
        mOverlay->runWhenIdle(&first, [&] { log << "first"; });
        delete third;
        mOverlay->dropWhenIdle(&fourth);
        mOverlay->hideWaiting();
        QVERIFY(LvTest::waitFor([&] { return log.size() >= 2; }));
        QTest::qWait(30);
        QCOMPARE(log, (QStringList{"second", "first"}));

        // The owner's own request after the end and before the wait is over.
        log.clear();
        mOverlay->showWaiting(true, 0);
        mOverlay->runWhenIdle(&first, [&] { log << "waited"; });
        mOverlay->hideWaiting();
        mOverlay->runWhenIdle(&first, [&] { log << "now"; });
        QTest::qWait(30);
        QCOMPARE(log, QStringList{"now"});
    }

    // Work that starts at the end of the last (the next step of the same command,
    // or what an action that ran starts) is waited for in turn.
    void workThatFollowsIsWaitedFor()
    {
        QStringList log;
        QObject owner;
        QObject other;
        bool nextStep = true;
        connect(mOverlay, &CoWaitingWidget::visibilityChanged, &owner, [&](bool visible) {
            if (!visible && nextStep) {
                nextStep = false;
                mOverlay->showWaiting(true, 0);
            }
        });
        mOverlay->showWaiting(true, 0);
        mOverlay->runWhenIdle(&owner, [&] {
            log << "first";
            mOverlay->showWaiting(true, 0);
        });
        mOverlay->runWhenIdle(&other, [&] { log << "second"; });
        mOverlay->hideWaiting();
        QTest::qWait(30);
        QCOMPARE(log, QStringList());
        QVERIFY(mOverlay->isActive());
        mOverlay->hideWaiting();
        QVERIFY(LvTest::waitFor([&] { return !log.isEmpty(); }));
        QTest::qWait(30);
        QCOMPARE(log, QStringList{"first"});
        mOverlay->hideWaiting();
        QVERIFY(LvTest::waitFor([&] { return log.size() == 2; }));
        QCOMPARE(log, (QStringList{"first", "second"}));
    }
};

LV_TEST_CLASS(TstWaitingWidget)
#include "tst_waitingwidget.moc"
