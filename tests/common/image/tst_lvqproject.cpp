/*
 * Writes project archives into a temporary directory and reads them back through IMG::LVQ and, for
 * some, IMG::Image. Most projects come from makeProject, which takes the map of info() with single
 * keys changed or entries left out; the others are put together entry by entry to hold content
 * makeProject does not write. The tests then compare pictures, sizes and metadata, and check what
 * the out-parameters hold after a refusal. The budget tests also check that a large picture is
 * turned down without the memory it would need.
 */
#include "LvTest.h"

#include "HostileProject.h"
#include "IMGDecodeBudget.h"
#include "IMGImage.h"
#include "IMGLVQ.h"
#include "ProjectWriter.h"

namespace {
// Every pixel is opaque, so premultiplying changes no colour and the picture can be compared
// exactly after a trip through PNG or a raw block.
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, 100));
    return image;
}
} // namespace

// All tests write into the one mDir, and some file names are used again, by the rows of a test or
// by two tests. Each use therefore writes its file before reading it.
class TstLvqProject : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

    // A project as the editor writes one; keys of info set to an invalid variant are
    // left out.
    QString makeProject(const QString &name, QVariantMap info, bool raw = false,
                        const QStringList &skip = QStringList())
    {
        // erase() returns the following element, so the iterator moves on exactly once whether the
        // key stays or goes.
        for (auto it = info.begin(); it != info.end();) {
            it = it.value().isValid() ? std::next(it) : info.erase(it);
        }
        ProjectWriter writer;
        writer.setOptions(ProjectWriter::RawImageBlocks, raw);
        writer.add("lvqinfo.json", IMG::LVQ::encodeInfo(info));
        // A skipped entry is still named by the information, which is a different case from a key
        // that is left out of it.
        if (!skip.contains("image"))
            writer.add("image.png", picture(40, 30));
        if (!skip.contains("thumbnail"))
            writer.add("thumbnail.png", IMG::LVQ::encodeImage(picture(40, 30), false));
        if (!skip.contains("meta"))
            writer.add("meta.jpg", QByteArray("metadata jpeg"));
        const QString path = mDir.path() + "/" + name;
        QString error;
        // A failed save is only logged and the path is returned all the same, so look for the
        // warning when a caller finds no project.
        if (!writer.saveSync(path, error))
            qWarning() << error;
        return path;
    }

    // A complete, accepted description of a 40 x 30 picture; tests that need a fault change their
    // own copy.
    static QVariantMap info()
    {
        return {{"version", 1}, {"format", "lvqproject"}, {"width", 40}, {"height", 30},
                {"image", "image.png"}, {"thumbnail", "thumbnail.png"}, {"meta", "meta.jpg"}};
    }

