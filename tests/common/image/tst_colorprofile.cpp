#include "LvTest.h"

#include "IMGColorProfile.h"
#include "IMGImage.h"
#include "ImageFixture.h"

#include <QColorSpace>

#include <lcms2.h>

using IMG::ColorProfile;

namespace {

QByteArray greyProfile()
{
    cmsToneCurve *curve = cmsBuildGamma(nullptr, 2.2);
    const QByteArray bytes = ImageFixture::profileBytes(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    cmsFreeToneCurve(curve);
    return bytes;
}

QByteArray labProfile()
{
    return ImageFixture::profileBytes(cmsCreateLab4Profile(nullptr));
}

} // namespace

// The first conversion of this process runs without a colour-profile folder: the
// plain formulas are used, and stay in use once a folder is set.
class TstColorProfile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formulasWithoutProfile_data()
    {
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::addColumn<QVector<int>>("cmyk");
        QTest::newRow("black") << 0 << 0 << 0 << QVector<int>{0, 0, 0, 255};
        QTest::newRow("white") << 255 << 255 << 255 << QVector<int>{0, 0, 0, 0};
        QTest::newRow("red") << 255 << 0 << 0 << QVector<int>{0, 255, 255, 0};
        QTest::newRow("dark teal") << 0 << 102 << 102 << QVector<int>{255, 0, 0, 153};
    }

    void formulasWithoutProfile()
    {
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        QFETCH(QVector<int>, cmyk);
        // The profile is read, or found missing, once for the process: a test that ran
        // before this one in the same process may have read it.
        if (ColorProfile::hasCmykProfile())
            QSKIP("a CMYK profile was read earlier in this process");
        int c = -1, m = -1, y = -1, k = -1;
        ColorProfile::RgbToCmyk(r, g, b, c, m, y, k);
        QCOMPARE((QVector<int>{c, m, y, k}), cmyk);
        int r2 = -1, g2 = -1, b2 = -1;
        ColorProfile::CmykToRgb(c, m, y, k, r2, g2, b2);
        QCOMPARE((QVector<int>{r2, g2, b2}), (QVector<int>{r, g, b}));
    }

    // Whether a profile is used is settled by the first conversion: a folder set, or
    // taken away, later changes nothing.
    void folderSetLaterIsNotUsed()
    {
        int c, m, y, k;
        ColorProfile::RgbToCmyk(0, 0, 0, c, m, y, k);
        const bool profiled = ColorProfile::hasCmykProfile();
        ColorProfile::RgbToCmyk(255, 0, 0, c, m, y, k);
        const QVector<int> before{c, m, y, k};
        const QString folder = IMG::Image::iccPath();
        IMG::Image::setIccPath(profiled ? QString() : QStringLiteral(":/res/icc"));
        ColorProfile::RgbToCmyk(255, 0, 0, c, m, y, k);
        IMG::Image::setIccPath(folder);
        QCOMPARE((QVector<int>{c, m, y, k}), before);
        QCOMPARE(ColorProfile::hasCmykProfile(), profiled);
        if (!profiled)
            QCOMPARE(before, (QVector<int>{0, 255, 255, 0}));
    }

