// The image object's state map: content by its keys whatever "mode" says, clip type
// ids, the shadow colour, stickers read once and only under the resource root, SVG
// data within its bound (plain or compressed), the style form, vector states without
// the smoothing key, copies that share the bitmap, and the clipboard: the package
// with an ordinary image for bitmaps only, pasted back through the layer; merging
// into the photo, live and from a snapshot.
#include "LvTest.h"

#include "CoResource.h"
#include "EditorObjectImageItem.h"
#include "EditorObjectTextItem.h"
#include "GraphicsScene.h"
#include "ObjectLayerFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsRectItem>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTransform>

#include <zlib.h>

#include <memory>

namespace
{

using ImageState = EditorObjectItem::StateType;
using StateItem = EditorObjectImageItem;

// The padding goes between the opening tag and the rectangle, so it changes the length of the
// document but not its natural size. It is joined as bytes after the numbers are filled in, so it
// is not searched for markers.
QByteArray imageStateSvg(int w, int h, const QByteArray &padding = QByteArray())
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                          "viewBox=\"0 0 %1 %2\">")
               .arg(w)
               .arg(h)
               .toUtf8()
        + padding + QStringLiteral("<rect width=\"%1\" height=\"%2\" fill=\"#c03030\"/></svg>\n").arg(w).arg(h).toUtf8();
}

