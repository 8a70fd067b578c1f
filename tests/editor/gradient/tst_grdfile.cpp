/*
 * Builds gradient files byte by byte, and through GrdWriter, and checks what GrdParser reads from
 * them. The small builders nest inside one another, from numbers and keys up to objects, lists and
 * a whole file, which parse() hands to the parser through a memory buffer; written() returns the
 * bytes that a save left on disk. The parser needs headerParse() before its count and stops are
 * asked for. File and program use different scales, so expected values are converted: location
 * 4096 is 100 %, midpoint 50 is offset 0, and opacity is a percentage instead of alpha.
 */
#include "LvTest.h"

#include "GradientFixture.h"
#include "GradientItem.h"
#include "GrdParser.h"
#include "GrdWriter.h"
#include "ColorUtil.h"
#include "IMGColorProfile.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace GradientEngine;
using GradientFixture::rgbaText;

// Hand-made file bytes, in the encoding the files use.
QByteArray i32(qint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    return QByteArray(b, 4);
}
QByteArray f64(double v)
{
    quint64 bits;
    // The bit pattern is copied as it is, so NaN and infinity reach the file unchanged for the
    // rows that need them.
    std::memcpy(&bits, &v, 8);
    char b[8];
    qToBigEndian(bits, b);
    return QByteArray(b, 8);
}
// A length of 0 announces a plain four-character code, so code must have exactly four characters,
// padded with blanks as in "Nm  "; a shorter one would shift everything after it.
QByteArray key(const char *code) { return i32(0) + code; }
// The count is in UTF-16 units, as QString::size() gives it, plus one for the closing zero. A
// character that needs a surrogate pair counts as two.
QByteArray text(const QString &s)
{
    QByteArray b = i32(s.size() + 1);
    for (QChar c : s)
        b += char(c.unicode() >> 8), b += char(c.unicode() & 0xff);
    return b + QByteArray(2, '\0');
}
// "Objc" with an empty name (count 1 and a zero unit), the class and the items.
QByteArray object(const char *cls, const QList<QByteArray> &items)
{
    // The item count is the size of the list, so each entry must be exactly one key with its
    // value; two items packed into one array would make the count too low.
    QByteArray b = QByteArray("Objc") + text(QString()) + key(cls) + i32(items.size());
    for (const QByteArray &item : items)
        b += item;
    return b;
}
QByteArray doub(const char *k, double v) { return key(k) + "doub" + f64(v); }
QByteArray lng(const char *k, qint32 v) { return key(k) + "long" + i32(v); }
QByteArray list(const char *k, const QList<QByteArray> &values)
{
    QByteArray b = key(k) + "VlLs" + i32(values.size());
    for (const QByteArray &v : values)
        b += v;
    return b;
}
QByteArray gradientElement(const QByteArray &nameItem, const QList<QByteArray> &colors,
                           const QList<QByteArray> &opacities)
{
    // A gradient is two objects deep: the outer one has the single item Grad, which holds the
    // object with the name and the two stop lists. Both lists are written even when empty.
    return object("Grdn", {key("Grad") + object("Grdn", {nameItem, list("Clrs", colors), list("Trns", opacities)})});
}
QByteArray header()
{
    // The signature stands at byte 0, the version at 4 and the descriptor version at 6, the places
    // signatureAndVersion_data() patches. The fixed part is 32 bytes and already ends with the
    // zero length of the list's key, so GrdL is added without key().
    return QByteArray::fromHex("3842475200050000001000000001000000000000"
                               "6e756c6c0000000100000000")
           + "GrdLVlLs";
}
QByteArray fileOf(const QList<QByteArray> &elements)
{
    // The count is the number of entries handed in, valid or not. The rows with damaged entries
    // rely on it promising more than can be read.
    QByteArray b = header() + i32(elements.size());
    for (const QByteArray &e : elements)
        b += e;
    return b;
}

// The count covers the whole list, but the name and stops are those of entry 0 alone and stay
// empty when the count is 0.
struct Parsed
{
    int count = 0;
    QString name;
    vSliderHandle colors;
    vSliderHandle opacities;
};

Parsed parse(const QByteArray &bytes)
{
    // QBuffer takes a non-const array and only points at it, so this copy has to outlive both the
    // buffer and the parser.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    GrdParser parser(buffer);
    Parsed p;
    // A failed header and an empty list both end as count 0 here; tests that must tell them apart
    // use GrdParser directly.
    if (!parser.headerParse())
        return p;
    p.count = parser.numGradient();
    if (p.count > 0)
        parser.getStops(0, p.name, p.colors, p.opacities);
    return p;
}

