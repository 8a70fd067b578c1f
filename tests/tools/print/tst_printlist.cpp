// The print list: photos from files, GIF frames (bounded) and pasted images, their
// captions, moves, removals, duplicates and the roles the strip, its quick
// filters and the page layout read and write.
#include "../combine/CombineFixture.h"

#include "CoLanguage.h"
#include "CoSys.h"
#include "AddressSpaceLimit.h"
#include "DotGif.h"
#include "LayeredGif.h"
#include "IMGImage.h"
#include "PictureFileReader.h"
#include "PrintListModel.h"

#include <QImageReader>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {

// Five rows named A ... E.
void fillLettered(PrintListModel &model)
{
    // The names have no extension, so each file name is one letter and letteredOrder() can show
    // the whole list as a string such as ABCDE.
    QList<QPair<QImage, QString>> images;
    for (const char *name : {"A", "B", "C", "D", "E"})
        images << qMakePair(CombineFixture::photo(QSize(8, 6)), QString::fromLatin1(name));
    model.loadImages(images, -1, nullptr, nullptr);
}

// Joins the file names from the first row to the last. With one letter a row, a single string
// comparison checks order, row count and duplicates together.
QString letteredOrder(const PrintListModel &model)
{
    QString order;
    for (int row = 0; row < model.rowCount(); ++row)
        order += model.data(model.index(row, 0), PrintListModel::FileNameRole).toString();
    return order;
}

// Returns a copy of the row's item, taken out of the variant that ItemRole gives, so later changes
// to the model don't show in it. A row outside the list has no valid data and gives a
// default-constructed item instead of a failure.
PrintListItem listItemAt(const PrintListModel &model, int row)
{
    return model.data(model.index(row, 0), PrintListModel::ItemRole).value<PrintListItem>();
}

} // namespace

// Each test builds its own model, so no rows pass from one test to the next. What they do share is
// the temporary folder, where the tests use different file names, and the process-wide pixel
// bound, which cleanup() sets back.
class TstPrintList : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    // Path of the folder that mTemp owns, without a trailing slash. It is set once before the
    // first test and stays valid as long as the test object lives.
    QString mDir;

