// The thumbnail cell painter with the theme images of the built bundle: cell
// sizes, placeholders, tilt, badges and their hit test, stars and flags, file
// facts, what it asks of the model while scrolling, and records with values no
// file should have.
#include "LvTest.h"

#include "CoLanguage.h"
#include "CoResource.h"
#include "IMGImage.h"
#include "IMGLoadReport.h"
#include "FileItem.h"
#include "ImageFileModel.h"
#include "ImageListItemDelegate.h"
#include "ThumbnailImage.h"

#include <QAbstractListModel>
#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QTemporaryDir>

#include <limits>

namespace {

// A list of records with thumbnails, which remembers the roles it was asked for.
class RecordModel : public QAbstractListModel
{
public:
    // Tests assign both lists directly, with no reset signals. That is enough here because no view
    // is attached and model.index() is asked for after the assignment.
    QList<FileItem> items;
    // Matched to items by row and allowed to be shorter: a row without an entry gets a null image,
    // which stands for a thumbnail that has not arrived.
    QList<QImage> thumbnails;
    // Mutable because data() is const. It gathers roles over the whole life of the model and is
    // not cleared between paints, so a check that a role is absent must come before the paint that
    // may ask for it.
    mutable QSet<int> askedRoles;

    // A valid parent has no children, which keeps the list flat. QAbstractListModel::index()
    // checks this count, so an index past the last item comes back invalid.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : items.size();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Recorded before the role is looked at, so roles that get no answer are remembered too.
        askedRoles.insert(role);
        // items.at() needs a row inside the list, so painting must use an index obtained from
        // model.index() with an existing row.
        if (role == ImageFileModel::FileItemRole)
            return QVariant::fromValue(items.at(index.row()));
        // Both roles give the same image. What the delegate asked for can therefore be told from
        // askedRoles, not from the painted cell.
        if (role == ImageFileModel::ThumbnailRole || role == ImageFileModel::CachedThumbnailRole)
            return index.row() < thumbnails.size() ? thumbnails.at(index.row()) : QImage();
        return QVariant();
    }
};

FileItem record(const QString &name, int fileType = 0, int thumbnailFlag = 0)
{
    // The name goes through the FileItem constructor, so whatever that derives from the name is
    // set before the two fields below are overwritten.
    FileItem item(QStringLiteral("/photos/") + name);
    item.fileType = fileType;
    item.thumbnailFlag = thumbnailFlag;
    return item;
}

// Stands for "nothing painted here". Any colour a test paints has to differ from it, or the pixels
// would count as untouched. It is opaque, so it reads back unchanged from the premultiplied
// canvas.
const QColor kGround(10, 200, 10);

// One cell of the delegate painted on a plain ground.
QImage paintCell(const ImageListItemDelegate &delegate, const QModelIndex &index, const QSize &size,
                 QStyle::State state = QStyle::State_Enabled)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(kGround);
    QPainter painter(&canvas);
    QStyleOptionViewItem option;
    // The cell starts at the origin and covers the whole canvas, so pixel positions in the tests
    // are also positions inside the cell.
    option.rect = QRect(QPoint(0, 0), size);
    option.state = state;
    delegate.paint(&painter, option, index);
    // Ended before the canvas is handed back, so that no painter is still active on an image the
    // caller reads.
    painter.end();
    return canvas;
}

// A painter without numbers, so that an empty cell stays empty.
void withoutNumbers(ImageListItemDelegate &delegate)
{
    // The whole icon style is replaced by the defaults with numbering off, so settings made
    // earlier are lost. A test that wants more options calls this first and then changes a copy of
    // iconStyle().
    StyleResource::IconStyle style;
    style.numbering = false;
    delegate.setIconStyle(style);
}

// One record whose thumbnail is a plain picture of that size and colour.
void oneThumbnail(RecordModel &model, const QSize &size, const QColor &color)
{
    // Both lists are replaced, which keeps row 0 of one in step with row 0 of the other. The image
    // is opaque RGB32, so an unscaled pixel compares equal to the colour given.
    model.items = {record(QStringLiteral("a.jpg"))};
    QImage thumbnail(size, QImage::Format_RGB32);
    thumbnail.fill(color);
    model.thumbnails = {thumbnail};
}

// Counts exact mismatches, so a blended edge pixel counts as painted. The area is clipped to the
// image, and one that lies wholly outside gives 0 instead of an out-of-range read.
int pixelsOtherThan(const QImage &image, const QColor &color, const QRect &area)
{
    int count = 0;
    const QRect r = area.intersected(image.rect());
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=. An
    // empty rectangle has them before top and left, and the loops do not run.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += image.pixelColor(x, y) != color ? 1 : 0;
    return count;
}

} // namespace

