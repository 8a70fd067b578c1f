// GIFs from outside given to the Animated GIF and Combine tabs as their open buttons
// give them: the files are read off the window's thread, a frame of
// clear codes alone is in at once, and a screen of a gigabyte steps within a cap, as
// stills of a gigabyte in files of a few hundred kilobytes load within it.
#include "ToolTabFixture.h"

#include "../combine/CombineFixture.h"
#include "AddressSpaceLimit.h"
#include "ClearCodeGif.h"
#include "DotGif.h"
#include "HostileProject.h"

#include "CoConfig.h"
#include "CoWaitingWidget.h"
#include "CommWidget.h"
#include "GraphicsView.h"
#include "HIconListView.h"

#include <QSemaphore>

#include <atomic>
#include <memory>
#include <thread>

#include <malloc.h>
#include <sys/stat.h>


class TstGifLoads : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mDir;

    static void tabs()
    {
        QTest::addColumn<QString>("tab");
        QTest::newRow("anigif") << "anigif";
        QTest::newRow("combine") << "combine";
    }

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mHolder);
        // Each thread's own heap reserves 64 MB of address space however little it
        // holds; with one heap for all, a cap on the address space bounds what is
        // allocated.
        mallopt(M_ARENA_MAX, 1);
    }

    // A file that takes its time to read (a pipe its writer fills when the test lets
    // it) holds up nothing: the call comes back at once, the window goes on under its
    // busy overlay, and the frames come in once the file is read, the overlay gone.
    void filesAreReadOffTheWindowsThread_data() { tabs(); }
    void filesAreReadOffTheWindowsThread()
    {
        QFETCH(QString, tab);
        const QString gif = CombineFixture::writeGif(mDir, tab + "-source.gif", 3, QSize(8, 6));
        const QByteArray bytes = LvTest::readFile(gif);
        QVERIFY(!bytes.isEmpty());
        const QString pipe = mDir + "/" + tab + "-pipe.gif";
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        ToolTabFixture::Tab t = ToolTabFixture::makeTab(tab);
        auto *comm = static_cast<CommWidget *>(t.widget.get());
        comm->setWaitingWidget(new CoWaitingWidget(comm));
        QSemaphore go;
        std::atomic<bool> written{false};
        // Written when the test lets it, or after a while, so that a reading that
        // waits for it on the window's thread ends too.
        std::thread writer([&] {
            go.tryAcquire(1, 10000);
            QFile out(pipe);
            if (out.open(QIODevice::WriteOnly))
                out.write(bytes);
            written = true;
        });
        const std::unique_ptr<std::thread, void (*)(std::thread *)> joined(&writer, [](std::thread *w) { w->join(); });
        t.add({pipe});
        const bool backFirst = !written;
        go.release();
        QVERIFY(backFirst);
        QCOMPARE(t.model->rowCount(), 0);
        QVERIFY(comm->isWaiting());
        QTRY_COMPARE(t.model->rowCount(), 3);
        QVERIFY(!comm->isWaiting());
        QCOMPARE(t.frame(2).size(), QSize(8, 6));
    }

    // A frame whose picture data are 32 MB of clear codes and nothing else (128
    // million of them: giflib resets its code table for each, most of a minute) is
    // in at once, and clear.
    void clearCodesAlone_data() { tabs(); }
    void clearCodesAlone()
    {
        QFETCH(QString, tab);
        const QString path = mDir + "/" + tab + "-clear.gif";
        QVERIFY(LvTest::writeFile(path, LvTest::clearCodeGif(QSize(40, 30), qint64(32) << 20, 1)));
        ToolTabFixture::Tab t = ToolTabFixture::makeTab(tab);
        t.add({path});
        QTRY_COMPARE_WITH_TIMEOUT(t.model->rowCount(), 1, 15000);
        const QImage frame = t.frame(0);
        QCOMPARE(frame.size(), QSize(40, 30));
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                QCOMPARE(qAlpha(frame.pixel(x, y)), 0);
    }

    // A 16384 x 16384 screen (a gigabyte a screen) of three dots, in a file of a few
    // hundred bytes, loads and shows each of its frames, the dots before it still
    // there, within a cap far below one such screen.
    void screenOfAGigabyte_data() { tabs(); }
    void screenOfAGigabyte()
    {
        QFETCH(QString, tab);
        const QString path = LvTest::writeDotGif(mDir + "/" + tab + "-huge.gif", QSize(16384, 16384), 3);
        QVERIFY(!path.isEmpty());
        ToolTabFixture::Tab t = ToolTabFixture::makeTab(tab);
        LvTest::AddressSpaceLimit cap(quint64(512) << 20);
        QVERIFY(cap.isSet());
        t.add({path});
        QTRY_COMPARE(t.model->rowCount(), 3);
        // Shown at 2048 x 2048 in the Animated GIF tab, as any picture above its
        // limit; fitted to 4096 x 4096 in Combine.
        const int side = tab == QLatin1String("anigif") ? 2048 : 4096;
        for (int row : {0, 1, 2, 1}) {
            const QImage frame = t.frame(row);
            QCOMPARE(frame.size(), QSize(side, side));
            // Dot k is at (k, k) of the screen: all in the first pixel shown.
            const int alpha = qAlpha(reinterpret_cast<const QRgb *>(frame.constScanLine(0))[0]);
            QVERIFY2(alpha > 0, qPrintable(QString::number(row)));
        }
        QTest::qWait(50);
    }

    // A flat PNG and an animated WebP (named .png) of 16384 x 16384 pixels, a
    // gigabyte each decoded whole, in files of a few hundred kilobytes: each row keeps
    // the size a GIF's screen is given at, read reduced within a cap far below one.
    void stillsFarLargerThanTheirFiles_data() { tabs(); }
    void stillsFarLargerThanTheirFiles()
    {
        QFETCH(QString, tab);
        const QString flat = mDir + "/" + tab + "-flat.png";
        const QString anim = mDir + "/" + tab + "-anim.png";
        QVERIFY(LvTest::writeFile(flat, LvTest::flatPng(16384, 16384, 8192)));
        QVERIFY(LvTest::writeFile(anim, LvTest::animatedWebp(QSize(16384, 16384), 2, qRgb(200, 0, 0))));
        ToolTabFixture::Tab t = ToolTabFixture::makeTab(tab);
        LvTest::AddressSpaceLimit cap(quint64(512) << 20);
        QVERIFY(cap.isSet());
        t.add({flat, anim});
        QTRY_COMPARE_WITH_TIMEOUT(t.model->rowCount(), 2, 20000);
        const int side = tab == QLatin1String("anigif") ? 2048 : 4096;
        for (int row : {0, 1})
            QCOMPARE(t.frame(row).size(), QSize(side, side));
        QCOMPARE(t.frame(0).pixel(side / 2, side / 2), qRgb(0, 0, 0));
        // The WebP's first frame covers its top left 64 x 64 pixels.
        QCOMPARE(QColor(t.frame(1).pixel(0, 0)).red(), 200);
        QCOMPARE(qAlpha(t.frame(1).pixel(side / 2, side / 2)), 0);
    }

    // Combine paints the frames of a GIF larger than their cells as composed at the
    // cells' size, and its strip their thumbnails at theirs: 40 frames of a 4000 x 4000
    // screen (64 MB a screen) painted downwards at the default 500 pixels wide, within
    // a cap below what composing them whole needs.
    void combinePaintsFramesAtTheirCells()
    {
        const QString path = LvTest::writeDotGif(mDir + "/cells.gif", QSize(4000, 4000), 40);
        QVERIFY(!path.isEmpty());
        CoConfig::deleteCategory(QStringLiteral("Combine"));
        ToolTabFixture::Tab t = ToolTabFixture::makeTab("combine");
        auto *tab = static_cast<CombineWidget *>(t.widget.get());
        {
            LvTest::AddressSpaceLimit cap(quint64(160) << 20);
            QVERIFY(cap.isSet());
            t.add({path});
            QTRY_COMPARE(t.model->rowCount(), 40);
            tab->graphicsView()->viewport()->grab();
            tab->listView()->viewport()->grab();
        }
        for (int row : {0, 17, 39}) {
            const CombineListItem *item = tab->listModel()->item(row);
            QCOMPARE(item->cacheSize, QSize(500, 500));
            QCOMPARE(item->cacheImage.size(), QSize(500, 500));
            // The row's own dot, at (row, row) of the screen, is in the first pixel.
            QVERIFY2(qAlpha(item->cacheImage.pixel(0, 0)) > 0, qPrintable(QString::number(row)));
        }
        const QImage thumbnail = t.model->index(0, 0).data(CombineListModel::ThumbnailRole).value<QImage>();
        QCOMPARE(thumbnail.size(), QSize(90, 90));
    }
};

LV_TEST_CLASS(TstGifLoads)
#include "tst_gifloads.moc"
