/*
 * Checks the table of image formats and the lookups built on it: from a path or extension to a
 * format, from a format to its extensions, whether a format is raw or can be written, the filter
 * strings of file dialogs, and an image's size read from its file. Many cases ask about names
 * alone and need no file on disk. The TIFF and size cases write small files into one temporary
 * folder. A slot ending in _data fills the rows that the slot of the same name then runs through,
 * fetching the columns by name.
 */
#include "LvTest.h"

#include "IMGFormat.h"
#include "IMGImage.h"
#include "IMGRaw.h"
#include "ImageFixture.h"

using IMG::Image;

// The slots share mTmp, so each file written there needs a name of its own: QFile::copy does not
// overwrite, and the missing.* paths must stay uncreated.
class TstFormat : public QObject
{
    Q_OBJECT

    QTemporaryDir mTmp;


private Q_SLOTS:
    // Counts and positions are fixed here: raw.heif is expected at index 24, where a leading block
    // of 25 raw rows ends. Adding or moving a format means changing these numbers too.
    void table()
    {
        const auto &rows = IMG::Format::list();
        QCOMPARE(rows.size(), 33);
        QCOMPARE(IMG::Raw::formatList().size(), 25);
        QCOMPARE(rows.first().format, QString("raw.adobe"));
        QCOMPARE(rows.at(24).format, QString("raw.heif"));
        QCOMPARE(rows.last().format, QString("lvqprj"));
        QSet<QString> ids;
        // Ids must be lower case and unique, the raw flag has to agree with the "raw." prefix, and
        // no row may be both raw and writable.
        for (const auto &row : rows) {
            QCOMPARE(row.format, row.format.toLower());
            QVERIFY2(!ids.contains(row.format), qPrintable(row.format));
            ids.insert(row.format);
            QCOMPARE(row.raw, row.format.startsWith("raw."));
            QVERIFY(!(row.raw && row.writable));
        }
        QCOMPARE(Image::formatList(true), QStringList({"jpeg", "png", "gif", "bmp", "tiff"}));
        QCOMPARE(Image::formatList(false).size(), 33);
        QVERIFY(IMG::Format::find("raw.general")->extensions.isEmpty());
        // Empty extension arguments are dropped wherever they stand: "a", "", "c" leaves two
        // entries. A null string below leaves none.
        QCOMPARE(IMG::Format::createRawFormat("X", "raw.x", "a", "", "c").extensions, QStringList({"a", "c"}));
        QVERIFY(IMG::Format("Y", "y", QString(), false).extensions.isEmpty());
    }

