// The bar under the batch preview: the size read-out, the fit test of the zoom,
// the folder proposed for recipe files and the strip's menu commands.
#include "BatchEditorFixture.h"

#include "BatchBottomFrame.h"
#include "CoConfig.h"
#include "CoStandardPaths.h"
#include "GraphicsView.h"
#include "TnListModel.h"
#include "ZoomSlider.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

class TstBatchBottomFrame : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;

private Q_SLOTS:
    void initTestCase() { mDir = LvTest::newTempDir(mTemp); }

    void sizeLabel()
    {
        BatchWidget tab;
        BatchBottomFrame *bar = tab.bottomFrame();
        QLabel *label = bar->sizeLabel();
        QVERIFY(label->isHidden());
        bar->updateSizeLabel(QSize(4000, 3000), QSize(4000, 3000));
        QCOMPARE(label->text(), QString("4000 x 3000"));
        QVERIFY(!label->isHidden());
        bar->updateSizeLabel(QSize(4000, 3000), QSize(2000, 1500));
        QCOMPARE(label->text(), QString::fromUtf8("4000 x 3000 \u2794 2000 x 1500"));
        bar->updateSizeLabel(QSize(0, 0), QSize(2000, 1500));
        QVERIFY(label->isHidden());
    }

    void fitZoomWithinATenth()
    {
        BatchWidget tab;
        BatchBottomFrame *bar = tab.bottomFrame();
        GraphicsView *view = tab.graphicsView();
        // A picture smaller than the view fits at 100 %.
        bar->zoomSlider()->updateRange(QSize(800, 600), 1.0, QSize(100, 100));
        QCOMPARE(bar->fitZoom(), 1.0);
        view->setZoomRange(0.01, 20);
        view->setZoom(0.95);
        QVERIFY(bar->isFitZoom(view));
        view->setZoom(0.85);
        QVERIFY(!bar->isFitZoom(view));
        view->setZoom(1.05);
        QVERIFY(bar->isFitZoom(view));
    }

    void settingsPathRules()
    {
        const QString pictures = CoStandardPaths::pictures();
        const QString ours = pictures + "/Lumivandra X";
        QDir(ours).removeRecursively();
        CoConfig::setValue("Batch/SettingsPath", QString());
        QCOMPARE(BatchBottomFrame::_settingsPath(), pictures);
        QVERIFY(QDir().mkpath(ours + "/sub.lvqbat"));
        QCOMPARE(BatchBottomFrame::_settingsPath(), pictures);
        QVERIFY(LvTest::writeFile(ours + "/mine.lvqbat", "x"));
        QCOMPARE(BatchBottomFrame::_settingsPath(), ours);
        CoConfig::setValue("Batch/SettingsPath", mDir);
        QCOMPARE(BatchBottomFrame::_settingsPath(), mDir);
        CoConfig::setValue("Batch/SettingsPath", QString());
        QDir(ours).removeRecursively();
    }

    // The strip's commands are "open" and "paste" exactly.
    void stripCommandsAreExact()
    {
        BatchWidget tab;
        BatchBottomFrame *bar = tab.bottomFrame();
        QSignalSpy opens(bar->openPhotosAction(), &QAction::triggered);
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(BatchEditorFixture::writePhoto(mDir, "clip.png", QSize(20, 20)))});
        QApplication::clipboard()->setMimeData(data);

        bar->processListContextMenu("Open");
        bar->processListContextMenu("PASTE");
        bar->processListContextMenu("copy");
        QCOMPARE(opens.count(), 0);
        QCOMPARE(tab.listModel()->rowCount(), 0);

        bar->processListContextMenu("paste");
        QCOMPARE(tab.listModel()->rowCount(), 1);
        QVERIFY(BatchEditorFixture::waitIdle(&tab));
        QApplication::clipboard()->clear();
    }

    void photoControlsFollowTheList()
    {
        BatchWidget tab;
        BatchBottomFrame *bar = tab.bottomFrame();
        QVERIFY(!bar->zoomSlider()->isEnabled());
        QVERIFY(!bar->showInfoAction()->isEnabled());
        QVERIFY(bar->openPhotosAction()->isEnabled());
        QVERIFY(LvTest::child<QWidget>(bar, "openButton")->isEnabled());
        QVERIFY(BatchEditorFixture::loadAndWait(&tab, {BatchEditorFixture::writePhoto(mDir, "one.png", QSize(30, 20))}));
        QVERIFY(bar->zoomSlider()->isEnabled());
        QVERIFY(bar->showInfoAction()->isEnabled());
        QVERIFY(LvTest::child<QWidget>(bar, "compareButton")->isEnabled());
        QCOMPARE(bar->sizeLabel()->text(), QString("30 x 20"));
    }
};

LV_TEST_CLASS(TstBatchBottomFrame)
#include "tst_batchbottomframe.moc"