// Tests that need a delegate build their own, so styles and scales do not leak from one to the
// next. The theme and the language are set through CoResource and CoLanguage and stay in force for
// the tests that follow.
class TstImageListItemDelegate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test runs this slot first and skips the test functions when it fails, so a missing
        // bundle is reported once here and not as a series of wrong pixels.
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        QVERIFY(CoResource::setTheme(QStringLiteral("basic")));
    }

    void themeImagesLoad()
    {
        ImageListItemDelegate delegate;
        for (const char *key : {"imageBroken", "imageBigPsd", "imageTooLarge", "videoBroken", "videoUnknown",
                                "videoNone", "audioBroken", "audioUnknown", "audioNone"})
            QVERIFY2(!delegate.placeholder(QLatin1String(key)).isNull(), key);
        // Later tests build their expected rectangles from these two sizes. With a zero size those
        // areas would be empty and the pixel counts would mean nothing.
        QVERIFY(delegate.badgeSize().width() > 0);
        QVERIFY(delegate.starSize().width() > 0);
    }

    void cellSize_data()
    {
        // The expected sizes work out like this: one more cell is made than fits at nominal width,
        // a gap is taken before, between and after the cells, and the rest is shared out. The
        // example gives (1000 - 5 * 8) / 4 = 240. The height is three quarters of the width inside
        // a frame of 4: (240 - 4) * 3 / 4 + 4 = 181.
        QTest::addColumn<int>("rowWidth");
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("frame");
        QTest::addColumn<bool>("spacing");
        QTest::addColumn<QSize>("size");
        // 1000 wide, 8 apart, 260 per framed cell: three fit, four are made.
        QTest::newRow("example") << 1000 << 100 << true << true << QSize(240, 181);
        // With no width none fits and one is made: 0 - 2 * 8 = -16, and (-16 - 4) * 3 / 4 + 4 =
        // -11. The negative size is the expected result until the row width is set.
        QTest::newRow("before the view's width") << 0 << 100 << true << true << QSize(-16, -11);
        // Without the frame the nominal width is 256. Four fit into 1024 and five are made, 1024 /
        // 5 = 204 after cutting, and 204 * 3 / 4 = 153.
        QTest::newRow("no frame, no spacing") << 1024 << 100 << false << false << QSize(204, 153);
        // At scale 25 the nominal cell is 64, or 68 framed. Seven fit with their gaps, eight are
        // made: (600 - 9 * 8) / 8 = 66, and (66 - 4) * 3 / 4 + 4 = 50.5, cut to 50.
        QTest::newRow("small scale") << 600 << 25 << true << true << QSize(66, 50);
    }

    void cellSize()
    {
        QFETCH(int, rowWidth);
        QFETCH(int, scale);
        QFETCH(bool, frame);
        QFETCH(bool, spacing);
        QFETCH(QSize, size);
        ImageListItemDelegate delegate;
        StyleResource::IconStyle style;
        style.frame = frame;
        style.spacing = spacing;
        delegate.setIconStyle(style);
        delegate.setScale(scale);
        delegate.setRowWidth(rowWidth);
        // An empty option and an invalid index are enough: the size comes from style, scale and
        // row width, not from the item.
        QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), QModelIndex()), size);
        // Never wider than the nominal cell.
        QVERIFY(size.width() <= delegate.cellSize().width() + (frame ? 4 : 0));

        // Scale and row width stay as set when the style changes, so the name adds exactly one
        // text band to the height and leaves the rest alone.
        style.filename = true;
        delegate.setIconStyle(style);
        QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), QModelIndex()).height(),
                 size.height() + delegate.textHeight());
    }

    void scaleAndSignals()
    {
        ImageListItemDelegate delegate;
        QSignalSpy changed(&delegate, &ImageListItemDelegate::cellSizeChanged);
        delegate.setScale(29);
        QCOMPARE(delegate.scale(), 29);
        // Nominal 256 x 192 at 29 percent is 74.24 x 55.68, which is rounded and not cut: 74 x 56.
        QCOMPARE(delegate.cellSize(), QSize(74, 56));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toSize(), QSize(74, 56));
        // The second argument is false after a change of scale and true further down, once fill
        // has been switched on.
        QCOMPARE(changed.first().at(1).toBool(), false);
        // Below scale 50 the text shrinks with the cells, never below 2.
        auto fontSize = [](const QFont &font) { return font.pointSize() > 0 ? font.pointSize() : font.pixelSize(); };
        // A QFont set in pixels reports a point size of -1, so the lambda falls back to the pixel
        // size. Comparing point sizes alone would compare -1 with -1.
        const int small = fontSize(delegate.textFont());
        delegate.setScale(100);
        const int full = fontSize(delegate.textFont());
        // The factor is 0.5 plus the scale in hundredths: 0.79 at scale 29, 0.51 at scale 1, and 1
        // from scale 50 on. The product is cut to a whole number.
        QCOMPARE(small, int(full * 0.79));
        delegate.setScale(1);
        QCOMPARE(fontSize(delegate.textFont()), std::max(2, int(full * 0.51)));
        delegate.setScale(-400);
        // The factor would be 0.5 - 4 = -3.5 here. The lower bound of 2 has to catch a negative
        // result too, since QFont rejects sizes of zero or less.
        QCOMPARE(fontSize(delegate.textFont()), 2);
        delegate.setScale(29);
        // Cleared after the scale is back at 29, because the scale changes above emitted signals
        // of their own and the counts below must start from zero.
        changed.clear();

        StyleResource::IconStyle style = delegate.iconStyle();
        // The frame can be toggled without a signal, while a change of fill below must announce
        // itself once.
        style.frame = !style.frame;
        delegate.setIconStyle(style);
        QCOMPARE(changed.size(), 0);
        style.fill = true;
        delegate.setIconStyle(style);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.last().at(1).toBool(), true);
    }

    void placeholders_data()
    {
        // The row names give the meaning of the numbers that other tests use bare. File types: 0
        // photo, 1 raw or HEIC, 2 video, 3 audio. Flags: 0 has a thumbnail, 2 broken, 3 not
        // examined, 4 without a picture, 5 too large to preview. An empty key means that no
        // placeholder applies.
        QTest::addColumn<int>("fileType");
        QTest::addColumn<int>("thumbnailFlag");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("photo with thumbnail") << 0 << 0 << "a.jpg" << "";
        QTest::newRow("broken photo") << 0 << 2 << "a.jpg" << "imageBroken";
        QTest::newRow("broken raw") << 1 << 2 << "a.cr2" << "imageBroken";
        // Flag 1 leads to this placeholder when file type 0 and the ending psd come together, in
        // upper or lower case. The psb row and the type 1 row below each change one of these
        // conditions and get no key.
        QTest::newRow("big psd") << 0 << 1 << "big.PsD" << "imageBigPsd";
        QTest::newRow("too large to preview") << 0 << 5 << "lossless.png" << "imageTooLarge";
        QTest::newRow("HEIC too large to preview") << 1 << 5 << "a.heic" << "imageTooLarge";
        QTest::newRow("big psb is no psd") << 0 << 1 << "big.psb" << "";
        QTest::newRow("raw placeholder flag") << 1 << 1 << "a.psd" << "";
        QTest::newRow("broken video") << 2 << 2 << "v.mp4" << "videoBroken";
        QTest::newRow("video not examined") << 2 << 3 << "v.mp4" << "videoUnknown";
        QTest::newRow("video without picture") << 2 << 4 << "v.mp4" << "videoNone";
        QTest::newRow("video with picture") << 2 << 0 << "v.mp4" << "";
        QTest::newRow("broken audio") << 3 << 2 << "s.mp3" << "audioBroken";
        QTest::newRow("audio not examined") << 3 << 3 << "s.mp3" << "audioUnknown";
        QTest::newRow("audio without picture") << 3 << 4 << "s.mp3" << "audioNone";
        // The broken flag alone is not enough: a file type outside the known ones yields an empty
        // key and not some default picture.
        QTest::newRow("unknown kind") << 7 << 2 << "x.bin" << "";
    }

    void placeholders()
    {
        QFETCH(int, fileType);
        QFETCH(int, thumbnailFlag);
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(ImageListItemDelegate::placeholderKey(record(name, fileType, thumbnailFlag)), key);
    }

    // A broken file shows its placeholder in small and large cells alike; a file whose
    // thumbnail is not there yet shows nothing.
    void placeholderIsPainted()
    {
        ImageListItemDelegate delegate;
        withoutNumbers(delegate);
        RecordModel model;
        // The model has no thumbnails at all, so both rows receive a null image. The flag alone
        // decides between a placeholder and an empty cell.
        model.items = {record("broken.jpg", 0, 2), record("waiting.jpg", 0, 0)};
        for (const QSize &size : {QSize(120, 90), QSize(700, 600)}) {
            const QImage broken = paintCell(delegate, model.index(0), size);
            // The middle half of the cell in each direction, for 120 x 90 the rectangle at 30, 22
            // of 60 x 45. The placeholder must reach it at both sizes.
            const QRect middle(size.width() / 4, size.height() / 4, size.width() / 2, size.height() / 2);
            QVERIFY2(pixelsOtherThan(broken, kGround, middle) > 100, qPrintable(QString::number(size.width())));
            const QImage waiting = paintCell(delegate, model.index(1), size);
            // The whole cell is checked, so a row number in the corner would already break this.
            // That is why numbering is switched off above.
            QCOMPARE(pixelsOtherThan(waiting, kGround, waiting.rect()), 0);
        }
    }

    // A picture too large to preview says so under its placeholder, with its size, and
    // a broken file why it gave none; where the cell has no room for the lines it
    // shows the placeholder alone.
    void tooLargeToPreviewIsSaid()
    {
        // The painted lines are language texts, so the language has to be loaded before the first
        // cell is painted.
        CoLanguage::setResourcePath(LvTest::sourceDir() + QStringLiteral("/resources/res"));
        CoLanguage::load(QStringLiteral("en"));
        ImageListItemDelegate delegate;
        withoutNumbers(delegate);
        RecordModel model;
        FileItem large = record("lossless.png", 0, 5);
        // The thumbnail list is empty, so the dimensions in the text can come from nowhere but the
        // record.
        large.width = 16383;
        large.height = 16383;
        model.items = {large, record("broken.jpg", 0, 2)};
        const QSize size(260, 220);
        const QImage said = paintCell(delegate, model.index(0), size);
        const QImage broken = paintCell(delegate, model.index(1), size);
        // The lines lie below the card, which fills the middle fifth of the cell.
        const QRect below(0, size.height() * 7 / 10, size.width(), size.height() * 3 / 10);
        // For a cell 220 high the area is rows 154 to 219. Pixels are counted rather than compared
        // with a picture, because glyph shapes differ between machines; the one-line reason of the
        // broken file gets a lower limit than the two lines here.
        const int inText = pixelsOtherThan(said, kGround, below);
        QVERIFY2(inText > 200, qPrintable(QString::number(inText)));
        const int brokenText = pixelsOtherThan(broken, kGround, below);
        QVERIFY2(brokenText > 100, qPrintable(QString::number(brokenText)));
        // Two lines do not fit a cell of 40 pixels: the placeholder alone.
        const QImage tiny = paintCell(delegate, model.index(0), QSize(60, 40));
        const QImage tinyBroken = paintCell(delegate, model.index(1), QSize(60, 40));
        QVERIFY(pixelsOtherThan(tiny, kGround, tiny.rect()) > 0);
        // The two records have different texts. If either were drawn into the bottom ten rows, the
        // counts would differ.
        QCOMPARE(pixelsOtherThan(tiny, kGround, QRect(0, 30, 60, 10)),
                 pixelsOtherThan(tinyBroken, kGround, QRect(0, 30, 60, 10)));
        QCOMPARE(IMG::tooLargeToPreviewText(QSize(16383, 16383), true),
                 QString::fromUtf8("Too large to preview\n16383 × 16383"));
    }

    // A cell that shows no picture says what the viewer says of the file: the grid's
    // record of each file, as the thumbnail reader leaves it, against the viewer's
    // reason for the same file.
    void aBrokenCellSaysWhatTheViewerSays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // The sample is encoded in memory, so the cut JPEG below starts as a real one and no test
        // file has to be kept.
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "JPEG", 90);
        // One repeated letter forms no image signature. The first two rows use these same bytes,
        // so the difference in their reasons comes from the file name alone.
        const QByteArray junk(4096, '\x5a');
        QTest::newRow("words under a raw name") << "shot.nef" << junk << "damagedfile";
        QTest::newRow("words under a JPEG name") << "photo.jpg" << junk << "notanimage";
        // Being empty wins over the kind of file: a raw and a JPEG name give the same reason,
        // unlike the two rows above.
        QTest::newRow("an empty raw file") << "shot.cr2" << QByteArray() << "emptyfile";
        QTest::newRow("an empty JPEG") << "photo.jpg" << QByteArray() << "emptyfile";
        // The first 200 bytes keep the JPEG start marker but end before any picture data. The file
        // is therefore recognised as a JPEG and reported as damaged, not as something that is no
        // image.
        QTest::newRow("a JPEG cut after its header") << "cut.jpg" << jpeg.left(200) << "damagedfile";
    }
    void aBrokenCellSaysWhatTheViewerSays()
    {
        // The same file goes two ways: readFailureText() reads it directly, and ThumbnailImage
        // reads it into a record from which placeholderText() finds its reason. The texts belong
        // together by key, the cell using the same key with "short" added.
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        CoLanguage::setResourcePath(LvTest::sourceDir() + QStringLiteral("/resources/res"));
        CoLanguage::load(QStringLiteral("en"));
        QTemporaryDir dir;
        const QString path = dir.path() + QLatin1Char('/') + name;
        QVERIFY(LvTest::writeFile(path, bytes));
        QCOMPARE(IMG::Image::readFailureText(path, false), CoLanguage::value("msg/" + reason));

        const ThumbnailImage reader(path);
        // Checked before the record is built, because a reader in another state would make the
        // comparison at the end meaningless.
        QCOMPARE(reader.imageState(), int(ThumbnailImage::StateBroken));
        FileItem item(path);
        item.fileType = reader.fileType();
        item.width = reader.originalSize().width();
        item.height = reader.originalSize().height();
        // The reader's state is stored as the flag without translation, so the ThumbnailImage
        // states and the flag values the delegate tests for must keep the same numbering.
        item.thumbnailFlag = reader.imageState();
        item.imageCount = reader.imageCount();
        QCOMPARE(ImageListItemDelegate::placeholderText(item), CoLanguage::value("msg/" + reason + "short"));
    }

    void thumbnailIsFittedNotEnlarged()
    {
        ImageListItemDelegate delegate;
        withoutNumbers(delegate);
        RecordModel model;
        oneThumbnail(model, QSize(40, 20), Qt::blue);
        const QImage cell = paintCell(delegate, model.index(0), QSize(200, 100));
        // Exactly 800 pixels means the picture was neither enlarged nor smoothed at its edges, and
        // that nothing else was drawn in the cell.
        QCOMPARE(pixelsOtherThan(cell, kGround, cell.rect()), 40 * 20);
        QCOMPARE(cell.pixelColor(100, 50), QColor(Qt::blue));

        // Taken from the delegate and not built anew, so that numbering stays off. A number over
        // the picture would fail the check of the filled cell.
        StyleResource::IconStyle style = delegate.iconStyle();
        style.fill = true; // covers the cell, cropped to it
        delegate.setIconStyle(style);
        // Picture and cell are both 2:1, so filling scales by five and cuts nothing away here.
        // Every pixel of the cell has to be blue.
        const QImage filled = paintCell(delegate, model.index(0), QSize(200, 100));
        QCOMPARE(pixelsOtherThan(filled, QColor(Qt::blue), filled.rect()), 0);
    }

    void tilt()
    {
        // The byte xor of the name, bit-reversed, centred on 128, pushed 0.2 away from 0.
        QCOMPARE(ImageListItemDelegate::tiltAngle(QString()), -7);      // 0 -> 0
        // The values agree with (r - 128) / 256 for the reversed byte r, moved 0.2 away from zero,
        // times ten and cut towards zero. 0x86 is 134: 0.023 + 0.2 gives 2. 0xc0 gives 0.25 + 0.2,
        // so 4. 0x56 gives -0.164 - 0.2, so -3.
        QCOMPARE(ImageListItemDelegate::tiltAngle(QStringLiteral("a")), 2);  // 0x61 -> 0x86
        QCOMPARE(ImageListItemDelegate::tiltAngle(QStringLiteral("ab")), 4); // 0x03 -> 0xc0
        // The name is taken as UTF-8: this single character contributes two bytes to the xor.
        QCOMPARE(ImageListItemDelegate::tiltAngle(QStringLiteral("\u00e9")), -3); // c3 a9 -> 0x6a -> 0x56
        for (int i = 0; i < 2000; ++i) {
            const QString name = QStringLiteral("IMG_%1.JPG").arg(i);
            const int angle = ImageListItemDelegate::tiltAngle(name);
            // The angle depends on the name alone, so a cell keeps its tilt each time it is
            // repainted.
            QCOMPARE(ImageListItemDelegate::tiltAngle(name), angle);
            // The smallest byte gives -0.7 * 10 = -7 and the largest 0.696 * 10, cut to 6. The
            // push away from zero leaves out -1 to 1, where a tilt would hardly show.
            QVERIFY2((angle >= -7 && angle <= -2) || (angle >= 2 && angle <= 6), qPrintable(name));
        }
    }

    void badges()
    {
        ImageListItemDelegate delegate;
        delegate.setItemMenuEnabled(true);
        // QImage comparison depends on more than the visible colours when formats differ, and a
        // pixmap may come back in another format than the file had. Both sides are brought to one
        // format first.
        auto argb = [](const QImage &image) { return image.convertToFormat(QImage::Format_ARGB32); };
        const QImage gifBadge = argb(QImage(CoResource::themePath("viewer_play_gif_nor.png")));
        const QImage gpsBadge = argb(QImage(CoResource::themePath("viewer_gps_nor.png")));

        FileItem still = record("still.gif");
        // The play badge of an animated picture rests on the format found from the name together
        // with an image count above 1, so the format is made sure of first.
        QCOMPARE(still.formatType, 3);
        still.imageCount = 1;
        FileItem animated = still;
        // Copied before the GPS flag is set below, so the animated record tests the play badge on
        // its own.
        animated.imageCount = 2;
        QVERIFY(delegate.badgeFor(still, true).isNull());
        QCOMPARE(argb(delegate.badgeFor(animated, false).toImage()), gifBadge);

        still.hasGps = 1;
        // A position shows its badge when the second argument is true or when the style has
        // gpsbadge set. With neither, the badge stays away.
        QVERIFY(delegate.badgeFor(still, false).isNull());
        QCOMPARE(argb(delegate.badgeFor(still, true).toImage()), gpsBadge);
        StyleResource::IconStyle style;
        style.gpsbadge = true;
        delegate.setIconStyle(style);
        QCOMPARE(argb(delegate.badgeFor(still, false).toImage()), gpsBadge);
        // Video and audio get a badge from their file type alone, with no position and the second
        // argument false.
        QVERIFY(!delegate.badgeFor(record("clip.mp4", 2), false).isNull());
        QVERIFY(!delegate.badgeFor(record("song.mp3", 3), false).isNull());
    }

    void badgeHitTest()
    {
        ImageListItemDelegate delegate;
        StyleResource::IconStyle style;
        style.frame = true;
        delegate.setIconStyle(style);
        RecordModel model;
        FileItem gps = record("gps.jpg");
        gps.hasGps = 1;
        FileItem still = record("still.gif");
        FileItem animated = record("anim.gif");
        animated.imageCount = 5;
        // The row order matters: the checks below address these records by number.
        model.items = {gps, still, animated, record("clip.mov", 2), record("plain.jpg")};
        const QRect cell(100, 50, 200, 150);
        const QSize badge = delegate.badgeSize();
        // Image area 102..298; the badge ends two pixels inside its right edge.
        const QRect expected(298 + 1 - badge.width() - 2, 52 + 2, badge.width(), badge.height());
        // The badge sits in the same place for every record, so one point serves for all rows and
        // the answers differ by record only.
        const QPoint inside = expected.center();
        QRect hit;
        // The point lies on the badge of a record that has one, so the empty answer is due to the
        // item menu being switched off.
        QVERIFY(delegate.checkMenu(model.index(0), cell, inside, hit).isEmpty()); // menu off
        delegate.setItemMenuEnabled(true);
        QCOMPARE(delegate.checkMenu(model.index(0), cell, inside, hit), QStringLiteral("gps"));
        // The rectangle comes back through the last argument, in the coordinates of the cell
        // passed in, here offset by 100 and 50. A badge 20 wide would begin at 298 + 1 - 20 - 2 =
        // 277.
        QCOMPARE(hit, expected);
        QCOMPARE(delegate.checkMenu(model.index(1), cell, inside, hit), QString());
        QCOMPARE(delegate.checkMenu(model.index(2), cell, inside, hit), QStringLiteral("play"));
        QCOMPARE(delegate.checkMenu(model.index(3), cell, inside, hit), QStringLiteral("play"));
        QCOMPARE(delegate.checkMenu(model.index(4), cell, inside, hit), QString());
        // bottomRight() is the last pixel inside a QRect, so one step further in both directions
        // is the first point outside.
        QCOMPARE(delegate.checkMenu(model.index(3), cell, expected.bottomRight() + QPoint(1, 1), hit), QString());
        QCOMPARE(delegate.checkMenu(model.index(3), cell, cell.center(), hit), QString());
    }

    void ratingStars_data()
    {
        // A rating outside 1 to 5 draws no star and is not clamped: 6 gives none, not five. The
        // largest int would show a loop or a width computed from an unchecked rating.
        QTest::addColumn<int>("rating");
        QTest::addColumn<int>("stars");
        QTest::newRow("-1") << -1 << 0;
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("3") << 3 << 3;
        QTest::newRow("5") << 5 << 5;
        QTest::newRow("6") << 6 << 0;
        QTest::newRow("huge") << std::numeric_limits<int>::max() << 0;
    }

    void ratingStars()
    {
        QFETCH(int, rating);
        QFETCH(int, stars);
        ImageListItemDelegate delegate;
        FileItem item = record("a.jpg");
        item.rating = rating;
        const QRectF rect(0, 0, 300, 100);
        const QSizeF star = delegate.starSize();
        // A transparent canvas makes every pixel the function touches countable, whatever the
        // colours of the star image.
        QImage canvas(300, 100, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        // The start value is neither of the expected results, so the checks below show that the
        // function has set it.
        int bottom = -1;
        const bool drew = delegate.drawRatingFlag(&painter, rect, item, &bottom);
        painter.end();
        QCOMPARE(drew, stars > 0);
        if (stars > 0) {
            // At most the star's own height above the bottom, two pixels up.
            QVERIFY(bottom <= 100 - 2 - 4);
            // When stars are drawn, bottom is moved up to where they begin, so that what comes
            // above can be placed clear of them. A star 16 high allows values from 82 to 94.
            // Without stars it is the lower edge of the rectangle, 100.
            QVERIFY(bottom >= int(100 - star.height() - 2));
        } else {
            QCOMPARE(bottom, 100);
        }
        // Stars side by side from the left: count the separate shapes.
        int shapes = 0;
        bool inShape = false;
        for (int x = 0; x < canvas.width(); ++x) {
            const bool painted = pixelsOtherThan(canvas, Qt::transparent, QRect(x, 0, 1, 100)) > 0;
            // A shape is counted where a painted column follows an empty one. This relies on at
            // least one empty column between neighbouring stars and none inside a star.
            shapes += painted && !inShape ? 1 : 0;
            inShape = painted;
        }
        QCOMPARE(shapes, stars);
        // Nothing may be painted above the row of stars; the three extra pixels cover the distance
        // from the bottom and rounding.
        QCOMPARE(pixelsOtherThan(canvas, Qt::transparent, QRect(0, 0, 300, 100 - int(star.height()) - 3)), 0);

        delegate.setExtraInfoEnabled(false);
        // With extra information off the function must return false and leave bottom alone. The
        // odd value would show any write to it.
        bottom = -5;
        QPainter again(&canvas);
        QVERIFY(!delegate.drawRatingFlag(&again, rect, item, &bottom));
        QCOMPARE(bottom, -5);
    }

    void flags()
    {
        ImageListItemDelegate delegate;
        const QSizeF icon = delegate.starSize();
        // Flags 1 and 2 have an icon. The others, a negative one included, must leave the canvas
        // empty and make the function return false.
        for (int flag : {0, 1, 2, 3, -1}) {
            FileItem item = record("a.jpg");
            item.flag = flag;
            QImage canvas(200, 60, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            // The last argument may be null when the caller does not need the position.
            QCOMPARE(delegate.drawRatingFlag(&painter, QRectF(0, 0, 200, 60), item, nullptr), flag == 1 || flag == 2);
            painter.end();
            // Only at the bottom right corner.
            const QRect corner(int(200 - icon.width() - 3), int(60 - icon.height() - 3), int(icon.width()) + 3,
                               int(icon.height()) + 3);
            // For an icon of 16 x 16 the corner starts at 181, 41 and reaches to the edges of the
            // canvas.
            QCOMPARE(pixelsOtherThan(canvas, Qt::transparent, corner) > 0, flag == 1 || flag == 2);
            // If the count for the whole canvas equals that of the corner, nothing was painted
            // anywhere else.
            QCOMPARE(pixelsOtherThan(canvas, Qt::transparent, canvas.rect()),
                     pixelsOtherThan(canvas, Qt::transparent, corner));
        }
    }

    void durations_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        // 3723000 ms are 3723 s, that is 3600 + 2 * 60 + 3. Below one hour the hours are left out,
        // as the next row shows.
        QTest::newRow("1 h 2 min 3 s") << qint64(3723000) << "01:02:03";
        QTest::newRow("59 s") << qint64(59000) << "00:59";
        // Milliseconds are cut and not rounded: 3599999 ms stay 3599 s. Rounding would turn this
        // into a full hour.
        QTest::newRow("just under an hour") << qint64(3599999) << "59:59";
        // No duration gives an empty text and not 00:00, which lets infoText() leave the part out.
        QTest::newRow("zero") << qint64(0) << "";
        QTest::newRow("negative") << qint64(-4000) << "";
        // The hours take as many digits as they need and do not wrap into days.
        QTest::newRow("a hundred hours") << qint64(360000000) << "100:00:00";
    }

    void durations()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(ImageListItemDelegate::durationText(ms), text);
    }

    void factsDropPartsWhenNarrow()
    {
        ImageListItemDelegate delegate;
        FileItem item = record("a.jpg");
        item.width = 1920;
        item.height = 1080;
        // 1572864 bytes, 1.5 in units of 1024 * 1024.
        item.fileSize = 3 * 1024 * 1024 / 2;
        // Noon in local time keeps the date well away from midnight.
        item.modifyTime = QDateTime(QDate(2020, 6, 1), QTime(12, 0)).toMSecsSinceEpoch();
        const QFontMetricsF metrics(delegate.textFont());
        // The limits come from fixed sample texts and not from the facts themselves, so files
        // shown at the same width drop the same parts, however long their own numbers are.
        const qreal withSize = metrics.horizontalAdvance("9999x9999") + metrics.horizontalAdvance("   9999KB") + 4;
        const qreal withDate = withSize + metrics.horizontalAdvance("   9999:99:99");
        QCOMPARE(delegate.infoText(item, 2000), QStringLiteral("1920x1080   1.5MB   2020:06:01"));
        QCOMPARE(delegate.infoText(item, std::ceil(withDate)), QStringLiteral("1920x1080   1.5MB   2020:06:01"));
        // One step under the limit drops the date first, then the file size. Rounding up or down
        // around each limit keeps fractions of a pixel out of the result.
        QCOMPARE(delegate.infoText(item, std::floor(withDate) - 1), QStringLiteral("1920x1080   1.5MB"));
        QCOMPARE(delegate.infoText(item, std::ceil(withSize)), QStringLiteral("1920x1080   1.5MB"));
        QCOMPARE(delegate.infoText(item, std::floor(withSize) - 1), QStringLiteral("1920x1080"));
        // The first part stays even where it cannot fit, so the text does not become empty in a
        // narrow cell.
        QCOMPARE(delegate.infoText(item, 3), QStringLiteral("1920x1080"));

        FileItem clip = record("clip.mp4", 2);
        clip.width = 1920;
        clip.height = 1080;
        clip.duration = 3723000;
        clip.fileSize = 512;
        clip.modifyTime = item.modifyTime;
        // A video shows its duration in the place of the pixel size, although the record has one.
        QCOMPARE(delegate.infoText(clip, 2000), QStringLiteral("01:02:03   512B   2020:06:01"));
        // Without a duration the next part moves to the front, with no separator left before it.
        clip.duration = 0;
        QCOMPARE(delegate.infoText(clip, 2000), QStringLiteral("512B   2020:06:01"));
    }

    // A long name at every width between half its length and its whole length:
    // two lines that give the name back (or its rest shortened in the middle),
    // never broken inside the extension, each within the width; one line once it
    // fits.
    void longNamesKeepTheirExtensionWhole()
    {
        ImageListItemDelegate delegate;
        const QFont font = delegate.textFont();
        const QFontMetricsF metrics(font);
        for (const QString &name : {QStringLiteral("2024_06_01_family_holiday_import.jpg"),
                                    QStringLiteral("Scan of the old family album page.tiff")}) {
            // The dot is part of the extension, so a break between the dot and the letters is
            // caught as well.
            const QString extension = name.mid(name.lastIndexOf('.'));
            const qreal whole = metrics.horizontalAdvance(name);
            // A little over half the whole width is where two lines begin to be enough. Going up
            // pixel by pixel tries the break at each position it can take.
            for (qreal width = std::ceil(whole / 2) + 2; width < whole + 8; width += 1) {
                const QStringList lines = ImageListItemDelegate::nameLines(name, font, width);
                const QString at = QStringLiteral("%1 at %2").arg(name).arg(width);
                QVERIFY2(lines.size() == 1 || lines.size() == 2, qPrintable(at));
                // U+2026, the ellipsis, marks a shortened rest. Neither sample name contains one
                // itself.
                const bool shortened = lines.last().contains(QChar(0x2026));
                // Joined without anything between them, the lines must give the name exactly, so a
                // space at the break has to stay in one of them. When the rest is shortened, the
                // first line must still be the unchanged start of the name.
                QVERIFY2(shortened ? name.startsWith(lines.first()) : lines.join(QString()) == name,
                         qPrintable(at + ": " + lines.join('|')));
                if (lines.size() == 2)
                    QVERIFY2(lines.last().endsWith(extension) && !lines.first().contains(extension),
                             qPrintable(at + ": " + lines.join('|')));
                // A space at the break takes no visible room and is trimmed before measuring. One
                // pixel is allowed for rounding in the font metrics.
                for (const QString &line : lines)
                    QVERIFY2(metrics.horizontalAdvance(line.trimmed()) <= width + 1, qPrintable(at + ": " + line));
            }
            // A name that fits is not broken, and comes back as a list with one entry.
            QCOMPARE(ImageListItemDelegate::nameLines(name, font, whole + 8), QStringList{name});
            // Narrower than half: the rest is shortened in its middle, the extension kept.
            const QStringList narrow = ImageListItemDelegate::nameLines(name, font, whole / 3);
            QCOMPARE(narrow.size(), 2);
            QVERIFY(narrow.last().contains(QChar(0x2026)));
            QVERIFY(narrow.last().endsWith(extension.right(2)));
        }
    }

    // Values no file should hold still give a cell: nothing overflows or crashes.
    void extremeRecordsPaint()
    {
        ImageListItemDelegate delegate;
        delegate.setItemMenuEnabled(true);
        RecordModel model;
        // The limits of the 64-bit type catch sums, negations and date conversions that work for
        // ordinary values only.
        const qint64 big = std::numeric_limits<qint64>::max();
        const qint64 small = std::numeric_limits<qint64>::min();
        // Six hundred wide characters without a space leave no natural place to break the name.
        FileItem a = record(QString(600, QChar(0x6f22)) + ".jpg");
        a.width = std::numeric_limits<qint32>::max();
        a.height = std::numeric_limits<qint32>::min();
        a.rating = std::numeric_limits<qint32>::min();
        a.fileSize = small;
        a.modifyTime = big;
        a.flag = big;
        a.hasGps = -1;
        FileItem b = record("v.mov", 2, 4);
        b.duration = big;
        b.fileSize = big;
        b.modifyTime = small;
        b.imageCount = std::numeric_limits<qint32>::min();
        FileItem c = record(QString(), 3, 99);
        c.thumbnailFlag = -7;
        model.items = {a, b, c};
        // With a negative height the pixel size is left out, and a negative file size counts as 0
        // bytes. The separator after it shows that another part still follows.
        QVERIFY(delegate.infoText(a, 400).startsWith(QStringLiteral("0B   ")));
        QVERIFY(!delegate.infoText(b, 400).isEmpty());
        for (int filename = 0; filename < 2; ++filename) {
            StyleResource::IconStyle style;
            style.filename = filename;
            // Rotation brings the tilt computed from the name into play, here also for an empty
            // name.
            style.rotate = true;
            style.frame = true;
            delegate.setIconStyle(style);
            for (int row = 0; row < model.items.size(); ++row) {
                for (QStyle::State state : {QStyle::State(QStyle::State_Enabled), QStyle::State_Enabled | QStyle::State_MouseOver,
                                            QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_MouseOver}) {
                    // What counts is that paint() returns for each mix of record, style and state.
                    // The content is not compared, since no right picture is defined for such
                    // values.
                    const QImage cell = paintCell(delegate, model.index(row), QSize(180, 160), state);
                    QVERIFY(!cell.isNull());
                }
            }
        }
    }

    // Hovering shows the name and the facts; a selected cell takes the selection colours.
    void hoverAndSelection()
    {
        ImageListItemDelegate delegate;
        // Three colours that differ from each other and from the ground, so that one pixel is
        // enough to tell which of them was used.
        StyleResource::BackgroundStyle scheme;
        scheme.selectionFrameColor = QColor(250, 0, 250);
        scheme.hoverBackgroundColor = QColor(0, 0, 250);
        scheme.selectionBackgroundColor = QColor(250, 250, 0);
        delegate.setBackgroundStyle(scheme);
        withoutNumbers(delegate);
        RecordModel model;
        FileItem item = record("holiday.jpg");
        item.width = 4000;
        item.height = 3000;
        model.items = {item};
        const QSize size(260, 200);
        // The name band takes up the lowest textHeight() rows of the cell; the facts lie above it.
        const int bandTop = size.height() - delegate.textHeight();
        const QImage plain = paintCell(delegate, model.index(0), size);
        // Without a thumbnail, a placeholder or numbers the resting cell is empty. What the next
        // paint adds is therefore due to hovering.
        QCOMPARE(pixelsOtherThan(plain, kGround, plain.rect()), 0);
        const QImage hovered = paintCell(delegate, model.index(0), size, QStyle::State_MouseOver);
        // Close to the left edge, inside the band but beside the text, so that the background and
        // not a glyph is read.
        QVERIFY(hovered.pixelColor(2, size.height() - 2) == QColor(0, 0, 250));
        QVERIFY(pixelsOtherThan(hovered, kGround, QRect(0, 0, size.width(), bandTop - 1)) > 50); // the facts
        const QImage chosen = paintCell(delegate, model.index(0), size, QStyle::State_Selected | QStyle::State_MouseOver);
        // The selection frame runs along the edge of the cell. The second point lies inside it, in
        // the band, where the selection colour must win over the hover colour.
        QCOMPARE(chosen.pixelColor(size.width() / 2, 1), QColor(250, 0, 250));
        QCOMPARE(chosen.pixelColor(6, size.height() - 6), QColor(250, 250, 0));
    }

    // Scrolling reads cached thumbnails only; otherwise a decode may be queued.
    void scrollingReadsTheCacheOnly()
    {
        ImageListItemDelegate delegate;
        RecordModel model;
        model.items = {record("a.jpg")};
        delegate.setInScrolling(true);
        // This paint has to come first, because the model keeps every role it was asked for and
        // ThumbnailRole must still be missing afterwards. Hovering is included, as the extra
        // painting must not ask for it either.
        paintCell(delegate, model.index(0), QSize(120, 90), QStyle::State_MouseOver);
        QVERIFY(model.askedRoles.contains(ImageFileModel::CachedThumbnailRole));
        QVERIFY(!model.askedRoles.contains(ImageFileModel::ThumbnailRole));
        delegate.setInScrolling(false);
        paintCell(delegate, model.index(0), QSize(120, 90));
        QVERIFY(model.askedRoles.contains(ImageFileModel::ThumbnailRole));
    }

    void flashSlidesTheCell()
    {
        ImageListItemDelegate delegate;
        withoutNumbers(delegate);
        RecordModel model;
        oneThumbnail(model, QSize(100, 100), Qt::red);
        // At 0.5 the picture is displaced by half the height of its cell: rows 0 to 49 show the
        // ground and the rest the picture.
        delegate.setFlashRow(0);
        delegate.setFlashValue(0.5);
        const QImage half = paintCell(delegate, model.index(0), QSize(100, 100));
        QCOMPARE(half.pixelColor(50, 25), kGround);
        QCOMPARE(half.pixelColor(50, 75), QColor(Qt::red));
        // The flash value is still 0.5, but now belongs to another row, so row 0 must be painted
        // in its normal place.
        delegate.setFlashRow(3);
        const QImage other = paintCell(delegate, model.index(0), QSize(100, 100));
        QCOMPARE(other.pixelColor(50, 25), QColor(Qt::red));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included after it.
LV_TEST_CLASS(TstImageListItemDelegate)
#include "tst_imagelistitemdelegate.moc"