    void convertRefusesOtherProfiles_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray(200, 'x');
        QTest::newRow("grey") << greyProfile();
        QTest::newRow("lab") << labProfile();
    }

    void convertRefusesOtherProfiles()
    {
        QFETCH(QByteArray, profile);
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(qRgb(10, 20, 30));
        const QImage before = image;
        QVERIFY(!ColorProfile::convertImage(image, profile));
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(image, before);
    }

    // sRGB into a linear-light profile: mid tones get darker; RGB32 comes back as
    // ARGB32, premultiplied images keep their format.
    void convertIntoProfile()
    {
        const QByteArray linear = ImageFixture::linearRgbProfile();
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(qRgb(124, 124, 124));
        const QImage shared = image;
        QVERIFY(ColorProfile::convertImage(image, linear));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        const int v = qGreen(image.pixel(1, 1));
        QVERIFY2(v > 45 && v < 56, qPrintable(QString::number(v)));
        QCOMPARE(qAlpha(image.pixel(1, 1)), 255);
        QCOMPARE(qGreen(shared.pixel(1, 1)), 124); // other copies are untouched

        // The way back restores the value.
        QVERIFY(ColorProfile::convertToSrgb(image, linear));
        QVERIFY(qAbs(qGreen(image.pixel(1, 1)) - 124) <= 2);
    }

    // Premultiplied pixels are converted as the colours they stand for, not as the
    // darker stored values.
    void premultipliedPixelsKeepTheirColour()
    {
        const QByteArray linear = ImageFixture::linearRgbProfile();
        QImage opaque(2, 2, QImage::Format_ARGB32);
        opaque.fill(qRgba(200, 120, 60, 255));
        QImage translucent(2, 2, QImage::Format_ARGB32);
        translucent.fill(qRgba(200, 120, 60, 128));
        translucent = translucent.convertToFormat(QImage::Format_ARGB32_Premultiplied);

        QVERIFY(ColorProfile::convertImage(opaque, linear));
        QVERIFY(ColorProfile::convertImage(translucent, linear));
        QCOMPARE(translucent.format(), QImage::Format_ARGB32_Premultiplied);
        const QRgb expected = opaque.pixel(0, 0);
        const QRgb got = translucent.convertToFormat(QImage::Format_ARGB32).pixel(0, 0);
        QCOMPARE(qAlpha(got), 128);
        QVERIFY2(qAbs(qRed(got) - qRed(expected)) <= 3 && qAbs(qGreen(got) - qGreen(expected)) <= 3
                     && qAbs(qBlue(got) - qBlue(expected)) <= 3,
                 qPrintable(QString("%1 %2").arg(got, 0, 16).arg(expected, 0, 16)));
    }

    // Rows converted as they come (ARGB32 words, RGB and RGBA samples, the alpha left
    // alone) get the colours the whole picture's conversion gives: through a table
    // of each channel for a gamma over sRGB's primaries, through the transform for
    // other primaries; profiles that are no RGB profile convert nothing.
    void rowsConvertAsTheWholePicture_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<bool>("valid");
        QTest::newRow("gamma 1.0 over sRGB's primaries")
            << QColorSpace(QColorSpace::Primaries::SRgb, 1.0f).iccProfile() << true;
        QTest::newRow("gamma 2.2 over sRGB's primaries")
            << QColorSpace(QColorSpace::Primaries::SRgb, 2.2f).iccProfile() << true;
        QTest::newRow("Adobe RGB") << QColorSpace(QColorSpace::AdobeRgb).iccProfile() << true;
        QTest::newRow("linear of other primaries") << ImageFixture::linearRgbProfile() << true;
        QTest::newRow("grey") << greyProfile() << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void rowsConvertAsTheWholePicture()
    {
        QFETCH(QByteArray, profile);
        QFETCH(bool, valid);
        QImage picture(64, 48, QImage::Format_ARGB32);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                picture.setPixel(x, y, qRgba(x * 4, y * 5, (x * y) & 255, (x * 7 + y) & 255));
        QImage whole = picture;
        QCOMPARE(ColorProfile::convertToSrgb(whole, profile), valid);
        for (const auto samples : {IMG::ProfileTransform::Argb32, IMG::ProfileTransform::Rgb,
                                   IMG::ProfileTransform::Rgba}) {
            const IMG::ProfileTransform rows(profile, false, samples);
            QCOMPARE(rows.isValid(), valid);
            if (!valid)
                continue;
            const int step = samples == IMG::ProfileTransform::Rgb ? 3 : 4;
            QByteArray bytes;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x) {
                    const QRgb p = picture.pixel(x, y);
                    const char r = char(qRed(p)), g = char(qGreen(p)), b = char(qBlue(p)), a = char(qAlpha(p));
                    const char word[4] = {b, g, r, a};
                    const char samplesOf[4] = {r, g, b, a};
                    bytes.append(samples == IMG::ProfileTransform::Argb32 ? word : samplesOf, step);
                }
            rows.apply(reinterpret_cast<uchar *>(bytes.data()), 64, 48, 64 * step);
            int worst = 0;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x) {
                    const auto *s = reinterpret_cast<const uchar *>(bytes.constData()) + (y * 64 + x) * step;
                    const bool words = samples == IMG::ProfileTransform::Argb32;
                    const int r = s[words ? 2 : 0], g = s[1], b = s[words ? 0 : 2];
                    const QRgb e = whole.pixel(x, y);
                    worst = qMax(worst, qMax(qAbs(r - qRed(e)), qMax(qAbs(g - qGreen(e)), qAbs(b - qBlue(e)))));
                    if (step == 4)
                        QCOMPARE(int(s[3]), qAlpha(picture.pixel(x, y)));
                }
            QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));
        }
    }
};

LV_TEST_CLASS(TstColorProfile)
#include "tst_colorprofile.moc"