GradientItem item(const QString &name, const vSliderHandle &colors, const vSliderHandle &opacities)
{
    GradientItem g;
    g.name = name;
    g.colorStops = colors;
    g.opacityStops = opacities;
    return g;
}

// Each call replaces out.grd in the folder, and writtenFileReadsBack() later opens that file by
// name. A failed save gives an empty array, which shows up as a mismatch in the caller.
QByteArray written(const QList<GradientItem> &items, const QString &folder)
{
    const QString path = folder + QStringLiteral("/out.grd");
    GrdWriter writer(path);
    // The variant has to hold exactly a QList<GradientItem>: any other type is not refused but
    // saved as an empty list, as emptyListIsTheBareHeader() shows for a string.
    if (!writer.save({{QStringLiteral("save"), QVariant::fromValue(items)}}))
        return QByteArray();
    return LvTest::readFile(path);
}

// The value bytes after the first "<key><type>" of the file.
QByteArray valueAfter(const QByteArray &file, const QByteArray &keyAndType, int size)
{
    // Only the first hit counts. The colour list is written before the opacity list, so with a
    // colour stop present Lctn and Mdpn come from that stop. A missing key gives an empty array
    // instead of bytes from a wrong place.
    const int at = file.indexOf(keyAndType);
    return at < 0 ? QByteArray() : file.mid(at + keyAndType.size(), size);
}

} // namespace

