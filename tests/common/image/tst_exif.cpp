/*
 * Checks IMG::Exif, the record of an image's metadata, mostly without reading a file. Tests put
 * tags straight into the private data through ExifPrivate::get and then read them back through the
 * public calls, which derive the model name, date, resolution and position from them. The static
 * parts, which are the tag table, the names and fixOrientation, are checked on their own. For
 * orientation, a separate mapping of pixel positions serves as the reference for the turned image.
 */
#include "LvTest.h"

#include "CoLanguage.h"
#include "IMGExifPrivate.h"

using IMG::Exif;
using IMG::ExifPrivate;

namespace {

// Stores a derived tag only; the Exiv2 data stays untouched. Setting a key again replaces its tag,
// which the date test relies on. A null display falls back to the value's text, while an empty but
// non-null one is kept.
void setTag(Exif &exif, int key, const QVariant &value, const QString &display = QString())
{
    ExifPrivate::get(exif)->tags.insert(key, ExifPrivate::makeTag(key, value, display.isNull() ? value.toString() : display));
}

// An image whose every pixel differs, so that any wrong turn or mirror shows.
QImage asymmetric(int w, int h)
{
    // Blue alone numbers the pixels, 100 to 111 for 4 x 3. Keep the sizes small: qRgb masks each
    // channel to 8 bits, so large coordinates would wrap.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 40, y * 40, 100 + x + y * w));
    return img;
}

// Where the stored pixel (sx, sy) of a w x h image shows on screen for an Exif orientation.
QPoint displayed(int o, int sx, int sy, int w, int h)
{
    // Cases 5 to 8 swap the axes, so their points lie in an h x w image. With w = 4 and h = 3, the
    // stored corner (0, 0) goes to (2, 0), the top right, for 6 and to (0, 3), the bottom left,
    // for 8. Values outside 2 to 8 leave the pixel in place.
    switch (o) {
    case 2: return {w - 1 - sx, sy};
    case 3: return {w - 1 - sx, h - 1 - sy};
    case 4: return {sx, h - 1 - sy};
    case 5: return {sy, sx};
    case 6: return {h - 1 - sy, sx};
    case 7: return {h - 1 - sy, w - 1 - sx};
    case 8: return {sy, w - 1 - sx};
    default: return {sx, sy};
    }
}

} // namespace

