/*
 * Checks the JPEG reader by encoding pictures in memory, damaging or relabelling some of them, and
 * comparing what comes back. Pixels that went through JPEG are mostly compared within a few levels
 * because the format is lossy, while sizes, palettes and assembled profiles have to match exactly.
 * The folder of colour profiles is shared by the whole process, so a test that sets it relies on
 * cleanup to take it back. Some tests measure side effects as well: where the device is left, what
 * is held from a memory budget, and whether damage is reported.
 */
#include "LvTest.h"

#include "IMGDecodeBudget.h"
#include "IMGImage.h"
#include "IMGJpeg.h"
#include "ImageFixture.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>

#include <lcms2.h>

#include <sched.h>

using namespace ImageFixture;

namespace {

// Red grows from 0 to 255 across and green down, so a shifted or missing part shows. The qMax
// keeps a picture one pixel wide or high from dividing by zero.
QImage gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb(x * 255 / qMax(1, w - 1), y * 255 / qMax(1, h - 1), 128);
    }
    return img;
}

// ARGB32 and not RGB32, because the CMYK tests pass K in the alpha byte. A flat colour also
// survives JPEG with little loss.
QImage solid(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

// The defaults ask for a full-size read: a box with negative sides and a budget of 0 set no limit.
// Callers that do not care for the source size may leave it null, and a local takes it.
bool decode(const QByteArray &bytes, QImage *out, QSize *source = nullptr, const QSize &box = QSize(-1, -1),
            unsigned int budget = 0, int flags = 0)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QSize s;
    const bool ok = IMG::Jpeg::readImage(&buffer, box, budget, source ? source : &s, out, flags);
    return ok;
}

// A device that cannot seek, fed from bytes.
class SequentialDevice : public QIODevice
{
public:
    explicit SequentialDevice(const QByteArray &data) : mData(data) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    // QIODevice reads ahead into a buffer of its own, so mPos can be past what the caller has
    // received; the base count adds those bytes back.
    qint64 bytesAvailable() const override { return mData.size() - mPos + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        // At the end of the data n is 0, and nothing is copied.
        const qint64 n = qMin(max, qint64(mData.size()) - mPos);
        memcpy(data, mData.constData() + mPos, size_t(n));
        mPos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray mData;
    qint64 mPos = 0;
};

} // namespace

class TstJpeg : public QObject
{
    Q_OBJECT

    QByteArray mLarge; // 4000 x 3000

private Q_SLOTS:
    // Encodes the 12 million pixels once; the rows of scaleChoice then share the bytes.
    void initTestCase()
    {
        mLarge = encode(gradient(4000, 3000), [] { Options o; o.quality = 50; return o; }());
        QVERIFY(!mLarge.isEmpty());
    }

    // Qt Test runs this after each test function and data row, also after a failed check, so a
    // profile folder set by one CMYK test does not reach the next test.
    void cleanup() { IMG::Image::setIccPath(QString()); }

