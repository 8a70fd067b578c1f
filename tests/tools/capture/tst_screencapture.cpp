// The screen capture tool as a user drives it: its buttons, the overlays for a window
// or a dragged rectangle, the countdown, the destinations and the remembered
// settings, on displays and windows of known colours and places.
#include "LvTest.h"

#include "CaptureFixture.h"
#include "CaptureTool.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "MainWindow.h"
#include "MimeUtils.h"
#include "ScreenCaptureDialog.h"
#include "ScreenCaptureFullScreen.h"
#include "ScreenCaptureTimedDialog.h"
#include "TestModal.h"
#include "TestTabs.h"
#include "ToolMenuManager.h"
#include "ToolWindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

using namespace CaptureFixture;

namespace
{

// Builds the event by hand and delivers it synchronously, so the handler has run when this
// returns. The position is local to the widget and may lie outside it, which the region drag
// needs. The buttons argument is the state after the event: a release passes Qt::NoButton.
void sendMouse(QWidget *w, QEvent::Type type, const QPoint &p, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, p, w->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Anchored at both ends, so a name with a directory in front or a second suffix behind does not
// match.
const QRegularExpression kNamePattern(QStringLiteral("^capture-\\d{8}-\\d{6}\\.png$"));

// Each test builds its own displays, window list and tool on the stack. The fakes are declared
// before the tool, so they are destroyed after it and still stand while it closes.
class TstScreenCapture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes Qt Test skip every test of the class.
    void initTestCase() { QVERIFY(loadShellBundle()); }
    // Runs before each test and before each data row, so a target or sound setting stored by one
    // cannot reach the next.
    void init()
    {
        CoConfig::deleteCategory(QStringLiteral("ScreenCapture"));
        // Starting on another tab gives the later check for the "editor" tab its meaning: only the
        // capture can have switched to it.
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("viewer"));
    }

