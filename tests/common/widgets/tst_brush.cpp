/*
 * Tests CoBrush, a value that describes a colour, pattern or texture fill, and the image cache
 * behind its qBrush(). Some tests check the text form that save() writes and restore() reads, one
 * the choice of content paths, and the others the images, transforms and cache keys that come out
 * of rendering. initTestCase() writes a small pattern and texture library into a temporary folder
 * and makes it the default, which later tests rely on. The cache is shared by threads and tests
 * alike, so init() empties it before each test.
 */
#include "LvTest.h"

#include "CoBrush.h"
#include "CoBrushCache.h"

#include <QBrush>
#include <QThread>

namespace {

QByteArray svg(int w, int h, const char *fill = "#ff0000")
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" width=\"%1\" height=\"%2\">"
                          "<rect width=\"%1\" height=\"%2\" fill=\"%3\"/></svg>")
        .arg(w)
        .arg(h)
        .arg(QLatin1String(fill))
        .toUtf8();
}

} // namespace

class TstBrush : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mDir;
    QString mPattern;
    QString mFallback;
    QString mTexture;

    // Gives an empty string when saving fails, so that the caller can check for it. The ending of
    // the name picks the image format.
    QString writeTexture(const QString &name, const QImage &image)
    {
        const QString path = mDir + "/textures/" + name;
        QDir().mkpath(QFileInfo(path).path());
        return image.save(path) ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mHolder);
        mPattern = mDir + "/patterns/free/p1.svg";
        mFallback = mDir + "/patterns/free/fallback.svg";
        QVERIFY(LvTest::writeFile(mPattern, svg(720, 360)));
        QVERIFY(LvTest::writeFile(mFallback, svg(100, 100, "#0000ff")));
        CoBrush::setDefaultPatternPath(mDir + "/patterns");
        CoBrush::setDefaultPattern(mFallback);
        CoBrush::setDefaultTexturePath(mDir + "/textures");
        QImage tex(1200, 1200, QImage::Format_ARGB32);
        tex.fill(qRgba(200, 100, 50, 255));
        mTexture = writeTexture("free/t1.png", tex);
        QVERIFY(!mTexture.isEmpty());
        CoBrush::setDefaultTexture(mTexture);
    }

    // Runs before each test function, so the key lists and counts below start from an empty cache.
    void init() { CoBrushCache::clear(); }

    void defaultTextForm()
    {
        // The keys come in alphabetical order, and the values of unused kinds are written too. The
        // colour is its 32-bit ARGB value in decimal: 4294967295 is 0xFFFFFFFF, opaque white.
        QCOMPARE(CoBrush().save(),
                 QStringLiteral("color=4294967295&opacity=255&pattern=&patternAngle=0&patternScale=1&patternX=0&"
                                "patternY=0&texture=&textureAngle=0&textureHue=0&textureSaturation=0&textureScale=1&"
                                "textureX=0&textureY=0&type=color"));
        CoBrush b;
        b.setType(CoBrush::Pattern);
        b.setPattern(":/res/patterns/free/A01-2-002.svg");
        b.setPatternScale(1.25);
        b.setTextureScale(0.5);
        // The path holds the separators & and = themselves. They come out as %26 and %3D, and ä as
        // its two UTF-8 bytes %C3%A4, so the text can still be split at the plain separators.
        b.setTexture(QStringLiteral("/tmp/ä b&c=d.jpg"));
        b.setPatternOffset(QPoint(-3, 7));
        const QString text = b.save();
        QVERIFY(text.contains("&pattern=%3A%2Fres%2Fpatterns%2Ffree%2FA01-2-002.svg&"));
        QVERIFY(text.contains("&patternScale=1.25&patternX=-3&patternY=7&"));
        QVERIFY(text.contains("&texture=%2Ftmp%2F%C3%A4%20b%26c%3Dd.jpg&"));
        QVERIFY(text.contains("&textureScale=0.5&"));
        QVERIFY(text.endsWith("&type=pattern"));
    }

    void restoreReadsAndClamps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        // A key that is missing from the text does not leave the brush's old value: colour and
        // opacity become 0 and the scale 1, unlike the opaque white and 255 of a new brush.
        QTest::newRow("empty: transparent black") << "" << "color" << QVariant(QColor::fromRgba(0));
        QTest::newRow("empty: opacity 0") << "" << "opacity" << QVariant(0);
        QTest::newRow("empty: scale 1") << "" << "patternScale" << QVariant(1.0);
        // Values beyond a range go to its nearest end: 75 to 50, -200 to -180, 150 to 100. Opacity
        // has no such range here.
        QTest::newRow("patternX 75") << "patternX=75" << "patternX" << QVariant(50);
        QTest::newRow("textureHue -200") << "textureHue=-200" << "textureHue" << QVariant(-180);
        QTest::newRow("textureSaturation 150") << "textureSaturation=150" << "textureSaturation" << QVariant(100);
        QTest::newRow("opacity 300 stays") << "opacity=300" << "opacity" << QVariant(300);
        // The type names are case-sensitive, and an unknown one gives 0, the colour fill.
        QTest::newRow("Pattern is no type") << "type=Pattern" << "type" << QVariant(0);
        QTest::newRow("pattern") << "type=pattern" << "type" << QVariant(1);
        QTest::newRow("texture") << "type=texture" << "type" << QVariant(2);
        QTest::newRow("scale abc") << "patternScale=abc" << "patternScale" << QVariant(0.0);
        QTest::newRow("two equal signs ignored") << "pattern=a=b" << "pattern" << QVariant(QString());
        QTest::newRow("empty pieces harmless") << "&&pattern=x&" << "pattern" << QVariant(QString("x"));
        QTest::newRow("lower-case escapes") << "pattern=%3a%2F" << "pattern" << QVariant(QString(":/"));
        QTest::newRow("later key wins") << "opacity=1&opacity=2" << "opacity" << QVariant(2);
        // 2164195328 is 0x80FF0000: alpha 0x80 = 128, red 255.
        QTest::newRow("alpha kept") << "color=2164195328" << "color" << QVariant(QColor(255, 0, 0, 128));
    }

    void restoreReadsAndClamps()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        CoBrush b;
        // Set beforehand, so that a pattern or opacity which restore() merely left alone would
        // differ from the expected value.
        b.setPattern("before");
        b.setOpacity(17);
        b.restore(text);
        const QMap<QString, QVariant> fields{{"color", b.color()},
                                             {"opacity", b.opacity()},
                                             {"patternScale", b.patternScale()},
                                             {"patternX", b.patternOffset().x()},
                                             {"textureHue", b.textureHue()},
                                             {"textureSaturation", b.textureSaturation()},
                                             {"type", b.type()},
                                             {"pattern", b.pattern()}};
        QCOMPARE(fields.value(field), expected);
    }

    void roundTrips()
    {
        for (int type = 0; type < 3; ++type) {
            CoBrush b(QColor(10, 20, 30, 40), "/x/p.svg", 99);
            b.setType(type);
            // 0.1 has no exact binary form, so this also shows that the text carries enough digits
            // to give back an equal value.
            b.setPatternScale(0.1);
            b.setPatternAngle(-45);
            b.setTexture("t.jpg");
            b.setTextureScale(1.75);
            b.setTextureOffset(QPoint(50, -50));
            b.setTextureHue(30);
            b.setTextureSaturation(-100);
            CoBrush c;
            c.restore(b.save());
            QCOMPARE(c, b);
            QCOMPARE(c.save(), b.save());
        }
        CoBrush a;
        CoBrush b;
        b.setPattern("only on an inactive kind");
        // Equality looks at the inactive kinds too: both brushes are colour fills and differ in
        // the pattern alone.
        QVERIFY(a != b);
        a.setColor(QColor(1, 2, 3, 128));
        // setColor() drops the alpha, 128 becoming 255, while restore() keeps it.
        QCOMPARE(a.color().alpha(), 255);
    }

    void contentPathsAreChecked()
    {
        QCOMPARE(CoBrush::patternPath(mPattern), mPattern);
        QCOMPARE(CoBrush::patternPath(QString()), mFallback);
        QCOMPARE(CoBrush::patternPath(mDir + "/patterns/free/missing.svg"), mFallback);
        // A file outside the resource root and the libraries is not taken.
        QTemporaryDir other;
        const QString outside = other.path() + "/p.svg";
        QVERIFY(LvTest::writeFile(outside, svg(10, 10)));
        QCOMPARE(CoBrush::patternPath(outside), mFallback);
        // Three steps up from patterns/free lead to the parent of mDir, so the path starts inside
        // the library but ends outside it.
        QCOMPARE(CoBrush::patternPath(mDir + "/patterns/free/../../../" + QFileInfo(other.path()).fileName()
                                      + "/p.svg"),
                 mFallback);
        // The link lies in the library, its target does not: the target is what counts.
        QVERIFY(QFile::link(outside, mDir + "/patterns/free/link.svg"));
        QCOMPARE(CoBrush::patternPath(mDir + "/patterns/free/link.svg"), mFallback);
        QCOMPARE(CoBrush::patternPath(mDir + "/patterns/free"), mFallback); // a folder
        const QString big = mDir + "/patterns/free/big.svg";
        QVERIFY(LvTest::writeFile(big, QByteArray(CoBrush::kMaxPatternBytes + 1, ' ')));
        QCOMPARE(CoBrush::patternPath(big), mFallback);
        QCOMPARE(CoBrush::texturePath(mTexture), mTexture);
    }

    void patternBrush()
    {
        CoBrush b;
        b.setType(CoBrush::Pattern);
        b.setPattern(mPattern);
        // 720 x 360 view box in a 360 x 360 tile: half size.
        QBrush q = b.qBrush(QSizeF(360, 360), QSizeF(-1, -1));
        QCOMPARE(q.textureImage().size(), QSize(360, 180));
        QCOMPARE(q.textureImage().pixel(10, 10), qRgb(255, 0, 0));
        // Offsets are percentages: 50 % of 360 gives a shift of 180.
        b.setPatternOffset(QPoint(50, 0));
        q = b.qBrush(QSizeF(360, 360), QSizeF(-1, -1));
        QCOMPARE(q.transform(), QTransform::fromTranslate(180, 0));
        b.setPatternAngle(90);
        q = b.qBrush(QSizeF(360, 360), QSizeF(-1, -1));
        QCOMPARE(q.transform().map(QPointF(0, 0)), QPointF(0, 180)); // shifted, then rotated
        b.setPatternScale(0);
        QCOMPARE(b.qBrush(QSizeF(360, 360), QSizeF()).textureImage().size(), QSize(1, 1));
        // Huge areas or scales from files render no larger than the cap.
        b.setPatternScale(1e300);
        const QImage capped = b.qBrush(QSizeF(1e6, 1e6), QSizeF()).textureImage();
        QVERIFY(capped.width() <= CoBrushCache::kMaxPatternSide && capped.height() <= CoBrushCache::kMaxPatternSide);
        QVERIFY(!capped.isNull());
        // A colour fill ignores sizes.
        CoBrush c(QColor(1, 2, 3), QString(), 255);
        QCOMPARE(c.qBrush(QSizeF(), QSizeF()), QBrush(QColor(1, 2, 3)));
    }

    void unreadableSvgGivesTransparentTile()
    {
        const QString bad = mDir + "/patterns/free/bad.svg";
        QVERIFY(LvTest::writeFile(bad, "not svg"));
        const QImage tile = CoBrushCache::patternImage(bad, QSize(100, 100));
        QCOMPARE(tile.size(), QSize(1, 1));
        QCOMPARE(tile.pixel(0, 0), 0u);
    }

    void textureTile()
    {
        QImage small(300, 200, QImage::Format_ARGB32);
        small.fill(qRgba(10, 200, 30, 255));
        const QString path = writeTexture("free/small.png", small);
        // The tile starts at (100, 100) of the file, so a 300 x 200 image covers 200 x 100 of it;
        // the rest of the 1000 x 1000 stays transparent.
        const QImage tile = CoBrushCache::textureImage(path, 0, 0);
        QCOMPARE(tile.size(), QSize(1000, 1000));
        QCOMPARE(tile.pixel(0, 0), qRgba(10, 200, 30, 255));    // (100, 100) of the file
        QCOMPARE(tile.pixel(199, 99), qRgba(10, 200, 30, 255));
        QCOMPARE(tile.pixel(200, 0), 0u);                       // beyond the image
        QCOMPARE(tile.pixel(0, 100), 0u);
        const QImage grey = CoBrushCache::textureImage(path, 0, -100);
        // Saturation -100 leaves the luminance: 2.13 + 143 + 2.16 = 147.29, cut to 147.
        const int g = int(0.213f * 10 + 0.715f * 200 + 0.072f * 30);
        QCOMPARE(grey.pixel(5, 5), qRgba(g, g, g, 255));
        QCOMPARE(CoBrushCache::textureKeys().size(), 2);
        // Each pair of hue and saturation is an entry of its own, named path|hue|saturation, and
        // the newest comes first.
        CoBrushCache::textureImage(path, 30, 0);
        QCOMPARE(CoBrushCache::textureKeys().first(), path + "|30|0");
    }

    void colorMatrixKeepsAlpha()
    {
        QImage img(2, 1, QImage::Format_ARGB32_Premultiplied);
        img.setPixel(0, 0, qRgba(100, 50, 0, 128)); // premultiplied
        img.setPixel(1, 0, 0);
        CoBrushCache::applyColorMatrix(img, 90, 50);
        QCOMPARE(qAlpha(img.pixel(0, 0)), 128);
        // In a premultiplied image no channel may exceed the alpha, so the results have to be held
        // to 128 here.
        QVERIFY(qRed(img.pixel(0, 0)) <= 128 && qGreen(img.pixel(0, 0)) <= 128 && qBlue(img.pixel(0, 0)) <= 128);
        QCOMPARE(img.pixel(1, 0), 0u);
        QImage same = img;
        CoBrushCache::applyColorMatrix(same, 0, 0);
        QCOMPARE(same, img);
    }

    void textureBrushTransform()
    {
        CoBrush b;
        b.setType(CoBrush::Texture);
        b.setTexture(mTexture);
        b.setTextureScale(2.0);
        b.setTextureOffset(QPoint(10, 0));
        // Ordinary texture: the reference size wins over the area size.
        const QBrush q = b.qBrush(QSizeF(100, 100), QSizeF(500, 250));
        // The reference size gives 500 / 1000 * 2 = 1. The offset of 10 % moves the 1000-pixel
        // tile by 100, and half a tile is taken off on both axes: -400 and -500.
        const double k = 500.0 / 1000 * 2.0;
        QCOMPARE(q.transform(), QTransform().scale(k, k).translate(100 - 500, -500));
        QCOMPARE(b.textureScale(), 2.0);
    }

    void wholeImageTextureChangesOnlyOnTheGuiThread()
    {
        QImage img(400, 200, QImage::Format_ARGB32);
        img.fill(Qt::white);
        const QString path = writeTexture("free/wall-nop.png", img);
        CoBrush shared;
        shared.setType(CoBrush::Texture);
        shared.setTexture(path);
        shared.setTextureScale(3.0);
        shared.setTextureOffset(QPoint(20, 20));
        const CoBrush before = shared;
        QBrush fromWorker;
        QThread *t = QThread::create([&] { fromWorker = shared.qBrush(QSizeF(100, 50), QSizeF(-1, -1)); });
        t->start();
        QVERIFY(t->wait(10000));
        delete t;
        QCOMPARE(shared, before);
        const QBrush fromGui = shared.qBrush(QSizeF(100, 50), QSizeF(-1, -1));
        // On the GUI thread qBrush() writes scale 1 and offset 0 back into the brush; on a worker
        // it leaves the brush untouched, as other threads may be reading it. Both give the same
        // transform, so what is drawn does not depend on the thread.
        QCOMPARE(shared.textureScale(), 1.0);
        QCOMPARE(shared.textureOffset(), QPoint());
        QCOMPARE(fromWorker.transform(), fromGui.transform());
        QCOMPARE(fromGui.textureImage().size(), QSize(400, 200)); // used whole
    }

    void patternCacheEvictsLeastRecentlyUsed()
    {
        // Widths 10 to 26 make 17 keys for 16 places, so the first, width 10, is dropped.
        for (int i = 0; i < 17; ++i)
            CoBrushCache::patternImage(mPattern, QSize(10 + i, 10));
        QStringList keys = CoBrushCache::patternKeys();
        QCOMPARE(keys.size(), 16);
        QVERIFY(!keys.contains(mPattern + "|10|10"));
        CoBrushCache::patternImage(mPattern, QSize(11, 10)); // the second: to the front
        keys = CoBrushCache::patternKeys();
        QCOMPARE(keys.first(), mPattern + "|11|10");
        // Using width 11 again left 12 as the oldest entry, so the new key pushes that one out.
        CoBrushCache::patternImage(mPattern, QSize(99, 10));
        keys = CoBrushCache::patternKeys();
        QVERIFY(keys.contains(mPattern + "|11|10"));
        QVERIFY(!keys.contains(mPattern + "|12|10"));
    }

    void manyThreadsAtOnce()
    {
        CoBrush pattern;
        pattern.setType(CoBrush::Pattern);
        pattern.setPattern(mPattern);
        CoBrush texture;
        texture.setType(CoBrush::Texture);
        texture.setTexture(mTexture);
        QAtomicInt bad;
        QList<QThread *> threads;
        for (int t = 0; t < 8; ++t) {
            // The workers count failures in an atomic and leave the QtTest checks to the main
            // thread. t is captured by value because it changes in the loop; the other locals are
            // used by reference, so the threads have to end before the function returns.
            threads << QThread::create([&, t] {
                for (int i = 0; i < 20; ++i) {
                    CoBrush p = pattern;
                    // Widths 20 to 39 make 20 keys for 16 places, so entries are evicted while
                    // other threads ask for theirs.
                    const QImage a = p.qBrush(QSizeF(20 + (i + t) % 20, 20), QSizeF()).textureImage();
                    if (a.isNull() || qRed(a.pixel(0, 0)) != 255)
                        bad.ref();
                    CoBrush x = texture;
                    // Changes the thread's own copy, not the shared brush. The 20 rounds of one
                    // thread give 20 different hues, again more than the cache holds.
                    x.setTextureHue((i * 7 + t) % 40);
                    if (x.qBrush(QSizeF(10, 10), QSizeF()).textureImage().size() != QSize(1000, 1000))
                        bad.ref();
                }
            });
            threads.last()->start();
        }
        for (QThread *t : threads) {
            QVERIFY(t->wait(60000));
            delete t;
        }
        QCOMPARE(bad.loadRelaxed(), 0);
        // Both caches end exactly full: the limit of 16 also holds when many threads insert at
        // once.
        QCOMPARE(CoBrushCache::patternKeys().size(), 16);
        QCOMPARE(CoBrushCache::textureKeys().size(), 16);
    }
};

LV_TEST_CLASS(TstBrush)
#include "tst_brush.moc"
