/*
 * Renders short lists of coloured rows to GIF through the save worker and decodes the result again
 * to check pictures, delays, loop count, captions and errors. Most tests build the frames with
 * pipeFrames and run the worker on the calling thread, so the outcome is there when the call
 * returns. The last test moves the worker to a thread of its own and holds it halfway, to show
 * that later changes to the model stay out of the file. Rows are recognised by colour: the picture
 * of row i is filled with one entry of a shared table.
 */
#include "AniGifFixture.h"

#include "AniGifListModel.h"
#include "AniGifSaveWorker.h"
#include "PictureFileReader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

namespace {

using AniGifFixture::decodeFrames;
using AniGifFixture::solid;

// Any two of these differ by more than 80 in at least one channel, so no pixel can lie within the
// default tolerance of 40 of both.
const QColor kPipeColours[] = {QColor(220, 30, 30), QColor(30, 200, 40), QColor(30, 40, 220), QColor(230, 220, 20)};

struct PipeRow
{
    // Milliseconds, while the file stores hundredths of a second: 250 becomes 25.
    int time;
    // One of the AniGifListItem effects, leading from this row to the next one; 0 for a still row.
    int effect;
};

AniGifSaveFrames pipeFrames(const QList<PipeRow> &rows, const QSize &size = QSize(40, 30))
{
    AniGifSaveFrames frames;
    for (int i = 0; i < rows.size(); ++i) {
        AniGifListItem item;
        item.image = solid(size, kPipeColours[i % 4]);
        item.time = rows.at(i).time;
        item.effect = rows.at(i).effect;
        frames.items << item;
        // A row with an effect counts its own picture and 9 steps. The picture that closes a
        // transition from the last row back to the first is not counted, so two fading rows give
        // 20 here and 21 frames in the file.
        frames.totalFrames += item.hasEffect() ? 10 : 1;
    }
    return frames;
}

// The worker's result for a render into a file: the error text, empty on success.
struct PipeResult
{
    QString error;
    QString success;
    QByteArray bytes;
};

PipeResult pipeRender(const AniGifSaveFrames &frames, const QString &path, const QSize &size,
                      const QVariantMap &textInfo = QVariantMap())
{
    PipeResult result;
    AniGifSaveWorker worker;
    // Errors are appended, so a second one would spoil the comparison with the expected text. The
    // lambdas have no receiver and run directly during the call.
    QObject::connect(&worker, &AniGifSaveWorker::error, [&](const QString &e) { result.error += e; });
    QObject::connect(&worker, &AniGifSaveWorker::success, [&](const QString &p) { result.success = p; });
    worker.process(frames, path, size, 0, textInfo);
    // The file is read after a failure too; if it was never made, bytes stays empty.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        result.bytes = file.readAll();
    return result;
}

// The repeat count of the loop block, -1 without one.
int pipeLoopRepeat(const QByteArray &bytes)
{
    const int at = bytes.indexOf("NETSCAPE2.0");
    // The last byte needed is at offset 14 from the name, so a block cut off before it is treated
    // like a missing one.
    if (at < 0 || at + 15 > bytes.size())
        return -1;
    // A length byte and an id byte follow the 11 characters of the name, then comes the count with
    // its low byte first.
    return uchar(bytes.at(at + 13)) | (uchar(bytes.at(at + 14)) << 8);
}

bool pipeNear(QRgb pixel, const QColor &colour, int tolerance = 40)
{
    // Colours are compared by channel and with some room, because a GIF frame has at most 256
    // colours and the written ones may be slightly off.
    return qAbs(qRed(pixel) - colour.red()) <= tolerance && qAbs(qGreen(pixel) - colour.green()) <= tolerance &&
           qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// Fails writes once limit bytes have gone through.
class PipeFailingDevice : public QIODevice
{
public:
    explicit PipeFailingDevice(qint64 limit)
        : mLimit(limit)
    {
        // Opened here, so a test can hand the device over at once; a closed one would refuse
        // writes for another reason than the limit.
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        // A write that would pass the limit is refused whole and not counted. With a limit of 200
        // and 190 bytes written, 20 more fail and the count stays at 190.
        if (mWritten + length > mLimit)
            return -1;
        mWritten += length;
        return length;
    }

private:
    qint64 mLimit;
    qint64 mWritten = 0;
};

} // namespace

// Lets the row lists be test data columns. It has to stand outside the namespaces and after
// PipeRow is complete.
Q_DECLARE_METATYPE(QList<PipeRow>)

class TstSavePipeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Frames and their delays, read back by giflib, by Qt's reader and by the
    // stored-delay reader; pictures show the rows in order.
    void frames_data()
    {
        QTest::addColumn<QList<PipeRow>>("rows");
        QTest::addColumn<QList<int>>("delays");     // hundredths, as written
        QTest::addColumn<QList<int>>("pictures");   // the row each frame shows, -1 mid-transition
        QTest::addColumn<int>("total");             // what the list expects

        // 15 ms comes out as 2 hundredths. Without effects there is one frame for each row, so the
        // total equals the number of delays.
        QTest::newRow("three still rows") << QList<PipeRow>{{500, 0}, {250, 0}, {15, 0}} << QList<int>{50, 25, 2}
                                          << QList<int>{0, 1, 2} << 3;
        QList<int> fadeDelays{100};
        QList<int> fadePictures{0};
        for (int k = 0; k < 9; ++k) {
            fadeDelays << 10;
            fadePictures << -1;
        }
        fadeDelays << 100;
        fadePictures << 1;
        for (int k = 0; k < 9; ++k) {
            fadeDelays << 10;
            fadePictures << -1;
        }
        // The fade of the last row leads back to the first picture, which is written once more
        // with a delay of 2. That gives 1 + 9 + 1 + 9 + 1 = 21 frames against a total of 20.
        fadeDelays << 2;
        fadePictures << 0;
        QTest::newRow("two fading rows") << QList<PipeRow>{{1000, AniGifListItem::Fade}, {1000, AniGifListItem::Fade}}
                                         << fadeDelays << fadePictures << 20;
        QList<int> slideDelays{30, 20};
        QList<int> slidePictures{0, 1};
        for (int k = 0; k < 9; ++k) {
            slideDelays << 10;
            slidePictures << -1;
        }
        // The closing picture again: 2 rows, 9 steps and this one are 12 frames against a total of
        // 11.
        slideDelays << 2;
        slidePictures << 0;
        QTest::newRow("still, then a slide into the first")
            << QList<PipeRow>{{300, 0}, {200, AniGifListItem::SlideLeft}} << slideDelays << slidePictures << 11;
        // The last row is still, so nothing leads back to the start and no closing picture is
        // added: 1 + 9 + 1 = 11 frames, the same as the total.
        QTest::newRow("a transition not last") << QList<PipeRow>{{400, AniGifListItem::Zoom}, {70, 0}}
                                               << (QList<int>{40, 10, 10, 10, 10, 10, 10, 10, 10, 10, 7})
                                               << (QList<int>{0, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1}) << 11;
    }

