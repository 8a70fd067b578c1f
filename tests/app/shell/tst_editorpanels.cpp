// A full-screen tool of the catalogue that cannot work on this machine, in the
// program's own window: the 3D object wants OpenGL, which the headless platform
// has not. Its message says so, and after it the editor is as before: no panel
// left open over the photo, the photo's objects still shown (an open panel hides
// them), no step added, the next tool applies.
#include "LvTest.h"

#include "EditorPanel.h"
#include "Filter3dEngine.h"
#include "HistoryManager.h"
#include "TestEditorWindow.h"
#include "TestModal.h"
#include "TestTabs.h"

#include <QMessageBox>
#include <QOffscreenSurface>

#include <memory>

class TstEditorPanels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadShellBundle()); }
    void cleanup() { forgetEditorWindow(); }

    void aPanelThatCannotWorkHereIsNotLeftOpen()
    {
        {
            const std::unique_ptr<QOffscreenSurface> surface(Filter3dEngine::getOpenglSurface());
            if (Filter3dEngine::isValidOpengl(surface.get()))
                QSKIP("this platform has OpenGL: the 3D panel works here");
        }
        QTemporaryDir holder;
        const QString photo = LvTest::newTempDir(holder) + "/harbour.jpg";
        QImage image(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = qRgb(x * 255 / image.width(), y * 255 / image.height(), (x ^ y) & 0xff);
        }
        QVERIFY(image.save(photo, "JPEG", 90));
        MainApplicationPrivate d;
        EditorArea *area = openInEditorWindow(d, photo, image.size());
        QVERIFY(area);
        HistoryManager *history = area->historyManager();
        const int steps = history->undoCount();
        QVERIFY(area->objectLayerVisible());

        CoIconButton *threeD = shownCatalogueButton(area, QStringLiteral("3DObject"));
        QVERIFY(threeD);
        QString said;
        whenModal<QMessageBox>([&said](QMessageBox *box) {
            said = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(threeD, Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return !said.isEmpty(); }));
        QCOMPARE(said, QStringLiteral("The 3D effect needs OpenGL, which is not available here."));
        QTest::qWait(200);
        QCOMPARE(EditorPanel::activePanel(), nullptr);
        QVERIFY(area->objectLayerVisible());
        QVERIFY(!area->isWaiting());
        QCOMPARE(history->undoCount(), steps);

        // The catalogue answers again: a tool of one click adds its step.
        CoIconButton *sepia = shownCatalogueButton(area, QStringLiteral("Sepia"));
        QVERIFY(sepia);
        QTest::mouseClick(sepia, Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return history->undoCount() == steps + 1 && !area->isWaiting(); }, 30000));
        QCOMPARE(EditorPanel::activePanel(), nullptr);

        whenModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::No)->click(); });
        d.mainWindow()->close();
    }
};

LV_TEST_CLASS(TstEditorPanels)
#include "tst_editorpanels.moc"