// Compresses in a single deflate call and returns an empty array on failure, which callers can
// test for. Adding 16 to MAX_WBITS makes zlib write a gzip header and trailer instead of its own
// wrapper.
QByteArray imageStateGzip(const QByteArray &plain)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    // deflateBound needs the initialised stream, because the bound depends on its settings. A
    // buffer of that size lets Z_FINISH complete in one call, and the array is cut to total_out
    // afterwards.
    QByteArray out(int(deflateBound(&stream, uLong(plain.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

// Truncate matters because the sticker file is rewritten with other content during the tests. A
// short write counts as failure.
bool imageStateWrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Restores a new object from a map holding a 100 x 50 rectangle plus the given keys; a "rect"
// among them would replace the default. The natural sizes the tests expect differ from 100 x 50,
// so a size taken from the rectangle instead of the content would show.
std::unique_ptr<StateItem> imageStateRestored(const QVariantMap &extra)
{
    QVariantMap map { { "rect", QRectF(-50, -25, 100, 50) } };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        map.insert(it.key(), it.value());
    std::unique_ptr<StateItem> item(new StateItem(nullptr));
    item->restoreState(map, ImageState::Project);
    return item;
}

// Draws the scene area from (-150, -100) at scale 1, so scene point (x, y) lands on pixel (x +
// 150, y + 100). The item is taken out again before the scene goes out of scope, because a
// QGraphicsScene deletes the items it still holds and these belong to the caller.
QImage imageStateRender(EditorObjectItem *item)
{
    GraphicsScene scene;
    scene.addItem(item);
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter, QRectF(0, 0, 300, 200), QRectF(-150, -100, 300, 200));
    painter.end();
    scene.removeItem(item);
    return image;
}

// Left half red, right half blue.
QImage imageStateHalves()
{
    // The constructor leaves the pixels undefined. The two 40 x 40 squares cover all of the 80 x
    // 40 area, so whole images can be compared.
    QImage image(80, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.fillRect(0, 0, 40, 40, Qt::red);
    painter.fillRect(40, 0, 40, 40, Qt::blue);
    return image;
}

} // namespace

class TstImageState : public QObject
{
    Q_OBJECT

    QTemporaryDir mRoot;
    // The file on disk behind mSticker: with the resource path set to the temporary folder, the
    // ":/res/stickers/star.svg" name resolves to this path. Tests change the file here and load it
    // through the resource name.
    QString mStickerFile;
    const QString mSticker = QStringLiteral(":/res/stickers/star.svg");

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mRoot.isValid());
        QVERIFY(QDir().mkpath(mRoot.path() + QStringLiteral("/res/stickers")));
        mStickerFile = mRoot.path() + QStringLiteral("/res/stickers/star.svg");
        CoResource::setResourcePath(mRoot.path());
    }

    // The resource path is shared by the whole process, so it is put back before the temporary
    // folder disappears.
    void cleanupTestCase() { CoResource::setResourcePath(QString()); }

    // Runs before every test and every data row. It restores the 30 x 60 sticker, which the
    // read-once test overwrites with a 90 x 10 one.
    void init() { QVERIFY(imageStateWrite(mStickerFile, imageStateSvg(30, 60))); }

    void contentComesFromItsKeys_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSizeF>("size");
        const QByteArray svg = imageStateSvg(40, 10);
        // The pixels are left unset, since the rows using this picture check its size and whether
        // it is null, not its colours.
        const QImage picture(12, 8, QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("older mode id svg") << QVariantMap { { "mode", "svg" }, { "svgData", svg } }
                                           << int(StateItem::VectorMode) << QSizeF(40, 10);
        // With both kinds of content present, the SVG data wins over the picture and over the
        // stored mode.
        QTest::newRow("bitmap mode with svg data and a picture")
            << QVariantMap { { "mode", "bitmap" }, { "svgData", svg }, { "image", picture } }
            << int(StateItem::VectorMode) << QSizeF(40, 10);
        QTest::newRow("compressed svg data")
            << QVariantMap { { "mode", "vector" }, { "svgData", imageStateGzip(svg) } } << int(StateItem::VectorMode)
            << QSizeF(40, 10);
        QTest::newRow("picture") << QVariantMap { { "mode", "bitmap" }, { "image", picture } }
                                 << int(StateItem::BitmapMode) << QSizeF(12, 8);
        // Without content keys the object falls back to an empty bitmap: natural size 0 x 0, null
        // image, not valid.
        QTest::newRow("no content keys") << QVariantMap() << int(StateItem::BitmapMode) << QSizeF(0, 0);
    }

    void contentComesFromItsKeys()
    {
        QFETCH(QVariantMap, map);
        QFETCH(int, mode);
        QFETCH(QSizeF, size);
        // Restored over an object holding other content, which must not linger.
        auto item = imageStateRestored({ { "sticker", mSticker } });
        QVERIFY(item->isSticker());
        item->restoreState(map, ImageState::Project);
        QCOMPARE(item->imageMode(), mode);
        QCOMPARE(item->naturalSize(), size);
        // A bitmap is expected just in bitmap mode with a size above zero. A vector object must
        // not keep a picture, even when the map contained one.
        QCOMPARE(item->bitmapImage().isNull(), mode == StateItem::VectorMode || size.isEmpty());
        QVERIFY(!item->isSticker());
        QCOMPARE(item->isValid(), !size.isEmpty());
    }

    void valuesAsStored_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<int>("clip");
        QTest::addColumn<QColor>("shadow");
        QTest::addColumn<QTransform>("mirror");
        const QColor black(0, 0, 0);
        // A missing clip key means the round clip, whereas a key with an unknown id means no clip,
        // as the "Circle" and empty rows show. Ids are matched with their case.
        QTest::newRow("nothing stored") << QVariantMap() << int(StateItem::RoundClip) << black << QTransform();
        QTest::newRow("circle") << QVariantMap { { "clipType", "circle" } } << int(StateItem::CircleClip) << black
                                << QTransform();
        QTest::newRow("capital Circle is no clip")
            << QVariantMap { { "clipType", "Circle" } } << int(StateItem::NoClip) << black << QTransform();
        QTest::newRow("empty clip id") << QVariantMap { { "clipType", "" } } << int(StateItem::NoClip) << black
                                       << QTransform();
        // The colour is stored as one 0xAARRGGBB number: 0x80 is alpha 128 and FF0000 is full red.
        QTest::newRow("half-transparent red shadow")
            << QVariantMap { { "clipType", "ellipse" }, { "dropShadowColor", 0x80FF0000u } }
            << int(StateItem::EllipseClip) << QColor(255, 0, 0, 128) << QTransform();
        QTest::newRow("mirrored upside down")
            << QVariantMap { { "transform", QTransform::fromScale(1, -1) } } << int(StateItem::RoundClip) << black
            << QTransform::fromScale(1, -1);
        // The content is only ever mirrored: a turn or a shift is no mirroring.
        QTest::newRow("turned") << QVariantMap { { "transform", QTransform().rotate(30) } }
                                << int(StateItem::RoundClip) << black << QTransform();
        // This matrix does contain a mirroring, but the shift beside it disqualifies it as a
        // whole, and the result is the identity, not the mirrored part alone.
        QTest::newRow("shifted") << QVariantMap { { "transform", QTransform::fromTranslate(5, 0).scale(-1, 1) } }
                                 << int(StateItem::RoundClip) << black << QTransform();
        // A value of the wrong type counts as no transform instead of failing the restore.
        QTest::newRow("not a transform") << QVariantMap { { "transform", "mirror" } } << int(StateItem::RoundClip)
                                         << black << QTransform();
    }

    void valuesAsStored()
    {
        QFETCH(QVariantMap, map);
        QFETCH(int, clip);
        QFETCH(QColor, shadow);
        QFETCH(QTransform, mirror);
        auto item = imageStateRestored(map);
        QCOMPARE(item->clipType(), clip);
        QCOMPARE(item->dropShadowColor(), shadow);
        QCOMPARE(item->contentTransform(), mirror);
    }

    // Angle, length and radius get three different numbers, so two keys mixed up between writing
    // and reading would be noticed. The flips are compared with the source object's matrices, so
    // this test does not depend on which axis the boolean selects.
    void roundTripKeepsEverySetting()
    {
        StateItem item;
        item.loadImage(imageStateHalves());
        item.setRect(QRectF(-40, -20, 80, 40));
        item.setDecorationMode(StateItem::ShapeDecoration);
        item.setClipType(StateItem::EllipseClip);
        item.setRoundAmount(35);
        item.setShapeStretch(true);
        item.setShapeMargin(12);
        item.flipShape(false);
        item.setFillBrush(CoBrush(QColor(10, 200, 30), QString(), 200));
        item.setFillBrushEnabled(true);
        item.setShadowMode(EditorObjectItem::DropShadow);
        item.setDropShadowAngle(200);
        item.setDropShadowLength(40);
        item.setDropShadowRadius(25);
        item.setDropShadowColor(QColor(1, 2, 3, 4));
        item.setBmpAntiAlias(false);
        item.flipContent(true);

        StateItem copy;
        copy.restoreState(item.state(ImageState::Full), ImageState::Full);
        QCOMPARE(copy.decorationMode(), int(StateItem::ShapeDecoration));
        QCOMPARE(copy.clipType(), int(StateItem::EllipseClip));
        QCOMPARE(copy.roundAmount(), 35);
        QVERIFY(copy.shapeStretch());
        QCOMPARE(copy.shapeMargin(), 12);
        QCOMPARE(copy.shapeTransform(), item.shapeTransform());
        QVERIFY(copy.fillBrushEnabled());
        QVERIFY(copy.fillBrush() == item.fillBrush());
        QCOMPARE(copy.shadowMode(), EditorObjectItem::DropShadow);
        QCOMPARE(copy.dropShadowAngle(), 200);
        QCOMPARE(copy.dropShadowLength(), 40);
        QCOMPARE(copy.dropShadowRadius(), 25);
        QCOMPARE(copy.dropShadowColor(), QColor(1, 2, 3, 4));
        QVERIFY(!copy.bmpAntiAlias());
        QCOMPARE(copy.contentTransform(), item.contentTransform());
        // The offset follows from the shadow's angle and length, so comparing it shows that the
        // restored values also reach what is computed from them.
        QCOMPARE(copy.shadowOffset(EditorObjectItem::DropShadow), item.shadowOffset(EditorObjectItem::DropShadow));
        QCOMPARE(copy.rect(), item.rect());
    }

    void stickerIsReadOnceAndOnlyUnderTheRoot()
    {
        auto item = imageStateRestored({ { "mode", "vector" }, { "sticker", mSticker } });
        QCOMPARE(item->naturalSize(), QSizeF(30, 60));
        QCOMPARE(item->itemName(), item->titleText());
        // A sticker is stored by its path and not by its content. A fresh object therefore reads
        // whatever the file holds at that time.
        const QVariantMap state = item->state(ImageState::Project);
        QVERIFY(!state.contains(QStringLiteral("svgData")));
        QCOMPARE(state.value(QStringLiteral("sticker")).toString(), mSticker);

        // The file changes; restoring the same sticker again does not read it.
        QVERIFY(imageStateWrite(mStickerFile, imageStateSvg(90, 10)));
        // The object already shows this sticker, so the 30 x 60 content stays. The fresh object
        // below has nothing loaded, reads the file, and gets 90 x 10.
        item->restoreState(state, ImageState::Project);
        QCOMPARE(item->naturalSize(), QSizeF(30, 60));
        StateItem fresh;
        fresh.restoreState(state, ImageState::Project);
        QCOMPARE(fresh.naturalSize(), QSizeF(90, 10));

        // The layer panel hears of the new name and thumbnail.
        StateItem named;
        named.loadImage(imageStateHalves());
        const QString pictureName = named.itemName();
        // The spies are attached after the bitmap is loaded, so the counts belong to loadSticker
        // alone: one signal for the name and one for the thumbnail.
        QSignalSpy names(&named, &EditorObjectItem::titleTextChanged);
        QSignalSpy thumbnails(&named, &EditorObjectItem::titleImageChanged);
        named.loadSticker(mSticker);
        QCOMPARE(names.count(), 1);
        QCOMPARE(thumbnails.count(), 1);
        QVERIFY(named.itemName() != pictureName);

        // A sticker named outside the resource root is no sticker at all.
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.path() + QStringLiteral("/star.svg");
        QVERIFY(imageStateWrite(outside, imageStateSvg(30, 60)));
        // The first path is a plain absolute one. The second begins like a resource name and
        // leaves the folder again through "..", so a check of the prefix alone would accept it.
        // Both files exist and hold valid SVG, so the rejection must come from the location.
        for (const QString &path : { outside, QStringLiteral(":/res/../../") + outside }) {
            auto stray = imageStateRestored({ { "mode", "vector" }, { "sticker", path } });
            QVERIFY(!stray->isSticker());
            QVERIFY(!stray->isValid());
            QCOMPARE(stray->naturalSize(), QSizeF(0, 0));
        }
    }

    // The bound lies between 15 and 20 MiB and applies to the document itself. The compressed rows
    // hold one repeated character and shrink to a small fraction, so the 20 MiB row is refused
    // because of its unpacked size.
    void svgDataBeyondItsBoundLoadsNothing_data()
    {
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<int>("mebibytes");
        QTest::addColumn<bool>("loads");
        QTest::newRow("plain, 15 MiB") << false << 15 << true;
        QTest::newRow("plain, 20 MiB") << false << 20 << false;
        QTest::newRow("compressed, 15 MiB inside") << true << 15 << true;
        QTest::newRow("compressed, 20 MiB inside") << true << 20 << false;
    }

    void svgDataBeyondItsBoundLoadsNothing()
    {
        QFETCH(bool, compressed);
        QFETCH(int, mebibytes);
        QFETCH(bool, loads);
        // A comment pads the document to the size.
        const QByteArray head = imageStateSvg(40, 10);
        // The comment marks take 4 + 3 = 7 bytes, so subtracting those and the unpadded document
        // makes the total exact: 15 MiB gives 15 * 1024 * 1024 = 15728640 bytes.
        QByteArray padding = "<!--" + QByteArray(mebibytes * 1024 * 1024 - head.size() - 7, 'x') + "-->";
        const QByteArray plain = imageStateSvg(40, 10, padding);
        const QByteArray data = compressed ? imageStateGzip(plain) : plain;
        QVERIFY(!data.isEmpty());
        auto item = imageStateRestored({ { "mode", "vector" }, { "svgData", data } });
        QCOMPARE(item->isValid(), loads);
        QCOMPARE(item->naturalSize(), loads ? QSizeF(40, 10) : QSizeF(0, 0));
        // Refused data must not stay in the object either, or it would be written out again with
        // the next state.
        QCOMPARE(item->svgData().isEmpty(), !loads);
    }

    void styleCarriesFillsSwitchedOffAndTheShadow()
    {
        StateItem item;
        item.loadImage(imageStateHalves());
        EditorGradient gradient;
        gradient.setDuoColor0(QColor(250, 10, 10));
        gradient.setDuoColor1(QColor(10, 10, 250));
        // The gradient is on in the source, so finding it off in the target shows that the style
        // form drops the switch while keeping both colours.
        gradient.setEnabled(true);
        item.setFillGradient(gradient);
        item.setDropShadowLength(70);
        item.setShadowMode(EditorObjectItem::DropShadow);
        item.setClipType(StateItem::CircleClip);
        const QVariantMap style = item.state(ImageState::Style);
        // These keys describe the content or the individual object, not its look in general, and
        // the style form must leave them out. The key is passed on as the failure message, because
        // the loop would otherwise not tell which one was found.
        for (const char *key : { "image", "mode", "shadowMode", "clipType", "transform", "keepAspectRatio" })
            QVERIFY2(!style.contains(QLatin1String(key)), key);

        StateItem target;
        target.loadImage(imageStateHalves());
        target.restoreState(style, ImageState::Style);
        QCOMPARE(target.fillGradient().duoColor0(), QColor(250, 10, 10));
        QCOMPARE(target.fillGradient().duoColor1(), QColor(10, 10, 250));
        QVERIFY(!target.fillGradient().enabled());
        QVERIFY(!target.fillBrushEnabled());
        QCOMPARE(target.dropShadowLength(), 70);
        // The length of 70 arrives although the shadow stays off: its settings belong to the
        // style, but the mode that shows it does not.
        QCOMPARE(target.shadowMode(), EditorObjectItem::NoShadow);
    }

    // A missing smoothing key has a meaning on restore: it sets smoothing back to on. The second
    // object has it switched off beforehand, so leaving the old value in place would fail the
    // test.
    void vectorStatesHaveNoSmoothingKey()
    {
        StateItem item;
        item.loadSvg(imageStateSvg(40, 10));
        const QVariantMap state = item.state(ImageState::Full);
        QVERIFY(!state.contains(QStringLiteral("bmpAntiAlias")));
        QCOMPARE(state.value(QStringLiteral("mode")).toString(), QStringLiteral("vector"));
        StateItem rough;
        rough.loadImage(imageStateHalves());
        rough.setBmpAntiAlias(false);
        rough.restoreState(state, ImageState::Full);
        QVERIFY(rough.bmpAntiAlias());
        QCOMPARE(rough.imageMode(), int(StateItem::VectorMode));
    }

    void cloneOfAMirroredBitmapPaintsTheSameAndSharesPixels()
    {
        StateItem item;
        const QImage picture = imageStateHalves();
        item.loadImage(picture);
        item.setRect(QRectF(-80, -40, 160, 80));
        item.flipContent(true);
        item.setClipType(StateItem::EllipseClip);
        std::unique_ptr<EditorObjectItem> copy(item.clone());
        auto *image = qobject_cast<StateItem *>(copy.get());
        QVERIFY(image);
        // Equal addresses prove that loading and cloning passed on the same pixel buffer through
        // QImage's implicit sharing. constBits() is needed here, because bits() would detach the
        // image and make a copy.
        QCOMPARE(image->bitmapImage().constBits(), picture.constBits());
        const QImage shot = imageStateRender(&item);
        QCOMPARE(imageStateRender(copy.get()), shot);
        // Mirrored: blue on the left.
        QCOMPARE(shot.pixel(100, 100), qRgb(0, 0, 255));
    }

    // Merging into the photo paints the picture with its clip over it, also from a
    // snapshot taken before the object changed.
    void mergingPaintsThePictureOverThePhoto()
    {
        ObjectLayerTest::Layer fixture;
        auto *item = new StateItem(nullptr);
        item->loadImage(imageStateHalves());
        item->setRect(QRectF(-40, -20, 80, 40));
        item->setPos(100, 80);
        item->setClipType(StateItem::EllipseClip);
        fixture.layer->addItem(item);
        // Builds a new base item for each merge. Without a pen its bounds are exactly 400 x 300,
        // where an outline would widen them and change the size of the merged image.
        auto photo = [] {
            auto *base = new QGraphicsRectItem(0, 0, 400, 300);
            base->setPen(Qt::NoPen);
            base->setBrush(QColor(128, 128, 128));
            return base;
        };
        // The snapshot is taken while the object is at (100, 80), and the move follows. In the
        // loop, index -1 merges the live state with the object at (300, 200), and the saved index
        // must bring back the older place.
        const int before = fixture.layer->saveState();
        item->setPos(300, 200);
        for (const int index : { -1, before }) {
            const QPointF at = index < 0 ? QPointF(300, 200) : QPointF(100, 80);
            const QImage merged = fixture.layer->toImage(index, photo(), false);
            QCOMPARE(merged.size(), QSize(400, 300));
            // The object spans 40 units to each side of its centre, so offsets of -25 and 25 fall
            // well inside the red and the blue half.
            QCOMPARE(merged.pixel((at + QPointF(-25, 0)).toPoint()), qRgb(255, 0, 0));
            QCOMPARE(merged.pixel((at + QPointF(25, 0)).toPoint()), qRgb(0, 0, 255));
            // The ellipse leaves the corners to the photo.
            QCOMPARE(merged.pixel((at + QPointF(-39, -19)).toPoint()), qRgb(128, 128, 128));
        }
    }

    void copyingPutsAnImageBesideThePackageOfBitmapsOnly()
    {
        ObjectLayerTest::Layer fixture;
        auto *bitmap = new StateItem(nullptr);
        bitmap->loadImage(imageStateHalves());
        bitmap->setRect(QRectF(-40, -20, 80, 40));
        bitmap->setPos(100, 80);
        fixture.layer->addItem(bitmap);
        fixture.layer->copyItemToClipboard(bitmap);
        const QMimeData *copied = QApplication::clipboard()->mimeData();
        QVERIFY(copied && copied->hasFormat(QLatin1String(EditorObjectLayer::ObjectMimeType)));
        QVERIFY(copied->hasImage());
        // The clipboard may hand the image back in another pixel format, so it is converted before
        // the comparison.
        QCOMPARE(qvariant_cast<QImage>(copied->imageData()).convertToFormat(QImage::Format_ARGB32_Premultiplied),
            imageStateHalves());

        // Pasting goes into a second layer that has not seen the object, so its content, type and
        // position must all come from the package.
        ObjectLayerTest::Layer target;
        int type = 0;
        auto *pasted = qobject_cast<StateItem *>(target.layer->pasteItemFromClipboard(copied, &type));
        QVERIFY(pasted);
        QCOMPARE(type, int(EditorObjectItem::ImageItemType));
        QCOMPARE(pasted->bitmapImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), imageStateHalves());
        QCOMPARE(pasted->pos(), QPointF(100, 80));

        auto *sticker = new StateItem(nullptr);
        QVERIFY(!sticker->loadSticker(mSticker).isEmpty());
        sticker->setRect(QRectF(-15, -30, 30, 60));
        fixture.layer->addItem(sticker);
        auto *text = new EditorObjectTextItem(nullptr);
        text->setText(QStringLiteral("words"));
        fixture.layer->addItem(text);
        // Vector and text objects go to the clipboard as the package alone, with no ordinary image
        // for other programs to pick up.
        for (EditorObjectItem *item : QList<EditorObjectItem *> { sticker, text }) {
            fixture.layer->copyItemToClipboard(item);
            const QMimeData *data = QApplication::clipboard()->mimeData();
            QVERIFY(data && data->hasFormat(QLatin1String(EditorObjectLayer::ObjectMimeType)));
            QVERIFY(!data->hasImage());
        }
        // The loop ended with the text object on the clipboard, so the sticker is copied once more
        // before pasting. The null argument shows that the type output is optional.
        fixture.layer->copyItemToClipboard(sticker);
        auto *again = qobject_cast<StateItem *>(target.layer->pasteItemFromClipboard(
            QApplication::clipboard()->mimeData(), nullptr));
        QVERIFY(again && again->isSticker());
        QCOMPARE(again->naturalSize(), QSizeF(30, 60));
    }
};

LV_TEST_CLASS(TstImageState)
#include "tst_imagestate.moc"
