// Rotate Right and Left in the program's window, on a photo of a user's size whose
// sides are no whole numbers of JPEG block groups (a crop of 4001 x 2667): the file
// keeps its picture data byte for byte and takes the turn in its orientation, and
// the grid's thumbnail and the loupe show the photo turned, then upright again.
#include "LvTest.h"

#include "BatchModule.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "IMGExif.h"
#include "ImageFileModel.h"
#include "LoupeView.h"
#include "LoupeZoomView.h"
#include "MainWindow.h"
#include "PathHistory.h"
#include "TestTabs.h"
#include "ViewerModule.h"
#include "ViewerWidget.h"

#include <QItemSelectionModel>
#include <QPainter>
#include <QtEndian>

#include <cmath>

namespace viewerturn {

// A scene with gradients, a bright disc at the left, a dark bar at the top right
// and a fine grain, so that every turn and mirror looks different.
QImage scene(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int grain = int((quint32(x) * 2654435761u ^ quint32(y) * 40503u) >> 29) - 4;
            row[x] = qRgb(qBound(0, 40 + x * 180 / size.width() + grain, 255),
                          qBound(0, 70 + y * 150 / size.height() + grain, 255), qBound(0, 160 + grain, 255));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 245, 230));
    painter.drawEllipse(QPoint(size.width() / 4, size.height() / 2), size.height() / 5, size.height() / 5);
    painter.setBrush(QColor(15, 10, 20));
    painter.drawRect(size.width() * 3 / 4, size.height() / 8, size.width() / 6, size.height() / 6);
    return image;
}

// Every segment of a JPEG but its metadata (application and comment segments),
// and everything from the first scan on.
QByteArray pictureData(const QByteArray &jpeg)
{
    QByteArray data;
    int at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg.at(at)) == 0xFF) {
        const int marker = uchar(jpeg.at(at + 1));
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xDA)
            return data + jpeg.mid(at);
        const int length = qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        if (!(marker >= 0xE0 && marker <= 0xEF) && marker != 0xFE)
            data += jpeg.mid(at, 2 + length);
        at += 2 + length;
    }
    return QByteArray();
}

// The peak signal-to-noise ratio of two pictures of one size, in dB.
double psnr(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j);
            const QRgb q = y.pixel(i, j);
            const int d[] = {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)};
            for (int v : d)
                sum += v * v;
        }
    const double mse = sum / (3.0 * x.width() * x.height());
    return mse == 0 ? 1000 : 10 * std::log10(255.0 * 255.0 / mse);
}

// How close a small picture shown for the photo is to what is expected of it, both
// fitted into one box: a wrong turn or mirror of the scene is far below 20 dB.
double likeness(const QImage &shown, const QImage &expected)
{
    if (shown.isNull() || (shown.width() > shown.height()) != (expected.width() > expected.height()))
        return 0;
    const QSize box = shown.size().scaled(64, 64, Qt::KeepAspectRatio);
    return psnr(shown.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                expected.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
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
        mScene = viewerturn::scene(QSize(4001, 2667));
        QVERIFY(mScene.save(mPath, "JPEG", 90));
        ViewerModule::registerModule();
        BatchModule::registerModule();
    }

    void turnsShowWithThePictureKept()
    {
        using viewerturn::likeness;
        const QByteArray picture = viewerturn::pictureData(LvTest::readFile(mPath));
        QVERIFY(!picture.isEmpty());
        const QImage turned = mScene.transformed(QTransform().rotate(90));
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("viewer"));
        CoConfig::setValue(QStringLiteral("Viewer/ListMode"), QStringLiteral("icon"));
        PathHistory stored;
        stored.changePath(FS::PathInfo::fromPath(mFolder));
        CoConfig::setValue(QStringLiteral("ExplorerWidget/Location"), stored.save());

        MainWindow window(false);
        window.resize(1400, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *viewer = qobject_cast<ViewerWidget *>(window.tabs().value(QStringLiteral("viewer")));
        QVERIFY(viewer);
        ImageFileModel *model = viewer->fileModel();
        QVERIFY(LvTest::waitFor([&] { return model->rowCount() == 1; }, 20000));
        const QModelIndex index = model->index(0, 0);
        viewer->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const auto thumbnail = [&] { return model->data(index, ImageFileModel::ThumbnailRole).value<QImage>(); };
        QVERIFY(LvTest::waitFor([&] { return likeness(thumbnail(), mScene) >= 20; }, 20000));

        // Rotate Right by its key in the grid: the grid's thumbnail turns.
        QAbstractItemView *grid = viewer->currentView();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_BracketRight, Qt::ControlModifier);
        QVERIFY(LvTest::waitFor([&] { return orientation() == 6; }, 20000));
        QVERIFY(viewerturn::pictureData(LvTest::readFile(mPath)) == picture);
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
        QCOMPARE(orientation(), 0);
        QVERIFY(viewerturn::pictureData(LvTest::readFile(mPath)) == picture);
    }
};

LV_TEST_CLASS(TstViewerTurn)
#include "tst_viewerturn.moc"