    void targetSetting_data()
    {
        // An invalid variant stands for a setting that was never stored; the test then writes
        // nothing at all.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("clipboard");
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("clipboard") << QVariant(QStringLiteral("clipboard")) << true;
        QTest::newRow("editor") << QVariant(QStringLiteral("editor")) << false;
        // The stored word is compared exactly. A different case counts as unknown, and unknown
        // values fall back to the editor.
        QTest::newRow("other case") << QVariant(QStringLiteral("Clipboard")) << false;
        QTest::newRow("anything") << QVariant(QStringLiteral("printer")) << false;
    }
    void targetSetting()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, clipboard);
        if (stored.isValid())
            CoConfig::setValue(QStringLiteral("ScreenCapture/Target"), stored);
        // Created only after the setting is stored, because the radio buttons are checked right
        // after construction, without showing the dialog.
        ScreenCaptureDialog dialog(nullptr);
        QCOMPARE(LvTest::child<QRadioButton>(&dialog, "clipboardRadio")->isChecked(), clipboard);
        QCOMPARE(LvTest::child<QRadioButton>(&dialog, "editorRadio")->isChecked(), !clipboard);
        QVERIFY(LvTest::child<QCheckBox>(&dialog, "soundCheck")->isChecked());
        // Both corners are inclusive, so equal corners mean a rectangle of one pixel: 0 - 0 + 1 =
        // 1 each way, which agrees with the size label below.
        QCOMPARE(LvTest::child<QLabel>(&dialog, "posLabel")->text(), QStringLiteral("0,0 ~ 0,0"));
        QCOMPARE(LvTest::child<QLabel>(&dialog, "sizeLabel")->text(), QStringLiteral("1 x 1"));
        // Nothing has been captured yet, so there is nothing to repeat.
        QVERIFY(!LvTest::child<CoIconButton>(&dialog, "repeatButton")->isEnabled());
        QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    }

    void clicksStoreTheSettings()
    {
        {
            // The inner scope destroys this dialog before the second one is built, so the second
            // can know the choices only from the configuration. The checks inside the scope show
            // that each click stores at once and does not wait for the dialog to close.
            ScreenCaptureDialog dialog(nullptr);
            dialog.show();
            QTest::mouseClick(LvTest::child<QRadioButton>(&dialog, "clipboardRadio"), Qt::LeftButton);
            QCOMPARE(CoConfig::stringValue("ScreenCapture/Target", QString()), QStringLiteral("clipboard"));
            QTest::mouseClick(LvTest::child<QCheckBox>(&dialog, "soundCheck"), Qt::LeftButton);
            // The fallback passed here is true, so a missing entry would fail the check; false
            // must really have been stored.
            QCOMPARE(CoConfig::value("ScreenCapture/Sound", true).toBool(), false);
        }
        ScreenCaptureDialog again(nullptr);
        QVERIFY(LvTest::child<QRadioButton>(&again, "clipboardRadio")->isChecked());
        QVERIFY(!LvTest::child<QCheckBox>(&again, "soundCheck")->isChecked());
        again.show();
        QTest::mouseClick(LvTest::child<QRadioButton>(&again, "editorRadio"), Qt::LeftButton);
        QCOMPARE(CoConfig::stringValue("ScreenCapture/Target", QString()), QStringLiteral("editor"));
    }

    void fullScreenToTheEditor()
    {
        // One display: its rectangle on the desktop, its scale and the colour that fills its
        // picture.
        FakeDisplays displays({ { QRect(0, 0, 640, 480), 1.0, QColor(10, 200, 30) } });
        CaptureTool tool;
        QVERIFY(tool.dialog);
        QVERIFY(tool.dialog->isVisible());
        // A place chosen by the test, so that finding the dialog there again after the shot shows
        // that hiding and showing it kept the position.
        tool.dialog->move(120, 90);
        const QPoint before = tool.dialog->pos();
        QSignalSpy captured(tool.dialog, &ScreenCaptureDialog::captured);
        tool.click("fullButton");
        // The application leaves the screen for the shot.
        QVERIFY(!tool.dialog->isVisible());
        QVERIFY(!tool.window.isVisible());
        // The shot is taken later from the event loop, so the test waits for its result. The
        // corners are inclusive: 640 x 480 from 0,0 ends at 639,479.
        QVERIFY(tool.waitForLabels(QStringLiteral("0,0 ~ 639,479")));
        QCOMPARE(tool.size(), QStringLiteral("640 x 480"));
        QVERIFY(tool.window.isVisible());
        QCOMPARE(tool.dialog->pos(), before);

        QCOMPARE(captured.size(), 1);
        // The signal carries the picture as argument 0 and its file name as argument 1. The editor
        // must receive the same name further down.
        const QString name = captured.first().at(1).toString();
        QVERIFY2(kNamePattern.match(name).hasMatch(), qPrintable(name));
        QCOMPARE(tool.window.currentTab(), QStringLiteral("editor"));
        QVERIFY(tool.editor());
        QCOMPARE(tool.editor()->calls.last(), QStringLiteral("mime:open:"));
        QCOMPARE(tool.editor()->imageName, name);
        QCOMPARE(tool.editor()->image.size(), QSize(640, 480));
        QCOMPARE(tool.editor()->image.pixel(320, 240), qRgb(10, 200, 30));
        QCOMPARE(tool.sounds.size(), 1);
        QVERIFY(tool.sounds.first().endsWith(QLatin1String("sounds/shutter.wav")));
        // A successful capture is what enables the repeat; compare the failed window capture,
        // which leaves it disabled.
        QVERIFY(tool.control<CoIconButton>("repeatButton")->isEnabled());
    }

    void toTheClipboardWithoutSound()
    {
        // Both settings must be stored before the tool is created, since the dialog takes them
        // over when it is built.
        CoConfig::setValue(QStringLiteral("ScreenCapture/Target"), QStringLiteral("clipboard"));
        CoConfig::setValue(QStringLiteral("ScreenCapture/Sound"), false);
        FakeDisplays displays({ { QRect(0, 0, 320, 200), 1.0, QColor(200, 20, 90) } });
        // Emptied first, so that a picture left by an earlier test cannot satisfy the checks
        // below.
        QApplication::clipboard()->clear();
        CaptureTool tool;
        QSignalSpy captured(tool.dialog, &ScreenCaptureDialog::captured);
        tool.click("fullButton");
        QVERIFY(tool.waitForLabels(QStringLiteral("0,0 ~ 319,199")));
        // With the clipboard as target the signal is not emitted at all, so a listener to it
        // learns nothing of this capture.
        QVERIFY(captured.isEmpty());
        QVERIFY(tool.sounds.isEmpty());
        QStringList paths;
        QImage image;
        QString name;
        // The clipboard is read back through MimeUtils, which yields the file name along with the
        // pixels; a plain image lookup would not show that the name travelled too.
        MimeUtils::getMimeData(QApplication::clipboard()->mimeData(), paths, image, name);
        QCOMPARE(image.size(), QSize(320, 200));
        QCOMPARE(image.pixel(5, 5), qRgb(200, 20, 90));
        QVERIFY2(kNamePattern.match(name).hasMatch(), qPrintable(name));
        QCOMPARE(tool.editor(), nullptr);
    }

    void windowCaptureAndItsRepeat()
    {
        FakeDisplays displays({ { QRect(0, 0, 800, 600), 1.0, QColor(40, 40, 200) } });
        FakeWindowList windows;
        // The window covers x 100 to 299 and y 50 to 169, both ends included.
        windows.windows = { window(11, QRect(100, 50, 200, 120)) };
        CaptureTool tool;
        QSignalSpy captured(tool.dialog, &ScreenCaptureDialog::captured);
        tool.click("windowButton");
        QCOMPARE(tool.dialog->fullScreens().size(), 1);
        ScreenCaptureFullScreen *overlay = tool.dialog->fullScreens().first();
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->mode(), ScreenCaptureFullScreen::WindowMode);
        QCOMPARE(overlay->geometry(), QRect(0, 0, 800, 600));
        QVERIFY(!tool.window.isVisible());
        // A click beside every window picks nothing and the overlay stays.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(500, 400));
        QVERIFY(overlay->isVisible());
        // The last pixel inside the window: 100 + 200 - 1 = 299 and 50 + 120 - 1 = 169. One pixel
        // further either way would miss it.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(299, 169));
        QVERIFY(!overlay->isVisible());
        QVERIFY(tool.waitForLabels(QStringLiteral("100,50 ~ 299,169")));
        QCOMPARE(tool.size(), QStringLiteral("200 x 120"));
        QCOMPARE(captured.size(), 1);
        QCOMPARE(captured.first().at(0).value<QImage>().size(), QSize(200, 120));

        // Another window lies under the remembered point now: the repeat takes it.
        windows.windows = { window(12, QRect(250, 150, 100, 100)) };
        // The repeat looks up the remembered point 299,169 again instead of reusing the window or
        // its old rectangle. Window 12 covers 250 to 349 and 150 to 249, so it is the one found.
        tool.click("repeatButton");
        QVERIFY(tool.waitForLabels(QStringLiteral("250,150 ~ 349,249")));
        QCOMPARE(captured.size(), 2);
        QCOMPARE(captured.last().at(0).value<QImage>().size(), QSize(100, 100));
    }

    void failedWindowCaptureShowsTheNullRectangle()
    {
        FakeDisplays displays({ { QRect(0, 0, 800, 600), 1.0, QColor(40, 40, 200) } });
        FakeWindowList windows;
        windows.windows = { window(11, QRect(100, 50, 200, 120)) };
        CaptureTool tool;
        QSignalSpy captured(tool.dialog, &ScreenCaptureDialog::captured);
        tool.click("windowButton");
        ScreenCaptureFullScreen *overlay = tool.dialog->fullScreens().first();
        // The click only picks the point and ends the selection. The picture follows once the
        // event loop runs again, which leaves room to empty the window list in between.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(150, 100));
        // The window is gone by the time the picture is taken.
        windows.windows.clear();
        // These are the corners of a default QRect: left and top are 0, and right and bottom are
        // one less, because the width and height are 0.
        QVERIFY(tool.waitForLabels(QStringLiteral("0,0 ~ -1,-1")));
        QCOMPARE(tool.size(), QStringLiteral("0 x 0"));
        QVERIFY(captured.isEmpty());
        QVERIFY(tool.sounds.isEmpty());
        // A failed capture must not leave a point to repeat.
        QVERIFY(!tool.control<CoIconButton>("repeatButton")->isEnabled());
        QCOMPARE(tool.editor(), nullptr);
    }

    void escapeEndsTheSelectionOnEveryScreen()
    {
        // Two displays side by side; the second begins at x 800, and its overlay must take that
        // offset.
        FakeDisplays displays(
            { { QRect(0, 0, 800, 600), 1.0, Qt::red }, { QRect(800, 0, 800, 600), 1.0, Qt::blue } });
        CaptureTool tool;
        QSignalSpy captured(tool.dialog, &ScreenCaptureDialog::captured);
        tool.click("rectButton");
        const QList<ScreenCaptureFullScreen *> overlays = tool.dialog->fullScreens();
        QCOMPARE(overlays.size(), 2);
        QCOMPARE(overlays.at(1)->geometry(), QRect(800, 0, 800, 600));
        for (ScreenCaptureFullScreen *overlay : overlays) {
            QVERIFY(overlay->isVisible());
            QCOMPARE(overlay->mode(), ScreenCaptureFullScreen::RegionMode);
        }
        QVERIFY(!tool.window.isVisible());
        QVERIFY(!tool.dialog->isVisible());
        overlays.at(1)->activateWindow();
        // The key goes to the second overlay alone, yet the first must close with it.
        QTest::keyClick(overlays.at(1), Qt::Key_Escape);
        QVERIFY(!overlays.at(0)->isVisible());
        QVERIFY(!overlays.at(1)->isVisible());
        QVERIFY(tool.window.isVisible());
        QVERIFY(tool.dialog->isVisible());
        // A capture starts with a delay, so an empty spy right after Escape would prove little.
        // The wait gives a shot that was wrongly left pending the time to arrive.
        QTest::qWait(400);
        QVERIFY(captured.isEmpty());
        QCOMPARE(tool.pos(), QStringLiteral("0,0 ~ 0,0"));
    }

    void regionDragAndClick()
    {
        FakeDisplays displays(
            { { QRect(0, 0, 800, 600), 1.0, Qt::red }, { QRect(800, 0, 800, 600), 1.0, Qt::blue } });
        CaptureTool tool;
        QSignalSpy captured(tool.dialog, &ScreenCaptureDialog::captured);
        tool.click("rectButton");
        ScreenCaptureFullScreen *right = tool.dialog->fullScreens().at(1);
        // Dragged up and left, past the overlay's edge: normalised and cut at the edge.
        sendMouse(right, QEvent::MouseButtonPress, QPoint(60, 50), Qt::LeftButton);
        sendMouse(right, QEvent::MouseMove, QPoint(30, 20), Qt::LeftButton);
        // During the drag the selection keeps the press and the current point as its corners in
        // that order, so its width is negative here: 30 - 60 + 1 = -29. Code that reads it must
        // normalise it first.
        QCOMPARE(right->selection(), QRect(QPoint(60, 50), QPoint(30, 20)));
        // Inside the selection the screen shows undimmed, outside dimmed.
        const QImage painted = right->grab().toImage();
        QCOMPARE(qAlpha(painted.pixel(45, 35)), 0);
        QCOMPARE(qAlpha(painted.pixel(100, 100)), 64);
        sendMouse(right, QEvent::MouseMove, QPoint(-40, 20), Qt::LeftButton);
        sendMouse(right, QEvent::MouseButtonRelease, QPoint(-40, 20), Qt::NoButton);
        // The drag spans 100 x 30 from (-40, 20); its 60 x 30 on this screen are taken.
        QVERIFY(tool.waitForLabels(QStringLiteral("800,20 ~ 859,49")));
        QCOMPARE(tool.size(), QStringLiteral("60 x 30"));
        QCOMPARE(captured.size(), 1);
        QCOMPARE(captured.first().at(0).value<QImage>().pixel(5, 5), qRgb(0, 0, 255));

        // A press and release in one place is a 1 x 1 rectangle.
        tool.click("rectButton");
        // A second selection does not add to the overlays of the first: there is still one for
        // each display.
        QCOMPARE(tool.dialog->fullScreens().size(), 2);
        ScreenCaptureFullScreen *left = tool.dialog->fullScreens().at(0);
        // The selection of the earlier drag must not show when a new one starts.
        QVERIFY(left->selection().isNull());
        sendMouse(left, QEvent::MouseButtonPress, QPoint(30, 40), Qt::LeftButton);
        // No move comes before this release, so the rectangle has to come from the press and
        // release points alone. It includes the pressed pixel.
        sendMouse(left, QEvent::MouseButtonRelease, QPoint(30, 40), Qt::NoButton);
        QVERIFY(tool.waitForLabels(QStringLiteral("30,40 ~ 30,40")));
        QCOMPARE(tool.size(), QStringLiteral("1 x 1"));
        QCOMPARE(captured.size(), 2);
        QCOMPARE(captured.last().at(0).value<QImage>().size(), QSize(1, 1));
    }

    void countdown()
    {
        ScreenCaptureTimedDialog countdown;
        countdown.show();
        auto *label = LvTest::child<QLabel>(&countdown, "countdownLabel");
        auto *timer = LvTest::child<QTimer>(&countdown, "countdownTimer");
        QVERIFY(!label->isVisible());
        // The Ok button starts the countdown and does not accept the dialog, which is why the
        // dialog must still be visible after the click.
        QPushButton *ok = countdown.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(countdown.isVisible());
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("10"));
        // Disabled while counting, so a second click cannot start it over.
        QVERIFY(!ok->isEnabled());
        QCOMPARE(timer->interval(), 1000);
        QSignalSpy accepted(&countdown, &QDialog::accepted);
        // The timer is fired by hand, so no real seconds pass. Nine ticks take the label from 10
        // down to 1, and none of them may accept the dialog.
        for (int left = 9; left >= 1; --left) {
            QVERIFY(LvTest::fireTimer(timer));
            QCOMPARE(label->text(), QString::number(left));
            QVERIFY(accepted.isEmpty());
        }
        // The tenth tick shows 0, accepts the dialog and stops the timer, all in the same call.
        QVERIFY(LvTest::fireTimer(timer));
        QCOMPARE(label->text(), QStringLiteral("0"));
        QCOMPARE(accepted.size(), 1);
        QVERIFY(!timer->isActive());
    }

    void timedCaptureAfterTheCountdown()
    {
        FakeDisplays displays({ { QRect(0, 0, 720, 400), 1.0, QColor(90, 20, 160) } });
        CaptureTool tool;
        QSignalSpy captured(tool.dialog, &ScreenCaptureDialog::captured);
        QStringList counted;
        // Has to be set up before the click on the button: that click returns only after the modal
        // countdown has ended, so the countdown must be driven from inside it.
        whenShown([] { return qobject_cast<QWidget *>(QApplication::activeModalWidget()); },
            [&](QWidget *w) {
                auto *countdown = qobject_cast<ScreenCaptureTimedDialog *>(w);
                if (!countdown)
                    return;
                QTest::mouseClick(
                    countdown->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
                auto *timer = LvTest::child<QTimer>(countdown, "countdownTimer");
                auto *label = LvTest::child<QLabel>(countdown, "countdownLabel");
                counted << label->text();
                // Ten seconds go by; the last tick closes the countdown.
                for (int i = 0; i < 10 && countdown->isVisible(); ++i) {
                    LvTest::fireTimer(timer);
                    counted << label->text();
                }
            },
            3000);
        tool.click("timedButton");
        // Eleven entries: the 10 read at the start and one after each of the ten ticks.
        QCOMPARE(counted, QStringList({ "10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0" }));
        // The end of the countdown only schedules the shot; the picture comes later from the event
        // loop.
        QVERIFY(captured.isEmpty());
        QVERIFY(tool.waitForLabels(QStringLiteral("0,0 ~ 719,399")));
        QCOMPARE(captured.size(), 1);
        QCOMPARE(captured.first().at(0).value<QImage>().pixel(10, 10), qRgb(90, 20, 160));
        QVERIFY(tool.window.isVisible());
    }

    void timedCaptureCancelled()
    {
        FakeDisplays displays({ { QRect(0, 0, 800, 600), 1.0, Qt::red } });
        CaptureTool tool;
        QSignalSpy captured(tool.dialog, &ScreenCaptureDialog::captured);
        // The results are kept in flags and checked after the click, because a failing QVERIFY
        // inside the lambda would return from the lambda only. Both start as false, so a callback
        // that never runs fails the test.
        bool sawCountdown = false;
        bool hiddenMeanwhile = false;
        whenShown([] { return qobject_cast<QWidget *>(QApplication::activeModalWidget()); },
            [&](QWidget *w) {
                auto *countdown = qobject_cast<ScreenCaptureTimedDialog *>(w);
                sawCountdown = countdown != nullptr;
                // Must be read here: by the time the click returns, both windows are back on the
                // screen.
                hiddenMeanwhile = !tool.window.isVisible() && !tool.dialog->isVisible();
                if (countdown) {
                    // Ok first, so that Cancel interrupts a countdown that is running and not one
                    // still waiting to start.
                    QTest::mouseClick(
                        countdown->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                        Qt::LeftButton);
                    QTest::mouseClick(
                        countdown->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel),
                        Qt::LeftButton);
                }
            },
            3000);
        tool.click("timedButton");
        QVERIFY(sawCountdown);
        QVERIFY(hiddenMeanwhile);
        QVERIFY(tool.window.isVisible());
        QVERIFY(tool.dialog->isVisible());
        // Gives a shot that was scheduled in spite of the cancel the time to show itself.
        QTest::qWait(400);
        QVERIFY(captured.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
    }
};

} // namespace

LV_TEST_CLASS(TstScreenCapture)
#include "tst_screencapture.moc"
