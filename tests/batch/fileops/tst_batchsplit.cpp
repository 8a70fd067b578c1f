// Cutting images into tiles: the tile rule as one table, and the worker's runs over
// lists as the split dialog builds them (each image once per tile): names and
// places of the tiles, the format, and an image whose tile fails or that is listed
// twice in a row.
#include "BatchFixture.h"

#include "BatchSplitSaveDialog.h"
#include "BatchSplitWorker.h"
#include "CoConfig.h"
#include "IMGImage.h"
#include "IMGLVQ.h"
#include "ProjectWriter.h"
#include "SaveLocationConfig.h"
#include "SaveNameConfig.h"
#include "SaveOptionConfig.h"

#include <QDir>
#include <QFileInfo>

using BatchFixture::Answer;

namespace
{

// Four flat quarters, so that every tile tells where it was cut.
QImage splitQuarters(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    const QRgb colours[] = { qRgb(220, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 220), qRgb(230, 230, 40) };
    // The index is 2 for the lower half plus 1 for the right half. In a 64 x 48 image the pixel
    // (63, 0) gives 0 + 1, green, and (0, 47) gives 2 + 0, blue. With an odd side the right or
    // lower half gets the extra pixel.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, colours[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)]);
    return image;
}

// JPEG does not keep colours exactly, so each channel may be off by up to 23. The quarter colours
// differ from one another by at least 190 in some channel, so two of them cannot be mistaken for
// each other.
bool splitNear(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 24 && qAbs(qGreen(a) - qGreen(b)) < 24 && qAbs(qBlue(a) - qBlue(b)) < 24;
}

} // namespace

// The tile rule is checked through the worker's static functions, which need only an image size
// and a cut. The other tests write real images and send them through a worker, where the position
// of an entry in a run of equal paths decides which tile it gets. init gives each test and each
// data row its own folder and fresh settings, so tile names from one run cannot meet those of
// another.
class TstBatchSplit : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;
    int mRuns = 0;
    // requestParameters gets the addresses of these three, so they are members that last as long
    // as the runs that use the parameters.
    SaveLocationConfig mLocation;
    SaveNameConfig mNaming;
    SaveOptionConfig mOption;

    // The mode argument says what to do with an existing file, such as "ask", "skip" or
    // "overwrite". It is separate from the "mode" entry of the cut, where 0 cuts by cell size and
    // 1 by rows and columns.
    QVariantMap parameters(const QString &mode, const QVariantMap &cut)
    {
        QVariantMap all = BatchFixture::requestParameters(&mLocation, &mNaming, &mOption, mode);
        // The cut goes in last, so its values replace entries of the same key.
        for (auto it = cut.begin(); it != cut.end(); ++it)
            all.insert(it.key(), it.value());
        return all;
    }
    // Runs the list through one worker; each answer as "name: result/error".
    QStringList runList(const QStringList &files, const QVariantMap &parameters)
    {
        // One worker serves the whole list because it carries the tile position from one entry to
        // the next. A new worker for each entry would start at the first tile every time.
        BatchSplitWorker worker;
        QStringList answers;
        for (const QString &file : files) {
            const Answer answer = BatchFixture::run(worker, file, parameters);
            // Only the file name of the destination is kept. A written tile reads "beach-001.jpg:
            // 1/0", and an entry without a destination starts with the colon.
            answers << QStringLiteral("%1: %2/%3")
                           .arg(QFileInfo(answer.dst).fileName())
                           .arg(answer.result)
                           .arg(answer.error);
        }
        return answers;
    }
    static QVariantMap twoByTwo() { return { { "mode", 1 }, { "rows", 2 }, { "columns", 2 } }; }

