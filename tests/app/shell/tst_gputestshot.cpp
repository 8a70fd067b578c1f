// Pictures of the GPU rows of the preferences (testing mode, with the save button
// and the note) and of the verifying dialog with its bar at 50 %, in both themes,
// kept in the build tree under "artifacts/".
#include "LvTest.h"

#include "CoConfig.h"
#include "CoResource.h"
#include "CoSettings.h"
#include "FakeGpu.h"
#include "FilterProcessor.h"
#include "FilterWorker.h"
#include "FilterWorkerControllerHolder.h"
#include "GputestDialog.h"
#include "MainWindow.h"
#include "PreferencesDialog.h"
#include "TestScreens.h"
#include "TestTabs.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>

namespace {

// Holds the filter controller until released, so that the next stage waits.
class GputestShotGate : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        entered.release();
        open.acquire();
        return image;
    }
    QSemaphore entered;
    QSemaphore open;
};

QImage gputestShot(QWidget &widget)
{
    QTest::qWait(200);
    return screenPicture(widget);
}

class TstGputestshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        QVERIFY(QDir().mkpath(LvTest::binaryDir() + "/artifacts"));
    }
    void cleanup()
    {
        CoSettings::setTesting(false);
        CoConfig::setValue(QStringLiteral("System/Theme"), QStringLiteral("basic"));
    }

    void bothThemes_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("basic") << "basic";
        QTest::newRow("darkgray") << "darkgray";
    }
    void bothThemes()
    {
        QFETCH(QString, theme);
        CoConfig::setValue(QStringLiteral("System/Theme"), theme);
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        CoSettings::setTesting(true);
        // The window carries the theme's style sheets, which its dialogs take.
        TestTabs tabs({"viewer", "editor"});
        MainWindow window(false);
        {
            PreferencesDialog preferences(&window);
            preferences.show();
            QVERIFY(QTest::qWaitForWindowExposed(&preferences));
            const QImage shot = gputestShot(preferences);
            QVERIFY(!shot.isNull());
            QVERIFY(shot.save(artifact(QStringLiteral("preferences-gpu"), theme)));
            const double luminance = meanLuminance(shot);
            QVERIFY2(theme == QLatin1String("darkgray") ? luminance < 110 : luminance > 170,
                     qPrintable(QString::number(luminance)));
        }

        // The chain on the CPU path, held after stage "1" behind a gate of the
        // test's own, so that the bar stays at 50 % for the picture.
        FakeGpu gpu(true);
        FilterWorkerControllerHolder::instance()->setOpenClEnabled(false);
        GputestDialog dialog(&window);
        GputestShotGate gate;
        FilterProcessor gateProcessor;
        auto *processor = dialog.findChild<FilterProcessor *>();
        QObject::connect(processor, &FilterProcessor::processRequested,
                         [&](FilterProcessor *, FilterWorker *, QImage image, ActionProperty property, int, int, int) {
                             if (property.action() == QLatin1String("1"))
                                 gateProcessor.processImage(&gate, image, ActionProperty(QStringLiteral("gate"), {}));
                         });
        QImage shot;
        int bar = -1;
        bool entered = false;
        QElapsedTimer sinceEntered;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!entered) {
                if (!gate.entered.tryAcquire())
                    return;
                entered = true;
                sinceEntered.start();
            }
            // Stage "1" has finished on the controller thread once the gate runs, but
            // the dialog takes its result, and moves the bar on, from queued events
            // that a busy machine may deliver after this timer's.
            const int value = dialog.findChild<QProgressBar *>()->value();
            if (value != 50 && sinceEntered.elapsed() < 5000)
                return;
            poll.stop();
            bar = value;
            shot = gputestShot(dialog);
            QTest::mouseClick(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            gate.open.release();
        });
        poll.start();
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(bar, 50);
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(artifact(QStringLiteral("gputest"), theme)));
    }
};

} // namespace

LV_TEST_CLASS(TstGputestshot)
#include "tst_gputestshot.moc"