    void scaleChoice_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<uint>("budget");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<int>("denominator");
        // The denominator is the largest of 1, 2, 4 and 8 that still decodes to at least the
        // target. 4000 / 8 = 500 fits this row; for 1154 wide, 4000 / 4 = 1000 is too small, so 2
        // is taken; for 2500 even 2000 is too small, which leaves 1.
        QTest::newRow("box 500") << QSize(500, 500) << 0u << QSize(500, 375) << 8;
        QTest::newRow("box 1000") << QSize(1000, 1000) << 0u << QSize(1000, 750) << 4;
        // Both sides shrink by the square root of 1 / 12, about 0.2887, with the fraction dropped:
        // 1154 x 866 = 999364 pixels, just within the budget.
        QTest::newRow("budget 1M") << QSize(-1, -1) << 1000000u << QSize(1154, 866) << 2;
        QTest::newRow("box 2500") << QSize(2500, 2500) << 0u << QSize(2500, 1875) << 1;
        QTest::newRow("box 256") << QSize(256, 256) << 0u << QSize(256, 192) << 8;
        QTest::newRow("box wins over budget") << QSize(1000, 1000) << 10u << QSize(1000, 750) << 4;
        // A box with a side of 0 or less counts as no box, so the budget alone decides, as the
        // next row shows: 3 of 12 million pixels is a quarter, half of each side.
        QTest::newRow("box 0 wide is none") << QSize(0, 500) << 0u << QSize(4000, 3000) << 1;
        QTest::newRow("box -1 budget") << QSize(-1, 500) << 3000000u << QSize(2000, 1500) << 2;
        // A budget of exactly 4000 * 3000 pixels does not reduce the picture, and in the next row
        // a larger box does not enlarge it.
        QTest::newRow("budget exact") << QSize() << 12000000u << QSize(4000, 3000) << 1;
        QTest::newRow("box larger") << QSize(5000, 5000) << 0u << QSize(4000, 3000) << 1;
    }
    void scaleChoice()
    {
        QFETCH(QSize, box);
        QFETCH(uint, budget);
        QFETCH(QSize, target);
        QFETCH(int, denominator);
        const QSize source(4000, 3000);
        QCOMPARE(IMG::Image::targetSize(source, box, budget), target);
        QCOMPARE(IMG::Jpeg::scaleDenominator(source, target), denominator);

        // The decoder gives exactly the target.
        QImage img;
        QSize reported;
        QVERIFY(decode(mLarge, &img, &reported, box, budget));
        // The reported size is that of the file, whatever the reduction.
        QCOMPARE(reported, source);
        QCOMPARE(img.size(), target);
        QCOMPARE(img.format(), QImage::Format_RGB32);
    }

    void extremeAspectKeepsAPixel()
    {
        QImage img;
        QVERIFY(decode(encode(gradient(600, 2)), &img, nullptr, QSize(50, 50)));
        // The width shrinks by 12, which would leave 2 / 12 of a line; the height is held at 1.
        QCOMPARE(img.size(), QSize(50, 1));
    }

    void colourAndGrey()
    {
        QImage img;
        QVERIFY(decode(encode(solid(16, 16, qRgb(200, 40, 90))), &img));
        QCOMPARE(img.format(), QImage::Format_RGB32);
        QVERIFY2(near(img.pixel(5, 5), qRgb(200, 40, 90), 3), qPrintable(rgbaText(img.pixel(5, 5))));
        QCOMPARE(qAlpha(img.pixel(5, 5)), 255);

        Options grey;
        grey.grey = true;
        QVERIFY(decode(encode(gradient(40, 8), grey), &img));
        // Grey files stay at one byte a pixel, with a palette in which entry i is the grey i.
        QCOMPARE(img.format(), QImage::Format_Indexed8);
        QCOMPARE(img.colorCount(), 256);
        for (int i : {0, 77, 255})
            QCOMPARE(img.color(i), qRgb(i, i, i));
    }

    void density()
    {
        Options o;
        // Unit 1 is dots per inch: 300 * 100 / 2.54 is 11811 dots per metre. Unit 2, further down,
        // is dots per centimetre: 118 * 100 = 11800.
        o.densityUnit = 1;
        o.density = 300;
        QImage img;
        QVERIFY(decode(encode(solid(8, 8, qRgb(1, 2, 3)), o), &img));
        QCOMPARE(img.dotsPerMeterX(), int(300 * 100 / 2.54));
        o.densityUnit = 2;
        o.density = 118;
        QVERIFY(decode(encode(solid(8, 8, qRgb(1, 2, 3)), o), &img));
        QCOMPARE(img.dotsPerMeterY(), 11800);
    }

    void cmykPlainFormula_data()
    {
        QTest::addColumn<QRgb>("stored"); // C, M, Y as R, G, B; K as alpha (inverted, as stored)
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("no ink") << qRgba(255, 255, 255, 255) << qRgb(255, 255, 255);
        QTest::newRow("K=0 is black") << qRgba(255, 255, 255, 0) << qRgb(0, 0, 0);
        QTest::newRow("cyan") << qRgba(0, 255, 255, 255) << qRgb(0, 255, 255);
        // Each channel is the stored ink times the stored K over 255: 200 * 128 / 255 = 100, 100 *
        // 128 / 255 = 50, 255 * 128 / 255 = 128. Stored 255 means no ink, so K = 0 makes anything
        // black.
        QTest::newRow("half K") << qRgba(200, 100, 255, 128) << qRgb(100, 50, 128);
    }
    void cmykPlainFormula()
    {
        QFETCH(QRgb, stored);
        QFETCH(QRgb, expected);
        Options o;
        o.cmyk = true;
        o.quality = 100;
        QImage img;
        QVERIFY(decode(encode(solid(16, 16, stored), o), &img));
        QCOMPARE(img.format(), QImage::Format_RGB32);
        QVERIFY2(near(img.pixel(4, 4), expected, 3), qPrintable(rgbaText(img.pixel(4, 4))));
        QCOMPARE(qAlpha(img.pixel(4, 4)), 255);

        // A folder without the generic profile, or with a profile that is not CMYK, changes nothing.
        QTemporaryDir dir;
        IMG::Image::setIccPath(dir.path());
        QVERIFY(decode(encode(solid(16, 16, stored), o), &img));
        QVERIFY(near(img.pixel(4, 4), expected, 3));
        // A working RGB profile under the CMYK profile's file name: the colour space inside it has
        // to decide, and the reader falls back to the formula.
        QVERIFY(LvTest::writeFile(dir.path() + "/Generic CMYK Profile.icc", linearRgbProfile()));
        QVERIFY(decode(encode(solid(16, 16, stored), o), &img));
        QVERIFY(near(img.pixel(4, 4), expected, 3));
    }

    void cmykThroughProfile()
    {
        QFile generic(":/res/icc/Generic CMYK Profile.icc");
        if (!generic.exists())
            QSKIP("built without a CMYK profile");
        Options o;
        o.cmyk = true;
        o.quality = 100;
        const QByteArray cyan = encode(solid(16, 16, qRgba(0, 255, 255, 255)), o);
        const QByteArray paper = encode(solid(16, 16, qRgba(255, 255, 255, 255)), o);

        // From here on CMYK files without a profile of their own go through the profile in this
        // folder.
        IMG::Image::setIccPath(":/res/icc");
        QImage img;
        QVERIFY(decode(paper, &img));
        // The wider tolerance leaves room for the paper white of the profile.
        QVERIFY2(near(img.pixel(3, 3), qRgb(255, 255, 255), 12), qPrintable(rgbaText(img.pixel(3, 3))));
        QCOMPARE(qAlpha(img.pixel(3, 3)), 255);
        QVERIFY(decode(cyan, &img));
        const QRgb printed = img.pixel(3, 3);
        // Printed cyan is far from the formula's pure (0, 255, 255).
        QVERIFY2(!near(printed, qRgb(0, 255, 255), 20), qPrintable(rgbaText(printed)));
        QVERIFY(qBlue(printed) > qRed(printed) + 60);
        QCOMPARE(qAlpha(printed), 255);

        // An embedded CMYK profile is used even without the folder.
        IMG::Image::setIccPath(QString());
        QVERIFY(generic.open(QIODevice::ReadOnly));
        o.icc = generic.readAll();
        QVERIFY(decode(encode(solid(16, 16, qRgba(0, 255, 255, 255)), o), &img));
        QVERIFY2(near(img.pixel(3, 3), printed, 2), qPrintable(rgbaText(img.pixel(3, 3))));
    }

    void embeddedRgbProfile()
    {
        Options o;
        // In a linear profile 64 / 255 is about 0.25 of full light, which sRGB writes as about
        // 137; read without the profile it would stay near 64. The bound of 120 tells the two
        // apart.
        o.icc = linearRgbProfile();
        o.quality = 100;
        const QByteArray bytes = encode(solid(16, 16, qRgb(64, 64, 64)), o);
        QImage img;
        QVERIFY(decode(bytes, &img));
        // Linear 64 is brighter in sRGB.
        QVERIFY2(qRed(img.pixel(2, 2)) > 120, qPrintable(rgbaText(img.pixel(2, 2))));
        QCOMPARE(qAlpha(img.pixel(2, 2)), 255);
        // The flag leaves the profile unused, so the stored 64 comes back.
        QVERIFY(decode(bytes, &img, nullptr, QSize(), 0, IMG::Image::KeepJpegColors));
        QVERIFY2(near(img.pixel(2, 2), qRgb(64, 64, 64), 2), qPrintable(rgbaText(img.pixel(2, 2))));
    }

    // A grey file in a grey profile (gamma 1.0) comes back indexed, each entry of its
    // palette the colour Little CMS gives that grey; a reduced read is made of those
    // colours. Bit 1 keeps the greys as stored.
    void embeddedGreyProfile()
    {
        cmsToneCurve *curve = cmsBuildGamma(nullptr, 1.0);
        cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), curve);
        // The profile has its own copy of the curve, so the curve can be freed at once.
        cmsFreeToneCurve(curve);
        Options o;
        o.grey = true;
        o.icc = profileBytes(grey);
        // The expected colours are worked out from the very bytes that go into the file.
        cmsHPROFILE from = cmsOpenProfileFromMem(o.icc.constData(), cmsUInt32Number(o.icc.size()));
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // The palette is compared exactly below, so another intent or other flags here could move
        // an entry by a level and fail the test. Once the transform exists, the profiles it was
        // made from can be closed.
        cmsHTRANSFORM transform = cmsCreateTransform(from, TYPE_GRAY_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
        cmsCloseProfile(from);
        cmsCloseProfile(srgb);
        QVERIFY(transform);
        uchar levels[256];
        uchar colours[256 * 3];
        for (int i = 0; i < 256; ++i)
            levels[i] = uchar(i);
        cmsDoTransform(transform, levels, colours, 256);
        cmsDeleteTransform(transform);
        const QByteArray bytes = encode(gradient(64, 16), o);

        QImage img;
        QVERIFY(decode(bytes, &img));
        QCOMPARE(img.format(), QImage::Format_Indexed8);
        QCOMPARE(img.colorCount(), 256);
        for (int i = 0; i < 256; ++i)
            QCOMPARE(img.color(i), qRgb(colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]));
        // Linear 64 is far brighter in sRGB.
        QVERIFY(qRed(img.color(64)) > 130);
        QImage kept;
        QVERIFY(decode(bytes, &kept, nullptr, QSize(), 0, IMG::Image::KeepJpegColors));
        QCOMPARE(kept.color(64), qRgb(64, 64, 64));

        // Reduced (by the decoder, then by area), a flat grey is the colour of its grey.
        const QByteArray flat = encode(solid(32, 32, qRgb(64, 64, 64)), o);
        QVERIFY(decode(flat, &kept, nullptr, QSize(), 0, IMG::Image::KeepJpegColors));
        // JPEG may store the flat 64 a level off, so the level really in the file is read back
        // without the profile and used to look up the expected colour.
        const int stored = qRed(kept.pixel(8, 8));
        QImage half;
        // 32 / 2 = 16 is the smallest decoded side that still covers 15, so the decoder halves the
        // picture and averaging takes it from 16 to 15.
        QVERIFY(decode(flat, &half, nullptr, QSize(15, 15)));
        QCOMPARE(half.size(), QSize(15, 15));
        // Averages of palette colours need not be in the palette, so a reduced read comes back as
        // RGB32 and not indexed.
        QCOMPARE(half.format(), QImage::Format_RGB32);
        QCOMPARE(half.pixel(8, 8), qRgb(colours[3 * stored], colours[3 * stored + 1], colours[3 * stored + 2]));
    }

    void iccAssembly_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("profile");
        const QByteArray a(100, 'a'), b(50, 'b'), c(7, 'c');
        // The arguments are a chunk's number, the count it claims and its data. Numbers run from 1
        // to the count, each one present once, and the chunks agree on the count; anything else
        // gives no profile instead of a partial one.
        QTest::newRow("one") << QList<QByteArray>{iccChunk(1, 1, a)} << true << a;
        QTest::newRow("in order") << QList<QByteArray>{iccChunk(1, 3, a), iccChunk(2, 3, b), iccChunk(3, 3, c)} << true
                                  << a + b + c;
        QTest::newRow("out of order") << QList<QByteArray>{iccChunk(3, 3, c), iccChunk(1, 3, a), iccChunk(2, 3, b)}
                                      << true << a + b + c;
        // Neither foreign segment starts with the full ICC signature; the second is even shorter
        // than it, so the length has to be checked before the comparison.
        QTest::newRow("other APP2 ignored")
            << QList<QByteArray>{QByteArray("FPXR\0xxxxxxxxxxxxx", 18), iccChunk(1, 1, a), QByteArray("ICC_PROF")} << true << a;
        QTest::newRow("missing") << QList<QByteArray>{iccChunk(1, 3, a), iccChunk(3, 3, c)} << false << QByteArray();
        QTest::newRow("repeated") << QList<QByteArray>{iccChunk(1, 2, a), iccChunk(1, 2, a), iccChunk(2, 2, b)} << false
                                  << QByteArray();
        QTest::newRow("sequence 0") << QList<QByteArray>{iccChunk(0, 1, a)} << false << QByteArray();
        QTest::newRow("beyond count") << QList<QByteArray>{iccChunk(1, 1, a), iccChunk(2, 1, b)} << false << QByteArray();
        QTest::newRow("counts disagree") << QList<QByteArray>{iccChunk(1, 2, a), iccChunk(2, 3, b)} << false << QByteArray();
        QTest::newRow("count 0") << QList<QByteArray>{iccChunk(1, 0, a)} << false << QByteArray();
        // The numbering is right, but no bytes come together, and an empty profile counts as none.
        QTest::newRow("empty pieces") << QList<QByteArray>{iccChunk(1, 2, {}), iccChunk(2, 2, {})} << false << QByteArray();
        QTest::newRow("none") << QList<QByteArray>{} << false << QByteArray();
        // The most a profile can be, 255 chunks as large as a marker holds, is read
        // whole; one chunk more is a number repeated however it is numbered.
        QList<QByteArray> most;
        QByteArray whole;
        for (int seq = 1; seq <= 255; ++seq) {
            // A segment holds at most 65535 bytes, counting its 2 length bytes. The signature
            // takes 12 more, number and count one each: 65535 - 2 - 14 = 65519.
            const QByteArray piece(65519, char(seq));
            most << iccChunk(seq, 255, piece);
            whole += piece;
        }
        QTest::newRow("255 chunks of 65519 bytes") << most << true << whole;
        QTest::newRow("a 256th chunk") << most + QList<QByteArray>{iccChunk(200, 255, c)} << false << QByteArray();
    }
    void iccAssembly()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(bool, ok);
        QFETCH(QByteArray, profile);
        Options o;
        o.app2 = chunks;
        // Starts as the opposite of the expected answer, so the test fails if readIcc leaves it
        // untouched.
        bool found = !ok;
        QCOMPARE(readIcc(encode(solid(8, 8, qRgb(0, 0, 0)), o), &found), profile);
        QCOMPARE(found, ok);
    }

    void iccWriteSplitsLargeProfiles()
    {
        QByteArray profile(150000, '\0');
        // Neighbouring bytes differ by 7 modulo 256, so the profile cannot contain the signature
        // that is counted below, and a lost or swapped piece would show.
        for (int i = 0; i < profile.size(); ++i)
            profile[i] = char(i * 7);
        Options o;
        o.icc = profile;
        const QByteArray jpeg = encode(solid(8, 8, qRgb(0, 0, 0)), o);
        // 150000 bytes at 65519 a chunk need three chunks. The explicit length 12 keeps the zero
        // byte that ends the signature.
        QCOMPARE(jpeg.count(QByteArray("ICC_PROFILE\0", 12)), 3);
        bool ok = false;
        QCOMPARE(readIcc(jpeg, &ok), profile);
        QVERIFY(ok);
    }

    void devicePosition()
    {
        const QByteArray jpeg = encode(gradient(64, 48));
        const QByteArray tail("TRAILING-DATA-AFTER-THE-IMAGE");
        QImage img;

        QBuffer buffer;
        buffer.setData(jpeg + tail);
        buffer.open(QIODevice::ReadOnly);
        QSize source;
        QVERIFY(IMG::Jpeg::readImage(&buffer, QSize(), 0, &source, &img, 0));
        // The reader may take in more than the picture needs; on a device that can seek it has to
        // go back to the first byte after the JPEG, so that a caller can read what follows.
        QCOMPARE(buffer.pos(), qint64(jpeg.size()));
        QCOMPARE(buffer.readAll(), tail);

        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(jpeg + tail);
        file.seek(0);
        QVERIFY(IMG::Jpeg::readImage(&file, QSize(), 0, &source, &img, 0));
        QCOMPARE(file.pos(), qint64(jpeg.size()));

        // A sequential device cannot be moved back: what was read ahead is gone.
        SequentialDevice seq(jpeg + tail);
        QVERIFY(IMG::Jpeg::readImage(&seq, QSize(), 0, &source, &img, 0));
        QCOMPARE(img.size(), QSize(64, 48));
        QVERIFY(seq.readAll() != tail);
    }

    void reusesMatchingImage()
    {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::black);
        // With size and format already right, the decoder writes into this memory. No other QImage
        // may share it, since writing would then detach img and move its pixels.
        const uchar *bits = img.constBits();
        QSize source;
        QBuffer buffer;
        buffer.setData(encode(solid(64, 48, qRgb(250, 250, 250))));
        buffer.open(QIODevice::ReadOnly);
        QVERIFY(IMG::Jpeg::readImage(&buffer, QSize(), 0, &source, &img, 0));
        QCOMPARE(img.constBits(), bits);
        QVERIFY(near(img.pixel(1, 1), qRgb(250, 250, 250), 3));
    }

    void badInput()
    {
        // Starting from a real picture shows that a failed read clears the image, not that it was
        // null all along.
        QImage img = solid(4, 4, qRgb(1, 1, 1));
        QVERIFY(!decode(QByteArray(), &img));
        QVERIFY(img.isNull());
        img = solid(4, 4, qRgb(1, 1, 1));
        QVERIFY(!decode(QByteArray("\xFF\xD8\xFF\xE0garbage", 11), &img));
        QVERIFY(img.isNull());
        QVERIFY(!decode(QByteArray("not a jpeg at all"), &img));
        // A missing device is a plain failure, and the source size may be null as well.
        QVERIFY(!IMG::Jpeg::readImage(nullptr, QSize(), 0, nullptr, &img, 0));

        // A truncated file still decodes at full size; the missing lines carry no detail.
        const QByteArray whole = encode(gradient(320, 240));
        QSize source;
        QVERIFY(decode(whole.left(whole.size() / 2), &img, &source));
        QCOMPARE(img.size(), QSize(320, 240));
        // The cuts run from the bare start marker, through the header tables, to a file that lacks
        // just its last byte.
        for (int cut : {2, 3, 20, 100, 200, whole.size() - 1}) {
            // Cleared so that the picture of the cut before cannot pass for a result of this one.
            img = QImage();
            decode(whole.left(cut), &img); // never crashes; either a full image or null
            QVERIFY(img.isNull() || img.size() == QSize(320, 240));
        }

        // A header that claims more pixels than any photo is refused before allocation.
        QByteArray huge = encode(solid(16, 16, qRgb(9, 9, 9)));
        // After the two marker bytes come two of length and one of precision, so the height is at
        // offset 5 and the width at 7, high byte first. 16 is 0x0010, and setting the high byte
        // makes it 0xFF10. At four bytes a pixel, 65296 x 65296 would take about 17 GB.
        const int sof = huge.indexOf("\xFF\xC0");
        QVERIFY(sof > 0);
        huge[sof + 5] = char(0xFF); // height 65296 (0xFF10)
        huge[sof + 7] = char(0xFF); // width 65296
        QVERIFY(!decode(huge, &img, &source));
        // The claimed size is reported even though the picture is refused.
        QCOMPARE(source, QSize(0xFF10, 0xFF10));
        QVERIFY(img.isNull());
    }

    // Missing or garbled picture data still decodes, but is reported; damage that
    // leaves every line of the picture in the file is not.
    // The frame header read ahead of a decode: size, progressive or not, the samples
    // of the components a pixel, behind segments of any length; nothing without a
    // frame header; the device left where it was.
    void headerAheadOfTheDecode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<double>("samples");
        // Neither side is a multiple of the 8 or 16 pixel blocks JPEG works in, so a size rounded
        // up to whole blocks would show.
        const QImage photo = ImageFixture::photo(97, 61);
        ImageFixture::Options options;
        // Samples a pixel are one for luma plus what the two chroma planes keep: a quarter each at
        // 4:2:0 gives 1.5, all of both at 4:4:4 gives 3, half each at 4:2:2 gives 2. Grey has luma
        // alone, 1.
        QTest::newRow("4:2:0") << ImageFixture::encode(photo, options) << QSize(97, 61) << false << 1.5;
        options.lumaSampling = QSize(1, 1);
        QTest::newRow("4:4:4") << ImageFixture::encode(photo, options) << QSize(97, 61) << false << 3.0;
        options.lumaSampling = QSize(2, 1);
        options.progressive = true;
        QTest::newRow("4:2:2 progressive") << ImageFixture::encode(photo, options) << QSize(97, 61) << true << 2.0;
        ImageFixture::Options grey;
        grey.grey = true;
        grey.progressive = true;
        // A profile of 100 kB in APP2 segments ahead of the frame.
        grey.icc = QByteArray(100000, 'p');
        // 100000 bytes do not fit one segment, so at least two have to be stepped over. The
        // profile is not a real one; reading the header does not depend on that.
        QTest::newRow("grey behind a large profile") << ImageFixture::encode(photo, grey) << QSize(97, 61) << true << 1.0;
        const QByteArray whole = ImageFixture::encode(photo);
        const int frame = whole.indexOf("\xFF\xC0");
        QTest::newRow("cut before the frame") << whole.left(frame) << QSize() << false << 0.0;
        QTest::newRow("not a JPEG") << QByteArray("\x89PNG\r\n\x1a\n0000") << QSize() << false << 0.0;
    }
    void headerAheadOfTheDecode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFETCH(bool, progressive);
        QFETCH(double, samples);
        // Four bytes in front make the JPEG start at position 4: the header has to be read from
        // the current position, and the device put back there and not at 0.
        QByteArray data = "lead" + bytes;
        QBuffer buffer(&data);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QVERIFY(buffer.seek(4));
        const IMG::Jpeg::Header header = IMG::Jpeg::readHeader(&buffer);
        QCOMPARE(buffer.pos(), qint64(4));
        QCOMPARE(header.size, size);
        // An invalid size is the sign that no frame header was found; the other two fields are not
        // checked then.
        if (size.isValid()) {
            QCOMPARE(header.progressive, progressive);
            QCOMPARE(header.samplesPerPixel, samples);
        }
    }

    // A thumbnail's decode holds from the budget what the decoder keeps: a
    // progressive file's coefficients of the whole picture (two bytes a sample),
    // which it keeps whatever the scale; a baseline file far less.
    void decodesHoldWhatTheyKeep()
    {
        const QImage photo = ImageFixture::photo(2400, 1600);
        auto held = [&](const ImageFixture::Options &options, const QSize &box) {
            QByteArray bytes = ImageFixture::encode(photo, options);
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            // A limit of 2 to the 40th bytes is far above what these reads need, so the budget
            // measures here and does not hold them back.
            IMG::DecodeBudget budget(qint64(1) << 40);
            QString format;
            QSize original;
            IMG::Image::ImageType type = IMG::Image::Normal;
            int count = 0;
            QImage image;
            IMG::Image::_readImage(&buffer, box, 0, &format, &original, &type, &count, &image, 0, nullptr, &budget);
            // A failed decode gives -1, which would pass the last check below; the check for more
            // than 0 catches it.
            return image.isNull() ? -1 : budget.peakHeld();
        };
        ImageFixture::Options baseline;
        ImageFixture::Options progressive;
        progressive.progressive = true;
        // 2 bytes * 1.5 samples * 3840000 pixels = 11520000 bytes. The baseline read has to stay
        // below a quarter of that, 2880000.
        const qint64 coefficients = qint64(2 * 1.5 * 2400 * 1600);
        QVERIFY(held(progressive, QSize(160, 160)) >= coefficients);
        QVERIFY(held(baseline, QSize(160, 160)) > 0);
        QVERIFY(held(baseline, QSize(160, 160)) < coefficients / 4);
    }

    // A large read made smaller by area sums its rows beside the decoder where more
    // than one core is free: the same pixels as on one core, whatever the cores,
    // run after run, for colour, grey and grey-with-profile files and a cut one.
    void aLargeReducedReadIsTheSameOnEveryCount_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("damaged");
        // Decoded at half its sides, 2400 x 1800, on to 1600 x 1200.
        const QImage picture = ImageFixture::photo(4800, 3600);
        const QByteArray colour = encode(picture);
        QTest::newRow("colour") << colour << false;
        // Cut files take part because the lines that are missing also have to come out the same on
        // any number of cores.
        QTest::newRow("colour, cut") << colour.left(colour.size() * 2 / 3) << true;
        Options grey;
        grey.grey = true;
        QTest::newRow("grey") << encode(picture, grey) << false;
        cmsToneCurve *curve = cmsBuildGamma(nullptr, 1.0);
        cmsHPROFILE linear = cmsCreateGrayProfile(cmsD50_xyY(), curve);
        cmsFreeToneCurve(curve);
        grey.icc = profileBytes(linear);
        QTest::newRow("grey with a profile") << encode(picture, grey) << false;
    }
    void aLargeReducedReadIsTheSameOnEveryCount()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, damaged);
        // The cores this thread may use, given back however the test ends.
        struct Cores
        {
            cpu_set_t set;
            // A failed check returns from the test function at once, so the cores are given back
            // in a destructor. The 0 stands for the calling thread.
            ~Cores() { sched_setaffinity(0, sizeof set, &set); }
        } kept;
        // Cleared first: if the query below fails, the destructor passes an empty set, which the
        // system refuses without changing anything.
        CPU_ZERO(&kept.set);
        QCOMPARE(sched_getaffinity(0, sizeof kept.set, &kept.set), 0);
        const cpu_set_t &all = kept.set;
        // This thread on the first count of the cores it may use.
        const auto onCores = [&all](int count) {
            // Counts along the cores allowed, not along core numbers: with 2, 3, 6 and 7 allowed,
            // a count of 3 gives 2, 3 and 6. Where fewer are allowed than asked for, it takes
            // those there are, so the test also runs on a small machine.
            cpu_set_t some;
            CPU_ZERO(&some);
            for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
                if (CPU_ISSET(cpu, &all)) {
                    CPU_SET(cpu, &some);
                    ++taken;
                }
            }
            return sched_setaffinity(0, sizeof some, &some) == 0;
        };
        const auto read = [&bytes](bool *reported) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QImage image;
            QSize source;
            *reported = false;
            // The result is not checked here; a failed read shows in the size or in the comparison
            // of the images.
            IMG::Jpeg::readImage(&buffer, QSize(1600, 1600), 0, &source, &image, 0, reported);
            return image;
        };
        QVERIFY(onCores(1));
        bool reported = false;
        // The read on one core is the reference for the others.
        const QImage alone = read(&reported);
        QCOMPARE(alone.size(), QSize(1600, 1200));
        QCOMPARE(reported, damaged);
        for (int cores : {3, 8}) {
            QVERIFY(onCores(cores));
            // Threads can take turns differently from run to run, so one equal result would prove
            // less.
            for (int run = 0; run < 2; ++run) {
                const QImage image = read(&reported);
                QCOMPARE(reported, damaged);
                QCOMPARE(image.format(), alone.format());
                QVERIFY2(image == alone, qPrintable(QStringLiteral("%1 cores, run %2").arg(cores).arg(run + 1)));
            }
        }
    }

    void damagedDataIsReported_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("damaged");
        const QByteArray whole = encode(gradient(320, 240));
        QTest::newRow("whole") << whole << false;
        // The last two bytes are the end marker and carry no picture data.
        QTest::newRow("without its end marker") << whole.left(whole.size() - 2) << false;
        const int scan = whole.indexOf("\xFF\xDA");
        QByteArray stray = whole;
        // The bytes stand between two segments, where a decoder can skip ahead to the next marker
        // without losing picture data.
        stray.insert(scan, "\x01\x02\x03", 3);
        QTest::newRow("stray bytes before the scan") << stray << false;
        QTest::newRow("cut in the middle") << whole.left(whole.size() / 2) << true;
        // The scan header with its marker takes 14 bytes for three components, so about 26 bytes
        // of picture data are left.
        QTest::newRow("cut just after the scan header") << whole.left(scan + 40) << true;

        QBuffer progressive;
        progressive.open(QIODevice::WriteOnly);
        QImageWriter writer(&progressive, "jpeg");
        writer.setProgressiveScanWrite(true);
        QVERIFY(writer.write(gradient(320, 240)));
        const QByteArray bytes = progressive.data();
        QTest::newRow("progressive whole") << bytes << false;
        // A progressive file refines the picture in several passes. A cut one may have something
        // for each line but lacks later detail, and counts as damaged.
        QTest::newRow("progressive cut") << bytes.left(bytes.size() * 2 / 3) << true;
    }

    void damagedDataIsReported()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, damaged);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImage image;
        // Starts as the wrong answer, so the reader has to write the flag for whole files as well
        // as damaged ones.
        bool reported = !damaged;
        // Damage is no failure: the read succeeds at full size and the flag alone tells the
        // difference.
        QVERIFY(IMG::Jpeg::readImage(&buffer, QSize(-1, -1), 0, nullptr, &image, 0, &reported));
        QCOMPARE(image.size(), QSize(320, 240));
        QCOMPARE(reported, damaged);

        // The image value reading the file says the same, and a later read of a whole
        // file by the same value forgets it.
        QTemporaryDir dir;
        const QString path = writeFile(dir.path(), "photo.jpg", bytes);
        IMG::Image value;
        value.readFile(path, 0, 0);
        QVERIFY(!value.isNull());
        QCOMPARE(value.isDamaged(), damaged);
        // In the damaged rows the value still holds the flag of the first read, so this one has to
        // clear it.
        value.readFile(writeFile(dir.path(), "whole.jpg", encode(gradient(32, 24))), 0, 0);
        QVERIFY(!value.isDamaged());
    }
};

LV_TEST_CLASS(TstJpeg)
#include "tst_jpeg.moc"
