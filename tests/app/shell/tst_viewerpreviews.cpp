// Pictures that say far less than they decode to, met in the program's window as a
// user meets them, a photo beside them: the viewer's grid marks those no reduced read
// of fits the budget of previews as too large to preview with their size, and the
// loupe opened on one by a double-click says so, the process staying within its
// bound while the user fits and steps over it; zoomed in on, in the loupe or in full
// screen, such a photo is read whole and shown where the zoom stands, unless it is
// larger than the pixel bound; a project whose information lies about its size
// opens fitted from its picture's own header, the neighbour it preloads too; a
// photo larger than the viewer reads whole still opens fitted and zooms to 100 % at
// its full size; a BMP whose runs never end a row opens as damaged; a small photo
// with a printer's profile of more than a megabyte is shown, in the profile's
// colours brought into sRGB, in the grid and the loupe. The grid reads HEICs and
// files named as camera raw files within the budget too; at 100 % the loupe holds
// one whole picture at a time, and gives it back when it steps on, as it keeps
// nothing of one that decodes damaged.
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoSlider.h"
#include "FullScreenControlFrame.h"
#include "FullScreenView.h"
#include "HeifFixture.h"
#include "HostileProject.h"
#include "IMGDecoded.h"
#include "IMGJpeg.h"
#include "ImageFixture.h"
#include "ImageFileModel.h"
#include "ImageListView.h"
#include "ImageZoomViewLoader.h"
#include "LoupeView.h"
#include "LoupeZoomView.h"
#include "MainWindow.h"
#include "ResidentMemory.h"
#include "TestTabs.h"
#include "ThumbnailDatabase.h"
#include "ThumbnailImage.h"
#include "ViewerModule.h"
#include "ViewerStart.h"
#include "ViewerWidget.h"
#include "ZoomNavigation.h"

#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QWheelEvent>

#include <malloc.h>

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

// The message of a picture too large to preview, with the way to open it where it
// can be zoomed in on, or the tile it is stored in where that has more pixels.
QString tooLargeText(const QSize &size, bool opens, const QSize &tile = QSize())
{
    if (tile.isValid())
        return QString::fromUtf8("Too large to preview: the picture has %1 × %2 pixels; the tile has %3 × %4 pixels.")
            .arg(size.width())
            .arg(size.height())
            .arg(tile.width())
            .arg(tile.height());
    return QString::fromUtf8(opens ? "Too large to preview: the picture has %1 × %2 pixels. Zoom in to open it at "
                                     "full size."
                                   : "Too large to preview: the picture has %1 × %2 pixels.")
        .arg(size.width())
        .arg(size.height());
}