class TstExif : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tagTable()
    {
        const auto &rows = ExifPrivate::tagTable();
        QCOMPARE(rows.size(), 49);
        QSet<int> keys;
        QSet<QString> ids;
        for (int row = 0; row < rows.size(); ++row) {
            const auto &r = rows.at(row);
            QVERIFY(r.key >= 0 && r.key < Exif::TagCount);
            // Keys and ids must both be unique, or the lookups below could not lead back to the
            // same row in both directions.
            QVERIFY(!keys.contains(r.key));
            QVERIFY(!ids.contains(r.id));
            keys.insert(r.key);
            ids.insert(r.id);
            // Lookup by id is case-sensitive, as "FStop" shows further down, so the table keeps
            // its ids in lower case.
            QCOMPARE(r.id, r.id.toLower());
            QCOMPARE(ExifPrivate::rowOfKey(r.key), row);
            QCOMPARE(Exif::idOfKey(r.key), r.id);
            QCOMPARE(Exif::keyOfId(r.id), r.key);
            QVERIFY(r.kind != ExifPrivate::KindDecimal);
            // Every Exif key in the table is one the metadata library knows.
            if (!r.exivKey.isEmpty()) {
                try {
                    // The constructor throws for a key Exiv2 does not know; the catch turns that
                    // into a failure that names the key. Rows with an empty exivKey are skipped.
                    Exiv2::ExifKey key(r.exivKey.toStdString());
                    QCOMPARE(QByteArray::fromStdString(key.key()), r.exivKey);
                } catch (...) {
                    QFAIL(r.exivKey.constData());
                }
            }
        }
        // Row order differs from key order.
        QCOMPARE(rows.at(2).key, 36);
        QCOMPARE(rows.at(38).id, QString("orientation"));
        QCOMPARE(rows.at(45).kind, ExifPrivate::KindCoordinate);
        QCOMPARE(rows.at(26).kind, ExifPrivate::KindInteger);
        QVERIFY(rows.at(17).sync && !rows.at(16).sync);
        QCOMPARE(Exif::idOfKey(16), QString("focallengthraw"));
        QCOMPARE(Exif::idOfKey(49), QString());
        QCOMPARE(Exif::idOfKey(-1), QString());
        QCOMPARE(Exif::keyOfId("fstop"), 12);
        QCOMPARE(Exif::keyOfId("FStop"), -1);
        QCOMPARE(ExifPrivate::rowOfKey(99), -1);
    }

    void names()
    {
        QCOMPARE(Exif::nameOfId(QString()), QString());
        CoLanguage::setResourcePath(LvTest::sourceDir() + "/resources/res");
        CoLanguage::load("en");
        QCOMPARE(Exif::nameOfId("fstop"), QString("F-Stop"));
        QCOMPARE(Exif::nameOfKey(12), QString("F-Stop"));
        // The names are looked up by a key built at run time, so check each has a text.
        for (const auto &row : ExifPrivate::tagTable()) {
            const QString name = Exif::nameOfId(row.id);
            // A name that still starts with "metadata/" is taken as a lookup key that found no
            // text.
            QVERIFY2(!name.isEmpty() && !name.startsWith("metadata/"), qPrintable(row.id));
        }
    }

    void defaultRecord()
    {
        Exif exif;
        QVERIFY(exif.empty());
        // A missing tag gives a default record: its key is -1, not the 99 that was asked for, so
        // callers must test present.
        const IMG::ExifTag t = exif.tag(99);
        QVERIFY(!t.present);
        QCOMPARE(t.key, -1);
        QCOMPARE(t.row, -1);
        QVERIFY(!t.value.isValid());
        QVERIFY(!exif.hasTag(99));
        QVERIFY(!exif.value(99).isValid());
        QVERIFY(!exif.gpsTag().valid);
        QVERIFY(exif.tagList().isEmpty());
    }

    void emptiness()
    {
        Exif exif;
        setTag(exif, Exif::TagMake, "Canon");
        // The ICC profile, the comment and the Exiv2 data each make the record non-empty by
        // themselves. clear() drops the derived tags as well, although empty() ignores them.
        QVERIFY(exif.empty()); // derived tags do not count
        exif.setIccProfile("abcd");
        QVERIFY(!exif.empty());
        exif.clear();
        QVERIFY(exif.empty());
        QVERIFY(!exif.hasTag(Exif::TagMake));

        ExifPrivate::get(exif)->comment = "hello";
        QVERIFY(!exif.empty());
        exif.clear();
        ExifPrivate::get(exif)->exifData["Exif.Image.Make"] = "Canon";
        QVERIFY(!exif.empty());
        exif.clear();
        QVERIFY(exif.empty());
    }

    void copiesAreDeep()
    {
        Exif a;
        setTag(a, Exif::TagModel, "D750");
        ExifPrivate::get(a)->exifData["Exif.Image.Model"] = "D750";
        a.setIccProfile("prof");

        // Both the copy constructor and assignment are tried. Each copy is then changed or
        // cleared, and data shared with the source would show up in a.
        Exif b(a);
        Exif c;
        c = a;
        setTag(b, Exif::TagModel, "changed");
        ExifPrivate::get(b)->exifData["Exif.Image.Model"] = "changed";
        b.setIccProfile("other");
        c.clear();

        QCOMPARE(a.displayValue(Exif::TagModel), QString("D750"));
        QCOMPARE(QString::fromStdString(ExifPrivate::get(a)->exifData["Exif.Image.Model"].toString()), QString("D750"));
        QCOMPARE(a.iccProfile(), QByteArray("prof"));
        QCOMPARE(b.displayValue(Exif::TagModel), QString("changed"));
        QVERIFY(!a.empty());

        // A copy crosses threads without sharing.
        Exif onThread;
        // The lambda works on the locals by reference, so wait() must return before they are read
        // again and before the thread object is deleted.
        QThread *t = QThread::create([&] { onThread = a; setTag(onThread, Exif::TagModel, "thread"); });
        t->start();
        t->wait();
        delete t;
        QCOMPARE(onThread.displayValue(Exif::TagModel), QString("thread"));
        QCOMPARE(a.displayValue(Exif::TagModel), QString("D750"));
    }

    void tagListInRowOrder()
    {
        Exif exif;
        setTag(exif, Exif::TagRating, 3);
        setTag(exif, Exif::TagModel, "EOS");
        setTag(exif, Exif::TagMake, "Canon");
        // Left with present unset, this record sits in the map but must not be listed: four tags
        // are stored and three come back.
        IMG::ExifTag absent;
        absent.key = Exif::TagIso;
        ExifPrivate::get(exif)->tags.insert(Exif::TagIso, absent);
        const auto list = exif.tagList();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).key, int(Exif::TagMake));
        QCOMPARE(list.at(1).key, int(Exif::TagModel));
        QCOMPARE(list.at(2).key, int(Exif::TagRating));
        QCOMPARE(list.at(2).row, 26);
        QCOMPARE(list.at(2).value, QVariant(3));
    }

    void model_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("expected");
        QTest::newRow("canon") << "Canon" << "Canon EOS 5D" << "Canon EOS 5D";
        // The model comes back alone although it does not contain the whole make, so a match on
        // part of the make is enough and case is ignored. Without a match the two are joined with
        // " / ", even when the make is missing.
        QTest::newRow("nikon case") << "NIKON CORPORATION" << "nikon D750" << "nikon D750";
        QTest::newRow("sony") << "SONY" << "ILCE-7M3" << "SONY / ILCE-7M3";
        QTest::newRow("no make") << "" << "X100" << " / X100";
        QTest::newRow("none") << "" << "" << "";
        QTest::newRow("leading blank") << " Canon" << " Canon EOS" << " Canon EOS";
    }
    void model()
    {
        QFETCH(QString, make);
        QFETCH(QString, model);
        QFETCH(QString, expected);
        Exif exif;
        // An empty cell means that the tag is not set at all, rather than set to an empty text.
        if (!make.isEmpty())
            setTag(exif, Exif::TagMake, make);
        if (!model.isEmpty())
            setTag(exif, Exif::TagModel, model);
        QCOMPARE(exif.model(), expected);
    }

    void dateTime()
    {
        Exif exif;
        QVERIFY(!exif.dateTime().isValid());
        setTag(exif, Exif::TagDateTimeModified, "0000:00:00 00:00:00");
        QVERIFY(!exif.dateTime().isValid());
        setTag(exif, Exif::TagDateTimeDigitized, "2010:01:02 12:30:45");
        QCOMPARE(exif.dateTime(), QDateTime(QDate(2010, 1, 2), QTime(12, 30, 45), Qt::LocalTime));
        setTag(exif, Exif::TagDateTimeOriginal, "2009:05:06 07:08:09");
        QCOMPARE(exif.dateTime(), QDateTime(QDate(2009, 5, 6), QTime(7, 8, 9)));
        // An unreadable original date is passed over for the digitized one, but only when no key
        // is given; asking for the original by key yields an invalid date.
        setTag(exif, Exif::TagDateTimeOriginal, "garbage");
        QVERIFY(!exif.dateTime(Exif::TagDateTimeOriginal).isValid());
        QCOMPARE(exif.dateTime(), QDateTime(QDate(2010, 1, 2), QTime(12, 30, 45)));
    }

    void dpi_data()
    {
        QTest::addColumn<QVariant>("unit");
        QTest::addColumn<QVariant>("x");
        QTest::addColumn<QVariant>("y");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("inch") << QVariant(2LL) << QVariant(300LL) << QVariant(300LL) << QPoint(300, 300);
        // Values per centimetre are multiplied by 2.54 and rounded to the nearest: 118 gives
        // 299.72, so 300, and 10 gives 25.4, so 25.
        QTest::newRow("cm 118") << QVariant(3LL) << QVariant(118LL) << QVariant(118LL) << QPoint(300, 300);
        QTest::newRow("cm mixed") << QVariant(3LL) << QVariant(72LL) << QVariant(10LL) << QPoint(183, 25);
        QTest::newRow("unit 1") << QVariant(1LL) << QVariant(300LL) << QVariant(300LL) << QPoint(0, 0);
        QTest::newRow("no unit") << QVariant() << QVariant(300LL) << QVariant(300LL) << QPoint(0, 0);
        // A value that is not a number zeroes its own axis only. An absent unit or unit 1 zeroes
        // both.
        QTest::newRow("bad value") << QVariant(2LL) << QVariant("abc") << QVariant(96LL) << QPoint(0, 96);
    }
    void dpi()
    {
        QFETCH(QVariant, unit);
        QFETCH(QVariant, x);
        QFETCH(QVariant, y);
        QFETCH(QPoint, expected);
        Exif exif;
        if (unit.isValid())
            setTag(exif, Exif::TagResolutionUnit, unit);
        setTag(exif, Exif::TagXResolution, x);
        setTag(exif, Exif::TagYResolution, y);
        QCOMPARE(exif.dpi(), expected);
    }

    void fixOrientation_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("turned");
        // 0 and 9 lie outside the Exif range of 1 to 8 and must leave the image as it is.
        for (int o = 0; o <= 9; ++o)
            QTest::newRow(qPrintable(QString::number(o))) << o << (o >= 5 && o <= 8);
    }
    void fixOrientation()
    {
        QFETCH(int, orientation);
        QFETCH(bool, turned);
        // The sides differ so that a missing swap of width and height shows in the size.
        const int w = 4, h = 3;
        const QImage stored = asymmetric(w, h);
        QImage img = stored;
        // The result tells whether width and height were swapped, not whether pixels moved: 2, 3
        // and 4 change the image and still return false.
        QCOMPARE(Exif::fixOrientation(img, orientation), turned);
        QCOMPARE(img.size(), turned ? QSize(h, w) : QSize(w, h));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const QPoint p = displayed(orientation, x, y, w, h);
                QVERIFY2(img.pixel(p) == stored.pixel(x, y), qPrintable(QString("stored %1,%2").arg(x).arg(y)));
            }
        }
    }
    void fixOrientationLarge()
    {
        QImage img(400, 300, QImage::Format_RGB32);
        img.fill(Qt::green);
        QVERIFY(Exif::fixOrientation(img, 6));
        QCOMPARE(img.size(), QSize(300, 400));
        QImage none;
        // A null image returns false even for 6, which returns true for an image with pixels.
        QVERIFY(!Exif::fixOrientation(none, 6));
        QVERIFY(none.isNull());
    }

    void gps()
    {
        IMG::ExifGpsTag gps;
        QCOMPARE(gps.toString(), QString());
        QString printed;
        // The temporary QDebug writes its text out when it is destroyed at the end of the
        // statement. It may leave a trailing space, hence the trimmed().
        QDebug(&printed) << gps;
        QCOMPARE(printed.trimmed(), QString("NO-GPS"));

        gps.valid = true;
        gps.latitude = -33.5f;
        gps.longitude = 151.25f;
        QCOMPARE(gps.toString(), QString::fromUtf8("33\u00B030\u20320.0\u2033S, 151\u00B015\u20320.0\u2033E"));
        // 0.5125 degrees are 30.75 minutes, and 0.75 minutes are 45 seconds. The sign shows only
        // in the letter: a negative latitude prints S, a negative longitude W.
        gps.latitude = 10.5125f;
        gps.longitude = -0.1f;
        QCOMPARE(gps.toString(), QString::fromUtf8("10\u00B030\u203245.0\u2033N, 0\u00B06\u20320.0\u2033W"));
        printed.clear();
        QDebug(&printed) << gps;
        QCOMPARE(printed.trimmed(), gps.toString());

        // The position travels inside a QVariant as tag 48.
        Exif exif;
        // The display text is passed in because QVariant has no text for a custom type unless a
        // converter is registered.
        setTag(exif, Exif::TagGps, QVariant::fromValue(gps), gps.toString());
        QVERIFY(exif.gpsTag().valid);
        QCOMPARE(exif.gpsTag().longitude, -0.1f);
        // Lookup by name succeeds only for a type registered under exactly this name, namespace
        // included.
        QVERIFY(QMetaType::type("IMG::ExifGpsTag") != QMetaType::UnknownType);

        int d, m;
        float s;
        ExifPrivate::toDMS(10.5125f, &d, &m, &s);
        QCOMPARE(d, 10);
        QCOMPARE(m, 30);
        // Floats near 10.5 are about 0.000001 degrees apart, roughly 0.003 seconds of arc, so the
        // seconds cannot be compared exactly.
        QVERIFY(qAbs(s - 45.0f) < 0.01f);
    }
};

LV_TEST_CLASS(TstExif)
#include "tst_exif.moc"