    void formatFromFilePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("format");
        QTest::newRow("upper jpg") << "/a/b/IMG_1.JPG" << "jpeg";
        QTest::newRow("jpeg") << "x.jpeg" << "jpeg";
        QTest::newRow("raw goes to leica first") << "/p/photo.RAW" << "raw.leica";
        QTest::newRow("rw2") << "a.rw2" << "raw.panasonic";
        // The containers and makers LibRaw reads beyond the TIFF-shaped ones.
        QTest::newRow("cr3") << "IMG_0001.CR3" << "raw.canon";
        QTest::newRow("iiq") << "P0001.IIQ" << "raw.phaseone";
        QTest::newRow("mef") << "a.mef" << "raw.mamiya";
        QTest::newRow("fff") << "a.fff" << "raw.hasselblad";
        QTest::newRow("rwl") << "a.rwl" << "raw.leica";
        QTest::newRow("arq") << "a.arq" << "raw.sony";
        QTest::newRow("heic") << "a.HEIC" << "raw.heif";
        QTest::newRow("hif, as cameras name HEIF") << "DSCF0001.HIF" << "raw.heif";
        QTest::newRow("tif") << "scan.tif" << "tiff";
        QTest::newRow("svgz") << "icon.svgz" << "svg";
        QTest::newRow("project") << "p.LVQPRJ" << "lvqprj";
        // Only the last path component can supply an extension. Backslashes separate folders as
        // slashes do, so the dot in x.y does not count.
        QTest::newRow("dot only in folder") << "/some.folder/file" << "";
        QTest::newRow("backslashes") << "C:\\x.y\\file" << "";
        QTest::newRow("backslash with ext") << "C:\\dir\\file.png" << "png";
        QTest::newRow("unknown") << "a.xyz" << "";
        // A dot with nothing after it is an empty extension; it must not match a row that has no
        // extensions, such as raw.general.
        QTest::newRow("trailing dot") << "a." << "";
        QTest::newRow("empty") << "" << "";
    }
    void formatFromFilePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, format);
        QCOMPARE(Image::formatFromFilePath(path), format);
    }

    void extensions()
    {
        QCOMPARE(Image::extensionFromFormat("raw.panasonic"), QString("rw2"));
        // The single extension is the first of the format's list, jpg rather than jpeg, and the id
        // is matched in either case.
        QCOMPARE(Image::extensionFromFormat("JPEG"), QString("jpg"));
        QCOMPARE(Image::extensionFromFormat("raw.general"), QString());
        QCOMPARE(Image::extensionFromFormat("nope"), QString());
        QCOMPARE(Image::extensionListFromFormat("raw.sony"), QStringList({"arw", "sr2", "srf", "arq"}));
        QCOMPARE(Image::extensionListFromFormat("nope"), QStringList());
        // An unknown format adds nothing; the others give their whole lists in the order asked.
        QCOMPARE(Image::extensionListFromFormatList({"png", "nope", "tiff"}), QStringList({"png", "tiff", "tif"}));
        QCOMPARE(Image::formatFromExtension(""), QString());
        QCOMPARE(Image::formatFromExtension("Tif"), QString("tiff"));
    }

    void writable_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("raw");
        QTest::newRow("TIFF") << "TIFF" << true << false;
        QTest::newRow("raw.nikon") << "raw.nikon" << false << true;
        QTest::newRow("svg") << "svg" << false << false;
        QTest::newRow("unknown") << "webp" << false << false;
    }
    void writable()
    {
        QFETCH(QString, format);
        QFETCH(bool, writable);
        QFETCH(bool, raw);
        // Starts as the opposite of the expected value, so a call that leaves the flag untouched
        // fails the next comparison.
        bool isRaw = !raw;
        QCOMPARE(Image::isWritableFormat(format, &isRaw), writable);
        QCOMPARE(isRaw, raw);
        QCOMPARE(Image::isWritableFormat(format), writable);
    }

    void rawFormat()
    {
        // No slot creates these paths, so the answer has to come from the extension alone.
        QVERIFY(Image::isRawFormat("/x/a.NEF"));
        QVERIFY(Image::isRawFormat("/x/a.heic"));
        QVERIFY(Image::isRawFormat("/x/a.cr3"));
        QVERIFY(Image::isRawFormat("/x/a.IIQ"));
        QVERIFY(!Image::isRawFormat("/x/a.jpg"));
        QVERIFY(!Image::isRawFormat("/x/a"));

        // A ".tif" is asked by content: a Canon raw signature makes it raw, a plain TIFF does not.
        QByteArray cr2("II*\0\x10\0\0\0CR\x02\0", 12);
        // The length 12 given above keeps the zero bytes inside the signature; the padding makes a
        // file of 76 bytes.
        cr2.append(QByteArray(64, '\0'));
        const QString rawTif = ImageFixture::writeFile(mTmp.path(), "canon.tif", cr2);
        QVERIFY(!rawTif.isEmpty());
        QVERIFY(Image::isRawFormat(rawTif));

        QImage img(8, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString plainTif = mTmp.path() + "/plain.tif";
        QVERIFY(img.save(plainTif, "tiff"));
        QVERIFY(!Image::isRawFormat(plainTif));
        QVERIFY(!Image::isRawFormat(mTmp.path() + "/missing.tif"));
    }

    void dialogFilters()
    {
        QCOMPARE(Image::fileDialogFilter("jpeg"), QString("JPEG (*.jpg *.jpeg)"));
        // A known format without extensions still gets its name and empty parentheses, while an
        // unknown one gives an empty string.
        QCOMPARE(Image::fileDialogFilter("raw.general"), QString("General Raw File ()"));
        QCOMPARE(Image::fileDialogFilter("nope"), QString());
        // The second list holds bare extensions, not format ids, and they follow those of the
        // formats.
        QCOMPARE(Image::fileDialogOpenFilter({"jpeg", "png"}, {"mp4"}), QString("Images (*.jpg *.jpeg *.png *.mp4)"));
        QCOMPARE(Image::fileDialogOpenFilter({}, {}), QString("Images ()"));
        QCOMPARE(Image::fileDialogOpenFilter({"raw.general", "nope", "gif"}, {}), QString("Images (*.gif)"));
        QCOMPARE(Image::fileDialogSaveFilter({"jpeg", "png"}, "png"), QString("PNG (*.png);;JPEG (*.jpg *.jpeg)"));
        // The chosen format moves to the front only if its id matches exactly: "PNG" leaves the
        // given order as it was.
        QCOMPARE(Image::fileDialogSaveFilter({"jpeg", "png"}, "PNG"), QString("JPEG (*.jpg *.jpeg);;PNG (*.png)"));
        QCOMPARE(Image::fileDialogSaveFilter({"jpeg", "nope", "bmp"}, "bmp"), QString("BMP (*.bmp);;JPEG (*.jpg *.jpeg)"));
    }

    void imageSizeFromPath()
    {
        QImage img(30, 20, QImage::Format_RGB32);
        img.fill(Qt::blue);
        const QString png = mTmp.path() + "/a.png";
        QVERIFY(img.save(png));
        QCOMPARE(Image::imageSizeFromPath(png), QSize(30, 20));
        // A PNG under a JPEG name is still sized by content.
        const QString misnamed = mTmp.path() + "/b.jpg";
        QVERIFY(QFile::copy(png, misnamed));
        QCOMPARE(Image::imageSizeFromPath(misnamed), QSize(30, 20));
        // Unreadable content and a missing file both give an invalid size.
        QVERIFY(!Image::imageSizeFromPath(ImageFixture::writeFile(mTmp.path(), "junk.png", "not an image")).isValid());
        QVERIFY(!Image::imageSizeFromPath(mTmp.path() + "/missing.png").isValid());
    }
};

LV_TEST_CLASS(TstFormat)
#include "tst_format.moc"
