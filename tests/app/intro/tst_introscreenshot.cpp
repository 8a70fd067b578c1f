// Pictures of the start screen with the shipped tutorials, in both themes: an entry
// in the middle of a transition under the pointer, and the hidden menu shown. Kept
// in the build tree under "artifacts/"; under an X server (the xvfb entry of this
// folder) they are taken from the screen.
#include "IntroFixture.h"

#include "../shell/TestScreens.h"
#include "../shell/TestTabs.h"
#include "CoConfig.h"
#include "CoResource.h"
#include "CoScrollArea.h"
#include "IntroWidget.h"
#include "MainWindow.h"
#include "TutorialContentFrame.h"
#include "TutorialContentItem.h"
#include "TutorialFrame.h"
#include "TutorialListWidget.h"

#include <QTimer>

class TstIntroScreenshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        QVERIFY(QDir().mkpath(LvTest::binaryDir() + "/artifacts"));
        // The shipped tutorial folder of the build tree.
        TutorialResource::instance()->resetForTesting(TutorialResource::defaultResourcePath());
        QVERIFY2(QFileInfo::exists(TutorialResource::defaultResourcePath() + "/tutorial.json"),
                 qPrintable(TutorialResource::defaultResourcePath()));
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("intro"));
        CoConfig::setValue(QStringLiteral("MainWindow/Geometry"), QByteArray());
    }

    void startScreenInBothThemes()
    {
        // Stand-ins of the tabs the program builds: the row shows no tab that is not.
        TestTabs tabs({"viewer", "editor", "batch", "combine"});
        QMap<QString, double> luminance;
        for (const QString &theme : {QStringLiteral("basic"), QStringLiteral("darkgray")}) {
            CoConfig::setValue(QStringLiteral("System/Theme"), theme);
            MainWindow window(false);
            window.resize(1400, 860);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(window.currentPage(), 0);
            TutorialFrame *frame = window.introWidget()->tutorialFrame();
            TutorialContentFrame *column = frame->contentFrame();
            QVERIFY(column->items().size() >= 4);
            QVERIFY(frame->listArea()->isVisible());

            // The pointer comes to rest on the third entry's picture, half-way into
            // its first transition; the thumbnails have been decoded.
            QTest::qWait(300);
            QVERIFY(LvTest::waitFor([&] {
                return frame->lists().first().first->grab().toImage().pixelColor(8, 8).saturation() > 60;
            }));
            column->selectIndex(2);
            TutorialContentItem *item = column->items().at(2);
            for (int i = 0; i < 4; ++i)
                QVERIFY(IntroFixture::fire(item->animationTimer()));
            QVERIFY(item->isTransitioning());
            QTest::qWait(200);
            const QImage shot = screenPicture(window);
            QVERIFY(shot.save(artifact(QStringLiteral("startscreen"), theme)));
            luminance.insert(theme, meanLuminance(shot));

            // The entry's picture is drawn where the column shows it.
            const qreal scale = shot.width() / qreal(window.width());
            const QPoint inPicture = column->mapTo(&window, QPoint(300, item->top() + 65 + 100));
            const QColor drawn = shot.pixelColor(inPicture * scale);
            const QColor background = shot.pixelColor(column->mapTo(&window, QPoint(603, item->top() + 10)) * scale);
            QVERIFY2(drawn != background, qPrintable(drawn.name()));

            // The hidden menu in the top-right corner.
            QTest::keyClick(&window, Qt::Key_P, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            if (!window.introWidget()->hiddenMenu()->isVisible()) {
                window.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&window));
                QTest::keyClick(&window, Qt::Key_P, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            }
            QVERIFY(window.introWidget()->hiddenMenu()->isVisible());
            QTest::qWait(200);
            QVERIFY(screenPicture(window).save(artifact(QStringLiteral("startscreen-hiddenmenu"), theme)));
            QTest::keyClick(&window, Qt::Key_P, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            QVERIFY(!IntroWidget::isHiddenMenuEnabled());

            // The last entry, a label entry, under the pointer.
            const int last = column->items().size() - 1;
            column->selectIndex(last);
            QVERIFY(column->items().at(last)->isHovered());
            QTest::qWait(200);
            QVERIFY(screenPicture(window).save(artifact(QStringLiteral("startscreen-lastentry"), theme)));
            window.close();
        }
        QVERIFY2(luminance.value("darkgray") < 100, qPrintable(QString::number(luminance.value("darkgray"))));
        QVERIFY2(luminance.value("basic") > 170, qPrintable(QString::number(luminance.value("basic"))));
        CoResource::setTheme(QStringLiteral("basic"));
    }
};

LV_TEST_CLASS(TstIntroScreenshot)
#include "tst_introscreenshot.moc"
