// Pictures that say far less than they decode to, met in the program's window as a
// user meets them, a photo beside them: the viewer's grid marks those no reduced read
// of fits the budget of previews as too large to preview with their size, and the
// loupe opened on one by a double-click says so, the process staying within its
// bound; a project whose information lies about its size opens fitted from its
// picture's own header, the neighbour it preloads too; a photo larger than the
// viewer reads whole still opens fitted and zooms to 100 % at its full size.
#include "LvTest.h"

#include "HostileProject.h"
#include "IMGJpeg.h"
#include "ImageFileModel.h"
#include "ImageListView.h"
#include "ImageZoomViewLoader.h"
#include "LoupeView.h"
#include "LoupeZoomView.h"
#include "MainWindow.h"
#include "TestTabs.h"
#include "ThumbnailDatabase.h"
#include "ThumbnailImage.h"
#include "ViewerModule.h"
#include "ViewerStart.h"
#include "ViewerWidget.h"

#include <QFile>
#include <QLabel>

namespace viewerpreviews
{

// A photo-like JPEG of the size, written a band at a time so that it is never held
// whole: gradients with a fine grain.
bool writePhoto(const QString &path, const QSize &size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return IMG::Jpeg::writeImage(&file, size, 3780, 3780, 85, [size](int top, int rows) {
        QImage band(size.width(), rows, QImage::Format_RGB32);
        for (int y = 0; y < rows; ++y) {
            auto *line = reinterpret_cast<QRgb *>(band.scanLine(y));
            const int row = top + y;
            for (int x = 0; x < size.width(); ++x)
                line[x] = qRgb(x * 255 / size.width(), row * 255 / size.height(), (x * 7 + row * 13) & 63);
        }
        return band;
    });
}

} // namespace viewerpreviews

