// A photo of a camera's size shown in the viewer's loupe, in the program's main
// window, then changed on disk: saved over by the editor after a brush stroke,
// written over in place by another program, or replaced by another file that
// program renames over it. The loupe shows the photo as it is now, once the viewer
// is back (or, where it stayed on screen, once the folder watcher has told of the
// change), also after a step to the next photo and back; the photo is decoded once
// more, its neighbours, unchanged, not at all.
#include "LvTest.h"

#include "CoIconButton.h"
#include "EditorArea.h"
#include "EditorBasicMode.h"
#include "EditorBrush.h"
#include "EditorBrushControlItem.h"
#include "EditorBrushEngine.h"
#include "EditorBrushFactory.h"
#include "EditorBrushMode.h"
#include "EditorBrushPropertyDialog.h"
#include "EditorImageItem.h"
#include "EditorSaveDialog.h"
#include "EditorTopFrame.h"
#include "EditorWidget.h"
#include "FS.h"
#include "FSWatcherEngine.h"
#include "FullScreenControlFrame.h"
#include "GraphicsView.h"
#include "IMGLoader.h"
#include "ImageFileModel.h"
#include "ImageFixture.h"
#include "ImageZoomViewLoader.h"
#include "LoupeView.h"
#include "LoupeZoomView.h"
#include "MainWindow.h"
#include "TestModal.h"
#include "TestTabs.h"
#include "ViewerModule.h"
#include "ViewerStart.h"
#include "ViewerWidget.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QScopeGuard>

#include <cstdio>