private Q_SLOTS:
    void initTestCase() { mDir = LvTest::newTempDir(mTemp); }
    // Runs after every test and every data row, even when a check failed halfway. Without it the
    // bound of 200 pixels from gifFramesAboveThePixelBoundAreRefused() would still hold for later
    // tests, whose images are larger.
    void cleanup() { IMG::Image::setPixelBound(0); }

    // fileRows says whether the rows keep the path and folder of their file. A GIF of one frame
    // counts as an ordinary file, while the frames of a longer one carry only its name and
    // caption.
    void filesAndGifFrames_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("fileRows");
        QTest::newRow("5-frame GIF") << 5 << false;
        QTest::newRow("1-frame GIF") << 1 << true;
    }
    // Loads a photo first and then drops a GIF at row 0, so the test covers inserting in front of
    // existing rows as well as the fields of the new ones.
    void filesAndGifFrames()
    {
        QFETCH(int, frames);
        QFETCH(bool, fileRows);
        PrintListModel model;
        const QString photo = CombineFixture::writePhoto(mDir, "first.photo.png", QSize(40, 30));
        QCOMPARE(model.loadFiles({photo}, -1, nullptr, nullptr), 1);
        const QString gif = CombineFixture::writeGif(mDir, QStringLiteral("anim%1.gif").arg(frames), frames,
                                                     QSize(16, 12));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(gif)});
        // -5 is neither a valid row nor the -1 that a load without rows reports, so the checks
        // below prove that both values were written.
        int first = -5, last = -5;
        QSignalSpy counts(&model, &PrintListModel::rowCountChanged);
        QCOMPARE(model.loadMimeData(data, 0, &first, &last), frames);
        QCOMPARE(first, 0);
        QCOMPARE(last, frames - 1);
        // One load gives one signal however many rows it adds, and the signal carries the new
        // total: 5 frames and the photo make 6.
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.at(0).at(0).toInt(), frames + 1);
        for (int row = 0; row < frames; ++row) {
            const PrintListItem item = listItemAt(model, row);
            QCOMPARE(item.fileName, QFileInfo(gif).fileName());
            QCOMPARE(item.title, QFileInfo(gif).completeBaseName());
            QCOMPARE(item.filePath.isEmpty(), !fileRows);
            QCOMPARE(item.folder.isEmpty(), !fileRows);
            QCOMPARE(item.size(), QSize(16, 12));
            QCOMPARE(item.qImage().size(), QSize(16, 12));
        }
        if (fileRows) {
            QCOMPARE(listItemAt(model, 0).filePath, gif);
            QCOMPARE(listItemAt(model, 0).folder, QFileInfo(gif).absolutePath());
        }
        // The file photo moved behind the frames, with its caption and thumbnail.
        const PrintListItem file = listItemAt(model, frames);
        QCOMPARE(file.title, QStringLiteral("first.photo"));
        QCOMPARE(file.filePath, photo);
        const qreal s = qMax<qreal>(1.0, CoSys::scaleFactor(nullptr));
        // The photo and the 120 x 90 box are both 4:3, so the thumbnail fills the box, enlarging
        // the small photo: 120 x 90 at scale 1, 180 x 135 at scale 1.5. A scale factor below 1
        // counts as 1.
        QCOMPARE(file.thumbnail.size(), QSize(40, 30).scaled(qRound(120 * s), qRound(90 * s), Qt::KeepAspectRatio));
    }

    // The photos of a GIF are its frames as reading every frame whole gives them.
    void gifFramesAsAFullRead()
    {
        const QString gif = LvTest::writeLayeredGif(mDir + QStringLiteral("/layered.gif"), QSize(300, 200));
        QVERIFY(!gif.isEmpty());
        PrintListModel model;
        QCOMPARE(model.loadFiles({gif}, -1, nullptr, nullptr), 3);
        QImageReader reader(gif);
        // The reader hands out frames in file order, one per read(), so the rows have to be
        // visited in the same order for each pair to match.
        for (int row = 0; row < 3; ++row) {
            const QImage read = reader.read();
            QVERIFY(!read.isNull());
            const QModelIndex index = model.index(row, 0);
            const QImage photo = index.data(PrintListModel::ImageRole).value<QImage>();
            // QImage comparison also depends on the pixel format, so both sides are brought to
            // ARGB32 and only the pixels decide.
            QCOMPARE(photo.convertToFormat(QImage::Format_ARGB32), read.convertToFormat(QImage::Format_ARGB32));
            // No filter has been applied, so the current image is the photo itself.
            QCOMPARE(index.data(PrintListModel::CurrentImageRole).value<QImage>(), photo);
            QVERIFY(!index.data(PrintListModel::ThumbnailRole).value<QImage>().isNull());
        }
    }

    // A 4000 x 3000 GIF of 300 one-pixel frames: a photo for every frame, each
    // holding its frame of the file (no picture of its own), within a cap far below
    // a screen a photo (300 x 48 MB).
    void tinyFramesOnALargeScreenAreHeldAsFrames()
    {
        const QString gif = LvTest::writeDotGif(mDir + QStringLiteral("/dots4k.gif"), QSize(4000, 3000), 300);
        QVERIFY(!gif.isEmpty());
        // The workers of the smooth scaling that makes thumbnails take their stacks
        // and heaps before the cap.
        QImage warm(4000, 3000, QImage::Format_ARGB32);
        warm.fill(0);
        warm.scaled(120, 90, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        PrintListModel model;
        // The cap is about 805 million bytes, room for some 16 whole pictures of 48 million bytes
        // each. A list that expanded all 300 frames would need 14.4 billion and fail.
        LvTest::AddressSpaceLimit cap(quint64(768) << 20);
        QVERIFY(cap.isSet());
        QCOMPARE(model.loadFiles({gif}, -1, nullptr, nullptr), 300);
        // The rows jump forward and end with a step back from 299 to 2, so a frame has to be
        // available in any order, not just by reading on from the last one.
        for (int row : {0, 1, 200, 299, 2}) {
            const PrintListItem item = listItemAt(model, row);
            QVERIFY(item.image.isNull());
            QVERIFY(!item.gifFrame.isNull());
            QCOMPARE(item.size(), QSize(4000, 3000));
            const QImage photo = item.qImage();
            // Frame n adds a dot at (n, n) in colour n % 4, so row 299 shows colour 3 at (299,
            // 299). The dot of frame 0 must still be there, since frames build on the earlier
            // ones, and the next place on the diagonal must be transparent, since later frames
            // must not show.
            QCOMPARE(photo.pixel(row, row), LvTest::kDotColors[row % 4]);
            QCOMPARE(photo.pixel(0, 0), LvTest::kDotColors[0]);
            QCOMPARE(qAlpha(photo.pixel(row + 1, row + 1)), 0);
        }
    }

    void gifFramesAboveThePixelBoundAreRefused()
    {
        PrintListModel model;
        const QString gif = CombineFixture::writeGif(mDir, "big.gif", 3, QSize(20, 10));
        // A frame has 20 x 10 = 200 pixels. A bound of 199 refuses the whole file and a bound of
        // 200 takes all three frames, so the bound itself is still allowed.
        IMG::Image::setPixelBound(199);
        QCOMPARE(model.loadFiles({gif}, -1, nullptr, nullptr), 0);
        IMG::Image::setPixelBound(200);
        QCOMPARE(model.loadFiles({gif}, -1, nullptr, nullptr), 3);
    }

    // A GIF of more frames than the list takes gives its first ones, and the load
    // report says how many of how many were left out.
    void gifFramesLeftOutAreReported_data()
    {
        // The two rows sit on either side of the limit: exactly kMaxGifFrames frames fit and give
        // no report, and seven more give a report of seven left out.
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("leftOut");
        QTest::newRow("all taken") << PrintListModel::kMaxGifFrames << 0;
        QTest::newRow("seven beyond") << PrintListModel::kMaxGifFrames + 7 << 7;
    }
    void gifFramesLeftOutAreReported()
    {
        QFETCH(int, frames);
        QFETCH(int, leftOut);
        // The language is fixed to English from the source tree before the load, so the report
        // doesn't depend on the settings of the machine.
        CoLanguage::setResourcePath(LvTest::sourceDir() + QStringLiteral("/resources/res"));
        CoLanguage::load(QStringLiteral("en"));
        const QString gif =
            LvTest::writeDotGif(mDir + QStringLiteral("/dots%1.gif").arg(frames), QSize(6, 5), frames);
        QVERIFY(!gif.isEmpty());
        PrintListModel model;
        // The spy must exist before the load, because the report is expected by the time
        // loadFiles() returns.
        QSignalSpy reports(&model, &HIconListModel::loadReported);
        QCOMPARE(model.loadFiles({gif}, -1, nullptr, nullptr), frames - leftOut);
        if (leftOut == 0) {
            QCOMPARE(reports.count(), 0);
            return;
        }
        QCOMPARE(reports.count(), 1);
        const QString text = reports.at(0).at(0).toString();
        QVERIFY2(text.contains(QFileInfo(gif).fileName()), qPrintable(text));
        // The spaces make the 7 stand as a number of its own. Without them a 7 inside the file
        // name or a larger count would satisfy the check.
        QVERIFY2(text.contains(QStringLiteral(" %1 ").arg(leftOut)), qPrintable(text));
        QVERIFY2(text.contains(QString::number(frames)), qPrintable(text));
        QVERIFY2(text.contains(QString::number(frames - leftOut)), qPrintable(text));
    }

    void unreadableFilesAddNothing()
    {
        PrintListModel model;
        const QString bad = mDir + QStringLiteral("/bad.png");
        QVERIFY(LvTest::writeFile(bad, QByteArray("not an image")));
        const QString badGif = mDir + QStringLiteral("/bad.gif");
        // Only the six signature bytes are present, so the file begins like a GIF but has no
        // screen size and no frame.
        QVERIFY(LvTest::writeFile(badGif, QByteArray("GIF89a")));
        int first = 3, last = 3;
        QSignalSpy counts(&model, &PrintListModel::rowCountChanged);
        QCOMPARE(model.loadFiles({bad, badGif, mDir + QStringLiteral("/missing.jpg")}, -1, &first, &last), 0);
        QCOMPARE(model.rowCount(), 0);
        // The signal comes once even though no row was added, so a receiver can't take it as proof
        // that the count changed.
        QCOMPARE(counts.count(), 1);
        QMimeData empty;
        QCOMPARE(model.loadMimeData(empty, -1, &first, &last), 0);
        // A load without rows reports -1 for both ends, so callers must check for it before they
        // select or scroll to the range.
        QCOMPARE(first, -1);
        QCOMPARE(last, -1);
    }

    void pastedImageCaptions_data()
    {
        // The caption is the name up to its last dot: "a.b.jpg" gives "a.b", ".png" gives an empty
        // caption, and a name without a dot stays whole.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("noname.png") << "noname.png" << "noname";
        QTest::newRow("no dot") << "holiday" << "holiday";
        QTest::newRow("only a leading dot") << ".png" << "";
        QTest::newRow("two dots") << "a.b.jpg" << "a.b";
    }
    void pastedImageCaptions()
    {
        QFETCH(QString, name);
        PrintListModel model;
        QCOMPARE(model.loadImages({qMakePair(CombineFixture::photo(QSize(10, 10)), name)}, -1, nullptr, nullptr), 1);
        const QModelIndex index = model.index(0, 0);
        QTEST(model.data(index, PrintListModel::CaptionRole).toString(), "caption");
        // Only the caption loses the extension; the file name stays as given. The path is empty
        // because no file stands behind the image.
        QCOMPARE(model.data(index, PrintListModel::FileNameRole).toString(), name);
        QVERIFY(model.data(index, PrintListModel::FilePathRole).toString().isEmpty());
        // A pasted image drags as its image.
        QCOMPARE(model.data(index, PrintListModel::DragRole).value<QImage>().size(), QSize(10, 10));
    }

    void pastedImageFromMimeData()
    {
        PrintListModel model;
        fillLettered(model);
        QMimeData data;
        data.setImageData(CombineFixture::photo(QSize(12, 9)));
        int first = -1, last = -1;
        // The image goes in before the old row 2, and as it is one row, first and last are both 2.
        QCOMPARE(model.loadMimeData(data, 2, &first, &last), 1);
        QCOMPARE(first, 2);
        QCOMPARE(last, 2);
        QCOMPARE(listItemAt(model, 2).image.size(), QSize(12, 9));
        // Mime data brings an image without a name, so the model supplies one, and its caption is
        // "noname".
        QCOMPARE(listItemAt(model, 2).title, QStringLiteral("noname"));
        QVERIFY(model.isDropAcceptable(data));
        QVERIFY(!model.isDropAcceptable(QMimeData()));
    }

    void moveRows_data()
    {
        // The target is a gap counted before the move: the block lands in front of the row that
        // had that number. Moving 0,1 to 4 puts A and B before E, giving CDABE, and 5 means the
        // end. Targets 1 and 2 touch the block itself and 6 lies beyond the end, so these change
        // nothing.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("order");
        QTest::newRow("3,4 -> 1") << 3 << 4 << 1 << "ADEBC";
        QTest::newRow("0,1 -> 4") << 0 << 1 << 4 << "CDABE";
        QTest::newRow("0,1 -> 1") << 0 << 1 << 1 << "ABCDE";
        QTest::newRow("0,1 -> 2") << 0 << 1 << 2 << "ABCDE";
        QTest::newRow("0,1 -> 6") << 0 << 1 << 6 << "ABCDE";
        QTest::newRow("0,1 -> 5") << 0 << 1 << 5 << "CDEAB";
    }
    void moveRows()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, to);
        QFETCH(QString, order);
        PrintListModel model;
        fillLettered(model);
        QSignalSpy orders(&model, &PrintListModel::orderChanged);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        model.moveRows(first, last, to);
        QCOMPARE(letteredOrder(model), order);
        // A move that leaves the order alone must be silent, so both signals are expected only
        // when the order differs from ABCDE.
        const bool moved = order != QLatin1String("ABCDE");
        QCOMPARE(orders.count(), moved ? 1 : 0);
        QCOMPARE(moves.count(), moved ? 1 : 0);
    }

    void removeRowsCutsTheCount()
    {
        PrintListModel model;
        fillLettered(model);
        QSignalSpy counts(&model, &PrintListModel::rowCountChanged);
        // A count that runs past the end is cut to the rows there are: 10 from row 3 removes just
        // D and E, and the call still succeeds.
        QVERIFY(model.removeRows(3, 10));
        QCOMPARE(letteredOrder(model), QStringLiteral("ABC"));
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.at(0).at(0).toInt(), 3);
        // Three rows are left, so row 3 is now past the end. A bad start row or a count of 0 is
        // refused, not adjusted.
        QVERIFY(!model.removeRows(3, 1));
        QVERIFY(!model.removeRows(-1, 1));
        QVERIFY(!model.removeRows(0, 0));
        QCOMPARE(letteredOrder(model), QStringLiteral("ABC"));
    }

    void duplicateItems_data()
    {
        // The copies go in as one block, in the order given, behind the row named last and not
        // behind the highest one. {1, 3} puts B and D after row 3; {3, 1} puts D and B after row
        // 1, so the block starts at row 2.
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("first");
        QTest::newRow("1, 3") << QList<int>{1, 3} << "ABCDBDE" << 4;
        QTest::newRow("3, 1") << QList<int>{3, 1} << "ABDBCDE" << 2;
    }
    void duplicateItems()
    {
        QFETCH(QList<int>, rows);
        PrintListModel model;
        fillLettered(model);
        // The caption is typed on the row named first, whose copy is the first of the block, so
        // the last check can look for it at row first.
        model.setData(model.index(rows.at(0), 0), QStringLiteral("typed"), PrintListModel::CaptionRole);
        QList<QModelIndex> indexes;
        for (int row : rows)
            indexes << model.index(row, 0);
        int first = -5, last = -5;
        QCOMPARE(model.duplicateItems(indexes, &first, &last), 2);
        QTEST(letteredOrder(model), "order");
        QTEST(first, "first");
        QCOMPARE(last, first + 1);
        // Every field is copied, the typed caption with it.
        QCOMPARE(listItemAt(model, first).title, QStringLiteral("typed"));
    }

    void filteredImageRoles()
    {
        PrintListModel model;
        const QString path = CombineFixture::writePhoto(mDir, "filtered.png", QSize(60, 30));
        model.loadFiles({path}, -1, nullptr, nullptr);
        QCOMPARE(model.loadImages({qMakePair(CombineFixture::photo(QSize(30, 60)), QStringLiteral("p.png"))}, -1,
                                  nullptr, nullptr),
                 1);
        const QModelIndex file = model.index(0, 0);
        const QModelIndex pasted = model.index(1, 0);
        // A row with a file drags as its path, and a row without one as its image.
        QCOMPARE(model.data(file, PrintListModel::DragRole).toString(), path);
        QCOMPARE(model.data(pasted, PrintListModel::DragRole).value<QImage>().size(), QSize(30, 60));

        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        // The filtered image is upright while the photo lies flat, so the shape of a thumbnail
        // tells which of the two it was made from.
        QImage filtered(20, 40, QImage::Format_ARGB32);
        filtered.fill(Qt::magenta);
        QVERIFY(model.setData(file, filtered, PrintListModel::FilteredImageRole));
        QCOMPARE(changes.count(), 1);
        // Once filtered, the row drags as an image, because the file on disk doesn't have the
        // filter's result.
        QCOMPARE(model.data(file, PrintListModel::DragRole).value<QImage>().size(), QSize(20, 40));
        QCOMPARE(model.data(file, PrintListModel::CurrentImageRole).value<QImage>().size(), QSize(20, 40));
        QCOMPARE(listItemAt(model, 0).size(), QSize(20, 40));
        const QImage filteredThumb = model.data(file, PrintListModel::ThumbnailRole).value<QImage>();
        QVERIFY(filteredThumb.height() > filteredThumb.width());
        QCOMPARE(filteredThumb.pixel(filteredThumb.width() / 2, filteredThumb.height() / 2), QColor(Qt::magenta).rgb());

        // A null filtered image restores the photo and its thumbnail.
        QVERIFY(model.setData(file, QImage(), PrintListModel::FilteredImageRole));
        QCOMPARE(changes.count(), 2);
        QCOMPARE(model.data(file, PrintListModel::DragRole).toString(), path);
        const QImage thumb = model.data(file, PrintListModel::ThumbnailRole).value<QImage>();
        QVERIFY(thumb.width() > thumb.height());
        QCOMPARE(listItemAt(model, 0).size(), QSize(60, 30));

        // The caption alone changes, silently; read-only and unknown roles refuse.
        QVERIFY(model.setData(file, QStringLiteral("Beach"), PrintListModel::CaptionRole));
        // No dataChanged follows a caption, so a view that shows it has to refresh by other means.
        QCOMPARE(changes.count(), 2);
        QCOMPARE(listItemAt(model, 0).title, QStringLiteral("Beach"));
        QCOMPARE(listItemAt(model, 0).fileName, QStringLiteral("filtered.png"));
        QVERIFY(!model.setData(file, QString(), PrintListModel::DragRole));
        QVERIFY(!model.setData(file, QImage(), PrintListModel::CurrentImageRole));
        QVERIFY(!model.setData(file, 1, Qt::UserRole + 8));
        QVERIFY(!model.data(file, Qt::UserRole + 8).isValid());
        // The list has two rows and one column, so row 2 and column 1 both lie just outside it.
        QVERIFY(!model.data(model.index(2, 0), PrintListModel::FileNameRole).isValid());
        QVERIFY(!model.index(0, 1).isValid());

        // A new image makes the thumbnail anew.
        QImage replaced(50, 10, QImage::Format_ARGB32);
        replaced.fill(Qt::yellow);
        QVERIFY(model.setData(pasted, replaced, PrintListModel::ImageRole));
        QCOMPARE(changes.count(), 3);
        const QImage pastedThumb = model.data(pasted, PrintListModel::ThumbnailRole).value<QImage>();
        QCOMPARE(pastedThumb.pixel(pastedThumb.width() / 2, pastedThumb.height() / 2), QColor(Qt::yellow).rgb());

        // A whole item written replaces every field.
        PrintListItem item;
        // The image is left null on purpose: the yellow one must be gone afterwards, as nothing of
        // the old item is merged in.
        item.fileName = QStringLiteral("x.png");
        item.title = QStringLiteral("x");
        QVERIFY(model.setData(pasted, QVariant::fromValue(item), PrintListModel::ItemRole));
        QCOMPARE(listItemAt(model, 1).fileName, QStringLiteral("x.png"));
        QVERIFY(listItemAt(model, 1).image.isNull());
    }
};

LV_TEST_CLASS(TstPrintList)
#include "tst_printlist.moc"
