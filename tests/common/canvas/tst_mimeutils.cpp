#include "LvTest.h"

#include "CoToast.h"
#include "FSPathInfo.h"
#include "IMGExif.h"
#include "IMGInfoHolder.h"
#include "MimeUtils.h"

#include <QClipboard>
#include <QMimeData>

namespace {

QImage redImage()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

CoToastWidget *toast()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        if (auto *t = qobject_cast<CoToastWidget *>(w))
            return t;
    }
    return nullptr;
}

// A JPEG whose Exif block holds only the artist, written byte by byte.
QByteArray jpegWithArtist(const QByteArray &artist)
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const QByteArray text = artist + '\0';
    auto le16 = [&tiff](quint16 v) { tiff.append(char(v & 0xff)).append(char(v >> 8)); };
    auto le32 = [&](quint32 v) { le16(quint16(v & 0xffff)); le16(quint16(v >> 16)); };
    le16(1);          // one entry
    le16(0x013b);     // Artist
    le16(2);          // ASCII
    le32(quint32(text.size()));
    le32(8 + 2 + 12 + 4);
    le32(0);          // no next directory
    tiff += text;
    QByteArray app1("\xff\xe1", 2);
    const int length = 2 + 6 + tiff.size();
    app1.append(char(length >> 8)).append(char(length & 0xff));
    app1 += QByteArray("Exif\0\0", 6) + tiff;

    QByteArray plain;
    QBuffer buffer(&plain);
    buffer.open(QIODevice::WriteOnly);
    redImage().save(&buffer, "JPEG");
    return plain.left(2) + app1 + plain.mid(2);
}

QStringList urlTexts(const QMimeData &data)
{
    QStringList out;
    for (const QUrl &url : data.urls())
        out << url.toString();
    return out;
}

} // namespace