    void frames()
    {
        QFETCH(QList<PipeRow>, rows);
        QFETCH(QList<int>, delays);
        QFETCH(QList<int>, pictures);
        QFETCH(int, total);

        const AniGifSaveFrames frames = pipeFrames(rows);
        QCOMPARE(frames.totalFrames, total);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.gif"));
        // Different from the 40 x 30 of the rows, so the worker has to scale. The centre read
        // below is 24, 18.
        const QSize size(48, 36);
        const PipeResult result = pipeRender(frames, path, size);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.success, path);

        const QList<AniGifFixture::DecodedFrame> decoded = decodeFrames(result.bytes);
        QCOMPARE(decoded.size(), delays.size());
        QList<int> written;
        for (int i = 0; i < decoded.size(); ++i) {
            written << decoded.at(i).delay;
            QCOMPARE(decoded.at(i).image.size(), size);
            // Steps in the middle of a transition mix two pictures, so their colour is not
            // checked, just their size and delay.
            if (pictures.at(i) >= 0) {
                const QRgb centre = decoded.at(i).image.pixel(24, 18);
                QVERIFY2(pipeNear(centre, kPipeColours[pictures.at(i)]),
                         qPrintable(QStringLiteral("frame %1 shows %2").arg(i).arg(centre, 8, 16)));
            }
        }
        // Compared as a whole list, so a failure shows at which position the delays go apart.
        QCOMPARE(written, delays);
        QCOMPARE(pipeLoopRepeat(result.bytes), 0);
        QVERIFY(result.bytes.contains("Lumivandra"));