private Q_SLOTS:
    void readsThePicture_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::newRow("png") << false;
        QTest::newRow("raw block") << true;
    }
    void readsThePicture()
    {
        QFETCH(bool, raw);
        const QString path = makeProject("p.lvqprj", info(), raw);
        QCOMPARE(IMG::LVQ::readSize(path), QSize(40, 30));
        QByteArray meta;
        const QImage image = IMG::LVQ::readFile(path, &meta);
        // The two forms may decode to different pixel formats, so both are brought to the one
        // picture() uses before comparing.
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), picture(40, 30));
        QCOMPARE(meta, QByteArray("metadata jpeg"));
        QCOMPARE(IMG::LVQ::readMetaJpeg(path), QByteArray("metadata jpeg"));
    }

    void informationChecks_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        // An invalid variant makes makeProject drop the key, so this row tests a missing version,
        // which is accepted, unlike a wrong one.
        QTest::newRow("no version") << "version" << QVariant() << true;
        QTest::newRow("version 2") << "version" << QVariant(2) << false;
        QTest::newRow("width 0") << "width" << QVariant(0) << false;
        QTest::newRow("no height") << "height" << QVariant() << false;
    }
    void informationChecks()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QVariantMap i = info();
        i.insert(key, value);
        const QString path = makeProject("check.lvqprj", i);
        QCOMPARE(IMG::LVQ::readSize(path), accepted ? QSize(40, 30) : QSize(-1, -1));
        // Filled beforehand to show that a refused read leaves the caller's metadata alone, while
        // an accepted one replaces it.
        QByteArray meta("kept");
        QCOMPARE(IMG::LVQ::readFile(path, &meta).isNull(), !accepted);
        QCOMPARE(meta, accepted ? QByteArray("metadata jpeg") : QByteArray("kept"));
        QSize size(7, 7);
        QCOMPARE(IMG::LVQ::readThumbnail(path, 0, &size, &meta).isNull(), !accepted);
        QCOMPARE(IMG::LVQ::readMetaJpeg(path).isEmpty(), !accepted);
        // Comes last because an accepted write changes the file that the checks above read.
        QCOMPARE(IMG::LVQ::writeMetaJpeg(path, "new"), accepted);
    }

    // The size a project's picture decodes to is its entry's own, whatever the
    // information states; a reduced read within a budget holds the entry and its
    // decode, and one that cannot is refused before the entry is read.
    void thePictureSaysItsSize()
    {
        const QString path = mDir.path() + "/lying.lvqprj";
        // The information and the picture entry disagree here; the reads below must report 3000 x
        // 2000.
        QVERIFY(LvTest::writeFile(path, LvTest::flatProject(QSize(3000, 2000), QSize(30, 20), QSize(16, 16))));
        QCOMPARE(IMG::LVQ::readSize(path), QSize(3000, 2000));
        QCOMPARE(IMG::Image::imageSizeFromPath(path), QSize(3000, 2000));
        QByteArray meta;
        QSize size;
        IMG::DecodeBudget roomy(qint64(64) << 20);
        // Starts as true so that the check below proves the successful read cleared it.
        bool tooLarge = true;
        const QImage reduced = IMG::LVQ::readFile(path, QSize(300, 300), 0, &meta, &size, &roomy, &tooLarge);
        // The longer side sets the scale: 3000 to 300 is a tenth, and a tenth of 2000 is 200.
        QCOMPARE(reduced.size(), QSize(300, 200));
        QVERIFY(!tooLarge);
        QVERIFY(roomy.peakHeld() > 0);
        // Whole, at its own size, it takes 24 MB.
        IMG::DecodeBudget small(qint64(16) << 20);
        // 3000 x 2000 x 4 is 24,000,000 bytes against a budget of 16,777,216.
        QVERIFY(IMG::LVQ::readFile(path, QSize(3000, 2000), 0, &meta, &size, &small, &tooLarge).isNull());
        QVERIFY(tooLarge);
        // The size is reported even when the picture is refused, so a caller can still show it.
        QCOMPARE(size, QSize(3000, 2000));
        // Nothing was ever charged to the budget, so the refusal came before the entry was held.
        QCOMPARE(small.peakHeld(), qint64(0));
        IMG::Image image;
        // The same refusal seen through IMG::Image, which keeps the size and the format although
        // it has no picture.
        image.readFile(path, QSize(4000, 4000), 0, &small);
        QVERIFY(image.isTooLargeToPreview());
        QCOMPARE(image.originalSize(), QSize(3000, 2000));
        QCOMPARE(image.format(), QStringLiteral("lvqprj"));
    }

    void notAProject()
    {
        const QString path = mDir.path() + "/plain.lvqprj";
        QVERIFY(LvTest::writeFile(path, "not a zip archive"));
        // A file that is no archive and a file that does not exist give the same invalid size.
        QCOMPARE(IMG::LVQ::readSize(path), QSize(-1, -1));
        QCOMPARE(IMG::LVQ::readSize(mDir.path() + "/missing.lvqprj"), QSize(-1, -1));
        QVERIFY(!IMG::LVQ::writeMetaJpeg(mDir.path() + "/missing.lvqprj", "x"));
    }

    void missingEntries()
    {
        // A "meta" naming an absent entry: the picture, with empty metadata.
        const QString noMeta = makeProject("nometa.lvqprj", info(), false, {"meta"});
        // Unlike a refused read, this one succeeds, so the old bytes must be replaced by empty
        // ones.
        QByteArray meta("old");
        QVERIFY(!IMG::LVQ::readFile(noMeta, &meta).isNull());
        QVERIFY(meta.isEmpty());

        // No thumbnail entry: a null image, but the size is already stored.
        const QString noThumb = makeProject("nothumb.lvqprj", info(), false, {"thumbnail"});
        QSize size;
        QVERIFY(IMG::LVQ::readThumbnail(noThumb, 0, &size, &meta).isNull());
        QCOMPARE(size, QSize(40, 30));
    }

    void thumbnailUnderABudget()
    {
        const QString path = makeProject("thumb.lvqprj", info());
        QSize size;
        QByteArray meta;
        // A limit of 0 means no reduction: the thumbnail comes at its full 40 x 30.
        const QImage full = IMG::LVQ::readThumbnail(path, 0, &size, &meta);
        QCOMPARE(full.size(), QSize(40, 30));
        QCOMPARE(meta, QByteArray("metadata jpeg"));
        const QImage small = IMG::LVQ::readThumbnail(path, 300, &size, &meta);
        QVERIFY(!small.isNull());
        // The limit counts pixels, not a side: 40 x 30 is 1200, so both sides have to be at least
        // about halved, as 20 x 15 gives exactly 300.
        QVERIFY(small.width() * small.height() <= 300);
        // The size stays that of the full picture, not of the reduced thumbnail.
        QCOMPARE(size, QSize(40, 30));
    }

    // A picture entry of another kind than the writer writes is not a picture, even
    // one that the content-guessing readers take: an icon whose directory says 16 x 16
    // holding a PNG of 40 x 30 neither shows nor is counted as 16 x 16.
    void aPictureOfAnotherKindIsRefused()
    {
        const QByteArray icon = LvTest::iconHolding(IMG::LVQ::encodeImage(picture(40, 30), false));
        ProjectWriter writer;
        writer.add("lvqinfo.json", IMG::LVQ::encodeInfo(info()));
        // Added as bytes, not as an image, so the writer stores the icon as it is under the name
        // of a PNG.
        writer.add("image.png", icon);
        writer.add("thumbnail.png", icon);
        writer.add("meta.jpg", QByteArray("metadata jpeg"));
        const QString path = mDir.path() + "/icons.lvqprj";
        QString error;
        QVERIFY2(writer.saveSync(path, error), qPrintable(error));

        QByteArray meta;
        QVERIFY(IMG::LVQ::readFile(path, &meta).isNull());
        QSize size;
        QVERIFY(IMG::LVQ::readThumbnail(path, 0, &size, &meta).isNull());
        // The viewer's own read of the file.
        IMG::Image image;
        image.readFile(path, unsigned(IMG::Image::pixelBound()), 0);
        QVERIFY(image.isNull());
    }

    // The shapes of the security review, as the viewer and the thumbnails read them:
    // none takes more memory than the pictures of a small file's budget (134
    // megapixels, 512 MiB in ARGB) may, however far its pictures or entries expand.
    void hostileProjectsStayWithinTheBudget_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("thumbnail");
        const auto project = [this](const QString &name, const QByteArray &image, const QByteArray &thumbnail) {
            ProjectWriter writer;
            writer.add("lvqinfo.json", IMG::LVQ::encodeInfo(info()));
            writer.add("image.png", image);
            writer.add("thumbnail.png", thumbnail);
            const QString path = mDir.path() + "/" + name;
            QString error;
            return writer.saveSync(path, error) ? path : QString();
        };
        const QByteArray small = IMG::LVQ::encodeImage(picture(40, 30), false);
        // 14000 x 14000 is 196,000,000 pixels, about 748 MiB at four bytes each, so decoding it
        // whole would break the 512 MiB limit checked below.
        const QByteArray huge = LvTest::flatPng(14000, 14000);
        const QString icons = project("icons.lvqprj", LvTest::iconHolding(huge), LvTest::iconHolding(huge));
        const QString flat = project("flat.lvqprj", huge, small);
        // The files have to be small, since the case is about a little file that expands a great
        // deal.
        QVERIFY(QFileInfo(icons).size() < 20000 && QFileInfo(flat).size() < 20000);
        // A gibibyte of zeros, really deflated, in a file of about a megabyte.
        const QString zeros = mDir.path() + "/zeros.lvqprj";
        QVERIFY(LvTest::writeFile(zeros, LvTest::zipWithZeros({{"lvqinfo.json", IMG::LVQ::encodeInfo(info())},
                                                               {"thumbnail.png", small}},
                                                              "image.png", (qint64(1) << 30) - 4096)));
        QVERIFY(QFileInfo(zeros).size() < 2000000);
        QTest::newRow("icons of 196 megapixels, viewer") << icons << false;
        QTest::newRow("icons of 196 megapixels, thumbnail") << icons << true;
        // Only the viewer reads this one and the next, because their thumbnail entries are
        // ordinary small pictures.
        QTest::newRow("a picture of 196 megapixels, viewer") << flat << false;
        QTest::newRow("a gibibyte in a megabyte, viewer") << zeros << false;
    }
    void hostileProjectsStayWithinTheBudget()
    {
        QFETCH(QString, path);
        QFETCH(bool, thumbnail);
        // Has to exist before the read, since aboveMb() tells how far the peak rose from here. The
        // peak outlasts the image, so it can be checked after the image is gone.
        const LvTest::PeakMemory peak;
        if (!peak.ok())
            QSKIP("the peak resident size cannot be reset here");
        bool refused;
        if (thumbnail) {
            QSize size;
            QByteArray meta;
            refused = IMG::LVQ::readThumbnail(path, 65536, &size, &meta).isNull();
        } else {
            IMG::Image image;
            image.readFile(path, unsigned(IMG::Image::pixelBound()), 0);
            refused = image.isNull();
        }
        QVERIFY2(peak.aboveMb() < 512, qPrintable(QStringLiteral("%1 MiB").arg(peak.aboveMb())));
        // Staying within the memory is not enough: the picture must also be refused, not shown in
        // part.
        QVERIFY(refused);
    }

    void replacingTheMetadata()
    {
        // A directory of its own, so that the listing below sees only this project and whatever
        // the rewrite may have left.
        QVERIFY(QDir().mkpath(mDir.path() + "/meta"));
        const QString path = makeProject("meta/meta.lvqprj", info());
        // Owner-only access is set before the rewrite, so that a new file put in place with
        // default permissions would be noticed.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(IMG::LVQ::writeMetaJpeg(path, QByteArray("replaced")));
        QCOMPARE(IMG::LVQ::readMetaJpeg(path), QByteArray("replaced"));
        QCOMPARE(IMG::LVQ::readSize(path), QSize(40, 30));
        // The other entries come over whole, the file keeps its mode, and nothing is
        // left beside it.
        QByteArray meta;
        QCOMPARE(IMG::LVQ::readFile(path, &meta).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 picture(40, 30));
        // Qt reports the rights of the current user as well as those of the owner, hence four
        // flags for the two that were set.
        QCOMPARE(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        // Hidden entries are listed too, since a temporary file may have a name that starts with a
        // dot.
        QCOMPARE(QDir(mDir.path() + "/meta").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList{"meta.lvqprj"});

        QVariantMap i = info();
        i.insert("meta", QVariant());
        const QString unnamed = makeProject("unnamed.lvqprj", i);
        const QByteArray before = LvTest::readFile(unnamed);
        // With no "meta" key there is no entry to replace; the write must fail and leave every
        // byte of the file as it was.
        QVERIFY(!IMG::LVQ::writeMetaJpeg(unnamed, "x"));
        QCOMPARE(LvTest::readFile(unnamed), before);
        QVERIFY(IMG::LVQ::readMetaJpeg(unnamed).isEmpty());
    }
};

LV_TEST_CLASS(TstLvqProject)
#include "tst_lvqproject.moc"
