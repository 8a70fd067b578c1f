// The Combine picture list: rows from files, GIF frames and pictures, where they
// are inserted, moves, removals, duplicates, and the roles the canvas and the strip
// read and write.
#include "AddressSpaceLimit.h"
#include "ClearCodeGif.h"
#include "CombineFixture.h"
#include "DotGif.h"

#include "CoLanguage.h"
#include "CombineListModel.h"
#include "PictureFileReader.h"

#include <QBuffer>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

using namespace CombineFixture;

namespace {

// A model of count pictures titled "p0" ... whose widths are 10 + row, so that the
// order shows in their sizes.
void fillNumbered(CombineListModel &model, int count)
{
    // Row -1 appends, so rows that are already in the model stay in front of the numbered ones;
    // dragRoleFollowsTheEdit relies on that.
    QList<QPair<QImage, QString>> images;
    for (int i = 0; i < count; ++i)
        images << qMakePair(photo(QSize(10 + i, 10)), QStringLiteral("p%1.png").arg(i));
    model.loadImages(images, -1, nullptr, nullptr);
}

// Undoes the numbering of fillNumbered: a width of 13 is picture 3. It reads the pictures and not
// the titles, so it shows that the image data moved along with its row. It is meaningful only for
// rows fillNumbered made, or copies of them.
QList<int> numberedOrder(const CombineListModel &model)
{
    QList<int> order;
    for (int row = 0; row < model.rowCount(); ++row)
        order << model.item(row)->image.width() - 10;
    return order;
}

} // namespace

// Each test fills its own CombineListModel through one of the load calls, then checks the rows,
// the first and last row reported back, and the signals with spies made after the setup. The GIF
// tests also hold the model to memory limits and to the reports it gives the user.
class TstCombineList : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    // One directory serves all tests, so each test writes files under names of its own. It has no
    // trailing slash; the callers add one.
    QString mDir;