        QImageReader reader(path);
        QCOMPARE(reader.imageCount(), delays.size());
        QCOMPARE(reader.size(), size);
        // The stored count 0 means forever, which Qt's reader reports as -1.
        QCOMPARE(reader.loopCount(), -1);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<int> stored;
        // The reader gives milliseconds, so the hundredths are multiplied by 10: the 15 ms row
        // comes back as 20.
        for (int delay : delays)
            stored << delay * 10;
        QCOMPARE(PictureFileReader::gifDelays(&file, 1000), stored);
    }

    // The caption is in every frame, inside its anchor's third of the picture.
    void caption_data()
    {
        QTest::addColumn<QPoint>("position");
        // Column and row in a grid of three by three, so 1, 2 is the middle of the bottom line.
        QTest::newRow("top left") << QPoint(0, 0);
        QTest::newRow("centre") << QPoint(1, 1);
        QTest::newRow("bottom right") << QPoint(2, 2);
        QTest::newRow("bottom centre") << QPoint(1, 2);
    }

    void caption()
    {
        QFETCH(QPoint, position);
        const QSize size(240, 180);
        const AniGifSaveFrames frames = pipeFrames({{200, 0}, {200, AniGifListItem::Fade}}, size);
        QTemporaryDir dir;
        // The same frames without a caption serve as the background to compare with, so
        // transitions and reduced colours need no expected pictures of their own.
        const PipeResult plain = pipeRender(frames, dir.filePath(QStringLiteral("plain.gif")), size);
        QVariantMap textInfo;
        textInfo.insert(QStringLiteral("text"), QStringLiteral("Hi"));
        textInfo.insert(QStringLiteral("position"), position);
        textInfo.insert(QStringLiteral("font"), QFont(QStringLiteral("DejaVu Sans")));
        textInfo.insert(QStringLiteral("fontScale"), 100);
        textInfo.insert(QStringLiteral("outline"), true);
        const PipeResult captioned = pipeRender(frames, dir.filePath(QStringLiteral("text.gif")), size, textInfo);
        const auto before = decodeFrames(plain.bytes);
        const auto after = decodeFrames(captioned.bytes);
        // A still row, a fading row, 9 steps and the closing picture: 12 frames.
        QCOMPARE(after.size(), 12);
        QCOMPARE(before.size(), after.size());
        // For position 2, 2 in 240 x 180 this is the rectangle at 160, 120 with a size of 80 x 60.
        const QRect cell(position.x() * size.width() / 3, position.y() * size.height() / 3, size.width() / 3,
                         size.height() / 3);
        for (int i = 0; i < after.size(); ++i) {
            QRect changed;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    if (!pipeNear(after.at(i).image.pixel(x, y), QColor(before.at(i).image.pixel(x, y)), 60))
                        changed |= QRect(x, y, 1, 1);
            QVERIFY2(!changed.isEmpty(), qPrintable(QStringLiteral("no caption in frame %1").arg(i)));
            // The centre has to lie in the cell but the edges may reach beyond it, since an
            // outlined text can be larger than a third of the picture.
            QVERIFY2(changed.intersects(cell) && cell.contains(changed.center()),
                     qPrintable(QStringLiteral("frame %1: caption at %2,%3 %4x%5")
                                    .arg(i)
                                    .arg(changed.x())
                                    .arg(changed.y())
                                    .arg(changed.width())
                                    .arg(changed.height())));
        }
    }

    void errors()
    {
        const AniGifSaveFrames frames = pipeFrames({{100, 0}, {100, AniGifListItem::Fade}});
        const QSize size(64, 48);
        // No folder to make the file in.
        QTemporaryDir dir;
        const PipeResult missing = pipeRender(frames, dir.filePath(QStringLiteral("none/out.gif")), size);
        QCOMPARE(missing.error, QStringLiteral("FileOpen Error"));
        QCOMPARE(missing.success, QString());

        // The whole file's length, then devices that fail before the header, in
        // the frames and at the very last byte.
        QByteArray whole;
        {
            QBuffer buffer(&whole);
            buffer.open(QIODevice::WriteOnly);
            AniGifSaveWorker worker;
            bool ok = false;
            QObject::connect(&worker, &AniGifSaveWorker::success, [&] { ok = true; });
            worker.processDevice(frames, &buffer, size, 0, QVariantMap());
            QVERIFY(ok);
        }
        // Makes sure that the limit of 200 falls inside the file and well away from its end.
        QVERIFY(whole.size() > 400);
        // With a limit of 0 the very first write fails, which the worker reports like a file that
        // cannot be opened. The last limit lets everything through but the write that completes
        // the file.
        const QList<QPair<qint64, QString>> cases{{0, QStringLiteral("FileOpen Error")},
                                                  {200, QStringLiteral("FileWrite Error")},
                                                  {whole.size() - 1, QStringLiteral("FileWrite Error")}};
        for (const auto &c : cases) {
            PipeFailingDevice device(c.first);
            AniGifSaveWorker worker;
            QStringList errors;
            int successes = 0;
            QObject::connect(&worker, &AniGifSaveWorker::error, [&](const QString &e) { errors << e; });
            QObject::connect(&worker, &AniGifSaveWorker::success, [&] { ++successes; });
            worker.processDevice(frames, &device, size, 0, QVariantMap());
            // Comparing the list also catches a second error for the same failure, and the next
            // line a success reported after it.
            QCOMPARE(errors, QStringList{c.second});
            QCOMPARE(successes, 0);
        }
    }

    // The save thread renders the rows as they were handed over: a row changed on
    // the GUI thread while the render is held does not reach the file.
    void snapshot()
    {
        AniGifListModel model;
        const int rows = 40;
        for (int i = 0; i < rows; ++i)
            model.loadImages({qMakePair(solid(QSize(40, 30), kPipeColours[i % 2]), QStringLiteral("f%1.png").arg(i))},
                             -1, nullptr, nullptr);
        QCOMPARE(model.rowCount(), rows);
        // Taken on the GUI thread before the worker starts; from here on the worker gets this copy
        // and not the model.
        const AniGifSaveFrames frames = AniGifSaveFrames::fromModel(&model);
        QCOMPARE(frames.items.size(), rows);
        QCOMPARE(frames.totalFrames, rows);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("held.gif"));
        auto *worker = new AniGifSaveWorker;
        QThread thread;
        worker->moveToThread(&thread);
        // A worker that lives in another thread must be deleted there, and deleteLater still works
        // when that thread finishes.
        QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        QSemaphore held;
        QSemaphore release;
        // Atomic because the handler runs on another thread than the test. The exchange lets just
        // the first progress signal block; later ones pass straight through.
        std::atomic<bool> first{true};
        // Progress comes from the writer's pool thread: holding it there stops
        // the writing, and the render waits for free workers.
        QObject::connect(worker, &AniGifSaveWorker::progressChanged, worker, [&] {
            if (first.exchange(false)) {
                held.release();
                release.acquire();
            }
        }, Qt::DirectConnection);
        QString result;
        // The QThread object itself lives in the test's thread, so with a queued connection the
        // result is set there and needs no lock.
        QObject::connect(worker, &AniGifSaveWorker::success, &thread, [&](const QString &p) { result = p; },
                         Qt::QueuedConnection);
        QObject::connect(worker, &AniGifSaveWorker::error, &thread, [&](const QString &e) { result = e; },
                         Qt::QueuedConnection);
        thread.start();
        // Called from another thread, this queues the render into the worker's event loop and
        // returns at once. The lambda refers to locals, which the wait at the end keeps alive long
        // enough.
        QMetaObject::invokeMethod(worker, [&] { worker->process(frames, path, QSize(40, 30), 0, QVariantMap()); });
        // Past this point the writer is known to be stopped, so the changes below fall in the
        // middle of the render.
        QVERIFY(held.tryAcquire(1, 20000));
        // The last row is the furthest from the frame being written, so a worker that read the
        // model late would most likely show it here.
        const QModelIndex last = model.index(rows - 1, 0);
        model.setData(last, solid(QSize(40, 30), kPipeColours[2]), AniGifListModel::EditedImageRole);
        model.setData(last, 3000, AniGifListModel::TimeRole);
        release.release();
        // The wait runs the event loop that delivers the queued result. An error also ends it and
        // is then shown by the comparison.
        QTRY_VERIFY_WITH_TIMEOUT(!result.isEmpty(), 20000);
        QCOMPARE(result, path);
        thread.quit();
        // The thread has to be finished before its object and the semaphores used by the handler
        // go out of scope.
        thread.wait();

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto decoded = decodeFrames(file.readAll());
        QCOMPARE(decoded.size(), rows);
        // The row still has its default time and not the 3000 ms set during the render; the
        // division turns milliseconds into hundredths.
        QCOMPARE(decoded.last().delay, AniGifListModel::kDefaultTime / 10);
        QVERIFY(pipeNear(decoded.last().image.pixel(20, 15), kPipeColours[(rows - 1) % 2]));
        // The model does show the new colour, so the old one in the file does not come from a
        // change that failed.
        QVERIFY(pipeNear(model.index(rows - 1, 0).data(AniGifListModel::CurrentImageRole).value<QImage>().pixel(20, 15),
                         kPipeColours[2]));
    }
};

LV_TEST_CLASS(TstSavePipeline)
#include "tst_savepipeline.moc"
