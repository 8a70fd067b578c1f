/*
 * Checks the side panels with the step buttons, the text lines over the photo and the detail panel
 * of full screen, each built on its own without the viewer around it. writePhoto puts a small JPEG
 * with chosen Exif fields into a shared temporary directory, and infoOf wraps its path and a
 * freely given pixel size into the holder that setFile and cameraLine take. The tests then compare
 * geometry, texts and signal counts. initTestCase has to run first, since it sets the directory
 * that the file paths are built from.
 */
#include "LvTest.h"

#include "../../explorer/thumbnail/MetaBuilder.h"
#include "../viewer/ViewerActionsDoubles.h"
#include "CoIconButton.h"
#include "DateTimeUtil.h"
#include "FullScreenInfoDetailView.h"
#include "FullScreenInfoView.h"
#include "FullScreenSideView.h"
#include "IMGInfoHolder.h"
#include "ImageInfoFrame.h"

#include <QLabel>
#include <QSignalSpy>

#include <exiv2/exiv2.hpp>

namespace {

// A JPEG whose metadata holds only the given Exif fields.
bool writePhoto(const QString &path, const std::function<void(Exiv2::ExifData &)> &fill)
{
    // The plain JPEG has to be on disk first, because Exiv2 opens an existing file and rewrites
    // its metadata in place.
    if (!LvTest::writeFile(path, MetaBuilder::jpeg(64, 48)))
        return false;
    // Exiv2 reports failure by throwing; turning that into false lets the caller's QVERIFY fail
    // the one test.
    try {
        auto image = Exiv2::ImageFactory::open(path.toStdString());
        Exiv2::ExifData data;
        fill(data);
        // setExifData only changes the image object; the file gets the fields with writeMetadata.
        image->setExifData(data);
        image->writeMetadata();
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// The Exif data is read from the path during this call, so the photo must be written before. The
// size is taken as given and not from the file, which lets a test pair a real photo with 0 x 0
// pixels.
IMG::InfoHolder infoOf(const QString &path, const QSize &size)
{
    return IMG::InfoHolder(path, size, QPoint(), 0, IMG::Exif(path));
}

} // namespace

class TstFullScreenSideView : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    // Shared by the tests, so their file names must stay distinct. No test may create gone.jpg
    // here: two of them rely on it being absent.
    QString mRoot;

private Q_SLOTS:
    void initTestCase()
    {
        useEnglishQuietly();
        mRoot = LvTest::newTempDir(mHolder);
    }

    // The buttons hug the chosen edge around the vertical middle with two free rows
    // between them, also for odd heights; the etc view fills the width above them.
    void sideViewLayout_data()
    {
        QTest::addColumn<bool>("left");
        QTest::addColumn<int>("height");
        QTest::newRow("left, even") << true << 400;
        QTest::newRow("right, even") << false << 400;
        QTest::newRow("right, odd") << false << 301;
        QTest::newRow("left, odd") << true << 257;
    }
    void sideViewLayout()
    {
        QFETCH(bool, left);
        QFETCH(int, height);
        QWidget host;
        host.resize(200, 500);
        // Declared after its parent, so it is destroyed first and host never tries to delete an
        // object on the stack.
        FullScreenSideView side(left, &host);
        host.show();
        auto *etc = new QWidget(&side);
        etc->resize(30, 20);
        side.setEtcView(etc);
        CoIconButton *prev = side.prevButton();
        CoIconButton *next = side.nextButton();
        QVERIFY(prev->width() > 0 && prev->height() > 0);
        const int width = 90;
        // The second, smaller height shows that the layout is redone on a later resize, not just
        // on the first.
        for (int h : {height, height - 60}) {
            side.resize(width, h);
            // QRect::bottom() is the last row inside the button. For h = 400 prev ends at row 198
            // and next starts at 201, leaving 199 and 200 free; for h = 301 the half rounds down
            // to 150, so the rows are 148 and 151.
            QCOMPARE(prev->geometry().bottom(), h / 2 - 2);
            QCOMPARE(next->y(), h / 2 + 1);
            if (left) {
                QCOMPARE(prev->x(), 0);
                QCOMPARE(next->x(), 0);
            } else {
                QCOMPARE(prev->geometry().right(), width - 1);
                QCOMPARE(next->geometry().right(), width - 1);
            }
            // The height of prev->y() - 1 leaves one free row between the etc view and the upper
            // button.
            QCOMPARE(etc->geometry(), QRect(0, 0, width, prev->y() - 1));
        }
    }

    // The hint is square, as wide as the widest of the buttons and the etc view.
    void sideViewHint()
    {
        FullScreenSideView side(true);
        const int buttons = qMax(side.prevButton()->width(), side.nextButton()->width());
        QCOMPARE(side.sizeHint(), QSize(buttons, buttons));
        auto *etc = new QWidget(&side);
        // The fixed size keeps the width through any layout. Being 50 wider than the buttons, the
        // etc view decides the hint, while its height of 20 plays no part.
        etc->setFixedSize(buttons + 50, 20);
        side.setEtcView(etc);
        QCOMPARE(side.sizeHint(), QSize(buttons + 50, buttons + 50));
    }

    void sideViewButtonsSignal()
    {
        FullScreenSideView side(false);
        side.resize(60, 300);
        side.show();
        QSignalSpy prev(&side, &FullScreenSideView::prevClicked);
        QSignalSpy next(&side, &FullScreenSideView::nextClicked);
        QTest::mouseClick(side.nextButton(), Qt::LeftButton);
        // The other signal must stay silent, which would reveal swapped connections.
        QCOMPARE(prev.size(), 0);
        QCOMPARE(next.size(), 1);
        QTest::mouseClick(side.prevButton(), Qt::LeftButton);
        QCOMPARE(prev.size(), 1);
    }

    // The three lines: a missing file keeps its name, a present one without pixels
    // shows nothing; a camera with only a model and an ISO gets both pieces framed
    // by blanks.
    void infoLines()
    {
        const QString camera = mRoot + QStringLiteral("/camera.jpg");
        QVERIFY(writePhoto(camera, [](Exiv2::ExifData &data) {
            // The camera text is the model alone when it starts with the make.
            data["Exif.Image.Make"] = "Lumi";
            data["Exif.Image.Model"] = "Lumi Test One";
            // The cast selects Exiv2's unsigned short value, the type Exif uses for this field.
            data["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
        }));
        FullScreenInfoView view;
        QSignalSpy changed(&view, &FullScreenInfoView::geometryChanged);

        view.setFile(infoOf(camera, QSize(64, 48)));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(view.nameText(), QStringLiteral("camera.jpg"));
        const IMG::InfoHolder info = infoOf(camera, QSize(64, 48));
        QCOMPARE(view.sizeText(), info.imageSizeString() + "  " + info.fileSizeString(false) + "  " +
                                      info.modifiedTimeString());
        // The comparison above takes its expected text from the same holder and would hold even if
        // the size were missing from both sides; this one looks for the real width.
        QVERIFY(view.sizeText().contains(QStringLiteral("64")));
        // Each piece brings its own blank on both sides, so two neighbours meet with two blanks
        // and the line keeps one at either end.
        QCOMPARE(view.cameraText(), QStringLiteral(" Lumi Test One  ISO 200 "));
        QCOMPARE(view.size(), view.sizeHint());

        // The file still exists here; only the given size says that it has no pixels.
        view.setFile(infoOf(camera, QSize(0, 0)));
        QCOMPARE(view.nameText(), QString());
        QCOMPARE(view.sizeText(), QString());

        const QString gone = mRoot + QStringLiteral("/gone.jpg");
        view.setFile(infoOf(gone, QSize(-1, -1)));
        QCOMPARE(view.nameText(), QStringLiteral("gone.jpg"));
        QCOMPARE(view.sizeText(), QString());
        QCOMPARE(view.cameraText(), QString());
        // Each setFile announces the geometry once, also when the lines end up empty.
        QCOMPARE(changed.size(), 3);
    }

    // The capture time follows the other pieces; a photo without metadata has no
    // camera line.
    void infoCameraLineOrder()
    {
        const QString full = mRoot + QStringLiteral("/full.jpg");
        QVERIFY(writePhoto(full, [](Exiv2::ExifData &data) {
            data["Exif.Image.Make"] = "Lumi";
            data["Exif.Image.Model"] = "Lumi Test Two";
            data["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
            data["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
            data["Exif.Photo.ISOSpeedRatings"] = uint16_t(800);
            data["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
            data["Exif.Photo.DateTimeOriginal"] = "2024:05:06 07:08:09";
        }));
        const QString line = FullScreenInfoView::cameraLine(infoOf(full, QSize(64, 48)));
        // Splitting at double blanks leaves the single leading blank on the first piece and the
        // trailing one on the last, which is why the last is trimmed before comparing.
        const QStringList pieces = line.split(QStringLiteral("  "));
        QCOMPARE(pieces.size(), 6);
        QVERIFY(line.startsWith(QStringLiteral(" Lumi Test Two ")));
        QVERIFY(pieces.at(1).contains(QStringLiteral("250")));
        QVERIFY(pieces.at(2).contains(QStringLiteral("2.8")));
        QCOMPARE(pieces.at(3), QStringLiteral("ISO 800"));
        QVERIFY(pieces.at(4).contains(QStringLiteral("50")));
        QCOMPARE(pieces.at(5).trimmed(),
                 DateTimeUtil::toDateTimeString(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))));
        QVERIFY(line.endsWith(QLatin1Char(' ')));

        const QString plain = mRoot + QStringLiteral("/plain.jpg");
        QVERIFY(LvTest::writeFile(plain, MetaBuilder::jpeg(20, 20)));
        QCOMPARE(FullScreenInfoView::cameraLine(infoOf(plain, QSize(20, 20))), QString());
    }

    // Clicks over the text reach the widget under it.
    void infoViewPassesClicks()
    {
        QWidget host;
        host.resize(300, 200);
        // Created before the view, so it lies underneath. childAt would return the view if that
        // accepted mouse events.
        auto *below = new QWidget(&host);
        below->setGeometry(0, 0, 300, 200);
        auto *view = new FullScreenInfoView(&host);
        view->setFile(infoOf(mRoot + QStringLiteral("/gone.jpg"), QSize(-1, -1)));
        view->move(0, 120);
        host.show();
        const QPoint over = view->geometry().center();
        QWidget *hit = host.childAt(over);
        QCOMPARE(hit, below);
        QVERIFY(view->smartFitAmount() > 9);
    }

    // The panel always offers the edit button, never the list's stepping, takes its
    // height from its maximum and passes on close and edit requests.
    void detailView()
    {
        const QString camera = mRoot + QStringLiteral("/detail.jpg");
        QVERIFY(writePhoto(camera, [](Exiv2::ExifData &data) { data["Exif.Image.Model"] = "Lumi Test Three"; }));
        QWidget host;
        host.resize(800, 700);
        auto *detail = new FullScreenInfoDetailView(&host);
        // Set before setFile, which takes the height from it; 500 differs from the host's 700, so
        // the two cannot be confused.
        detail->setMaximumHeight(500);
        host.show();
        QSignalSpy changed(detail, &FullScreenInfoDetailView::geometryChanged);
        QSignalSpy close(detail, &FullScreenInfoDetailView::closeRequested);
        QSignalSpy edit(detail, &FullScreenInfoDetailView::editMetaRequested);
        detail->setFile(infoOf(camera, QSize(64, 48)));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(detail->height(), 500);
        QCOMPARE(detail->infoFrame()->shownPath(), camera);
        QVERIFY(detail->infoFrame()->minimumHeight() < 600);

        QCOMPARE(detail->closeButton()->objectName(), QStringLiteral("close"));
        QTest::mouseClick(detail->closeButton(), Qt::LeftButton);
        QCOMPARE(close.size(), 1);

        ImageInfoFrame *frame = detail->infoFrame();
        // isVisibleTo asks about the button relative to the panel, so the answer does not depend
        // on the panel itself being on screen.
        QVERIFY(LvTest::child<CoIconButton>(frame, "editButton")->isVisibleTo(detail));
        QVERIFY(!LvTest::child<CoIconButton>(frame, "backButton")->isVisibleTo(detail));
        QVERIFY(!LvTest::child<CoIconButton>(frame, "forwardButton")->isVisibleTo(detail));
        // Emitted directly instead of clicking the edit button, so this checks just the forwarding
        // from the frame to the panel.
        emit frame->editMetaRequested(camera);
        QCOMPARE(edit.size(), 1);
        QCOMPARE(edit.at(0).at(0).toString(), camera);
    }
};

// The moc include below supplies the meta-object code that Q_OBJECT needs for a class declared in
// a .cpp file.
LV_TEST_CLASS(TstFullScreenSideView)
#include "tst_fullscreensideview.moc"