class TstMimeUtils : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mDir;
    QString mPng;
    QString mJpg;
    QString mText;
    QString mFolder;

    // Placeholders of the tables: "@png" and the like become paths of the fixture.
    QString fixturePath(const QString &name) const
    {
        if (name == QLatin1String("@png"))
            return mPng;
        if (name == QLatin1String("@jpg"))
            return mJpg;
        if (name == QLatin1String("@txt"))
            return mText;
        if (name == QLatin1String("@folder"))
            return mFolder;
        if (name == QLatin1String("@missing"))
            return mDir + QStringLiteral("/missing.png");
        return QString();
    }

    QList<QUrl> urlsOf(const QStringList &entries) const
    {
        QList<QUrl> urls;
        for (const QString &entry : entries) {
            const QString path = fixturePath(entry);
            urls << (path.isEmpty() ? QUrl(entry) : QUrl::fromLocalFile(path));
        }
        return urls;
    }

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mHolder);
        mPng = mDir + QStringLiteral("/shot.png");
        mJpg = mDir + QStringLiteral("/photo.JPG");
        mText = mDir + QStringLiteral("/notes.txt");
        mFolder = mDir + QStringLiteral("/folder.png");
        QVERIFY(redImage().save(mPng, "PNG"));
        QVERIFY(redImage().save(mJpg, "JPEG"));
        QVERIFY(LvTest::writeFile(mText, "text"));
        QVERIFY(QDir().mkpath(mFolder));
    }

    void readsDropsAndPastes_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<QByteArray>("namePayload"); // null: no name type
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("name"); // empty: no image expected

        const QByteArray none;
        QTest::newRow("file beside image data") << QStringList{"@png"} << true << none << QStringList{"@png"} << "";
        QTest::newRow("folder") << QStringList{"@folder"} << false << none << QStringList{} << "";
        QTest::newRow("files, skipping folder, missing and remote")
            << QStringList{"@jpg", "@folder", "@missing", "https://example.com/a.png", "@png"} << false << none
            << QStringList{"@jpg", "@png"} << "";
        QTest::newRow("remote first, no image: local files still taken")
            << QStringList{"https://example.com/a.png", "@png"} << false << none << QStringList{"@png"} << "";
        QTest::newRow("named image") << QStringList{} << true << QByteArray("shot.png") << QStringList{} << "shot.png";
        QTest::newRow("unnamed image") << QStringList{} << true << none << QStringList{} << "noname.png";
        QTest::newRow("image from a web page")
            << QStringList{"https://example.com/img/a%20b.jpg"} << true << none << QStringList{} << "a b.jpg";
        QTest::newRow("image with two remote urls")
            << QStringList{"https://example.com/a.jpg", "https://example.com/b.jpg"} << true << none << QStringList{}
            << "noname.png";
        QTest::newRow("zero byte in name") << QStringList{} << true << QByteArray("cut\0tail.png", 12) << QStringList{}
                                           << "cut";
        QTest::newRow("name payload wins over url")
            << QStringList{"https://example.com/a.jpg"} << true << QByteArray("mine.png") << QStringList{} << "mine.png";
        // Names from other programs become plain file names.
        QTest::newRow("climbing name") << QStringList{} << true << QByteArray("../../x.png") << QStringList{} << "x.png";
        QTest::newRow("name with folder") << QStringList{} << true << QByteArray("a/b.png") << QStringList{} << "b.png";
        QTest::newRow("backslash folder") << QStringList{} << true << QByteArray("C:\\dir\\c.png") << QStringList{}
                                          << "c.png";
        QTest::newRow("empty name") << QStringList{} << true << QByteArray("") << QStringList{} << "noname.png";
        QTest::newRow("dot dot") << QStringList{} << true << QByteArray("..") << QStringList{} << "noname.png";
        QTest::newRow("trailing slash") << QStringList{} << true << QByteArray("dir/") << QStringList{} << "noname.png";
        QTest::newRow("control characters") << QStringList{} << true << QByteArray("a\x01\tb\n.png") << QStringList{}
                                            << "ab.png";
        QTest::newRow("encoded slashes in url")
            << QStringList{"https://example.com/x/..%2F..%2Fevil.png"} << true << none << QStringList{} << "evil.png";
        QTest::newRow("url without a name") << QStringList{"https://example.com/"} << true << none << QStringList{}
                                            << "noname.png";
        QTest::newRow("unusable name falls back to url")
            << QStringList{"https://example.com/b.jpg"} << true << QByteArray("/") << QStringList{} << "b.jpg";
    }

    void readsDropsAndPastes()
    {
        QFETCH(QStringList, urls);
        QFETCH(bool, withImage);
        QFETCH(QByteArray, namePayload);
        QFETCH(QStringList, files);
        QFETCH(QString, name);

        QMimeData data;
        if (!urls.isEmpty())
            data.setUrls(urlsOf(urls));
        if (withImage)
            data.setImageData(redImage());
        if (!namePayload.isNull())
            data.setData(MimeUtils::FilenameMimeType, namePayload);

        QStringList paths{"stale"};
        QImage image = redImage();
        QString imageName = QStringLiteral("stale");
        MimeUtils::getMimeData(&data, paths, image, imageName);
        QStringList expected;
        for (const QString &f : files)
            expected << fixturePath(f);
        QCOMPARE(paths, expected);
        QCOMPARE(imageName, name);
        QCOMPARE(image.isNull(), name.isEmpty());
        if (!image.isNull())
            QCOMPARE(image.pixelColor(1, 1), QColor(Qt::red));
    }

    void nothingUsableClearsTheOutputs()
    {
        QMimeData text;
        text.setText(QStringLiteral("just text"));
        QStringList paths{"x"};
        QImage image = redImage();
        QString name = QStringLiteral("x");
        MimeUtils::getMimeData(&text, paths, image, name);
        QVERIFY(paths.isEmpty() && image.isNull() && name.isNull());
        MimeUtils::getMimeData(nullptr, paths, image, name);
        QVERIFY(paths.isEmpty() && image.isNull() && name.isNull());
    }

    void longNamesAreShortenedKeepingTheExtension()
    {
        const QString ascii = MimeUtils::plainFileName(QString(300, QLatin1Char('a')) + QStringLiteral(".png"));
        QCOMPARE(ascii.toUtf8().size(), 255);
        QVERIFY(ascii.endsWith(QStringLiteral("a.png")));

        // Two-byte characters are never split.
        const QString wide = MimeUtils::plainFileName(QString(200, QChar(0x00e9)) + QStringLiteral(".jpg"));
        QVERIFY(wide.toUtf8().size() <= 255);
        QVERIFY(wide.endsWith(QStringLiteral("\u00e9.jpg")));
        QCOMPARE(QString::fromUtf8(wide.toUtf8()), wide);
        QVERIFY(!wide.contains(QChar(0xfffd)));

        // Four-byte characters, and a name whose "extension" is too long to keep.
        const QString emoji = QString::fromUcs4(U"\U0001F600").repeated(100);
        const QString cut = MimeUtils::plainFileName(emoji);
        QVERIFY(cut.toUtf8().size() <= 255 && cut.toUtf8().size() > 250);
        QCOMPARE(cut.size() % 2, 0);
        QVERIFY(cut.at(cut.size() - 1).isLowSurrogate());
        const QString longExtension = MimeUtils::plainFileName(QStringLiteral("a.") + QString(300, QLatin1Char('x')));
        QCOMPARE(longExtension.toUtf8().size(), 255);
    }

    void writesPathLists()
    {
        QMimeData data;
        data.setText(QStringLiteral("kept"));
        QVERIFY(!MimeUtils::setMimeData(&data, QString()));
        QVERIFY(!MimeUtils::setMimeData(&data, QStringList{QString(), QString()}));
        QVERIFY(!data.hasUrls());
        QCOMPARE(data.text(), QStringLiteral("kept"));

        QVERIFY(MimeUtils::setMimeData(&data, QStringList{QString(), mPng}));
        QCOMPARE(data.urls(), QList<QUrl>{QUrl::fromLocalFile(mPng)});
        QVERIFY(MimeUtils::setMimeData(&data, mJpg));
        QCOMPARE(data.urls(), QList<QUrl>{QUrl::fromLocalFile(mJpg)});
    }

    void readsAndWritesLocations()
    {
        QVERIFY(MimeUtils::getPathInfoList(nullptr).isEmpty());
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(mFolder), QUrl("https://example.com/a.png"), QUrl::fromLocalFile(mPng)});
        const QList<FS::PathInfo> list = MimeUtils::getPathInfoList(&data);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).path(), mFolder);
        QCOMPARE(list.at(1).path(), mPng);

        // A folder is a location but not a file to open.
        QStringList paths;
        QImage image;
        QString name;
        QMimeData folderOnly;
        folderOnly.setUrls({QUrl::fromLocalFile(mFolder)});
        MimeUtils::getMimeData(&folderOnly, paths, image, name);
        QVERIFY(paths.isEmpty());
        QCOMPARE(MimeUtils::getPathInfoList(&folderOnly).size(), 1);

        QMimeData out;
        QVERIFY(!MimeUtils::setPathInfoList(&out, {}));
        QVERIFY(!MimeUtils::setPathInfoList(&out, {FS::PathInfo()}));
        QVERIFY(!out.hasUrls());
        QVERIFY(MimeUtils::setPathInfoList(&out, {FS::PathInfo(), list.at(1), list.at(0)}));
        QCOMPARE(urlTexts(out), (QStringList{QUrl::fromLocalFile(mPng).toString(), QUrl::fromLocalFile(mFolder).toString()}));
    }

    void testsForImages_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<bool>("filesOnly");
        QTest::addColumn<bool>("expected");

        QTest::newRow("text file") << QStringList{"@txt"} << false << false << false;
        QTest::newRow("image data") << QStringList{} << true << false << true;
        QTest::newRow("image data, files only") << QStringList{} << true << true << false;
        QTest::newRow("folder named like an image") << QStringList{"@folder"} << false << false << false;
        QTest::newRow("missing image file") << QStringList{"@missing"} << false << false << false;
        QTest::newRow("image file, files only") << QStringList{"@png"} << false << true << true;
        QTest::newRow("upper-case extension") << QStringList{"@jpg"} << false << false << true;
        QTest::newRow("image after a text file") << QStringList{"@txt", "@png"} << false << true << true;
        QTest::newRow("remote image") << QStringList{"https://example.com/a.png"} << false << false << false;
    }

    void testsForImages()
    {
        QFETCH(QStringList, urls);
        QFETCH(bool, withImage);
        QFETCH(bool, filesOnly);
        QFETCH(bool, expected);
        QMimeData data;
        if (!urls.isEmpty())
            data.setUrls(urlsOf(urls));
        if (withImage)
            data.setImageData(redImage());
        QCOMPARE(MimeUtils::hasImageMimeData(&data, filesOnly), expected);

        // The clipboard form asks the same question.
        auto *copy = new QMimeData;
        copy->setUrls(data.urls());
        if (withImage)
            copy->setImageData(redImage());
        QGuiApplication::clipboard()->setMimeData(copy, QClipboard::Clipboard);
        QCOMPARE(MimeUtils::hasImageInClipboard(filesOnly), expected);
    }

    void copyNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("extension") << "photo.jpg" << "-crop" << "photo-crop.jpg";
        QTest::newRow("last dot") << "a.b.png" << "-crop" << "a.b-crop.png";
        QTest::newRow("no dot") << "noext" << "-crop" << "noext-crop";
        QTest::newRow("no suffix") << "photo.jpg" << "" << "photo.jpg";
        QTest::newRow("no name") << "" << "-crop" << "";
    }

    void copyNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        QFETCH(QString, expected);
        QCOMPARE(MimeUtils::copyName(name, suffix), expected);

        MimeUtils::copyImageToClipboard(nullptr, redImage(), name, suffix);
        const QMimeData *data = MimeUtils::clipboardMimeData();
        QVERIFY(data && data->hasImage());
        QCOMPARE(data->hasFormat(MimeUtils::FilenameMimeType), !expected.isEmpty());
        if (!expected.isEmpty())
            QCOMPARE(QString::fromUtf8(data->data(MimeUtils::FilenameMimeType)), expected);
        // Read back as a paste: the same image under the same name.
        QStringList paths;
        QImage image;
        QString pasted;
        MimeUtils::getMimeData(data, paths, image, pasted);
        QCOMPARE(pasted, expected.isEmpty() ? MimeUtils::defaultImageFilename() : expected);
        QCOMPARE(image.size(), QSize(3, 2));
    }

    void copiesMetadataWithoutMetadata()
    {
        const IMG::InfoHolder info(mPng, QSize(3, 2), QPoint(), 0, IMG::Exif());
        MimeUtils::copyExifToClipboard(nullptr, info);
        QVERIFY(MimeUtils::hasExifInClipboard());
        const QString text = MimeUtils::clipboardMimeData()->text();
        QVERIFY(text.endsWith(QLatin1Char('\n')));
        const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 5);
        for (const QString &line : lines)
            QVERIFY2(line.contains(QStringLiteral(": ")), qPrintable(line));
        QVERIFY(lines.contains(QStringLiteral("file/name: shot.png")));

        // The bare 1x1 white JPEG.
        const QByteArray payload = MimeUtils::exifDataImage();
        QImage pixel;
        QVERIFY(pixel.loadFromData(payload, "JPEG"));
        QCOMPARE(pixel.size(), QSize(1, 1));
        QVERIFY(qRed(pixel.pixel(0, 0)) > 250 && qGreen(pixel.pixel(0, 0)) > 250 && qBlue(pixel.pixel(0, 0)) > 250);
        IMG::Exif back;
        back.readMem(payload);
        QVERIFY(back.empty());
    }

    void copiesMetadataForOurOwnPaste()
    {
        IMG::Exif exif;
        exif.readMem(jpegWithArtist("Acme Optics"));
        QCOMPARE(exif.value(IMG::Exif::TagArtist).toString(), QStringLiteral("Acme Optics"));
        const IMG::InfoHolder info(mJpg, QSize(3, 2), QPoint(), 0, exif);
        MimeUtils::copyExifToClipboard(nullptr, info);
        QVERIFY(MimeUtils::clipboardMimeData()->text().contains(QStringLiteral("Acme Optics\n")));
        IMG::Exif back;
        back.readMem(MimeUtils::exifDataImage());
        QCOMPARE(back.value(IMG::Exif::TagArtist).toString(), QStringLiteral("Acme Optics"));
    }

    void copiesDataOfOtherTypes()
    {
        const QString type = QStringLiteral("application/x-lumivandra-object");
        MimeUtils::copyDataToClipboard(nullptr, type, QByteArray("{}"), QStringLiteral("shown"), QImage());
        QVERIFY(MimeUtils::hasMimeTypeInClipboard(type));
        QVERIFY(!MimeUtils::hasMimeTypeInClipboard(MimeUtils::ExifMimeType));
        QVERIFY(!MimeUtils::clipboardMimeData()->hasImage());
        QCOMPARE(MimeUtils::clipboardMimeData()->text(), QStringLiteral("shown"));

        MimeUtils::copyDataToClipboard(nullptr, type, QByteArray(), QString(), redImage());
        QVERIFY(!MimeUtils::hasMimeTypeInClipboard(type));
        QVERIFY(!MimeUtils::clipboardMimeData()->hasText());
        QVERIFY(MimeUtils::hasImageInClipboard(false));
        QVERIFY(MimeUtils::exifDataImage().isEmpty());
    }

    void copyFileAndTextEndWithTheToastOverTheWidget()
    {
        QWidget window;
        window.setGeometry(100, 120, 300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        MimeUtils::copyFileToClipboard(&window, mPng);
        QCOMPARE(MimeUtils::clipboardMimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(mPng)});
        QVERIFY(LvTest::waitFor([] { return toast() && toast()->isVisible(); }));
        QCOMPARE(toast()->currentText(), QStringLiteral("clipboard/copycomplete"));
        const QRect shown = toast()->geometry();
        QCOMPARE(shown.topLeft() + QPoint(shown.width() / 2, shown.height() / 2), CoToast::centerOfWidget(&window));

        MimeUtils::copyTextToClipboard(&window, QStringLiteral("#ff8800"));
        QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), QStringLiteral("#ff8800"));
        // The second copy replaces the first toast instead of queueing behind it.
        QCOMPARE(toast()->pendingCount(), 0);
        QVERIFY(toast()->isVisible());
    }
};

LV_TEST_CLASS(TstMimeUtils)
#include "tst_mimeutils.moc"