private Q_SLOTS:
    void init()
    {
        mDir = LvTest::newTempDir(mTemp) + "/" + QString::number(++mRuns);
        QDir().mkpath(mDir);
        mLocation = SaveLocationConfig();
        // formatOfTheTiles changes the format in here, which would otherwise reach the tests after
        // it.
        mOption = SaveOptionConfig();
        // The naming the split's save dialog hands to every run.
        CoConfig::setValue("Split/Save.SaveLocation", QVariantMap());
        CoConfig::setValue("Split/Save.SaveOption", QVariantMap());
        // The dialog is built after the two stored entries are emptied, so it finds nothing there
        // from an earlier test.
        mNaming = BatchSplitSaveDialog(true).nameConfig();
    }

    void tileRule_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QVariantMap>("cut");
        QTest::addColumn<QSize>("cell");
        QTest::addColumn<QSize>("grid");
        QTest::addColumn<int>("tile");
        QTest::addColumn<QRect>("rect");
        // Cells of 300 on 1000 x 700 need 4 columns and 3 rows, both rounded up, which makes tiles
        // 0 to 11.
        const QVariantMap cells300 { { "mode", 0 }, { "width", 300 }, { "height", 300 } };
        QTest::newRow("300 cells, first")
            << QSize(1000, 700) << cells300 << QSize(300, 300) << QSize(4, 3) << 0 << QRect(0, 0, 300, 300);
        // Tile 3 starts at 3 * 300 = 900 and is cut off at the image's edge, which leaves 100 of
        // its 300 pixels.
        QTest::newRow("300 cells, last column")
            << QSize(1000, 700) << cells300 << QSize(300, 300) << QSize(4, 3) << 3 << QRect(900, 0, 100, 300);
        // With 4 columns, tile 5 is in row 5 / 4 = 1 and column 5 % 4 = 1, so it starts at (300,
        // 300).
        QTest::newRow("300 cells, second row") << QSize(1000, 700) << cells300 << QSize(300, 300)
                                               << QSize(4, 3) << 5 << QRect(300, 300, 300, 300);
        QTest::newRow("300 cells, last") << QSize(1000, 700) << cells300 << QSize(300, 300) << QSize(4, 3)
                                         << 11 << QRect(900, 600, 100, 100);
        const QVariantMap threeByTwo { { "mode", 1 }, { "rows", 2 }, { "columns", 3 } };
        // By count, the cell size is rounded up: 1000 / 3 gives 334. Rounded down to 333, three
        // columns would cover 999 pixels and miss the last one.
        QTest::newRow("3 x 2, middle") << QSize(1000, 700) << threeByTwo << QSize(334, 350) << QSize(3, 2)
                                       << 1 << QRect(334, 0, 334, 350);
        // The last column takes what the rounded cells leave: 1000 - 2 * 334 = 332.
        QTest::newRow("3 x 2, third column") << QSize(1000, 700) << threeByTwo << QSize(334, 350)
                                             << QSize(3, 2) << 5 << QRect(668, 350, 332, 350);
        const QVariantMap columns45 { { "mode", 1 }, { "rows", 1 }, { "columns", 45 } };
        // The grid can have fewer columns than asked for. 100 / 45 rounds up to 3 pixels, and
        // cells of 3 fill 100 pixels with 34 columns, the last of them 1 pixel wide at x = 99.
        QTest::newRow("45 columns of 100")
            << QSize(100, 20) << columns45 << QSize(3, 20) << QSize(34, 1) << 33 << QRect(99, 0, 1, 20);
        QTest::newRow("cells larger than the image")
            << QSize(200, 100) << QVariantMap { { "mode", 0 }, { "width", 500 }, { "height", 400 } }
            << QSize(200, 100) << QSize(1, 1) << 0 << QRect(0, 0, 200, 100);
        // A cell side of 0 stands for the whole side of the image, so there is no division by zero
        // and one tile results.
        QTest::newRow("cells of 0") << QSize(200, 100)
                                    << QVariantMap { { "mode", 0 }, { "width", 0 }, { "height", 0 } }
                                    << QSize(200, 100) << QSize(1, 1) << 0 << QRect(0, 0, 200, 100);
        // A count of 0 works as 1: the single column is 200 wide, and tile 1 is the lower of the
        // two rows.
        QTest::newRow("0 columns") << QSize(200, 100)
                                   << QVariantMap { { "mode", 1 }, { "rows", 2 }, { "columns", 0 } }
                                   << QSize(200, 50) << QSize(1, 2) << 1 << QRect(0, 50, 200, 50);
        // The width of 10 has no effect here, as the four columns alone give cells of 200 / 4 =
        // 50.
        QTest::newRow("any mode but 0 cuts by count")
            << QSize(200, 100)
            << QVariantMap { { "mode", 7 }, { "rows", 1 }, { "columns", 4 }, { "width", 10 } }
            << QSize(50, 100) << QSize(4, 1) << 2 << QRect(100, 0, 50, 100);
        // The tiles are numbered 0 to 11, so 12 is the first number without one and gives a null
        // rectangle.
        QTest::newRow("tile past the last")
            << QSize(1000, 700) << cells300 << QSize(300, 300) << QSize(4, 3) << 12 << QRect();
        // An image without a size still counts as one tile, although that tile has no area.
        QTest::newRow("no size") << QSize(-1, -1) << cells300 << QSize(-1, -1) << QSize(1, 1) << 0 << QRect();
    }
    void tileRule()
    {
        QFETCH(QSize, image);
        QFETCH(QVariantMap, cut);
        QFETCH(QSize, grid);
        // The cell size is compared for images with a size only, so the "cell" value of the "no
        // size" row is not used.
        if (image.isValid())
            QTEST(BatchSplitWorker::cellSize(image, cut), "cell");
        QCOMPARE(BatchSplitWorker::tileGrid(image, cut), grid);
        QCOMPARE(BatchSplitWorker::tileCount(image, cut), grid.width() * grid.height());
        QFETCH(int, tile);
        QTEST(BatchSplitWorker::tileRect(image, cut, tile), "rect");
    }

    // Tiles left to right, then top to bottom, numbered from 001 again for the next
    // image; the save dialog's naming and the source's own format.
    void tilesInTheirPlaces()
    {
        const QString beach = mDir + "/beach.jpg";
        const QString sea = mDir + "/sea.jpg";
        QVERIFY(splitQuarters(64, 48).save(beach, "jpg", 95));
        QVERIFY(splitQuarters(40, 40).save(sea, "jpg", 95));
        // The change of path at the fifth entry is what starts the numbering at 001 again.
        const QStringList answers
            = runList({ beach, beach, beach, beach, sea, sea, sea, sea }, parameters("ask", twoByTwo()));
        QCOMPARE(answers,
            (QStringList { "beach-001.jpg: 1/0", "beach-002.jpg: 1/0", "beach-003.jpg: 1/0",
                "beach-004.jpg: 1/0", "sea-001.jpg: 1/0", "sea-002.jpg: 1/0", "sea-003.jpg: 1/0",
                "sea-004.jpg: 1/0" }));
        const QImage quarters = splitQuarters(64, 48);
        // The corners are in tile order. Two by two cuts 64 x 48 into tiles of 32 x 24, exactly
        // the four quarters, so each corner pixel has the colour its tile must show.
        const QPoint corners[] = { QPoint(0, 0), QPoint(63, 0), QPoint(0, 47), QPoint(63, 47) };
        for (int i = 0; i < 4; ++i) {
            const IMG::Image tile(mDir + QStringLiteral("/beach-00%1.jpg").arg(i + 1));
            QCOMPARE(tile.format(), QString("jpeg"));
            QCOMPARE(tile.size(), QSize(32, 24));
            // The middle of the tile is read, away from the edges where JPEG can mix neighbouring
            // colours.
            QVERIFY2(splitNear(tile.qImage().pixel(16, 12), quarters.pixel(corners[i])),
                qPrintable(QString::number(i)));
        }
        QCOMPARE(IMG::Image(mDir + "/sea-004.jpg").size(), QSize(20, 20));
    }

    void formatOfTheTiles_data()
    {
        QTest::addColumn<QString>("optionFormat");
        QTest::addColumn<QVariant>("parameter");
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("format");
        QTest::newRow("the option's png") << "png" << QVariant() << "pic-001.png"
                                          << "png";
        QTest::newRow("the parameter wins") << "png" << QVariant("bmp") << "pic-001.bmp"
                                            << "bmp";
        // With neither an option nor a parameter the tile keeps the source's format, but not the
        // spelling of its suffix: pic.jpeg gives pic-001.jpg.
        QTest::newRow("original") << "" << QVariant() << "pic-001.jpg"
                                  << "jpeg";
    }
    void formatOfTheTiles()
    {
        QFETCH(QString, optionFormat);
        QFETCH(QVariant, parameter);
        mOption.format = optionFormat;
        // Cells of 100 are larger than the 30 x 20 picture, so there is one tile of the full size
        // and only the format varies between the rows.
        QVariantMap all = parameters("ask", { { "mode", 0 }, { "width", 100 }, { "height", 100 } });
        // An invalid value means the row sets no format parameter, so the key is left out
        // altogether.
        if (parameter.isValid())
            all.insert("format", parameter);
        const QString src = BatchFixture::writeJpeg(mDir + "/pic.jpeg", 30, 20);
        QFETCH(QString, tile);
        QCOMPARE(runList({ src }, all), QStringList { tile + ": 1/0" });
        const IMG::Image written(mDir + "/" + tile);
        QTEST(written.format(), "format");
        QCOMPARE(written.size(), QSize(30, 20));
    }

    // A project has no writer of its own: its tiles are JPEG.
    void projectTilesAreJpeg()
    {
        QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
        picture.fill(qRgb(10, 120, 200));
        ProjectWriter writer;
        // The "image" value has to match the name under which the picture is added below.
        writer.add("lvqinfo.json",
            IMG::LVQ::encodeInfo({ { "version", 1 }, { "format", "lvqproject" }, { "width", 40 },
                { "height", 30 }, { "image", "image.png" } }));
        writer.add("image.png", picture);
        const QString project = mDir + "/plan.lvqprj";
        QString error;
        QVERIFY2(writer.saveSync(project, error), qPrintable(error));
        // This shows that the source is read as a project. Otherwise the JPEG tiles would say
        // nothing about how projects are handled.
        QCOMPARE(IMG::Image(project).format(), QString("lvqprj"));
        QCOMPARE(runList({ project, project },
                     parameters("ask", { { "mode", 1 }, { "rows", 1 }, { "columns", 2 } })),
            (QStringList { "plan-001.jpg: 1/0", "plan-002.jpg: 1/0" }));
        QCOMPARE(IMG::Image(mDir + "/plan-002.jpg").format(), QString("jpeg"));
    }

    // A tile that cannot be written is reported, and the next entries still take
    // the next tiles.
    void aFailedTileIsReportedAndTheRestWritten()
    {
        const QString beach = mDir + "/beach.jpg";
        QVERIFY(splitQuarters(64, 48).save(beach, "jpg", 95));
        // A folder with the name of the second tile makes its write fail even in overwrite mode.
        QVERIFY(QDir().mkpath(mDir + "/beach-002.jpg"));
        const QStringList answers
            = runList({ beach, beach, beach, beach }, parameters("overwrite", twoByTwo()));
        // The failed entry still uses up its tile: the third entry writes 003 and does not try 002
        // again.
        QCOMPARE(answers,
            (QStringList {
                "beach-001.jpg: 1/0", "beach-002.jpg: 0/9", "beach-003.jpg: 1/0", "beach-004.jpg: 1/0" }));
        QCOMPARE(IMG::Image(mDir + "/beach-004.jpg").size(), QSize(32, 24));
        QVERIFY(QFileInfo(mDir + "/beach-002.jpg").isDir());
    }

    // Listed twice in a row, the image starts again: its second listing meets the
    // names of the first.
    void anImageListedTwiceStartsAgain()
    {
        const QString beach = mDir + "/beach.jpg";
        QVERIFY(splitQuarters(64, 48).save(beach, "jpg", 95));
        QStringList files;
        // Eight entries are two full rounds of the 2 x 2 = 4 tiles.
        for (int i = 0; i < 8; ++i)
            files << beach;
        // In skip mode an existing name gives result 2, which tells the second round from the
        // first without changing a file.
        const QStringList answers = runList(files, parameters("skip", twoByTwo()));
        QCOMPARE(answers,
            (QStringList { "beach-001.jpg: 1/0", "beach-002.jpg: 1/0", "beach-003.jpg: 1/0",
                "beach-004.jpg: 1/0", "beach-001.jpg: 2/0", "beach-002.jpg: 2/0", "beach-003.jpg: 2/0",
                "beach-004.jpg: 2/0" }));
        // Numbering that went on past the last tile would have written this file.
        QVERIFY(!QFileInfo::exists(mDir + "/beach-005.jpg"));
    }

    // The overwrite question comes back with the same tile.
    void theQuestionKeepsTheTile()
    {
        const QString beach = mDir + "/beach.jpg";
        QVERIFY(splitQuarters(64, 48).save(beach, "jpg", 95));
        // The old content is not a picture, so reading a size of 32 x 24 from this file later
        // shows that it was replaced.
        QVERIFY(LvTest::writeFile(mDir + "/beach-001.jpg", "old"));
        BatchSplitWorker worker;
        QCOMPARE(BatchFixture::run(worker, beach, parameters("ask", twoByTwo())).error,
            int(BatchWorker::DestinationExists));
        // The same worker gets the same path again with the answer. The destination is still tile
        // 001, so the question did not use up the tile.
        const Answer again = BatchFixture::run(worker, beach, parameters("overwrite", twoByTwo()));
        QCOMPARE(again.result, int(BatchWorker::Overwritten));
        QCOMPARE(again.dst, mDir + "/beach-001.jpg");
        QCOMPARE(IMG::Image(again.dst).size(), QSize(32, 24));
        // Only after the tile is written does the next call move on to 002.
        QCOMPARE(
            BatchFixture::run(worker, beach, parameters("ask", twoByTwo())).dst, mDir + "/beach-002.jpg");
    }

    void unreadableImageFailsEachEntry()
    {
        QVERIFY(LvTest::writeFile(mDir + "/broken.jpg", "not a picture"));
        // Each of the two entries gets its own failure, with no destination name since no tile was
        // reached.
        QCOMPARE(runList({ mDir + "/broken.jpg", mDir + "/broken.jpg" }, parameters("ask", twoByTwo())),
            (QStringList { ": 0/7", ": 0/7" }));
    }
};

LV_TEST_CLASS(TstBatchSplit)
#include "tst_batchsplit.moc"
