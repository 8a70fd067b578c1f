// A photo handed to the application opens in the editor, fitted to the canvas, with
// the editor registered as the program registers it; one cut short says so for as
// long as the tool tabs give such a message.
#include "LvTest.h"

#include "CoConfig.h"
#include "CommTabRegistry.h"
#include "EditorArea.h"
#include "EditorBottomFrame.h"
#include "EditorWidget.h"
#include "GraphicsView.h"
#include "MainApplicationPrivate.h"
#include "MainWindow.h"
#include "TestModal.h"
#include "TestTabs.h"

#include <QTimer>

namespace {
// A photo-like JPEG: a sky gradient over a dark hill.
bool writePhoto(const QString &path, const QSize &size)
{
    // Four bytes a pixel, which the cast of each scan line to QRgb below relies on.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Integer arithmetic: at a height of 2000 the hill starts below row 1333, and the sky's
        // red runs from 60 at row 0 to 60 + 79 = 139 at row 1333.
        for (int x = 0; x < size.width(); ++x)
            row[x] = y > size.height() * 2 / 3 ? qRgb(40, 90, 50) : qRgb(60 + y * 120 / size.height(), 120, 200);
    }
    return image.save(path, "JPEG", 90);
}
} // namespace

class TstEditorOpen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadShellBundle()); }
    // The registry outlives each test's program object, so the tab is taken out after every test,
    // passed or failed, and each test registers it anew.
    void cleanup() { CommTabRegistry::unregisterTab(QStringLiteral("editor")); }

    void photoOpensFittedInTheEditor()
    {
        QTemporaryDir holder;
        const QString photo = LvTest::newTempDir(holder) + "/hill.jpg";
        QVERIFY(writePhoto(photo, QSize(3000, 2000)));
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        EditorWidget::registerTab();

        MainApplicationPrivate d;
        d.onInit();
        MainWindow *window = d.mainWindow();
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        d.openFile(photo);
        // No wait here: the tab must have changed by the time openFile returns, while the photo
        // itself may come later.
        QCOMPARE(window->currentTab(), QStringLiteral("editor"));
        auto *editor = qobject_cast<EditorWidget *>(window->tabs().value(QStringLiteral("editor")));
        QVERIFY(editor);
        EditorArea *area = editor->editorArea();
        QVERIFY(LvTest::waitFor([&] { return area->imageName() == QLatin1String("hill.jpg"); }, 15000));
        QCOMPARE(area->imageSize(), QSize(3000, 2000));
        GraphicsView *view = area->graphicsView();
        QCOMPARE(view->zoom(), area->bottomFrame()->fitZoom());
        // Tells a fitted view from one at full size, as 3000 x 2000 has to shrink to fit this
        // window.
        QVERIFY(view->zoom() < 1);
        QVERIFY(view->isSceneFullyVisible());
        QVERIFY(!view->dropHintLabel()->isVisible());
        window->close();
    }

    void aDamagedPhotoSaysSoLongEnoughToRead()
    {
        QTemporaryDir holder;
        const QString photo = LvTest::newTempDir(holder) + "/cut.jpg";
        QVERIFY(writePhoto(photo, QSize(6000, 4000)));
        const QByteArray whole = LvTest::readFile(photo);
        // A JPEG keeps its header and size at the front, so the first two thirds still open at
        // 6000 x 4000 and only the later image data is gone.
        QVERIFY(LvTest::writeFile(photo, whole.left(whole.size() * 2 / 3)));
        EditorWidget::registerTab();

        MainApplicationPrivate d;
        d.onInit();
        MainWindow *window = d.mainWindow();
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        // A message still showing from the start would satisfy the wait below before the photo's
        // own came.
        if (CoToastWidget *bubble = toast())
            bubble->hide();
        d.openFile(photo);
        auto *editor = qobject_cast<EditorWidget *>(window->tabs().value(QStringLiteral("editor")));
        QVERIFY(editor);
        QVERIFY(LvTest::waitFor([&] { return editor->editorArea()->imageName() == QLatin1String("cut.jpg"); }, 15000));
        // Asked for afresh on each try, since toast() may give null until there is a message.
        QVERIFY(LvTest::waitFor([] { return toast() && toast()->isVisible(); }, 5000));
        QCOMPARE(toast()->currentText(), QStringLiteral("cut.jpg is damaged: its lower part is missing."));
        // The tool tabs keep a one-line message three seconds.
        auto *timer = toast()->findChild<QTimer *>();
        QVERIFY(timer && timer->isActive());
        // The interval is the full time set, not what remains, so the time spent on the checks
        // above does not change it; the timer need only be still running.
        QCOMPARE(timer->interval(), 3000);
        toast()->hide();
    }
};

LV_TEST_CLASS(TstEditorOpen)
#include "tst_editoropen.moc"