private Q_SLOTS:
    void initTestCase() { mDir = LvTest::newTempDir(mTemp); }

    // Three frames are dropped before row 1, between two files, and must land there as one block
    // in rows 1 to 3 and push b.png down to row 4. The whole drop announces its row count once,
    // with 5, and not once a frame.
    void gifFramesDroppedInsideTheList()
    {
        CombineListModel model;
        QVERIFY(model.loadFiles({writePhoto(mDir, "a.png", QSize(40, 30)), writePhoto(mDir, "b.png", QSize(50, 30))},
                                -1, nullptr, nullptr) == 2);
        const QString gif = writeGif(mDir, "anim.gif", 3, QSize(16, 12));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(gif)});
        // Values no load would report, so the checks below show that both were written.
        int first = -5, last = -5;
        QSignalSpy counts(&model, &CombineListModel::rowCountChanged);
        QCOMPARE(model.loadMimeData(data, 1, &first, &last), 3);
        QCOMPARE(first, 1);
        QCOMPARE(last, 3);
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.first().first().toInt(), 5);
        for (int row = 1; row <= 3; ++row) {
            const CombineListItem *item = model.item(row);
            // A frame is no file of its own, so it has no folder or path; only the GIF's name and
            // the title made from it remain.
            QVERIFY(item->folder.isEmpty());
            QVERIFY(item->filePath.isEmpty());
            QCOMPARE(item->fileName, QStringLiteral("anim.gif"));
            QCOMPARE(item->title, QStringLiteral("anim"));
            QCOMPARE(item->sourceImage().size(), QSize(16, 12));
        }
        // The frames in their order: colours red, green, blue.
        QCOMPARE(QColor(model.item(1)->sourceImage().pixel(5, 5)), QColor(255, 0, 0));
        QCOMPARE(QColor(model.item(2)->sourceImage().pixel(5, 5)), QColor(0, 255, 0));
        QCOMPARE(QColor(model.item(3)->sourceImage().pixel(5, 5)), QColor(0, 0, 255));
        QCOMPARE(model.item(4)->fileName, QStringLiteral("b.png"));
        // A frame stands for a picture: it drags as one.
        QCOMPARE(model.data(model.index(2, 0), CombineListModel::DragRole).type(), QVariant::Image);
    }

    // A GIF of one frame loses nothing by being treated as a file: it keeps its path and folder,
    // and it drags as that path, where a frame of an animation drags as an image.
    void stillGifIsAFileRow()
    {
        CombineListModel model;
        const QString gif = writeGif(mDir, "still.gif", 1, QSize(8, 8));
        QCOMPARE(model.loadFiles({gif}, -1, nullptr, nullptr), 1);
        QCOMPARE(model.item(0)->filePath, gif);
        QCOMPARE(model.item(0)->folder, QFileInfo(gif).absolutePath());
        QCOMPARE(model.data(model.index(0, 0), CombineListModel::DragRole).toString(), gif);
    }

    // One bad file must not stop the load. It takes no row, so the file after it moves up to row
    // 1, and the result and the reported range count only the pictures added.
    void unreadableFileIsSkipped()
    {
        CombineListModel model;
        const QString broken = mDir + "/broken.png";
        QVERIFY(LvTest::writeFile(broken, "not a picture"));
        int first = -1, last = -1;
        QCOMPARE(model.loadFiles({writePhoto(mDir, "one.png", QSize(20, 10)), broken,
                                  writePhoto(mDir, "three.png", QSize(30, 10))},
                                 -1, &first, &last),
                 2);
        QCOMPARE(first, 0);
        QCOMPARE(last, 1);
        QCOMPARE(model.item(0)->title, QStringLiteral("one"));
        QCOMPARE(model.item(1)->title, QStringLiteral("three"));
    }

    // Files read side by side come in their order, each row with its own picture and
    // a thumbnail of that picture's shape.
    void manyFilesKeepTheirOrder()
    {
        CombineListModel model;
        QStringList files;
        // Every file has a width of its own, 20, 23, up to 56, so a picture that ended up in
        // another row would show.
        for (int i = 0; i < 13; ++i)
            files << writePhoto(mDir, QStringLiteral("order%1.png").arg(i), QSize(20 + 3 * i, 10));
        QCOMPARE(model.loadFiles(files, -1, nullptr, nullptr), 13);
        for (int i = 0; i < 13; ++i) {
            const CombineListItem *item = model.item(i);
            QCOMPARE(item->title, QStringLiteral("order%1").arg(i));
            QCOMPARE(item->filePath, files.at(i));
            QCOMPARE(item->image.size(), QSize(20 + 3 * i, 10));
            const QSize thumb = item->thumbnail.size();
            QVERIFY(thumb.width() > 0 && thumb.height() > 0);
            // Compares the shapes by cross multiplying, which avoids fractions, and allows for one
            // pixel of rounding in the thumbnail's height. A 120 x 21 thumbnail of the 56 x 10
            // picture would give |1200 - 1176| = 24, within the 56 allowed.
            QVERIFY2(qAbs(thumb.width() * 10 - thumb.height() * (20 + 3 * i)) <= 20 + 3 * i,
                     qPrintable(QStringLiteral("row %1: %2 x %3").arg(i).arg(thumb.width()).arg(thumb.height())));
        }
    }

    // With three rows, any row that is not inside the list, below 0 or beyond the last, means the
    // end. The new picture must then be reported as row 3 and never at the number asked for.
    void loadRowsOutsideTheListAppend_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("negative") << -1;
        QTest::newRow("past the end") << 7;
        QTest::newRow("at the end") << 3;
    }

    void loadRowsOutsideTheListAppend()
    {
        QFETCH(int, row);
        CombineListModel model;
        fillNumbered(model, 3);
        int first = -1, last = -1;
        QCOMPARE(model.loadImages({qMakePair(photo(QSize(99, 10)), QStringLiteral("x.png"))}, row, &first, &last), 1);
        QCOMPARE(first, 3);
        QCOMPARE(last, 3);
        QCOMPARE(model.item(3)->image.width(), 99);
    }

    // A load that was tried but read nothing still emits rowCountChanged, with the count unchanged
    // at 2, and inserts no rows. A call with no files is different: it emits nothing and sets
    // first to -1.
    void loadReadingNothingStillReportsTheCount()
    {
        CombineListModel model;
        fillNumbered(model, 2);
        QSignalSpy counts(&model, &CombineListModel::rowCountChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        int first = 0, last = 0;
        QCOMPARE(model.loadFiles({mDir + "/missing.png"}, 0, &first, &last), 0);
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.first().first().toInt(), 2);
        QCOMPARE(inserted.count(), 0);
        // An empty list is no load at all.
        QCOMPARE(model.loadFiles({}, 0, &first, &last), 0);
        QCOMPARE(first, -1);
        QCOMPARE(counts.count(), 1);
    }

    // The target is the row the block goes in front of, counted before the move, as in Qt's
    // beginMoveRows(). Moving rows 0 and 1 to 4 therefore puts them in front of old row 4, and a
    // target of 5 in a list of five is the end.
    void moveRows_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<bool>("moved");
        QTest::newRow("up") << 2 << 3 << 0 << QList<int>{2, 3, 0, 1, 4} << true;
        QTest::newRow("down") << 0 << 1 << 4 << QList<int>{2, 3, 0, 1, 4} << true;
        QTest::newRow("to the end") << 0 << 0 << 5 << QList<int>{1, 2, 3, 4, 0} << true;
        // A target just behind the block would leave it where it is. Qt does not allow such a move
        // to be announced, so the model must do nothing and emit nothing.
        QTest::newRow("onto itself") << 1 << 2 << 3 << QList<int>{0, 1, 2, 3, 4} << false;
        QTest::newRow("past the end") << 1 << 2 << 6 << QList<int>{0, 1, 2, 3, 4} << false;
    }

    void moveRows()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, to);
        QFETCH(QList<int>, order);
        QFETCH(bool, moved);
        CombineListModel model;
        fillNumbered(model, 5);
        QSignalSpy orders(&model, &CombineListModel::orderChanged);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        model.moveRows(first, last, to);
        QCOMPARE(numberedOrder(model), order);
        // A refused move may emit neither signal, as the views would otherwise follow a change
        // that did not happen.
        QCOMPARE(orders.count(), moved ? 1 : 0);
        QCOMPARE(moves.count(), moved ? 1 : 0);
    }

    void removeRows()
    {
        CombineListModel model;
        fillNumbered(model, 5);
        QSignalSpy counts(&model, &CombineListModel::rowCountChanged);
        // A count that reaches beyond the end is cut: of the ten rows asked for, only 3 and 4
        // exist. The signal carries the three rows that remain.
        QVERIFY(model.removeRows(3, 10));
        QCOMPARE(numberedOrder(model), (QList<int>{0, 1, 2}));
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.first().first().toInt(), 3);
        // A start behind the last row, a negative start and a count of 0 are each refused with
        // false, and rowCountChanged stays silent.
        QVERIFY(!model.removeRows(3, 1));
        QVERIFY(!model.removeRows(-1, 1));
        QVERIFY(!model.removeRows(0, 0));
        QCOMPARE(counts.count(), 1);
    }

    // The copies go behind the index that is last in the list passed in, not behind the highest
    // row. With rows 4 and 1 given in that order they go in at row 2, and they keep the given
    // order, 4 before 1.
    void duplicateInsertsAfterTheIndexListedLast()
    {
        CombineListModel model;
        fillNumbered(model, 6);
        // The title is changed first, to show that a copy takes the row as it stands now and not
        // as it was loaded.
        model.setData(model.index(4, 0), QStringLiteral("four"), CombineListModel::TitleRole);
        int first = -1, last = -1;
        QCOMPARE(model.duplicateItems({model.index(4, 0), model.index(1, 0)}, &first, &last), 2);
        QCOMPARE(first, 2);
        QCOMPARE(last, 3);
        QCOMPARE(numberedOrder(model), (QList<int>{0, 1, 4, 1, 2, 3, 4, 5}));
        QCOMPARE(model.item(2)->title, QStringLiteral("four"));
    }

    // A row drags as its file's path only while the file still shows what the row shows. Once it
    // is edited, the edited image is dragged instead. A row without a file drags as an image from
    // the start.
    void dragRoleFollowsTheEdit()
    {
        CombineListModel model;
        const QString path = writePhoto(mDir, "drag.png", QSize(30, 20));
        model.loadFiles({path}, -1, nullptr, nullptr);
        fillNumbered(model, 1);
        const QModelIndex file = model.index(0, 0);
        const QModelIndex pasted = model.index(1, 0);
        QCOMPARE(model.data(file, CombineListModel::DragRole).toString(), path);
        QCOMPARE(model.data(pasted, CombineListModel::DragRole).value<QImage>().size(), QSize(10, 10));
        const QImage edited = photo(QSize(20, 30), Qt::magenta);
        QVERIFY(model.setData(file, edited, CombineListModel::EditedImageRole));
        QCOMPARE(model.data(file, CombineListModel::DragRole).value<QImage>(), edited);
        QCOMPARE(model.data(file, CombineListModel::CurrentImageRole).value<QImage>(), edited);
        // The drag and current image roles are worked out from the row's other data, so writing
        // them is refused, and the display role has no data.
        QVERIFY(!model.setData(file, QString(), CombineListModel::DragRole));
        QVERIFY(!model.setData(file, edited, CombineListModel::CurrentImageRole));
        QVERIFY(!model.data(model.index(0, 0), Qt::DisplayRole).isValid());
    }

    void restoringTheEditBringsBackTheThumbnail()
    {
        CombineListModel model;
        model.loadImages({qMakePair(photo(QSize(400, 100)), QStringLiteral("wide.png"))}, -1, nullptr, nullptr);
        const QModelIndex index = model.index(0, 0);
        const QImage original = model.data(index, CombineListModel::ThumbnailRole).value<QImage>();
        QCOMPARE(original.size(), PictureFileReader::thumbnail(photo(QSize(400, 100))).size());
        // A tall edit of a wide picture, so the thumbnail's shape tells which of the two it was
        // made from.
        model.setData(index, photo(QSize(100, 400)), CombineListModel::EditedImageRole);
        QVERIFY(model.data(index, CombineListModel::ThumbnailRole).value<QImage>().height() >
                model.data(index, CombineListModel::ThumbnailRole).value<QImage>().width());
        // The cache is filled by hand, so that the checks below can see it dropped together with
        // the edit it was made from.
        model.setData(index, QImage(5, 5, QImage::Format_ARGB32), CombineListModel::CacheImageRole);
        model.setData(index, QSize(5, 5), CombineListModel::CacheSizeRole);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // A null image means "no edit": the thumbnail is made from the loaded picture again, the
        // cached picture and its size are cleared, and dataChanged is emitted once for the row.
        QVERIFY(model.setData(index, QImage(), CombineListModel::EditedImageRole));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), index);
        QCOMPARE(model.data(index, CombineListModel::ThumbnailRole).value<QImage>(), original);
        QVERIFY(model.data(index, CombineListModel::CacheImageRole).value<QImage>().isNull());
        QVERIFY(!model.data(index, CombineListModel::CacheSizeRole).toSize().isValid());
        // The other writes are silent.
        model.setData(index, QStringLiteral("t"), CombineListModel::TitleRole);
        // The canvas writes layout data such as this back into the model. No dataChanged follows,
        // so storing a rectangle does not look like a change of the picture.
        model.setData(index, QRect(1, 2, 3, 4), CombineListModel::RectRole);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.data(index, CombineListModel::RectRole).toRect(), QRect(1, 2, 3, 4));
    }

    // The item role reads and writes a row as one value. A write replaces everything in the row,
    // so row 1 takes over the 10 wide picture of row 0 along with the new title.
    void itemRoleCarriesTheWholeRow()
    {
        CombineListModel model;
        fillNumbered(model, 2);
        const QModelIndex index = model.index(1, 0);
        CombineListItem item = model.data(model.index(0, 0), CombineListModel::ItemRole).value<CombineListItem>();
        item.title = QStringLiteral("copied");
        QVERIFY(model.setData(index, QVariant::fromValue(item), CombineListModel::ItemRole));
        QCOMPARE(model.item(1)->title, QStringLiteral("copied"));
        QCOMPARE(model.item(1)->image.width(), 10);
        // A value of another type is not refused: QVariant hands back a default CombineListItem
        // for it, so the row stays but is emptied, and the write still returns true.
        QVERIFY(model.setData(index, 42, CombineListModel::ItemRole));
        QVERIFY(model.item(1)->image.isNull());
        QVERIFY(model.item(1)->title.isEmpty());
    }

    // The thumbnail's longer side is 120 pixels times the scale factor, and the other follows the
    // shape: 4000 x 1000 gives 240 x 60 at factor 2. Only sizes are read, so the test images need
    // no contents.
    void thumbnailFollowsTheScaleFactor()
    {
        QCOMPARE(PictureFileReader::thumbnail(QImage(4000, 1000, QImage::Format_RGB32), 2).size(), QSize(240, 60));
        QCOMPARE(PictureFileReader::thumbnail(QImage(4000, 1000, QImage::Format_RGB32), 1).size(), QSize(120, 30));
        CombineListModel model;
        model.loadImages({qMakePair(photo(QSize(10, 10)), QStringLiteral("noname.png")),
                          qMakePair(photo(QSize(10, 10)), QStringLiteral("plain"))},
                         -1, nullptr, nullptr);
        // The title is the file name without its suffix, and a name without a suffix is kept
        // whole.
        QCOMPARE(model.item(0)->title, QStringLiteral("noname"));
        QCOMPARE(model.item(1)->title, QStringLiteral("plain"));
    }

    // A 1920 x 1080 GIF of 600 one-pixel frames gives its 600 pictures, each the
    // screen after its frame, within a cap far below a screen a frame.
    void tinyFramesOnALargeScreen()
    {
        const QString path = LvTest::writeDotGif(mDir + QStringLiteral("/dots.gif"), QSize(1920, 1080), 600);
        QVERIFY(!path.isEmpty());
        CombineListModel model;
        // One 1920 x 1080 screen takes about 8 MB at four bytes a pixel, so 600 of them would need
        // close to 5 GB. Under 768 MB the load can only succeed if the rows do not each hold a
        // screen of their own.
        LvTest::AddressSpaceLimit cap(quint64(768) << 20);
        QVERIFY(cap.isSet());
        QCOMPARE(model.loadFiles({path}, -1, nullptr, nullptr), 600);
        // The last frame is asked for first, then the first, then one in between, so a picture
        // must not depend on the frames being read in order.
        for (int row : {599, 0, 450}) {
            const QImage shown = model.data(model.index(row, 0), CombineListModel::CurrentImageRole).value<QImage>();
            QCOMPARE(shown.size(), QSize(1920, 1080));
            QCOMPARE(shown.pixel(row, row), LvTest::kDotColors[row % 4]);
            // Dot row + 1 belongs to the next frame, so its place must still be clear; this holds
            // even after a later frame was shown.
            QCOMPARE(qAlpha(shown.pixel(row + 1, row + 1)), 0);
            QCOMPARE(model.item(row)->size(), QSize(1920, 1080));
        }
    }

    // A screen above the pixels an animation composes (16384 x 16384 here, a
    // gigabyte a screen, in a file of a few hundred bytes) gives its frames fitted to
    // them, within a cap far below one such screen, and the user is told so.
    void gifScreenAboveTheBudgetIsFitted()
    {
        const QString path = LvTest::writeDotGif(mDir + QStringLiteral("/huge.gif"), QSize(16384, 16384), 3);
        QVERIFY(!path.isEmpty());
        // A small file announces a huge screen, so the file's size says nothing about the memory
        // needed.
        QVERIFY(QFileInfo(path).size() < 1024);
        // The report is made from the translated messages, so these have to be loaded before the
        // model reports anything.
        CoLanguage::setResourcePath(LvTest::sourceDir() + QStringLiteral("/resources/res"));
        CoLanguage::load(QStringLiteral("en"));
        CombineListModel model;
        QSignalSpy reports(&model, &HIconListModel::loadReported);
        // A full screen takes 16384 * 16384 * 4 bytes, a gigabyte, twice this limit. Fitted to
        // 4096 x 4096 it takes 64 MB.
        LvTest::AddressSpaceLimit cap(quint64(512) << 20);
        QVERIFY(cap.isSet());
        QCOMPARE(model.loadFiles({path}, -1, nullptr, nullptr), 3);
        // Dot k, at (k, k), adds to the canvas pixel (0, 0) its box of 4 x 4 stands
        // for: a sixteenth of it with the first.
        QList<int> alphas;
        // Out of order again, so alphas holds row 2 first, then row 0, then row 1. The checks
        // below use that order: row 0 is alphas.at(1), where one of 16 source pixels is covered
        // and 255 / 16 rounds to 16, and each further dot must raise the value.
        for (int row : {2, 0, 1}) {
            QCOMPARE(model.item(row)->size(), QSize(4096, 4096));
            const QImage shown = model.data(model.index(row, 0), CombineListModel::CurrentImageRole).value<QImage>();
            QCOMPARE(shown.size(), QSize(4096, 4096));
            // The alpha is taken straight from the 32-bit pixel, since it is the same whether or
            // not the colours are premultiplied by it.
            alphas << qAlpha(reinterpret_cast<const QRgb *>(shown.constScanLine(0))[0]);
            // This pixel stands for source pixels 4 to 7 each way, and the dots end at (2, 2), so
            // nothing may have spread into it.
            QCOMPARE(qAlpha(reinterpret_cast<const QRgb *>(shown.constScanLine(1))[1]), 0);
        }
        QCOMPARE(alphas.at(1), 16);
        QVERIFY2(alphas.at(1) < alphas.at(2) && alphas.at(2) < alphas.at(0), qPrintable(QString::number(alphas.at(0))));
        // One report for the file, not one a frame, and it names both the announced size and the
        // one used.
        QCOMPARE(reports.count(), 1);
        const QString text = reports.at(0).at(0).toString();
        QVERIFY2(text.contains(QStringLiteral("huge.gif")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("16384 × 16384")) && text.contains(QStringLiteral("4096 × 4096")),
                 qPrintable(text));
    }

    // A GIF whose frame's data gives out before its pixels is added with what it has,
    // and the user is told it is damaged; a whole one is added without a word.
    void gifWithAShortFrameIsReportedDamaged()
    {
        CoLanguage::setResourcePath(LvTest::sourceDir() + QStringLiteral("/resources/res"));
        CoLanguage::load(QStringLiteral("en"));
        const QString shortFrame = mDir + QStringLiteral("/short.gif");
        const QString whole = mDir + QStringLiteral("/whole.gif");
        // Code 256 clears the table and 257 ends the data; each code between them is one pixel's
        // value. A 4 x 2 picture needs eight, and this one stops after six.
        QVERIFY(LvTest::writeFile(shortFrame, LvTest::gifWithCodes(QSize(4, 2), {256, 10, 20, 30, 40, 50, 60, 257})));
        QVERIFY(LvTest::writeFile(whole, LvTest::gifWithCodes(QSize(4, 2), {256, 10, 20, 30, 40, 50, 60, 70, 80, 257})));
        CombineListModel model;
        QSignalSpy reports(&model, &HIconListModel::loadReported);
        // The whole file is loaded first, so the count of 0 shows that a good GIF is not reported.
        // The single report after the second load is then the short one's.
        QCOMPARE(model.loadFiles({whole}, -1, nullptr, nullptr), 1);
        QCOMPARE(reports.count(), 0);
        QCOMPARE(model.loadFiles({shortFrame}, -1, nullptr, nullptr), 1);
        QCOMPARE(reports.count(), 1);
        QCOMPARE(reports.at(0).at(0).toString(), CoLanguage::value(QStringLiteral("msg/damagedphoto")).arg("short.gif"));
    }

    // A GIF the file ends in, inside its first frame or in picture data whose
    // sub-blocks never end, is added with what it has and the user is told it is
    // damaged, whether it is held as its animation or split up front
    // (PictureFileReader::readGif); a picture of another kind under a GIF name is the
    // one picture it is, without a word.
    void gifsCutShortAreShownDamaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("damaged");
        // 8 x 4 pixels of greys 0, 8, 16, ...: 32 codes after the clear code.
        QVector<int> codes{256};
        // Pixel i has the value i * 8, so the top row is 0, 8, 16, 24 and so on, and the pixel at
        // x = 3 can be checked by its grey of 24.
        for (int i = 0; i < 32; ++i)
            codes << i * 8;
        codes << 257;
        const QByteArray whole = LvTest::gifWithCodes(QSize(8, 4), codes);
        QTest::newRow("whole") << whole << false;
        // Twelve bytes fewer cuts into the codes of the only frame, so its last pixels are
        // missing.
        QTest::newRow("ending inside its first frame") << whole.left(whole.size() - 12) << true;
        // Two bytes fewer leaves every pixel code in place but takes away the end of the data
        // blocks and of the file. It counts as damaged all the same.
        QTest::newRow("picture data never ending") << whole.left(whole.size() - 2) << true;
        QImage photo(8, 4, QImage::Format_RGB32);
        photo.fill(qRgb(10, 200, 30));
        QByteArray png;
        QBuffer buffer(&png);
        // Saved as PNG into memory; the test then writes these bytes under a .gif name, so the
        // reader has to go by the contents.
        QVERIFY(buffer.open(QIODevice::WriteOnly) && photo.save(&buffer, "PNG"));
        QTest::newRow("a PNG under a GIF name") << png << false;
    }
    void gifsCutShortAreShownDamaged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, damaged);
        CoLanguage::setResourcePath(LvTest::sourceDir() + QStringLiteral("/resources/res"));
        CoLanguage::load(QStringLiteral("en"));
        const QString path = mDir + QStringLiteral("/cut.gif");
        QVERIFY(LvTest::writeFile(path, bytes));
        // First the reader alone, which splits the frames up front, with limits of 100 frames and
        // 1 GB that this small file does not reach. The model is given the same file further down
        // and must agree in picture and in report.
        const PictureFileReader::GifFrames split = PictureFileReader::readGif(path, 100, qint64(1) << 30);
        QCOMPARE(split.frames.size(), 1);
        QCOMPARE(split.damaged, damaged);
        QCOMPARE(split.frames.first().size(), QSize(8, 4));
        // The first row is there whatever became of the rest.
        const QRgb first = split.frames.first().pixel(3, 0);
        // The contents tell which pixel to expect: the fourth grey, 3 * 8 = 24, for the GIFs, and
        // the fill colour for the PNG.
        QCOMPARE(first, bytes.startsWith("GIF") ? qRgb(24, 24, 24) : qRgb(10, 200, 30));
        IMG::LoadReport report;
        PictureFileReader::reportGif(path, split, &report);
        // The report lists the file under its name without the path, and stays empty when nothing
        // was damaged.
        QCOMPARE(report.damagedNames(), damaged ? QStringList{QStringLiteral("cut.gif")} : QStringList());

        CombineListModel model;
        QSignalSpy reports(&model, &HIconListModel::loadReported);
        QCOMPARE(model.loadFiles({path}, -1, nullptr, nullptr), 1);
        QCOMPARE(model.item(0)->sourceImage().pixel(3, 0), first);
        // The model passes the report on as a signal only when there is something to tell, so an
        // undamaged file emits none.
        QCOMPARE(reports.count(), damaged ? 1 : 0);
        if (damaged)
            QCOMPARE(reports.at(0).at(0).toString(), CoLanguage::value(QStringLiteral("msg/damagedphoto")).arg("cut.gif"));
    }

    // Two bounds stop a GIF with too many frames, a count and a number of bytes. What was read
    // before the bound is kept, and the rest is counted so that the user can be told.
    void gifFramesAreBounded()
    {
        const QString many = writeGif(mDir, "many.gif", PictureFileReader::kMaxFrames + 25, QSize(2, 2));
        CoLanguage::setResourcePath(LvTest::sourceDir() + QStringLiteral("/resources/res"));
        CoLanguage::load(QStringLiteral("en"));
        CombineListModel model;
        QSignalSpy reports(&model, &HIconListModel::loadReported);
        QCOMPARE(model.loadFiles({many}, -1, nullptr, nullptr), PictureFileReader::kMaxFrames);
        // The user is told how many of how many frames were left out.
        QCOMPARE(reports.count(), 1);
        const QString text = reports.at(0).at(0).toString();
        QVERIFY2(text.contains(QStringLiteral("many.gif")), qPrintable(text));
        // The spaces around the number keep it from matching digits inside another number, such as
        // the total that is looked for next.
        QVERIFY2(text.contains(QStringLiteral(" 25 ")), qPrintable(text));
        QVERIFY2(text.contains(QString::number(PictureFileReader::kMaxFrames + 25)), qPrintable(text));
        // The byte budget: 16 x 16 ARGB frames are 1024 bytes each.
        const QString bigger = writeGif(mDir, "bytes.gif", 10, QSize(16, 16));
        // 3 * 1024 + 10 bytes hold three frames; a fourth would need 4096, so it is left out
        // rather than cut.
        QCOMPARE(PictureFileReader::readGifFrames(bigger, 100, 3 * 1024 + 10).size(), 3);
        QCOMPARE(PictureFileReader::readGifFrames(bigger, 100, qint64(1) << 30).size(), 10);
        // The frames a bound stopped are counted as left out; none when all were read.
        const struct
        {
            // The first case is stopped by the bytes, the second by the count and the third by
            // neither.
            int maxFrames;
            qint64 maxBytes;
            // Kept and left out always add up to the ten frames the file has, which is also what
            // the reader gives as announced.
            int kept;
            int leftOut;
        } cases[] = {{100, 3 * 1024 + 10, 3, 7}, {4, qint64(1) << 30, 4, 6}, {100, qint64(1) << 30, 10, 0}};
        for (const auto &c : cases) {
            const PictureFileReader::GifFrames read = PictureFileReader::readGif(bigger, c.maxFrames, c.maxBytes);
            QCOMPARE(read.frames.size(), c.kept);
            QCOMPARE(read.leftOut, c.leftOut);
            QCOMPARE(read.announced, 10);
        }
    }

    // Frames split up front take at most a quarter of the machine's memory.
    void frameBudgetIsAQuarterOfMemoryAtMost()
    {
        // Linux gives its total memory in the first line of this file, as a name, a number and a
        // unit in kB. simplified() folds the padding to single spaces, so the number is the second
        // part, and times 1024 it is in bytes.
        QFile meminfo(QStringLiteral("/proc/meminfo"));
        QVERIFY(meminfo.open(QIODevice::ReadOnly));
        const QList<QByteArray> total = meminfo.readLine().simplified().split(' ');
        QCOMPARE(total.value(0), QByteArray("MemTotal:"));
        const qint64 memory = total.value(1).toLongLong() * 1024;
        QVERIFY(memory > 0);
        const qint64 budget = PictureFileReader::frameBudget();
        // The budget must stay above zero, since a budget of nothing would meet both upper limits
        // below and still let no frame in.
        QVERIFY(budget > 0);
        QVERIFY2(budget <= memory / 4, qPrintable(QStringLiteral("%1 of %2").arg(budget).arg(memory)));
        // The fixed limit holds as well, so a machine with a lot of memory does not get a budget
        // that grows without end.
        QVERIFY(budget <= PictureFileReader::kMaxFrameBytes);
    }
};

LV_TEST_CLASS(TstCombineList)
#include "tst_combinelist.moc"