namespace viewerchangedfile {

// How alike two pictures of one photo are, both fitted into one small box: a
// brush stroke or a painted band across the photo leaves them below 25 dB.
double likeness(const QImage &a, const QImage &b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return 0;
    const QSize box(300, 200);
    return ImageFixture::psnr(a.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                              b.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

bool identityOf(const QString &path, FS::FileIdentity *identity)
{
    return FS::fileIdentity(QFile::encodeName(path), identity);
}

// The decodes the loader's threads finish, by path.
class DecodeCount : public QObject
{
public:
    explicit DecodeCount(const ImageZoomViewLoader *loader)
    {
        for (IMG::Loader *thread : loader->findChildren<IMG::Loader *>(QString(), Qt::FindDirectChildrenOnly))
            connect(thread, &IMG::Loader::loaded, this, [this](const QString &path) { ++mCount[path]; },
                    Qt::QueuedConnection);
    }
    int of(const QString &path) const { return mCount.value(path); }

private:
    QHash<QString, int> mCount;
};

} // namespace viewerchangedfile

class TstViewerChangedFile : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    const QSize mSize{6000, 4000};

    // The brush stroke of the editor's drawing brush across the middle of its photo,
    // put into the photo with Apply; false where a step did not come.
    static bool drawStroke(EditorArea *area)
    {
        auto *mode = qobject_cast<EditorBrushMode *>(area->topFrame()->modeFrame(EditorTopFrame::BrushMode));
        if (!mode)
            return false;
        QTest::mouseClick(mode->modeButton(), Qt::LeftButton);
        EditorBrushPropertyDialog *dialog = mode->existingPropertyDialog();
        if (!dialog || !dialog->isVisible())
            return false;
        EditorBrushEngine *engine = static_cast<EditorBrushControlItem *>(area->brushControlItem())->brushEngine();
        for (EditorBrush *brush : engine->factory()->brushList())
            if (brush->configName() == QLatin1String("Draw"))
                QTest::mouseClick(dialog->brushButton(brush->type()), Qt::LeftButton);
        if (!engine->brush() || engine->brush()->configName() != QLatin1String("Draw"))
            return false;
        GraphicsView *view = area->graphicsView();
        QWidget *port = view->viewport();
        const QPointF origin = area->imageItem()->imageRect().topLeft();
        const QPoint from = view->mapFromScene(origin + QPointF(600, 2000));
        const QPoint to = view->mapFromScene(origin + QPointF(5400, 2000));
        QTest::mouseMove(port, from);
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 40; ++i) {
            const QPoint p = from + (to - from) * i / 40;
            QMouseEvent move(QEvent::MouseMove, p, port->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(port, &move);
        }
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, to);
        if (!LvTest::waitFor([&] { return !area->isWaiting() && dialog->applyButton()->isEnabled(); }, 30000))
            return false;
        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        return LvTest::waitFor([&] { return !area->isWaiting() && !dialog->applyButton()->isEnabled(); }, 30000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        ViewerModule::registerModule();
        EditorWidget::registerTab();
        EditorBasicMode::registerModule();
        EditorBrushMode::registerModule();
    }

    void theLoupeShowsThePhotoAsItIsNow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("the editor's save after a brush stroke") << "editor";
        QTest::newRow("another program's write in place") << "in place";
        QTest::newRow("another program's rename over it") << "renamed over";
    }
    void theLoupeShowsThePhotoAsItIsNow()
    {
        using namespace viewerchangedfile;
        QFETCH(QString, change);
        const QString folder = LvTest::newTempDir(mHolder) + QStringLiteral("/Trip");
        QVERIFY(QDir().mkpath(folder));
        const QString before = folder + QStringLiteral("/a-harbour.jpg");
        const QString photo = folder + QStringLiteral("/b-hill.jpg");
        const QString after = folder + QStringLiteral("/c-sunset.jpg");
        const QImage scene = ImageFixture::photo(mSize.width(), mSize.height());
        QVERIFY(LvTest::writeFile(photo, ImageFixture::encode(scene)));
        QVERIFY(LvTest::writeFile(before, ImageFixture::encode(scene.mirrored(true, false))));
        QVERIFY(LvTest::writeFile(after, ImageFixture::encode(scene.mirrored(false, true))));
        const QImage old(photo);
        QCOMPARE(old.size(), mSize);
        startOnViewerGrid(folder);

        MainWindow window(false);
        ViewerWidget *viewer = shownViewer(window);
        QVERIFY(viewer);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ImageFileModel *model = viewer->fileModel();
        QVERIFY(LvTest::waitFor([&] { return model->rowCount() == 3 && model->index(photo).isValid(); }, 20000));
        viewer->selectionModel()->setCurrentIndex(model->index(photo),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

        // The photo in the loupe, its neighbours decoded ahead.
        QTest::mouseClick(viewer->loupeButton(), Qt::LeftButton);
        LoupeView *loupe = viewer->loupeView();
        QVERIFY(loupe && loupe->isVisible());
        LoupeZoomView *cell = loupe->currentCell();
        ImageZoomViewLoader *loader = cell->loader();
        const auto decoded = [&](const QString &path) { return !loader->imageData(path).image.isNull(); };
        QVERIFY(LvTest::waitFor([&] { return decoded(photo) && decoded(before) && decoded(after); }, 30000));
        const auto shown = [&] { return cell->thumbnail(cell->contentWidth(), cell->contentHeight()); };
        QVERIFY2(likeness(shown(), old) >= 30, qPrintable(QString("%1 dB").arg(likeness(shown(), old))));
        DecodeCount decodes(loader);

        FS::FileIdentity read;
        QVERIFY(identityOf(photo, &read));
        FS::WatcherEngine *engine = FS::WatcherEngine::instance();
        const int latency = engine->latency();
        const auto restore = qScopeGuard([&] { engine->setLatency(latency); });
        if (change == QLatin1String("editor")) {
            // What the viewer shows on its return it has to see for itself: the
            // watcher says nothing in the time of this test.
            engine->setLatency(3600 * 1000);
            QTest::mouseClick(loupe->controlFrame()->button(QStringLiteral("edit")), Qt::LeftButton);
            auto *editor = qobject_cast<EditorWidget *>(window.tabs().value(QStringLiteral("editor")));
            QVERIFY(editor);
            EditorArea *area = editor->editorArea();
            QVERIFY(LvTest::waitFor([&] { return area->imageSize() == mSize && !area->isWaiting(); }, 30000));
            QCOMPARE(window.currentTab(), QStringLiteral("editor"));
            QVERIFY(drawStroke(area));
            whenModal<EditorSaveDialog>([](EditorSaveDialog *dialog) { dialog->saveButton()->click(); }, 20000);
            QTest::mouseClick(LvTest::child<QAbstractButton>(area, "saveButton"), Qt::LeftButton);
            QVERIFY(LvTest::waitFor(
                [&] {
                    FS::FileIdentity now;
                    return identityOf(photo, &now) && !(now == read) && !area->isWaiting()
                           && !QApplication::activeModalWidget();
                },
                60000));
            // Back to the viewer by its tab, in the window active again once the save
            // dialog has gone (as the window system makes it).
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QTest::mouseClick(window.tabButton(QStringLiteral("viewer")), Qt::LeftButton);
            QCOMPARE(window.currentTab(), QStringLiteral("viewer"));
            QVERIFY(loupe->isVisible());
            // The keys go to the loupe again once the tab has given it the focus.
            QVERIFY(LvTest::waitFor([&] { return loupe->isAncestorOf(QApplication::focusWidget()); }, 5000));
        } else {
            QImage banded = old;
            for (int y = 1700; y < 2300; ++y)
                for (int x = 500; x < 5500; ++x)
                    banded.setPixel(x, y, qRgb(200, 30, 160));
            const QByteArray bytes = ImageFixture::encode(banded);
            if (change == QLatin1String("in place")) {
                QFile file(photo);
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
                file.close();
            } else {
                const QString staged = folder + QStringLiteral("/.b-hill.jpg.part");
                QVERIFY(LvTest::writeFile(staged, bytes));
                QVERIFY(std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(photo).constData()) == 0);
            }
            FS::FileIdentity now;
            QVERIFY(identityOf(photo, &now));
            QCOMPARE(now.sameFile(read), change == QLatin1String("in place"));
        }
        const QImage changed(photo);
        QCOMPARE(changed.size(), mSize);
        // The change is one a look at the picture tells.
        QVERIFY2(likeness(changed, old) < 25, qPrintable(QString("%1 dB").arg(likeness(changed, old))));

        // Shown as it is now (the watcher tells of what changes while the loupe is
        // on screen, here without its wait).
        const auto showsChanged = [&] {
            if (change != QLatin1String("editor"))
                engine->deliverNow();
            return !cell->imagePath().isEmpty() && cell->imagePath() == photo && likeness(shown(), changed) >= 30;
        };
        QVERIFY2(LvTest::waitFor(showsChanged, 30000), qPrintable(QString("%1 dB").arg(likeness(shown(), changed))));

        // A step to the next photo and back: still as it is now.
        QTest::keyClick(loupe, Qt::Key_Right);
        QVERIFY(LvTest::waitFor([&] { return cell->imagePath() == after && decoded(after); }, 20000));
        QTest::keyClick(loupe, Qt::Key_Left);
        QVERIFY(LvTest::waitFor([&] { return cell->imagePath() == photo && decoded(photo); }, 20000));
        QVERIFY2(likeness(shown(), changed) >= 30, qPrintable(QString("%1 dB").arg(likeness(shown(), changed))));
        engine->setLatency(latency);
        engine->deliverNow();
        QTest::qWait(300);
        QCOMPARE(decodes.of(photo), 1);
        QCOMPARE(decodes.of(before), 0);
        QCOMPARE(decodes.of(after), 0);
        window.close();
    }
};

LV_TEST_CLASS(TstViewerChangedFile)
#include "tst_viewerchangedfile.moc"