class TstViewerPreviews : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mShapes;
    QString mProjects;
    QString mLarge;

    // The window on the viewer tab in grid mode, at folder.
    static std::unique_ptr<MainWindow> windowAt(const QString &folder)
    {
        startOnViewerGrid(folder);
        auto window = std::make_unique<MainWindow>(false);
        window->resize(1400, 900);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        return window;
    }

    static ViewerWidget *viewerOf(MainWindow &window)
    {
        return qobject_cast<ViewerWidget *>(window.tabs().value(QStringLiteral("viewer")));
    }

    // Double-clicks the file's cell in the grid, as a user opens the loupe.
    static LoupeView *openInLoupe(ViewerWidget *viewer, const QString &path)
    {
        ImageListView *list = viewer->listView();
        const QModelIndex index = viewer->fileModel()->index(path);
        if (!index.isValid())
            return nullptr;
        list->scrollTo(index);
        const QPoint at = list->visualRect(index).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        LoupeView *loupe = viewer->loupeView();
        return loupe && LvTest::waitFor([&] { return loupe->isVisible() && loupe->currentPath() == path; })
            ? loupe
            : nullptr;
    }

    static FileItem itemOf(ViewerWidget *viewer, const QString &path)
    {
        return viewer->fileModel()->index(path).data(ImageFileModel::FileItemRole).value<FileItem>();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        const QString root = LvTest::newTempDir(mHolder);
        mShapes = root + "/Shapes";
        mProjects = root + "/Projects";
        mLarge = root + "/Large";
        for (const QString &dir : { mShapes, mProjects, mLarge })
            QVERIFY(QDir().mkpath(dir));
        const QSize huge(16384, 16384);
        QVERIFY(LvTest::writeFile(mShapes + "/cut.jpg", LvTest::cutProgressiveJpeg(huge)));
        QVERIFY(LvTest::writeFile(
            mShapes + "/lossless.png", LvTest::losslessWebp(QSize(16383, 16383), qRgb(20, 120, 200))));
        QVERIFY(LvTest::writeBlankBitmap(mShapes + "/bitmap.png", QSize(12000, 9000)));
        QVERIFY(viewerpreviews::writePhoto(mShapes + "/photo.jpg", QSize(6000, 4000)));
        // The information says 16 x 16 over pictures of 11585 x 11585.
        for (const char *name : { "/a.lvqprj", "/b.lvqprj" })
            QVERIFY(LvTest::writeFile(
                mProjects + name, LvTest::flatProject(QSize(11585, 11585), QSize(256, 256), QSize(16, 16))));
        QVERIFY(viewerpreviews::writePhoto(mLarge + "/large.jpg", QSize(9000, 8000)));
        ViewerModule::registerModule();
    }

    void tooLargeToPreviewIsSaid_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("progressive JPEG") << "cut.jpg" << QSize(16384, 16384);
        QTest::newRow("lossless WebP named .png") << "lossless.png" << QSize(16383, 16383);
        QTest::newRow("a format only the toolkit reads, named .png") << "bitmap.png" << QSize(12000, 9000);
    }
    void tooLargeToPreviewIsSaid()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        ThumbnailDatabase::instance()->deleteThumbnailImages();
        const LvTest::PeakMemory peak;
        auto window = windowAt(mShapes);
        QVERIFY(window);
        ViewerWidget *viewer = viewerOf(*window);
        QVERIFY(viewer);
        const QString path = mShapes + "/" + name;
        QVERIFY(LvTest::waitFor(
            [&] { return itemOf(viewer, path).thumbnailFlag == ThumbnailImage::StateTooLarge; }, 30000));
        const FileItem item = itemOf(viewer, path);
        QCOMPARE(QSize(item.width, item.height), size);
        QVERIFY(
            LvTest::waitFor([&] { return itemOf(viewer, mShapes + "/photo.jpg").thumbnailSize > 0; }, 30000));
        QCOMPARE(itemOf(viewer, mShapes + "/photo.jpg").thumbnailFlag, qint64(ThumbnailImage::StateReady));

        LoupeView *loupe = openInLoupe(viewer, path);
        QVERIFY(loupe);
        auto *text = loupe->currentCell()->findChild<QLabel *>(QStringLiteral("failedText"));
        QVERIFY(text);
        QVERIFY(LvTest::waitFor([&] { return text->isVisible(); }, 20000));
        QCOMPARE(text->text(),
            QString::fromUtf8("Too large to preview: the picture has %1 × %2 pixels.")
                .arg(size.width())
                .arg(size.height()));
        QCOMPARE(loupe->currentCell()->contentWidth(), 0);
        // Decoded whole, any of them takes one to two gigabytes; the photo beside them
        // may be preloaded whole (96 MB).
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < 200, qPrintable(QString::number(peak.aboveMb())));
    }

    void aLyingProjectOpensFittedWithItsNeighbour()
    {
        const LvTest::PeakMemory peak;
        auto window = windowAt(mProjects);
        QVERIFY(window);
        ViewerWidget *viewer = viewerOf(*window);
        QVERIFY(LvTest::waitFor([&] { return viewer->fileModel()->rowCount() == 2; }, 20000));
        LoupeView *loupe = openInLoupe(viewer, mProjects + "/a.lvqprj");
        QVERIFY(loupe);
        ImageZoomViewLoader *loader = loupe->loader();
        const QSize box = ImageZoomViewLoader::fittedBox();
        for (const char *name : { "/a.lvqprj", "/b.lvqprj" }) {
            const QString path = mProjects + name;
            QVERIFY2(LvTest::waitFor([&] { return !loader->imageData(path).image.isNull(); }, 30000), name);
            const ImageZoomViewImageData data = loader->imageData(path);
            QVERIFY(data.reduced);
            QCOMPARE(data.content, QSize(11585, 11585));
            QVERIFY(data.image.size().width() <= box.width() && data.image.size().height() <= box.height());
        }
        QVERIFY(LvTest::waitFor([&] { return loupe->currentCell()->contentWidth() == 11585; }));
        // Whole, each picture is 537 MB.
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < 200, qPrintable(QString::number(peak.aboveMb())));
    }

    // 72 megapixels are more than the viewer reads whole: the loupe shows a copy fitted
    // to the screen, and the key for 100 % brings the full size in.
    void aLargePhotoZoomsToItsFullSize()
    {
        auto window = windowAt(mLarge);
        QVERIFY(window);
        ViewerWidget *viewer = viewerOf(*window);
        QVERIFY(LvTest::waitFor([&] { return viewer->fileModel()->rowCount() == 1; }, 20000));
        const QString path = mLarge + "/large.jpg";
        LoupeView *loupe = openInLoupe(viewer, path);
        QVERIFY(loupe);
        ImageZoomViewLoader *loader = loupe->loader();
        QVERIFY(LvTest::waitFor([&] { return !loader->imageData(path).image.isNull(); }, 30000));
        QVERIFY(loader->imageData(path).reduced);
        QVERIFY(!loader->imageData(path).image.isTooLargeToPreview());
        LoupeZoomView *cell = loupe->currentCell();
        QVERIFY(LvTest::waitFor([&] { return cell->contentWidth() == 9000; }));
        QSignalSpy full(loader, &ImageZoomViewLoader::fullSizeLoaded);
        cell->setFocus();
        QTest::keyClick(cell, Qt::Key_1);
        QVERIFY(full.count() > 0 || full.wait(30000));
        QCOMPARE(full.first().at(0).value<ImageZoomViewImageData>().image.size(), QSize(9000, 8000));
        QVERIFY(LvTest::waitFor([&] { return cell->scale() == 10000; }));
        QVERIFY(!loader->imageData(path).reduced);
    }
};

LV_TEST_CLASS(TstViewerPreviews)
#include "tst_viewerpreviews.moc"
