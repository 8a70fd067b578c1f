// Files that give no photo, and a photo cut short, added to each tool tab as the
// open button and drops add them: the tab says once for the batch which files were
// left out and why, in the viewer's and editor's words, and that the damaged photo
// is damaged; the damaged photo is still added.
#include "ToolTabFixture.h"

#include "CoLanguage.h"
#include "CoResource.h"
#include "CoToast.h"
#include "DotGif.h"
#include "GraphicsView.h"
#include "HostileProject.h"
#include "TestModal.h"

#include <QtEndian>

namespace refusedfiles {

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray chunk(const char *type, const QByteArray &data)
{
    QByteArray length(4, 0);
    qToBigEndian(quint32(data.size()), length.data());
    const QByteArray body = QByteArray(type) + data;
    QByteArray crc(4, 0);
    qToBigEndian(crc32(body), crc.data());
    return length + body + crc;
}

// A whole, valid black PNG of width x height at one bit a pixel.
QByteArray blackPng(int width, int height)
{
    QByteArray header(13, 0);
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = 1; // bit depth
    header[9] = 0; // grey
    const int row = 1 + (width + 7) / 8;
    QByteArray zlib = qCompress(QByteArray(qint64(row) * height, 0), 9);
    zlib.remove(0, 4); // qCompress puts the length in front of the zlib stream
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib)
           + chunk("IEND", QByteArray());
}

} // namespace refusedfiles

class TstRefusedFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mDir;

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mHolder);
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        CoLanguage::setResourcePath(LvTest::sourceDir() + "/resources/res");
        CoLanguage::load("en");
        QVERIFY(LvTest::writeFile(mDir + "/empty.jpg", QByteArray()));
        QVERIFY(LvTest::writeFile(mDir + "/text.jpg", "a shopping list, not a photo"));
        QVERIFY(LvTest::writeFile(mDir + "/huge.png", refusedfiles::blackPng(20000, 20000)));
        QImage photo(300, 200, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256));
        QVERIFY(photo.save(mDir + "/good.png"));
        QVERIFY(photo.save(mDir + "/cut.jpg", "JPEG", 90));
        const QByteArray whole = LvTest::readFile(mDir + "/cut.jpg");
        QVERIFY(LvTest::writeFile(mDir + "/cut.jpg", whole.left(whole.size() / 2)));
        QVERIFY(!LvTest::writeDotGif(mDir + "/screen.gif", QSize(16384, 16384), 3).isEmpty());
        QVERIFY(LvTest::writeFile(mDir + "/flat.png", LvTest::flatPng(16384, 16384, 8192)));
        QVERIFY(LvTest::writeFile(mDir + "/anim.png", LvTest::animatedWebp(QSize(16384, 16384), 3, qRgb(9, 9, 9))));
        QVERIFY(LvTest::writeFile(mDir + "/cut.jpeg", LvTest::cutProgressiveJpeg(QSize(16384, 16384))));
        QVERIFY(LvTest::writeFile(mDir + "/lossless.png", LvTest::losslessWebp(QSize(16383, 16383), qRgb(9, 9, 9))));
    }

    void refusedAndDamagedFilesAreSaid_data()
    {
        const QString empty = "empty.jpg: The file is empty.";
        const QString text = "text.jpg: The file is not an image.";
        const QString huge =
            QString::fromUtf8("huge.png: The photo has 20000 × 20000 pixels, more than the 268 megapixels a photo may have.");
        const QString cut = "cut.jpg is damaged: its lower part is missing.";
        const QStringList batch{"empty.jpg", "text.jpg", "huge.png", "good.png", "cut.jpg"};
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<int>("photos");
        for (const char *tab : {"combine", "anigif", "print"})
            QTest::newRow(tab) << tab << batch << QStringList{cut, "3 files were left out:", empty, text, huge} << 2;
        // Four regions: the files left out keep no region.
        QTest::newRow("collage") << "collage" << QStringList{"empty.jpg", "huge.png", "good.png", "cut.jpg"}
                                 << QStringList{cut, "2 files were left out:", empty, huge} << 2;
        QTest::newRow("cutout, empty") << "cutout" << QStringList{"empty.jpg"}
                                       << QStringList{"One file was left out:", empty} << 0;
        QTest::newRow("cutout, too large") << "cutout" << QStringList{"huge.png"}
                                           << QStringList{"One file was left out:", huge} << 0;
        QTest::newRow("cutout, damaged") << "cutout" << QStringList{"cut.jpg"} << QStringList{cut} << 1;
        QTest::newRow("combine, whole photos") << "combine" << QStringList{"good.png"} << QStringList{} << 1;
        // A GIF screen of a gigabyte: its frames fitted to what an animation composes;
        // the Animated GIF tab shows it at 2048 x 2048, as any picture above its limit.
        QTest::newRow("combine, a GIF screen above the budget")
            << "combine" << QStringList{"screen.gif"}
            << QStringList{QString::fromUtf8("screen.gif: The animation has 16384 × 16384 pixels, more than the 17 "
                                             "megapixels an animation may have: its frames are given reduced to "
                                             "4096 × 4096 pixels.")}
            << 3;
        QTest::newRow("anigif, a GIF screen above the budget") << "anigif" << QStringList{"screen.gif"} << QStringList{}
                                                               << 3;
        // Stills far larger than their files are kept as a GIF's screen is, and said
        // to be; the Animated GIF tab holds every picture to 2048 pixels anyway.
        const auto reduced = [this](const QString &name) {
            return QString::fromUtf8("%1: The picture has 16384 × 16384 pixels in a file of %2 KB, far more than a "
                                     "photo's file holds: it is given reduced to 4096 × 4096 pixels.")
                .arg(name)
                .arg((QFileInfo(mDir + "/" + name).size() + 1023) / 1024);
        };
        for (const char *tab : {"combine", "print"})
            QTest::newRow(qPrintable(QString("%1, stills far larger than their files").arg(tab)))
                << tab << QStringList{"flat.png", "anim.png", "good.png"}
                << QStringList{reduced("flat.png"), reduced("anim.png")} << 3;
        QTest::newRow("anigif, stills far larger than their files")
            << "anigif" << QStringList{"flat.png", "anim.png"} << QStringList{} << 2;
        // Stills whose reduced read needs more than all previews may hold (a progressive
        // JPEG keeps every coefficient, a lossless WebP decodes whole) are left out as
        // too large to preview, in every strip.
        const QStringList tooLarge{
            QString::fromUtf8("cut.jpeg: Too large to preview: the picture has 16384 × 16384 pixels."),
            QString::fromUtf8("lossless.png: Too large to preview: the picture has 16383 × 16383 pixels.")};
        for (const char *tab : {"combine", "anigif", "print"})
            QTest::newRow(qPrintable(QString("%1, stills too large to preview").arg(tab)))
                << tab << QStringList{"cut.jpeg", "lossless.png", "good.png"}
                << QStringList{"2 files were left out:", tooLarge.at(0), tooLarge.at(1)} << 1;
    }

    void refusedAndDamagedFilesAreSaid()
    {
        QFETCH(QString, tab);
        QFETCH(QStringList, files);
        QFETCH(QStringList, said);
        QFETCH(int, photos);
        for (QString &file : files)
            file = mDir + "/" + file;
        ToolTabFixture::Tab t = ToolTabFixture::makeTab(tab);
        if (CoToastWidget *bubble = toast())
            bubble->hide();
        t.add(files);
        QVERIFY(LvTest::waitFor([&] { return t.photos() == photos; }, 20000));
        if (said.isEmpty()) {
            QTest::qWait(800);
            QVERIFY(!toast() || !toast()->isVisible());
            return;
        }
        // One message for the batch, a line for each problem.
        QVERIFY(LvTest::waitFor([&] { return toast() && toast()->isVisible(); }, 20000));
        QCOMPARE(toast()->currentText().split('\n'), said);
        QCOMPARE(toast()->pendingCount(), 0);
        toast()->hide();
    }
};

LV_TEST_CLASS(TstRefusedFiles)
#include "tst_refusedfiles.moc"