// Covers the exact bytes and rounding of a save, the forms of keys and colours the parser takes,
// and what it makes of cut, damaged or oversized files.
class TstGrdFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The fuzz target's seeds of these forms: LV_GRD_SEEDS names a folder to write them to.
        const QString seeds = qEnvironmentVariable("LV_GRD_SEEDS");
        if (seeds.isEmpty())
            return;
        auto stop = [](const QByteArray &colour, const char *type, int location) {
            return object("Clrt", {key("Clr ") + colour, key("Type") + "enum" + key("Clry") + key(type), lng("Lctn", location),
                                   lng("Mdpn", 50)});
        };
        const QByteArray rgb = object("RGBC", {doub("Rd  ", 10), doub("Grn ", 20), doub("Bl  ", 30)});
        const QList<QByteArray> stops{
            stop(rgb, "FrgC", 0), stop(rgb, "BckC", 1024),
            stop(object("LbCl", {doub("Lmnc", 60), doub("A   ", 40), doub("B   ", -30)}), "UsrS", 2048),
            stop(object("Grsc", {doub("Gry ", 25)}), "UsrS", 3072),
            stop(object("BkCl", {key("Bk  ") + "TEXT" + text("Book"), key("Nm  ") + "TEXT" + text("7")}), "UsrS", 4096)};
        const QByteArray models = fileOf({gradientElement(key("Nm  ") + "TEXT" + text("models"), stops, {})});
        QVERIFY(LvTest::writeFile(seeds + "/colour-models.grd", models));
        // Differs from the first seed in its first four bytes alone, so the signature decides how
        // it is taken.
        QVERIFY(LvTest::writeFile(seeds + "/other-signature.grd", QByteArray(models).replace(0, 4, "8BPS")));
    }

    void emptyListIsTheBareHeader()
    {
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        const QByteArray bytes = written({}, dir);
        QCOMPARE(bytes.toHex(), QByteArray("3842475200050000001000000001000000000000"
                                           "6e756c6c0000000100000000"
                                           "4772644c566c4c7300000000"));
        const Parsed p = parse(bytes);
        QCOMPARE(p.count, 0);
        // A missing or mistyped entry writes the same file.
        GrdWriter writer(dir + QStringLiteral("/other.grd"));
        QVERIFY(writer.save({{QStringLiteral("save"), QStringLiteral("nothing")}}));
        QCOMPARE(LvTest::readFile(dir + QStringLiteral("/other.grd")), bytes);
    }

    void writtenValues_data()
    {
        QTest::addColumn<float>("location");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<int>("midpoint");
        QTest::addColumn<qint32>("lctn");
        QTest::addColumn<double>("opct");
        QTest::addColumn<qint32>("mdpn");
        QTest::addColumn<float>("readLocation");
        QTest::addColumn<int>("readAlpha");
        // 33.3 * 4096 / 100 = 1363.97 is cut to 1363, which reads back as 33.276. Alpha 128 is
        // 50.2 %, cut to 50, and 50 % of 255 is 127.5, cut to 127.
        QTest::newRow("33.3 percent, alpha 128") << 33.3f << 128 << 0 << 1363 << 50.0 << 50 << 33.2763671875f << 127;
        QTest::newRow("ends, opaque") << 100.0f << 255 << 45 << 4096 << 100.0 << 95 << 100.0f << 255;
        // Alpha 2 is 0.78 %. Cutting gives 0 where rounding would give 1, so a nearly transparent
        // stop comes back fully transparent.
        QTest::newRow("quarter, alpha 2, midpoint -45") << 25.0f << 2 << -45 << 1024 << 0.0 << 5 << 25.0f << 0;
        QTest::newRow("start, alpha 1") << 0.0f << 1 << 10 << 0 << 0.0 << 60 << 0.0f << 0;
    }
    void writtenValues()
    {
        QFETCH(float, location);
        QFETCH(int, alpha);
        QFETCH(int, midpoint);
        QFETCH(qint32, lctn);
        QFETCH(double, opct);
        QFETCH(qint32, mdpn);
        QFETCH(float, readLocation);
        QFETCH(int, readAlpha);
        QTemporaryDir holder;
        const pvtSliderHandle color{location, midpoint, QColor(1, 2, 3)};
        const pvtSliderHandle opacity{location, midpoint, QColor(255, 255, 255, alpha)};
        const QByteArray bytes = written({item(QStringLiteral("g"), {color}, {opacity})}, LvTest::newTempDir(holder));
        QCOMPARE(valueAfter(bytes, key("Lctn") + "long", 4), i32(lctn));
        QCOMPARE(valueAfter(bytes, key("Mdpn") + "long", 4), i32(mdpn));
        // The type UntF is followed by its unit before the number starts, so the unit belongs to
        // the text searched for.
        QCOMPARE(valueAfter(bytes, key("Opct") + "UntF#Prc", 8), f64(opct));

        const Parsed p = parse(bytes);
        QCOMPARE(p.count, 1);
        QCOMPARE(p.colors.size(), 1);
        QCOMPARE(p.opacities.size(), 1);
        QCOMPARE(p.colors.at(0).location, readLocation);
        QCOMPARE(p.colors.at(0).midpoint, midpoint);
        QCOMPARE(rgbaText(p.colors.at(0).color), QStringLiteral("1,2,3,255"));
        QCOMPARE(p.opacities.at(0).color.alpha(), readAlpha);
    }

    void gradientLayout()
    {
        QTemporaryDir holder;
        const QByteArray bytes = written({item(QStringLiteral("abc"), {}, {})}, LvTest::newTempDir(holder));
        // The name: its unit count with the closing zero, the units high byte first, the zero.
        QCOMPARE(valueAfter(bytes, key("Nm  ") + "TEXT", 12).toHex(), QByteArray("000000040061006200630000"));
        QVERIFY(bytes.endsWith(key("Clrs") + "VlLs" + i32(0) + key("Trns") + "VlLs" + i32(0)));
        const Parsed p = parse(bytes);
        QCOMPARE(p.count, 1);
        QCOMPARE(p.name, QStringLiteral("abc"));
        QVERIFY(p.colors.isEmpty() && p.opacities.isEmpty());
    }

    void colorStops_data()
    {
        QTest::addColumn<QByteArray>("colour");
        QTest::addColumn<QString>("rgba");
        int r, g, b;
        // 10, 20, 30 and 40 % of 255 are 25.5, 51, 76.5 and 102, cut to whole numbers. The
        // expected colour comes from the same transform, so the row does not depend on particular
        // RGB results.
        IMG::ColorProfile::CmykToRgb(25, 51, 76, 102, r, g, b);
        QTest::newRow("RGB cut toward zero")
            << object("RGBC", {doub("Rd  ", 127.9), doub("Grn ", 0), doub("Bl  ", 254.99)}) << "127,0,254,255";
        QTest::newRow("HSB") << object("HSBC", {doub("H   ", 120), doub("Strt", 100), doub("Brgh", 100)})
                             << "0,255,0,255";
        QTest::newRow("CMYK through the colour transform")
            << object("CMYC", {doub("Cyn ", 10), doub("Mgnt", 20), doub("Ylw ", 30), doub("Blck", 40)})
            << QStringLiteral("%1,%2,%3,255").arg(r).arg(g).arg(b);
        // A colour that can't be read does not cost the stop: colorStops() still expects one stop
        // with its location and midpoint, and only the colour invalid.
        QTest::newRow("unknown class") << object("LbCC", {doub("Lmnc", 50)}) << "invalid";
        QTest::newRow("red above 255") << object("RGBC", {doub("Rd  ", 256), doub("Grn ", 0), doub("Bl  ", 0)})
                                       << "invalid";
        // Converting NaN, infinity or 1e300 to an int is undefined in C++, so such values have to
        // be caught before the conversion.
        QTest::newRow("NaN") << object("RGBC", {doub("Rd  ", std::nan("")), doub("Grn ", 0), doub("Bl  ", 0)})
                             << "invalid";
        QTest::newRow("1e300") << object("RGBC", {doub("Rd  ", 1e300), doub("Grn ", 0), doub("Bl  ", 0)}) << "invalid";
        QTest::newRow("HSB infinite hue")
            << object("HSBC", {doub("H   ", std::numeric_limits<double>::infinity()), doub("Strt", 1), doub("Brgh", 1)})
            << "invalid";
        QTest::newRow("CMYK NaN") << object("CMYC", {doub("Cyn ", std::nan("")), doub("Mgnt", 0), doub("Ylw ", 0),
                                                     doub("Blck", 0)})
                                  << "invalid";
    }
    void colorStops()
    {
        QFETCH(QByteArray, colour);
        QFETCH(QString, rgba);
        // 2048 of 4096 is 50 %, and 30 less 50 is -20. There is no Type item, so the Clr object
        // alone decides the colour.
        const QByteArray stop = object("Clrt", {key("Clr ") + colour, lng("Lctn", 2048), lng("Mdpn", 30)});
        const Parsed p = parse(fileOf({gradientElement(key("Nm  ") + "TEXT" + text("x"), {stop}, {})}));
        QCOMPARE(p.colors.size(), 1);
        QCOMPARE(rgbaText(p.colors.at(0).color), rgba);
        QCOMPARE(p.colors.at(0).location, 50.0f);
        QCOMPARE(p.colors.at(0).midpoint, -20);
    }

    // Stops of the painting colours, Lab, grey and colour books: each keeps its place
    // with a colour that can be seen.
    void colorStopsOfOtherModels_data()
    {
        QTest::addColumn<QByteArrayList>("items");
        QTest::addColumn<QString>("rgba");
        // Stored beside the foreground and background types as well, where it must lose: the type
        // decides, and this colour counts only for UsrS.
        const QByteArray user = object("RGBC", {doub("Rd  ", 10), doub("Grn ", 20), doub("Bl  ", 30)});
        auto type = [](const char *value) { return key("Type") + "enum" + key("Clry") + key(value); };
        int r, g, b;
        ColorUtil::LabToRgb(60, 40, -30, r, g, b);
        QTest::newRow("foreground is black") << QByteArrayList{key("Clr ") + user, type("FrgC")} << "0,0,0,255";
        QTest::newRow("background is white") << QByteArrayList{key("Clr ") + user, type("BckC")} << "255,255,255,255";
        QTest::newRow("foreground without a colour") << QByteArrayList{type("FrgC")} << "0,0,0,255";
        QTest::newRow("user colour") << QByteArrayList{key("Clr ") + user, type("UsrS")} << "10,20,30,255";
        QTest::newRow("Lab") << QByteArrayList{key("Clr ") + object("LbCl", {doub("Lmnc", 60), doub("A   ", 40), doub("B   ", -30)})}
                             << QStringLiteral("%1,%2,%3,255").arg(r).arg(g).arg(b);
        QTest::newRow("Lab white") << QByteArrayList{key("Clr ") + object("LbCl", {doub("Lmnc", 100), doub("A   ", 0), doub("B   ", 0)})}
                                   << "255,255,255,255";
        QTest::newRow("Lab NaN") << QByteArrayList{key("Clr ") + object("LbCl", {doub("Lmnc", std::nan("")), doub("A   ", 0), doub("B   ", 0)})}
                                 << "invalid";
        // Gry counts ink, so 25 leaves 75 % light: 0.75 * 255 = 191.25, cut to 191.
        QTest::newRow("grey 25 percent ink") << QByteArrayList{key("Clr ") + object("Grsc", {doub("Gry ", 25)})}
                                             << "191,191,191,255";
        QTest::newRow("grey no ink is white") << QByteArrayList{key("Clr ") + object("Grsc", {doub("Gry ", 0)})}
                                              << "255,255,255,255";
        // The book's name and number hold no colour values, so the stop gets a middle grey. The
        // bookID key has six characters and carries its length; it must be stepped over exactly
        // for the Lctn after it to be found.
        QTest::newRow("book colour is grey")
            << QByteArrayList{key("Clr ") + object("BkCl", {key("Bk  ") + "TEXT" + text("Book"), key("Nm  ") + "TEXT" + text("7"),
                                                            i32(6) + "bookID" + "long" + i32(3002)})}
            << "128,128,128,255";
    }
    void colorStopsOfOtherModels()
    {
        QFETCH(QByteArrayList, items);
        QFETCH(QString, rgba);
        // Location and midpoint follow the items under test, so they are read right only if each
        // item was consumed to its last byte.
        QByteArrayList all = items;
        all << lng("Lctn", 1024) << lng("Mdpn", 50);
        const QByteArray stop = object("Clrt", all);
        const QByteArray other = object("Clrt", {key("Clr ") + object("RGBC", {doub("Rd  ", 1), doub("Grn ", 2), doub("Bl  ", 3)}),
                                                 lng("Lctn", 4096), lng("Mdpn", 50)});
        const Parsed p = parse(fileOf({gradientElement(key("Nm  ") + "TEXT" + text("x"), {stop, other}, {})}));
        QCOMPARE(p.colors.size(), 2);
        QCOMPARE(rgbaText(p.colors.at(0).color), rgba);
        QCOMPARE(p.colors.at(0).location, 25.0f);
        QCOMPARE(rgbaText(p.colors.at(1).color), QStringLiteral("1,2,3,255"));
    }

    // Only the descriptor form is read: another signature or version, whatever
    // follows, gives no gradients.
    void signatureAndVersion_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("count");
        const QByteArray good = fileOf({gradientElement(key("Nm  ") + "TEXT" + text("g"), {}, {})});
        auto patched = [&good](int at, const QByteArray &bytes) { return QByteArray(good).replace(at, bytes.size(), bytes); };
        QTest::newRow("descriptor form") << good << 1;
        QTest::newRow("other signature") << patched(0, "8BPS") << 0;
        QTest::newRow("lower-case signature") << patched(0, "8bgr") << 0;
        QTest::newRow("version 3") << patched(4, QByteArray::fromHex("0003")) << 0;
        QTest::newRow("descriptor version 15") << patched(6, QByteArray::fromHex("0000000f")) << 0;
        // What a non-gradient file under the name gives when read from byte 32.
        QTest::newRow("other file with a list at byte 32") << QByteArray(32, 'x') + "GrdLVlLs" + i32(2) + "long" + i32(1) + "long" + i32(2) << 0;
        QTest::newRow("only the signature") << QByteArray("8BGR") << 0;
    }
    void signatureAndVersion()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, count);
        QCOMPARE(parse(file).count, count);
    }

    // Values beyond the format's ranges are clamped: a midpoint on a neighbour stop
    // mixes that stop's colour away, a location outside 0..100 drops the stop.
    void rangesAreClamped_data()
    {
        QTest::addColumn<QByteArrayList>("items");
        QTest::addColumn<float>("location");
        QTest::addColumn<int>("midpoint");
        QTest::addColumn<int>("alpha");
        QTest::newRow("in range") << QByteArrayList{lng("Lctn", 1024), lng("Mdpn", 70), doub("Opct", 50)} << 25.0f
                                  << 20 << 127;
        // Absent values count as 0: location 0, opacity 0, and midpoint 0 less 50, which is held
        // at -45.
        QTest::newRow("nothing: midpoint -45") << QByteArrayList{} << 0.0f << -45 << 0;
        QTest::newRow("location beyond 4096") << QByteArrayList{lng("Lctn", 5000), lng("Mdpn", 0)} << 100.0f << -45
                                              << 0;
        QTest::newRow("negative location") << QByteArrayList{lng("Lctn", -3), lng("Mdpn", 99)} << 0.0f << 45 << 0;
        // 1e300 does not end at the upper limit of 100 but at 0, the same as a missing location.
        QTest::newRow("location as a huge double") << QByteArrayList{doub("Lctn", 1e300), lng("Mdpn", 50)} << 0.0f << 0
                                                   << 0;
        QTest::newRow("opacity above 100") << QByteArrayList{doub("Opct", 150)} << 0.0f << -45 << 255;
        QTest::newRow("negative opacity") << QByteArrayList{doub("Opct", -5)} << 0.0f << -45 << 0;
        QTest::newRow("NaN opacity") << QByteArrayList{doub("Opct", std::nan(""))} << 0.0f << -45 << 0;
    }
    void rangesAreClamped()
    {
        QFETCH(QByteArrayList, items);
        QFETCH(float, location);
        QFETCH(int, midpoint);
        QFETCH(int, alpha);
        // The same items in a colour stop (with a colour) and in an opacity stop.
        const QByteArray rgb = key("Clr ") + object("RGBC", {doub("Rd  ", 1), doub("Grn ", 2), doub("Bl  ", 3)});
        // The colour stop gets the Opct items too, yet its colour must stay opaque.
        const QByteArray color = object("Clrt", QByteArrayList{rgb} + items);
        const QByteArray opacity = object("Trns", items);
        const Parsed p = parse(fileOf({gradientElement(key("Nm  ") + "TEXT" + text("x"), {color}, {opacity})}));
        QCOMPARE(p.colors.size(), 1);
        QCOMPARE(p.opacities.size(), 1);
        for (const pvtSliderHandle &h : {p.colors.at(0), p.opacities.at(0)}) {
            QCOMPARE(h.location, location);
            QCOMPARE(h.midpoint, midpoint);
        }
        QCOMPARE(rgbaText(p.colors.at(0).color), QStringLiteral("1,2,3,255"));
        QCOMPARE(rgbaText(p.opacities.at(0).color), QStringLiteral("255,255,255,%1").arg(alpha));
    }

    void encodingVariants()
    {
        // A key with its length given reads like the 4-byte code form.
        const QByteArray longKey = i32(4) + "Nm  " + "TEXT" + text(QStringLiteral("long key"));
        QCOMPARE(parse(fileOf({gradientElement(longKey, {}, {})})).name, QStringLiteral("long key"));
        // An object with name count 0 has no units: its class follows at once.
        const QByteArray bare = QByteArray("Objc") + i32(0) + key("Clrt") + i32(2) + key("Clr ") + "Objc" + i32(0)
                                + key("RGBC") + i32(3) + doub("Rd  ", 9) + doub("Grn ", 8) + doub("Bl  ", 7)
                                + lng("Lctn", 4096);
        // Skipping a closing zero that isn't there would put the class code two bytes off, and the
        // stop would be lost.
        const Parsed p = parse(fileOf({gradientElement(key("Nm  ") + "TEXT" + text("n"), {bare}, {})}));
        QCOMPARE(p.colors.size(), 1);
        QCOMPARE(rgbaText(p.colors.at(0).color), QStringLiteral("9,8,7,255"));
        QCOMPARE(p.colors.at(0).location, 100.0f);
        // Unknown type codes carry no bytes; bool and raw data are passed over.
        const QByteArrayList items{key("Xtra") + "what", key("Flag") + "bool" + QByteArray(1, '\1'),
                                   key("Data") + "tdtd" + i32(3) + "abc", key("Nm  ") + "TEXT" + text("e")};
        // The name stands last, so it is found only if the items before it were passed at their
        // exact size: no bytes for the unknown type, one for bool, a count and three bytes for
        // tdtd.
        const QByteArray element = object("Grdn", {key("Grad") + object("Grdn", items)});
        QCOMPARE(parse(fileOf({element})).name, QStringLiteral("e"));
    }

    void elementsThatAreNotGradients()
    {
        const QByteArray good = gradientElement(key("Nm  ") + "TEXT" + text("good"), {}, {});
        const QByteArray notObject = QByteArray("long") + i32(5);
        const QByteArray otherClass = object("Xxxx", {});
        const QByteArray file = fileOf({notObject, otherClass, good});
        QByteArray data = file;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        GrdParser parser(buffer);
        QVERIFY(parser.headerParse());
        // Entries that are not gradients count too, so an index keeps matching the place in the
        // file.
        QCOMPARE(parser.numGradient(), 3);
        for (int i = -1; i < 4; ++i) {
            QString name = QStringLiteral("kept");
            vSliderHandle colors(1), opacities(2);
            // Returns true for each index within the list, even where the entry is no gradient and
            // nothing is filled in. The result alone doesn't tell that a gradient was read.
            QCOMPARE(parser.getStops(i, name, colors, opacities), i >= 0 && i < 3);
            QCOMPARE(name, i == 2 ? QStringLiteral("good") : QStringLiteral("kept"));
            // The gradient at index 2 has no stops, and still the stops handed in survive:
            // getStops() does not clear its vectors, so callers that want just the file's stops
            // must pass empty ones.
            QCOMPARE(colors.size(), 1);
            QCOMPARE(opacities.size(), 2);
        }
    }

    void writtenFileReadsBack()
    {
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        const QList<GradientItem> items = gradients();
        const QByteArray bytes = written(items, dir);
        GrdParser parser(dir + QStringLiteral("/out.grd"));
        QVERIFY(parser.headerParse());
        QCOMPARE(parser.numGradient(), items.size());
        for (int i = 0; i < items.size(); ++i) {
            QString name;
            vSliderHandle colors, opacities;
            QVERIFY(parser.getStops(i, name, colors, opacities));
            QCOMPARE(name, items.at(i).name);
            QCOMPARE(colors.size(), items.at(i).colorStops.size());
            QCOMPARE(opacities.size(), items.at(i).opacityStops.size());
            for (int s = 0; s < colors.size(); ++s) {
                const pvtSliderHandle &want = items.at(i).colorStops.at(s);
                QCOMPARE(rgbaText(colors.at(s).color), rgbaText(want.color));
                QCOMPARE(colors.at(s).midpoint, want.midpoint);
                // One file unit is 100 / 4096 = 0.024 %, and cutting loses less than that: 71.5 is
                // stored as 2928 and read as 71.484.
                QVERIFY(std::abs(colors.at(s).location - want.location) < 100.0 / 4096);
            }
            for (int s = 0; s < opacities.size(); ++s) {
                const pvtSliderHandle &want = items.at(i).opacityStops.at(s);
                // Cutting to whole percent loses less than 2.55 of alpha, and cutting back to a
                // whole alpha less than 1 more, so whole values differ by at most 3. Alpha 77 is
                // 30.2 %, read back as 76.
                QVERIFY(std::abs(opacities.at(s).color.alpha() - want.color.alpha()) <= 3);
                QCOMPARE(opacities.at(s).midpoint, want.midpoint);
            }
        }
        // Saving again replaces the file.
        GrdWriter writer(dir + QStringLiteral("/out.grd"));
        QVERIFY(writer.save({{QStringLiteral("save"), QVariant::fromValue(items.mid(0, 1))}}));
        GrdParser again(dir + QStringLiteral("/out.grd"));
        QVERIFY(again.headerParse());
        QCOMPARE(again.numGradient(), 1);
        QVERIFY(LvTest::readFile(dir + QStringLiteral("/out.grd")).size() < bytes.size());
    }

    // A file cut anywhere keeps the gradients wholly before the cut and never reads
    // beyond it.
    void everyPrefixKeepsTheWholeGradients()
    {
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        const QList<GradientItem> items = gradients();
        QVector<int> ends;
        // The gradients follow one another and the count before them has a fixed size, so the
        // length of a file with the first n is also the offset where gradient n ends in the full
        // file.
        for (int n = 1; n <= items.size(); ++n)
            ends << written(items.mid(0, n), dir).size();
        const QByteArray file = written(items, dir);
        QCOMPARE(file.size(), ends.last());
        // The list count in the bytes still says 3 after the cut, so the parser has to notice the
        // end of the data by itself.
        for (int cut = 0; cut <= file.size(); ++cut) {
            QByteArray data = file.left(cut);
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            GrdParser parser(buffer);
            // True even for an empty buffer, so the result does not tell that a header was found;
            // a cut header shows as a count of 0.
            QVERIFY(parser.headerParse());
            const int whole = int(std::count_if(ends.begin(), ends.end(), [cut](int end) { return end <= cut; }));
            QCOMPARE(parser.numGradient(), whole);
            if (whole > 0) {
                QString name;
                vSliderHandle colors, opacities;
                parser.getStops(whole - 1, name, colors, opacities);
                QCOMPARE(name, items.at(whole - 1).name);
                QCOMPARE(colors.size(), items.at(whole - 1).colorStops.size());
            }
        }
    }

    void hostileCountsStopTheParse_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("count");
        QTest::newRow("list count 0x7fffffff") << header() + i32(0x7fffffff) << 0;
        QTest::newRow("negative list count") << header() + i32(-1) << 0;
        // Stands first in most of the rows below: it has to survive whatever is wrong with the
        // entry after it, hence the count of 1.
        const QByteArray good = gradientElement(key("Nm  ") + "TEXT" + text("ok"), {}, {});
        // 0x40000000 units are 0x80000000 bytes, more than a signed 32-bit integer holds, so a
        // plain doubling in that type would overflow before the size could be compared with the
        // file.
        QTest::newRow("name count beyond the file") << fileOf({good, QByteArray("TEXT") + i32(0x40000000)}) << 1;
        QTest::newRow("negative name count") << fileOf({good, QByteArray("TEXT") + i32(-2)}) << 1;
        QTest::newRow("item count beyond the file")
            << fileOf({good, QByteArray("Objc") + i32(0) + key("Grdn") + i32(1000)}) << 1;
        QTest::newRow("key length beyond the file")
            << fileOf({good, QByteArray("Objc") + i32(0) + i32(0x7fffff00) + "Grdn" + i32(0)}) << 1;
        QTest::newRow("negative key length") << fileOf({good, QByteArray("enum") + i32(-7) + "abcd"}) << 1;
        QTest::newRow("raw data beyond the file") << fileOf({good, QByteArray("tdtd") + i32(1 << 30) + "xy"}) << 1;
        QTest::newRow("double cut off") << fileOf({good, QByteArray("doub") + "1234"}) << 1;
        QByteArray deep;
        // Each round opens an object whose one item is the next object. Reading that by recursion
        // takes stack for each level, so the depth needs a limit; the entry is dropped and the
        // good one before it kept.
        for (int i = 0; i < 1000; ++i)
            deep += QByteArray("Objc") + i32(0) + key("Grdn") + i32(1) + key("Grad");
        QTest::newRow("objects 1000 deep") << fileOf({good, deep + "long" + i32(1)}) << 1;
        QByteArray lists;
        for (int i = 0; i < 1000; ++i)
            lists += QByteArray("VlLs") + i32(1);
        QTest::newRow("lists 1000 deep") << fileOf({good, lists + "long" + i32(1)}) << 1;
        QByteArray nested;
        for (int i = 0; i < 30; ++i)
            nested += QByteArray("VlLs") + i32(1);
        // 30 lists inside the file's own list make 31 levels and are still read in full, so the
        // gradient after them is reached and all three entries count.
        QTest::newRow("lists 31 deep are read") << fileOf({good, nested + "long" + i32(1), good}) << 3;
        QTest::newRow("file shorter than the header") << header().left(20) << 0;
    }
    void hostileCountsStopTheParse()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, count);
        QCOMPARE(parse(file).count, count);
    }

    void unreadableFiles()
    {
        // Braces are needed: with QString() the line would declare a function.
        GrdParser none(QString{});
        QVERIFY(!none.headerParse());
        QCOMPARE(none.numGradient(), 0);
        GrdParser missing(QStringLiteral("/nonexistent/folder/x.grd"));
        QVERIFY(!missing.headerParse());
        QCOMPARE(missing.numGradient(), 0);

        // Files above 32 MiB are not read.
        QTemporaryDir holder;
        const QString path = LvTest::newTempDir(holder) + QStringLiteral("/big.grd");
        QVERIFY(LvTest::writeFile(path, fileOf({gradientElement(key("Nm  ") + "TEXT" + text("b"), {}, {})})));
        {
            GrdParser parser(path);
            QVERIFY(parser.headerParse());
            QCOMPARE(parser.numGradient(), 1);
        }
        QFile file(path);
        // Growing the file leaves the gradient at its start untouched, so only the size, one byte
        // over 32 MiB, can turn the count to 0.
        QVERIFY(file.resize((qint64(32) << 20) + 1));
        GrdParser parser(path);
        // Too large is not treated like a missing file: headerParse() returns true, and the
        // refusal shows only in the count.
        QVERIFY(parser.headerParse());
        QCOMPARE(parser.numGradient(), 0);
    }

    void failedSaveKeepsTheEarlierFile()
    {
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        const QString path = dir + QStringLiteral("/kept.grd");
        QVERIFY(LvTest::writeFile(path, "earlier"));
        {
            // The gradients saved here must take more than 200 bytes, or the save would succeed
            // and replace the file.
            LvTest::FileSizeLimit limit(200);
            QVERIFY(limit.isSet());
            GrdWriter writer(path);
            QVERIFY(!writer.save({{QStringLiteral("save"), QVariant::fromValue(gradients())}}));
        }
        QCOMPARE(LvTest::readFile(path), QByteArray("earlier"));
        // Hidden files are listed too, so a temporary file left beside the target would be
        // noticed.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.grd")});

        GrdWriter nowhere(dir + QStringLiteral("/missing/x.grd"));
        QVERIFY(!nowhere.save({}));
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/missing")));
    }

private:
    // The values reach the edges: locations between two file units, midpoints at both limits, an
    // empty name with no opacity stops, and a name beyond ASCII. The three differ in their number
    // of colour stops, so entries read in the wrong order show up.
    static QList<GradientItem> gradients()
    {
        const QColor white(255, 255, 255);
        return {item(QStringLiteral("Sunset"),
                     {{0, 0, QColor(250, 120, 10)}, {33.3f, 12, QColor(200, 30, 90)}, {100, -45, QColor(20, 10, 80)}},
                     {{0, 0, QColor(255, 255, 255, 255)}, {100, 5, QColor(255, 255, 255, 128)}}),
                item(QString(), {{50, 0, QColor(1, 2, 3)}}, {}),
                item(QStringLiteral("Grün – ☀"), {{0, 0, white}, {71.5f, 45, QColor(0, 128, 255)}},
                     {{10, 0, QColor(255, 255, 255, 0)}, {60, -20, QColor(255, 255, 255, 77)}})};
    }
};

LV_TEST_CLASS(TstGrdFile)
#include "tst_grdfile.moc"