// One notch of a mouse wheel over the widget's middle with the modifiers held, away
// from the user (up) or toward.
void turnWheel(QWidget *widget, Qt::KeyboardModifiers modifiers, bool up)
{
    const QPointF pos(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(pos, widget->mapToGlobal(pos.toPoint()), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

// The resident size in MiB once what was freed has gone back to the system.
double residentMb()
{
    malloc_trim(0);
    return double(LvTest::residentKb()) / 1024.0;
}

} // namespace viewerpreviews

class TstViewerPreviews : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mShapes;
    QString mProjects;
    QString mLarge;
    QString mRefused;
    QString mEndless;
    // The photo too large to preview, as it was encoded, reduced for comparing.
    QImage mRefusedReduced;
    QString mProfiled;
    // The small photo with a large profile in sRGB, as Little CMS converts it.
    QImage mProfiledSrgb;
    // Two photos larger than the viewer reads whole and a photo it reads whole; a
    // photo too large to preview that decodes damaged, and a small photo.
    QString mStepping;
    QString mDamaged;
    // Pictures of 16384 x 16384 whose decoders hold more beside them than one whole
    // picture may take.
    QString mWhole;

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

    // The window at the folder of the photo too large to preview, the loupe opened on
    // it by a double-click; null where either does not come.
    LoupeView *openRefusedInLoupe(std::unique_ptr<MainWindow> &window) const
    {
        window = windowAt(mRefused);
        if (!window)
            return nullptr;
        ViewerWidget *viewer = viewerOf(*window);
        if (!LvTest::waitFor([&] { return viewer->fileModel()->rowCount() == 1; }, 20000))
            return nullptr;
        return openInLoupe(viewer, mRefused + "/progressive.jpg");
    }

    // From the loupe, by its button, to the full-screen view on the same photo.
    static FullScreenView *toFullScreen(ViewerWidget *viewer, LoupeView *loupe)
    {
        CoIconButton *button = nullptr;
        for (CoIconButton *candidate : loupe->findChildren<CoIconButton *>())
            if (candidate->iconName() == QLatin1String("viewer_fullscreen") && candidate->isVisible())
                button = candidate;
        if (!button)
            return nullptr;
        const QString path = loupe->currentPath();
        QTest::mouseClick(button, Qt::LeftButton);
        FullScreenView *view = viewer->fullScreenView();
        const bool shown = LvTest::waitFor([&] {
            return view && view->isVisible() && view->zoomView()->imagePath() == path;
        }, 20000);
        return shown && QTest::qWaitForWindowExposed(view->window()) ? view : nullptr;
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
        QVERIFY(LvTest::writeFile(mShapes + "/widetile.tif", LvTest::wideTileTiff(QSize(16, 16), 1 << 23)));
        // Grey, 8 bits: 128 MiB of tile.
        QVERIFY(LvTest::writeFile(mShapes + "/greywidetile.tif",
                                  LvTest::wideTileTiff(QSize(16, 16), 1 << 23, 16, 1, 8)));
        QVERIFY(viewerpreviews::writePhoto(mShapes + "/photo.jpg", QSize(6000, 4000)));
        // The information says 16 x 16 over pictures of 11585 x 11585.
        for (const char *name : { "/a.lvqprj", "/b.lvqprj" })
            QVERIFY(LvTest::writeFile(
                mProjects + name, LvTest::flatProject(QSize(11585, 11585), QSize(256, 256), QSize(16, 16))));
        QVERIFY(viewerpreviews::writePhoto(mLarge + "/large.jpg", QSize(9000, 8000)));
        // Progressive 4:4:4, its coefficients (432 MB) more than the budget of
        // previews holds: refused for the viewer's fitted view.
        mRefused = root + "/Refused";
        QVERIFY(QDir().mkpath(mRefused));
        {
            const QImage photo = ImageFixture::photo(9000, 8000);
            ImageFixture::Options options;
            options.quality = 85;
            options.progressive = true;
            options.lumaSampling = QSize(1, 1);
            QVERIFY(LvTest::writeFile(mRefused + "/progressive.jpg", ImageFixture::encode(photo, options)));
            mRefusedReduced = photo.scaled(900, 800, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        // 16 x 16 stated, its bottom row carried past column 2^31 by 17 MB of runs.
        mEndless = root + "/Endless";
        QVERIFY(QDir().mkpath(mEndless));
        QVERIFY(LvTest::writeFile(mEndless + "/endless.bmp",
                                  LvTest::rleBmp(QSize(16, 16), LvTest::endlessRowRuns(qint64(1) << 31))));
        QVERIFY(viewerpreviews::writePhoto(mEndless + "/photo.jpg", QSize(600, 400)));
        // 200 x 130, progressive, with a printer's profile of 1.6 MB.
        mProfiled = root + "/Profiled";
        QVERIFY(QDir().mkpath(mProfiled));
        {
            ImageFixture::Options options;
            options.progressive = true;
            options.icc = ImageFixture::lutProfile(64, 4);
            const QByteArray jpeg = ImageFixture::encode(ImageFixture::photo(200, 130), options);
            QVERIFY(LvTest::writeFile(mProfiled + "/profiled.jpg", jpeg));
            mProfiledSrgb = ImageFixture::lcmsToSrgb(ImageFixture::decodeStored(jpeg), options.icc);
            QVERIFY(!mProfiledSrgb.isNull());
        }
        mStepping = root + "/Stepping";
        mDamaged = root + "/Damaged";
        for (const QString &dir : { mStepping, mDamaged })
            QVERIFY(QDir().mkpath(dir));
        for (const char *name : { "/a.jpg", "/b.jpg" })
            QVERIFY(QFile::copy(mLarge + "/large.jpg", mStepping + name));
        QVERIFY(viewerpreviews::writePhoto(mStepping + "/c.jpg", QSize(3000, 2000)));
        // Its frame and first scans whole: refused for the preview as the whole photo
        // is, and damaged where it is read whole.
        const QByteArray progressive = LvTest::readFile(mRefused + "/progressive.jpg");
        QVERIFY(LvTest::writeFile(mDamaged + "/a.jpg", progressive.left(progressive.size() * 3 / 5)));
        QVERIFY(viewerpreviews::writePhoto(mDamaged + "/b.jpg", QSize(3000, 2000)));
        mWhole = root + "/Whole";
        QVERIFY(QDir().mkpath(mWhole));
        QVERIFY(LvTest::writeFile(mWhole + "/subsampled.jpg", LvTest::flatProgressiveJpeg(huge, 3, 2)));
        QVERIFY(LvTest::writeFile(mWhole + "/full.jpg", LvTest::flatProgressiveJpeg(huge, 3, 1)));
        QVERIFY(LvTest::writeFile(mWhole + "/tile.tif", LvTest::oneStripTiff(huge, 1, true)));
        ViewerModule::registerModule();
    }

    // The grid of a folder of files that a reader would hold far more for than they
    // say, beside a 24-megapixel photo: HEICs of 8192 x 8192 in 40 kB (the decoder's
    // picture of them alone is 96 MiB) and PNGs of 57 bytes named as camera raw files
    // whose text chunk claims a gibibyte. Each is read within the budget of previews:
    // the photo's thumbnail comes, the HEICs' come too, the PNGs show as broken, and
    // the loupe opened on one says it is damaged; the process rises by less than
    // 600 MB.
    void theGridReadsEveryShapeWithinTheBudget()
    {
        if (!HeifFixture::hasEncoder())
            QSKIP("no HEVC encoder in libheif");
        const QString folder = mHolder.path() + "/Hostile";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(HeifFixture::writeFlatHeic(folder + "/h0.heic", QSize(8192, 8192), qRgb(90, 120, 150)));
        QStringList heics{ folder + "/h0.heic" };
        QStringList raws;
        for (int i = 1; i < 4; ++i) {
            heics << QStringLiteral("%1/h%2.heic").arg(folder).arg(i);
            QVERIFY(QFile::copy(heics.first(), heics.last()));
        }
        for (int i = 0; i < 4; ++i) {
            raws << QStringLiteral("%1/r%2.nef").arg(folder).arg(i);
            QVERIFY(LvTest::writeFile(raws.last(), LvTest::claimingTextPng()));
        }
        const QString photo = folder + "/photo.jpg";
        QVERIFY(viewerpreviews::writePhoto(photo, QSize(6000, 4000)));

        ThumbnailDatabase::instance()->deleteThumbnailImages();
        const LvTest::PeakMemory peak;
        auto window = windowAt(folder);
        QVERIFY(window);
        ViewerWidget *viewer = viewerOf(*window);
        QVERIFY(viewer);
        for (const QString &path : heics + raws + QStringList{ photo })
            QVERIFY2(LvTest::waitFor([&] { return itemOf(viewer, path).imageId >= 0; }, 60000), qPrintable(path));
        // Decoded at once, the HEICs would take more than 500 MB, and each PNG a gigabyte.
        const double bound = 600 * 1e6 / 1048576.0;
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < bound, qPrintable(QString::number(peak.aboveMb())));
        for (const QString &path : heics + QStringList{ photo }) {
            const FileItem item = itemOf(viewer, path);
            QVERIFY2(item.thumbnailSize > 0, qPrintable(path));
            QCOMPARE(item.thumbnailFlag, qint64(ThumbnailImage::StateReady));
        }
        QCOMPARE(QSize(itemOf(viewer, heics.first()).width, itemOf(viewer, heics.first()).height), QSize(8192, 8192));
        for (const QString &path : raws)
            QCOMPARE(itemOf(viewer, path).thumbnailFlag, qint64(ThumbnailImage::StateBroken));

        // Opened in the loupe, such a PNG is said to be damaged; its neighbour, the
        // photo, is preloaded whole (96 MB).
        LoupeView *loupe = openInLoupe(viewer, raws.first());
        QVERIFY(loupe);
        auto *text = loupe->currentCell()->findChild<QLabel *>(QStringLiteral("failedText"));
        QVERIFY(text);
        QVERIFY(LvTest::waitFor([&] { return text->isVisible(); }, 20000));
        QCOMPARE(text->text(), tr("msg/damagedfile"));
        QVERIFY(LvTest::waitFor([&] { return !loupe->loader()->imageData(photo).loading; }, 20000));
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < bound, qPrintable(QString::number(peak.aboveMb())));
    }

    // HEICs of many megapixels: 8192 x 8192 in 40 kB, whose whole read holds more than
    // the viewer reads whole, and a camera's 10-bit picture of 7008 x 4672 whose
    // stored thumbnail is too small for the screens, which it reads whole as it does a
    // JPEG of that size (the decoder's planes beside the picture). Handed to the
    // program, or opened in the loupe from the grid of a folder of four of them beside
    // a 24-megapixel photo (the next HEIC preloaded), it shows fitted to the screens,
    // the process rising by less than 500 MB (600 MB from the grid); zoomed to 100 %,
    // it is shown whole.
    void aLargeHeicShowsItsFittedView_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("fromGrid");
        QTest::addColumn<bool>("whole");
        QTest::newRow("handed to the program") << QSize(8192, 8192) << 8 << false << false;
        QTest::newRow("a camera's, handed to the program") << QSize(7008, 4672) << 10 << false << true;
        QTest::newRow("opened from the grid") << QSize(8192, 8192) << 8 << true << false;
    }
    void aLargeHeicShowsItsFittedView()
    {
        QFETCH(QSize, size);
        QFETCH(int, bits);
        QFETCH(bool, fromGrid);
        QFETCH(bool, whole);
        if (!HeifFixture::hasEncoder())
            QSKIP("no HEVC encoder in libheif");
        const QString folder = mHolder.path() + "/Heic" + QTest::currentDataTag();
        const QString elsewhere = mHolder.path() + "/Elsewhere";
        for (const QString &dir : { folder, elsewhere })
            QVERIFY(QDir().mkpath(dir));
        const QRgb colour = qRgb(90, 120, 150);
        const QString heic = folder + "/h0.heic";
        QVERIFY(HeifFixture::writeFlatHeic(heic, size, colour, bits, bits > 8 ? 160 : 0));
        const QString next = folder + "/h1.heic";
        if (fromGrid) {
            for (int i = 1; i < 4; ++i)
                QVERIFY(QFile::copy(heic, QStringLiteral("%1/h%2.heic").arg(folder).arg(i)));
            QVERIFY(viewerpreviews::writePhoto(folder + "/photo.jpg", QSize(6000, 4000)));
        }
        ThumbnailDatabase::instance()->deleteThumbnailImages();

        const LvTest::PeakMemory peak;
        std::unique_ptr<MainWindow> window = windowAt(fromGrid ? folder : elsewhere);
        QVERIFY(window);
        ViewerWidget *viewer = viewerOf(*window);
        QVERIFY(viewer);
        LoupeView *loupe = nullptr;
        if (fromGrid) {
            QVERIFY(LvTest::waitFor([&] { return viewer->fileModel()->rowCount() == 5; }, 20000));
            loupe = openInLoupe(viewer, heic);
        } else {
            window->processFileOpen(heic);
            QVERIFY(LvTest::waitFor([&] {
                loupe = viewer->loupeView();
                return loupe && loupe->isVisible() && loupe->currentPath() == heic;
            }, 20000));
        }
        QVERIFY(loupe);
        ImageZoomViewLoader *loader = loupe->loader();
        const auto settled = [&](const QString &path) {
            const ImageZoomViewImageData data = loader->imageData(path);
            return !data.loading && (data.failed || !data.image.isNull());
        };
        QVERIFY(LvTest::waitFor([&] { return settled(heic) && (!fromGrid || settled(next)); }, 60000));
        const QSize fitted = size.scaled(ImageZoomViewLoader::fittedBox(), Qt::KeepAspectRatio);
        for (const QString &path : fromGrid ? QStringList{ heic, next } : QStringList{ heic }) {
            const ImageZoomViewImageData data = loader->imageData(path);
            QVERIFY2(!data.failed, qPrintable(path));
            QCOMPARE(data.reduced, !whole);
            QCOMPARE(data.image.size(), whole ? size : fitted);
            QCOMPARE(data.content, size);
        }
        const QImage copy = loader->imageData(heic).image.qImage();
        QVERIFY2(ImageFixture::near(copy.pixel(copy.width() / 2, copy.height() / 2), colour, 4),
                 qPrintable(QString::number(copy.pixel(copy.width() / 2, copy.height() / 2), 16)));
        LoupeZoomView *cell = loupe->currentCell();
        auto *text = cell->findChild<QLabel *>(QStringLiteral("failedText"));
        QVERIFY(text);
        QVERIFY(LvTest::waitFor([&] { return !cell->shownImageRect().isEmpty(); }, 20000));
        QVERIFY(!text->isVisible());
        // The photo beside them may be preloaded whole (96 MB).
        const double bound = (fromGrid ? 600 : 500) * 1e6 / 1048576.0;
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < bound, qPrintable(QString::number(peak.aboveMb())));

        cell->setFocus();
        QTest::keyClick(cell, Qt::Key_1);
        QVERIFY(LvTest::waitFor([&] { return loader->imageData(heic).image.size() == size; }, 60000));
        const QImage full = loader->imageData(heic).image.qImage();
        for (const QPoint &at : { QPoint(0, 0), QPoint(size.width() / 2, size.height() / 2),
                                  QPoint(size.width() - 1, size.height() - 1) })
            QVERIFY2(ImageFixture::near(full.pixel(at), colour, 4), qPrintable(QString::number(full.pixel(at), 16)));
        QVERIFY(LvTest::waitFor([&] { return cell->scale() == 10000; }));
    }

    // At 100 % on a photo larger than the viewer reads whole (72 megapixels, 275 MiB
    // whole), the key for the next photo shows the next such photo at 100 %, its full
    // size decoded while that of the first is given back, and the step on to a small
    // photo gives back the second: the loupe holds one whole picture at a time, and
    // none once it has left them, whether the first had come before the step or was
    // still on its way.
    void steppingAtFullSizeHoldsOneWholePicture_data()
    {
        QTest::addColumn<bool>("arrived");
        QTest::newRow("the full size in") << true;
        QTest::newRow("the full size on its way") << false;
    }
    void steppingAtFullSizeHoldsOneWholePicture()
    {
        QFETCH(bool, arrived);
        auto window = windowAt(mStepping);
        QVERIFY(window);
        ViewerWidget *viewer = viewerOf(*window);
        QVERIFY(LvTest::waitFor([&] { return viewer->fileModel()->rowCount() == 3; }, 20000));
        const QString a = mStepping + "/a.jpg";
        const QString b = mStepping + "/b.jpg";
        const QString c = mStepping + "/c.jpg";
        LoupeView *loupe = openInLoupe(viewer, a);
        QVERIFY(loupe);
        ImageZoomViewLoader *loader = loupe->loader();
        // The photo and its neighbours (the folder's other two) as the loupe keeps them.
        QVERIFY(LvTest::waitFor([&] {
            return loader->imageData(a).reduced && !loader->imageData(b).image.isNull()
                && !loader->imageData(c).image.isNull();
        }, 60000));
        LoupeZoomView *cell = loupe->currentCell();
        QVERIFY(LvTest::waitFor([&] { return cell->contentWidth() == 9000; }));
        const double before = viewerpreviews::residentMb();
        const LvTest::PeakMemory peak;

        cell->setFocus();
        QTest::keyClick(cell, Qt::Key_1);
        if (arrived)
            QVERIFY(LvTest::waitFor([&] { return loader->imageData(a).image.size() == QSize(9000, 8000); }, 60000));
        QTest::keyClick(loupe, Qt::Key_Right);
        QVERIFY(LvTest::waitFor([&] { return loupe->currentPath() == b; }));
        QVERIFY(LvTest::waitFor([&] { return loader->imageData(b).image.size() == QSize(9000, 8000); }, 60000));
        QVERIFY(LvTest::waitFor([&] { return loupe->currentCell()->scale() == 10000; }));
        // Two whole photos are 550 MiB.
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < 420, qPrintable(QString::number(peak.aboveMb())));
        // The first photo is its fitted copy again.
        const ImageZoomViewImageData first = loader->imageData(a);
        QVERIFY(first.reduced);
        QVERIFY(first.image.size().width() < 9000);

        QTest::keyClick(loupe, Qt::Key_Right);
        QVERIFY(LvTest::waitFor([&] { return loupe->currentPath() == c; }));
        QVERIFY(LvTest::waitFor([&] { return loader->imageData(b).reduced; }, 20000));
        // Both large photos are still the loupe's neighbours, as fitted copies.
        QVERIFY(!loader->imageData(a).image.isNull());
        // Given back once the transition has let go of the second's pixels.
        double after = 0;
        QVERIFY2(LvTest::waitFor([&] { return (after = viewerpreviews::residentMb()) - before < 120; }, 20000),
                 qPrintable(QString::number(after - before)));
    }

    // A photo too large to preview that decodes damaged when it is read whole: the
    // zoom to 100 % says it is damaged, and nothing of its made-up picture is kept,
    // while it is shown nor once the loupe has stepped on.
    void aDamagedPhotoAtFullSizeKeepsNothing()
    {
        auto window = windowAt(mDamaged);
        QVERIFY(window);
        ViewerWidget *viewer = viewerOf(*window);
        QVERIFY(LvTest::waitFor([&] { return viewer->fileModel()->rowCount() == 2; }, 20000));
        const QString damaged = mDamaged + "/a.jpg";
        const QString photo = mDamaged + "/b.jpg";
        LoupeView *loupe = openInLoupe(viewer, damaged);
        QVERIFY(loupe);
        ImageZoomViewLoader *loader = loupe->loader();
        LoupeZoomView *cell = loupe->currentCell();
        auto *text = cell->findChild<QLabel *>(QStringLiteral("failedText"));
        QVERIFY(text);
        QVERIFY(LvTest::waitFor([&] {
            return loader->imageData(damaged).fullSizeOnly && !loader->imageData(photo).image.isNull();
        }, 60000));
        QCOMPARE(text->text(), viewerpreviews::tooLargeText(QSize(9000, 8000), true));
        const double before = viewerpreviews::residentMb();

        cell->setFocus();
        QTest::keyClick(cell, Qt::Key_1);
        QVERIFY(loader->imageData(damaged).loading);
        QVERIFY(LvTest::waitFor([&] { return !loader->imageData(damaged).loading; }, 60000));
        const ImageZoomViewImageData data = loader->imageData(damaged);
        QVERIFY(data.failed);
        QVERIFY(data.image.isDamaged());
        QCOMPARE(data.image.originalSize(), QSize(9000, 8000));
        QVERIFY(LvTest::waitFor([&] { return text->isVisible() && text->text() == tr("msg/damagedfile"); }));
        // Whole, the damaged picture is 275 MiB.
        double held = 0;
        QVERIFY2(LvTest::waitFor([&] { return (held = viewerpreviews::residentMb()) - before < 100; }, 20000),
                 qPrintable(QString::number(held - before)));

        QTest::keyClick(loupe, Qt::Key_Right);
        QVERIFY(LvTest::waitFor([&] { return loupe->currentPath() == photo; }));
        QVERIFY(LvTest::waitFor([&] { return !cell->shownImageRect().isEmpty(); }, 20000));
        QVERIFY2(LvTest::waitFor([&] { return (held = viewerpreviews::residentMb()) - before < 100; }, 20000),
                 qPrintable(QString::number(held - before)));
    }

    // Each shape is said to be too large with its size, in the grid and in the loupe.
    // One larger than the screens may be zoomed in on; a picture smaller than them
    // (16 x 16 in a tile of a gibibyte) was read at its own size already, and a zoom
    // neither is offered nor reads it again.
    void tooLargeToPreviewIsSaid_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("opens");
        // The tile the picture is stored in, named where it has more pixels.
        QTest::addColumn<QSize>("tile");
        QTest::newRow("progressive JPEG") << "cut.jpg" << QSize(16384, 16384) << true << QSize();
        QTest::newRow("lossless WebP named .png") << "lossless.png" << QSize(16383, 16383) << true << QSize();
        QTest::newRow("a format only the toolkit reads, named .png")
            << "bitmap.png" << QSize(12000, 9000) << true << QSize();
        QTest::newRow("TIFF of 16 x 16 in a tile 2^23 pixels wide")
            << "widetile.tif" << QSize(16, 16) << false << QSize(1 << 23, 16);
        // 128 MiB of tile: the grid, too, refuses what the viewer refuses.
        QTest::newRow("grey TIFF of 16 x 16 in a tile 2^23 pixels wide")
            << "greywidetile.tif" << QSize(16, 16) << false << QSize(1 << 23, 16);
    }
    void tooLargeToPreviewIsSaid()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(bool, opens);
        QFETCH(QSize, tile);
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
        LoupeZoomView *cell = loupe->currentCell();
        auto *text = cell->findChild<QLabel *>(QStringLiteral("failedText"));
        QVERIFY(text);
        QVERIFY(LvTest::waitFor([&] { return text->isVisible(); }, 20000));
        // Within the pixel bound and larger than the screens: laid out at its size, to
        // be zoomed in on.
        QCOMPARE(text->text(), viewerpreviews::tooLargeText(size, opens, tile));
        if (opens)
            QCOMPARE(QSize(cell->contentWidth(), cell->contentHeight()), size);

        // Fitted every way the whole picture shows, zoomed out, turned to the next
        // file by the wheel and stepped back to: still not read; nor zoomed in on, where
        // a zoom cannot open it.
        cell->setFocus();
        QList<Qt::Key> keys{ Qt::Key_2, Qt::Key_3, Qt::Key_Minus, Qt::Key_2 };
        if (!opens)
            keys << Qt::Key_Plus << Qt::Key_1 << Qt::Key_Plus;
        for (const Qt::Key key : keys)
            QTest::keyClick(loupe, key);
        QVERIFY(!loupe->loader()->imageData(path).loading);
        QVERIFY(text->isVisible());
        viewerpreviews::turnWheel(cell, Qt::NoModifier, false);
        QVERIFY(LvTest::waitFor([&] { return loupe->currentPath() != path; }));
        viewerpreviews::turnWheel(cell, Qt::NoModifier, true);
        QVERIFY(LvTest::waitFor([&] { return loupe->currentPath() == path && text->isVisible(); }, 20000));
        QCOMPARE(text->text(), viewerpreviews::tooLargeText(size, opens, tile));
        const ImageZoomViewImageData data = loupe->loader()->imageData(path);
        QVERIFY(data.image.isNull() && !data.loading);
        QCOMPARE(data.fullSizeOnly, opens);
        // Decoded whole, any of them takes one to two gigabytes (the tile of the TIFF
        // alone one); the photo beside them may be preloaded whole (96 MB).
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < 200, qPrintable(QString::number(peak.aboveMb())));
    }

    // Pictures of 16384 x 16384 too large to preview whose decoders hold beside them
    // more than one whole picture may take (a progressive JPEG's coefficients, 768 MiB
    // at 4:2:0; a grey TIFF's one tile, 256 MiB), zoomed to 100 % in the loupe by its
    // key: each is read whole at half its sides, shown at the picture's size and said
    // so, the process within what one whole picture may take. One whose coefficients
    // alone are more (1.5 GiB at 4:4:4) is not offered for a zoom: it stays refused.
    void aWholeReadThatCannotBeHeldIsShownSmaller_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::newRow("progressive JPEG of 4:2:0") << "subsampled.jpg" << true;
        QTest::newRow("grey TIFF in one tile") << "tile.tif" << true;
        QTest::newRow("progressive JPEG of 4:4:4") << "full.jpg" << false;
    }
    void aWholeReadThatCannotBeHeldIsShownSmaller()
    {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        const QSize huge(16384, 16384);
        auto window = windowAt(mWhole);
        QVERIFY(window);
        ViewerWidget *viewer = viewerOf(*window);
        QVERIFY(LvTest::waitFor([&] { return viewer->fileModel()->rowCount() == 3; }, 20000));
        const QString path = mWhole + "/" + name;
        LoupeView *loupe = openInLoupe(viewer, path);
        QVERIFY(loupe);
        ImageZoomViewLoader *loader = loupe->loader();
        LoupeZoomView *cell = loupe->currentCell();
        auto *text = cell->findChild<QLabel *>(QStringLiteral("failedText"));
        auto *note = cell->findChild<QLabel *>(QStringLiteral("noteText"));
        QVERIFY(text && note);
        QVERIFY(LvTest::waitFor([&] { return text->isVisible(); }, 30000));
        QCOMPARE(text->text(), viewerpreviews::tooLargeText(huge, opens));
        QVERIFY(!note->isVisible());

        const LvTest::PeakMemory peak;
        cell->setFocus();
        QTest::keyClick(loupe, Qt::Key_1);
        if (!opens) {
            const ImageZoomViewImageData data = loader->imageData(path);
            QVERIFY(!data.loading && data.failed && data.image.isNull());
            QVERIFY(text->isVisible());
            QCOMPARE(text->text(), viewerpreviews::tooLargeText(huge, false));
            if (peak.ok())
                QVERIFY2(peak.aboveMb() < 64, qPrintable(QString::number(peak.aboveMb())));
            return;
        }
        QVERIFY(loader->imageData(path).loading);
        QVERIFY(LvTest::waitFor([&] { return !loader->imageData(path).loading; }, 60000));
        const ImageZoomViewImageData data = loader->imageData(path);
        QVERIFY(!data.failed);
        QVERIFY(!data.image.isDamaged());
        QCOMPARE(data.image.size(), QSize(8192, 8192));
        QCOMPARE(data.image.originalSize(), huge);
        QVERIFY(LvTest::waitFor([&] { return !cell->shownImageRect().isEmpty() && note->isVisible(); }, 20000));
        QVERIFY(!text->isVisible());
        QCOMPARE(QSize(cell->contentWidth(), cell->contentHeight()), huge);
        QVERIFY(LvTest::waitFor([&] { return cell->scale() == 10000; }));
        QCOMPARE(note->text(), QString::fromUtf8("The picture has 16384 × 16384 pixels, more than can be held at "
                                                 "full size: it is shown at 1:2, 8192 × 8192 pixels."));
        // Whole, the picture and what its decoder holds beside it are 1.25 to 1.75 GiB;
        // a whole read holds a gibibyte and a reduced read's work at most.
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < double(IMG::ReadRequest::kWholeBytes >> 20) + 32,
                     qPrintable(QString::number(peak.aboveMb())));
        // Nothing more to ask for: it is not read again.
        QTest::keyClick(loupe, Qt::Key_Plus);
        QVERIFY(!loader->imageData(path).loading);
    }

    // Each way a user zooms in asks for the full size of a photo too large to
    // preview: it loads and comes in at the zoom asked for, with its pixels, the
    // navigator over it in the loupe.
    void aPhotoTooLargeToPreviewOpensWhenZoomedIn_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("fullScreen");
        // 10000 is 100 %, -1 where the slider is moved to, 0 any scale above the fit.
        QTest::addColumn<int>("scale");
        QTest::newRow("the key for 100 %, loupe") << "key 1" << false << 10000;
        QTest::newRow("the zoom slider, loupe") << "slider" << false << -1;
        QTest::newRow("Ctrl and the wheel, loupe") << "wheel" << false << 0;
        QTest::newRow("the 100 % button, full screen") << "button" << true << 10000;
        QTest::newRow("the zoom-in key, full screen") << "key +" << true << 0;
    }
    void aPhotoTooLargeToPreviewOpensWhenZoomedIn()
    {
        QFETCH(QString, how);
        QFETCH(bool, fullScreen);
        QFETCH(int, scale);
        std::unique_ptr<MainWindow> window;
        LoupeView *loupe = openRefusedInLoupe(window);
        QVERIFY(loupe);
        ViewerWidget *viewer = viewerOf(*window);
        const QString path = loupe->currentPath();
        ImageZoomViewLoader *loader = loupe->loader();
        QVERIFY(LvTest::waitFor([&] { return !loader->imageData(path).loading; }, 30000));
        QVERIFY(loader->imageData(path).image.isTooLargeToPreview());
        ImageZoomView *view = loupe->currentCell();
        FullScreenView *full = nullptr;
        if (fullScreen) {
            full = toFullScreen(viewer, loupe);
            QVERIFY(full);
            view = full->zoomView();
            loader = view->loader();
        }
        auto *text = view->findChild<QLabel *>(QStringLiteral("failedText"));
        QVERIFY(text);
        QVERIFY(LvTest::waitFor([&] { return text->isVisible() && view->contentWidth() == 9000; }, 30000));
        QCOMPARE(text->text(), viewerpreviews::tooLargeText(QSize(9000, 8000), true));
        QCOMPARE(view->contentHeight(), 8000);
        QVERIFY(loader->imageData(path).image.isNull());

        QWidget *keys = fullScreen ? static_cast<QWidget *>(full) : loupe;
        keys->activateWindow();
        keys->setFocus();
        if (how == "key 1") {
            QTest::keyClick(keys, Qt::Key_1);
        } else if (how == "key +") {
            QTest::keyClick(keys, Qt::Key_Plus);
        } else if (how == "wheel") {
            viewerpreviews::turnWheel(view, Qt::ControlModifier, true);
        } else if (how == "slider") {
            // A click three quarters along the slider's groove moves it there.
            CoSlider *slider = loupe->controlFrame()->slider();
            QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, slider->height() / 2));
            scale = slider->value();
            QVERIFY(scale > view->fitScale());
        } else {
            CoIconButton *button = full->controlBar()->button(QStringLiteral("fitoriginal"));
            QVERIFY(button);
            button->click();
        }
        // At once: it loads, nothing says it cannot be shown.
        QVERIFY(loader->imageData(path).loading);
        QVERIFY(!text->isVisible());

        QVERIFY(LvTest::waitFor([&] { return !loader->imageData(path).loading; }, 60000));
        const ImageZoomViewImageData data = loader->imageData(path);
        QVERIFY(!data.failed);
        QCOMPARE(data.image.size(), QSize(9000, 8000));
        const double psnr = ImageFixture::psnr(
            data.image.qImage().scaled(900, 800, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), mRefusedReduced);
        QVERIFY2(psnr > 35, qPrintable(QString::number(psnr)));

        QVERIFY(LvTest::waitFor([&] { return !view->shownImageRect().isEmpty(); }));
        QVERIFY(!text->isVisible());
        QCOMPARE(QSize(view->contentWidth(), view->contentHeight()), QSize(9000, 8000));
        if (scale == 0)
            QVERIFY2(view->scale() > view->fitScale(), qPrintable(QString::number(view->scale())));
        else
            QVERIFY(LvTest::waitFor([&] { return view->scale() == scale; }));
        if (!fullScreen)
            QVERIFY(LvTest::waitFor([&] { return loupe->currentCell()->navigation()->isVisible(); }));
        if (scale == 10000) {
            // One pixel of the picture for each of the view's, its middle in the middle.
            const QImage shown = view->grab().toImage();
            const QRgb middle = shown.pixel(shown.width() / 2, shown.height() / 2);
            const QRgb expected = data.image.qImage().pixel(4500, 4000);
            QVERIFY2(ImageFixture::near(middle, expected, 16),
                qPrintable(QString::number(middle, 16) + " " + QString::number(expected, 16)));
        }
        if (full)
            full->window()->close();
    }

    // Stepped on at 100 %, a photo too large to preview is zoomed in on already: it
    // opens at its full size at once, nothing offering to zoom in on it, and shows at
    // 100 %.
    void aPhotoTooLargeToPreviewSteppedOnAtFullSizeOpens()
    {
        const QString folder = mHolder.path() + "/SteppedOnRefused";
        QVERIFY(QDir().mkpath(folder));
        const QString a = folder + "/a.jpg";
        const QString b = folder + "/b.jpg";
        QVERIFY(viewerpreviews::writePhoto(a, QSize(3000, 2000)));
        QVERIFY(QFile::copy(mRefused + "/progressive.jpg", b));
        auto window = windowAt(folder);
        QVERIFY(window);
        ViewerWidget *viewer = viewerOf(*window);
        QVERIFY(LvTest::waitFor([&] { return viewer->fileModel()->rowCount() == 2; }, 20000));
        LoupeView *loupe = openInLoupe(viewer, a);
        QVERIFY(loupe);
        ImageZoomViewLoader *loader = loupe->loader();
        QVERIFY(LvTest::waitFor([&] { return !loader->imageData(a).image.isNull(); }, 30000));
        QVERIFY(LvTest::waitFor([&] { return !loader->imageData(b).loading; }, 30000));
        QVERIFY(loader->imageData(b).image.isTooLargeToPreview());
        LoupeZoomView *cell = loupe->currentCell();
        cell->setFocus();
        QTest::keyClick(cell, Qt::Key_1);
        QVERIFY(LvTest::waitFor([&] { return cell->scale() == 10000; }));

        QTest::keyClick(loupe, Qt::Key_Right);
        QVERIFY(LvTest::waitFor([&] { return loupe->currentPath() == b; }));
        LoupeZoomView *next = loupe->currentCell();
        auto *text = next->findChild<QLabel *>(QStringLiteral("failedText"));
        QVERIFY(text);
        const QString offer = viewerpreviews::tooLargeText(QSize(9000, 8000), true);
        bool offered = false;
        QVERIFY(LvTest::waitFor([&] {
            offered = offered || (text->isVisible() && text->text() == offer);
            return offered || loader->imageData(b).image.size() == QSize(9000, 8000);
        }, 60000));
        QVERIFY2(!offered, "offers to zoom in at 100 %");
        QVERIFY(!loader->imageData(b).failed);
        QVERIFY(LvTest::waitFor([&] { return !next->shownImageRect().isEmpty() && !text->isVisible(); }, 20000));
        QCOMPARE(next->scale(), 10000);
    }

    // A photo larger than the pixel bound is not opened by a zoom: it stays refused.
    void aPhotoAboveThePixelBoundStaysRefused()
    {
        IMG::Image::setPixelBound(9000 * 8000 - 1);
        const auto restore = qScopeGuard([] { IMG::Image::setPixelBound(0); });
        std::unique_ptr<MainWindow> window;
        LoupeView *loupe = openRefusedInLoupe(window);
        QVERIFY(loupe);
        const QString path = loupe->currentPath();
        LoupeZoomView *cell = loupe->currentCell();
        auto *text = cell->findChild<QLabel *>(QStringLiteral("failedText"));
        QVERIFY(LvTest::waitFor([&] { return text->isVisible(); }, 30000));
        QCOMPARE(text->text(), viewerpreviews::tooLargeText(QSize(9000, 8000), false));
        cell->setFocus();
        QTest::keyClick(loupe, Qt::Key_1);
        QTest::keyClick(loupe, Qt::Key_Plus);
        const ImageZoomViewImageData data = loupe->loader()->imageData(path);
        QVERIFY(!data.loading && data.failed && data.image.isNull());
        QVERIFY(text->isVisible());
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

    // The viewer's loader reads the BMP whose row never ends without harm: the loupe
    // opened on it says that the file is damaged, and the photo beside it opens next,
    // the process staying small.
    void aBmpWhoseRowNeverEndsOpensDamaged()
    {
        const LvTest::PeakMemory peak;
        auto window = windowAt(mEndless);
        QVERIFY(window);
        ViewerWidget *viewer = viewerOf(*window);
        QVERIFY(LvTest::waitFor([&] { return viewer->fileModel()->rowCount() == 2; }, 20000));
        const QString path = mEndless + "/endless.bmp";
        LoupeView *loupe = openInLoupe(viewer, path);
        QVERIFY(loupe);
        ImageZoomViewLoader *loader = loupe->loader();
        QVERIFY(LvTest::waitFor([&] { return !loader->imageData(path).loading; }, 30000));
        const ImageZoomViewImageData data = loader->imageData(path);
        QVERIFY(data.failed);
        QVERIFY(data.image.isDamaged());
        QCOMPARE(data.image.originalSize(), QSize(16, 16));
        LoupeZoomView *cell = loupe->currentCell();
        auto *text = cell->findChild<QLabel *>(QStringLiteral("failedText"));
        QVERIFY(text);
        QVERIFY(LvTest::waitFor([&] { return text->isVisible(); }, 20000));
        QCOMPARE(text->text(), QStringLiteral("The file is damaged: part of the photo is missing."));

        const QString photo = mEndless + "/photo.jpg";
        viewerpreviews::turnWheel(cell, Qt::NoModifier, false);
        QVERIFY(LvTest::waitFor([&] { return loupe->currentPath() == photo; }));
        QVERIFY(LvTest::waitFor([&] { return !loader->imageData(photo).image.isNull(); }, 30000));
        QCOMPARE(loader->imageData(photo).image.size(), QSize(600, 400));
        if (peak.ok())
            QVERIFY2(peak.aboveMb() < 200, qPrintable(QString::number(peak.aboveMb())));
    }

    // The small photo's profile is no part of what its pixels take: the grid makes its
    // thumbnail and the loupe shows it, converted, never too large to preview.
    void aSmallPhotoWithALargeProfileIsShown()
    {
        ThumbnailDatabase::instance()->deleteThumbnailImages();
        auto window = windowAt(mProfiled);
        QVERIFY(window);
        ViewerWidget *viewer = viewerOf(*window);
        QVERIFY(LvTest::waitFor([&] { return viewer->fileModel()->rowCount() == 1; }, 20000));
        const QString path = mProfiled + "/profiled.jpg";
        QVERIFY(LvTest::waitFor([&] {
            const FileItem item = itemOf(viewer, path);
            return item.thumbnailSize > 0 || item.thumbnailFlag == ThumbnailImage::StateTooLarge;
        }, 30000));
        QCOMPARE(itemOf(viewer, path).thumbnailFlag, qint64(ThumbnailImage::StateReady));

        LoupeView *loupe = openInLoupe(viewer, path);
        QVERIFY(loupe);
        ImageZoomViewLoader *loader = loupe->loader();
        QVERIFY(LvTest::waitFor([&] { return !loader->imageData(path).loading; }, 30000));
        const ImageZoomViewImageData data = loader->imageData(path);
        QVERIFY(!data.failed);
        QVERIFY(!data.image.isTooLargeToPreview());
        QCOMPARE(data.image.size(), QSize(200, 130));
        const double off = ImageFixture::meanDifference(data.image.qImage(), mProfiledSrgb);
        QVERIFY2(off <= 1.0, qPrintable(QString::number(off)));
        QVERIFY(LvTest::waitFor([&] { return !loupe->currentCell()->shownImageRect().isEmpty(); }));
        auto *text = loupe->currentCell()->findChild<QLabel *>(QStringLiteral("failedText"));
        QVERIFY(text);
        QVERIFY(!text->isVisible());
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
