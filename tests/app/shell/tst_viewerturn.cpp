// Rotate Right and Left in the program's window, on photos of a user's size whose
// sides are no whole numbers of JPEG block groups (a crop of 4001 x 2667, 4:2:2 at
// quality 90; a camera's 6001 x 4001): the file keeps its picture data byte for byte
// and takes the turn in its orientation value alone, and the grid's thumbnail and
// the loupe show the photo turned, then upright again.
#include "LvTest.h"

#include "BatchModule.h"
#include "CameraExif.h"
#include "CoIconButton.h"
#include "IMGExif.h"
#include "ImageFileModel.h"
#include "ImageFixture.h"
#include "LoupeView.h"
#include "LoupeZoomView.h"
#include "MainWindow.h"
#include "TestTabs.h"
#include "ViewerActions.h"
#include "ViewerModule.h"
#include "ViewerStart.h"
#include "ViewerWidget.h"

#include <QItemSelectionModel>

namespace viewerturn {

// How close a small picture shown for the photo is to what is expected of it, both
// fitted into one box: a wrong turn or mirror of the scene is far below 20 dB.
double likeness(const QImage &shown, const QImage &expected)
{
    if (shown.isNull() || (shown.width() > shown.height()) != (expected.width() > expected.height()))
        return 0;
    const QSize box = shown.size().scaled(64, 64, Qt::KeepAspectRatio);
    return ImageFixture::psnr(shown.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                              expected.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// The viewer tab of the window, shown, with its one photo current and selected; null
// when the window was not exposed or the photo did not come.
ViewerWidget *onTheOnePhoto(MainWindow &window)
{
    ViewerWidget *viewer = shownViewer(window);
    if (!viewer || !LvTest::waitFor([&] { return viewer->fileModel()->rowCount() == 1; }, 20000))
        return nullptr;
    viewer->selectionModel()->setCurrentIndex(viewer->fileModel()->index(0, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return viewer;
}

} // namespace viewerturn

class TstViewerTurn : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mFolder;
    QString mPath;
    QImage mScene;

    // The file's orientation tag, 0 without one.
    int orientation() const
    {
        const IMG::Exif exif(mPath);
        return exif.hasTag(IMG::Exif::TagOrientation) ? exif.value(IMG::Exif::TagOrientation).toInt() : 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        mFolder = LvTest::newTempDir(mHolder) + "/Pictures";
        QVERIFY(QDir().mkpath(mFolder));
        mPath = mFolder + "/crop.jpg";
        mScene = ImageFixture::photo(4001, 2667);
        ImageFixture::Options options;
        options.quality = 90;
        options.lumaSampling = QSize(2, 1);
        QVERIFY(LvTest::writeFile(mPath, ImageFixture::encode(mScene, options)));
        ViewerModule::registerModule();
        BatchModule::registerModule();
    }

    void turnsShowWithThePictureKept()
    {
        using viewerturn::likeness;
        const QByteArray picture = ImageFixture::pictureData(LvTest::readFile(mPath));
        QVERIFY(!picture.isEmpty());
        const QImage turned = mScene.transformed(QTransform().rotate(90));
        startOnViewerGrid(mFolder);

        MainWindow window(false);
        ViewerWidget *viewer = viewerturn::onTheOnePhoto(window);
        QVERIFY(viewer);
        ImageFileModel *model = viewer->fileModel();
        const QModelIndex index = model->index(0, 0);
        const auto thumbnail = [&] { return model->data(index, ImageFileModel::ThumbnailRole).value<QImage>(); };
        QVERIFY(LvTest::waitFor([&] { return likeness(thumbnail(), mScene) >= 20; }, 20000));

        // Rotate Right by its key in the grid: the grid's thumbnail turns.
        QAbstractItemView *grid = viewer->currentView();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_BracketRight, Qt::ControlModifier);
        QVERIFY(LvTest::waitFor([&] { return orientation() == 6; }, 20000));
        QVERIFY(ImageFixture::pictureData(LvTest::readFile(mPath)) == picture);
        QVERIFY2(LvTest::waitFor([&] { return likeness(thumbnail(), turned) >= 20; }, 20000),
                 qPrintable(QString("%1 dB").arg(likeness(thumbnail(), turned))));

        // The loupe shows the photo turned.
        QTest::mouseClick(viewer->loupeButton(), Qt::LeftButton);
        LoupeView *loupe = viewer->loupeView();
        QVERIFY(loupe && loupe->isVisible());
        LoupeZoomView *cell = loupe->currentCell();
        const auto shown = [&] { return cell->thumbnail(cell->contentWidth(), cell->contentHeight()); };
        QVERIFY(LvTest::waitFor([&] { return cell->contentWidth() == 2667 && cell->contentHeight() == 4001; }, 20000));
        QVERIFY2(likeness(shown(), turned) >= 20, qPrintable(QString("%1 dB").arg(likeness(shown(), turned))));

        // Rotate Left by its key in the loupe: upright again, the picture still the
        // same and no turn left in the orientation.
        QTest::keyClick(loupe, Qt::Key_BracketLeft, Qt::ControlModifier);
        QVERIFY(LvTest::waitFor([&] { return cell->contentWidth() == 4001 && cell->contentHeight() == 2667; }, 20000));
        QVERIFY2(likeness(shown(), mScene) >= 20, qPrintable(QString("%1 dB").arg(likeness(shown(), mScene))));
        QCOMPARE(orientation(), 1);
        QVERIFY(ImageFixture::pictureData(LvTest::readFile(mPath)) == picture);
    }

    // A camera's photo of 24 megapixels (6001 x 4001: its block groups partial on
    // both sides) with the tags cameras write, a maker note and a thumbnail, turned by
    // the viewer's Rotate Right button: after one turn the file differs from the
    // source in its orientation value's two bytes alone, after four it is the source
    // byte for byte.
    void rotateRightChangesTheOrientationAlone()
    {
        QTemporaryDir holder;
        const QString folder = LvTest::newTempDir(holder) + "/Camera";
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/DSC_0042.jpg";
        const QByteArray source = CameraExif::jpeg(ImageFixture::photo(6001, 4001), true, 1);
        QVERIFY(LvTest::writeFile(path, source));
        const int valueAt = CameraExif::orientationValueAt(source);
        QVERIFY(valueAt > 0);
        startOnViewerGrid(folder);

        MainWindow window(false);
        ViewerWidget *viewer = viewerturn::onTheOnePhoto(window);
        QVERIFY(viewer);
        int runs = 0;
        connect(viewer->viewerActions(), &ViewerActions::batchFinished, this, [&runs] { ++runs; });
        const QList<int> shown{6, 3, 8, 1};
        for (int turn = 1; turn <= 4; ++turn) {
            QTest::mouseClick(viewer->commandButton(ViewerActions::RotateRight), Qt::LeftButton);
            QVERIFY2(LvTest::waitFor([&] { return runs == turn; }, 30000), qPrintable(QString("turn %1").arg(turn)));
            const QByteArray turned = LvTest::readFile(path);
            QCOMPARE(CameraExif::orientationOf(turned), shown.at(turn - 1));
            if (turn == 1) {
                QCOMPARE(turned.size(), source.size());
                for (const int at : CameraExif::differences(source, turned))
                    QVERIFY2(at == valueAt || at == valueAt + 1, qPrintable(QString("byte %1 differs").arg(at)));
            }
        }
        const QList<int> differing = CameraExif::differences(source, LvTest::readFile(path));
        QVERIFY2(differing.isEmpty(), qPrintable(QString("byte %1 differs").arg(differing.value(0))));
    }
};

LV_TEST_CLASS(TstViewerTurn)
#include "tst_viewerturn.moc"
