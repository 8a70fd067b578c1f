// The animated GIF frame list: the transparency question once or per picture and
// its cancel, the preset threshold, GIF frames with their delays, the default time
// and effect, the frame count of the output, the size limit, empty loads, and the
// list rules it shares with the combine list (one insertion, one move).
#include "AniGifFixture.h"

#include "AniGifAlphaDialog.h"
#include "AddressSpaceLimit.h"
#include "AniGifListModel.h"
#include "DotGif.h"
#include "ImageFixture.h"
#include "LayeredGif.h"
#include "CoLanguage.h"
#include "CoSliderBox.h"
#include "PictureFileReader.h"
#include "TestModal.h"

#include <QBuffer>
#include <QImageReader>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>
#include <memory>

using namespace AniGifFixture;

namespace {

// Answers every transparency question with the buttons in turn (the last one
// repeats) while it lives, noting the preset threshold of each.
class AlphaAnswers
{
public:
    explicit AlphaAnswers(const QStringList &buttons)
    {
        mState->buttons = buttons;
        arm(mState);
    }
    ~AlphaAnswers() { mState->done = true; }

    int asked() const { return mState->asked; }
    QList<int> presets() const { return mState->presets; }

private:
    struct State
    {
        QStringList buttons;
        QList<int> presets;
        int asked = 0;
        bool done = false;
    };

    static void arm(const std::shared_ptr<State> &state)
    {
        whenModal<AniGifAlphaDialog>(
            [state](AniGifAlphaDialog *dialog) {
                if (state->done)
                    return;
                state->presets << int(dialog->thresholdBox()->value());
                const QString button = state->buttons.value(state->asked, state->buttons.last());
                ++state->asked;
                // The next question comes from the same load call.
                arm(state);
                QTest::mouseClick(LvTest::child<QPushButton>(dialog, button.toLatin1().constData()),
                                  Qt::LeftButton);
            },
            1500);
    }

    std::shared_ptr<State> mState = std::make_shared<State>();
};

QList<int> frameTimes(const AniGifListModel &model)
{
    QList<int> result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.index(row, 0).data(AniGifListModel::TimeRole).toInt();
    return result;
}

} // namespace

class TstFrameList : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;
    QStringList mSoft;

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mTemp);
        for (int i = 0; i < 3; ++i)
            mSoft << writeImage(mDir, QStringLiteral("soft%1.png").arg(i), softEdged(QSize(20, 10), {100, 201}));
    }

    void softPicturesAsk_data()
    {
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("inserted");
        QTest::newRow("apply to all asks once") << QStringList{"applyAllButton"} << 1 << 3;
        QTest::newRow("apply asks for each") << QStringList{"applyButton"} << 3 << 3;
        QTest::newRow("cancel on the second") << QStringList{"applyButton", "cancelButton"} << 2 << 1;
        QTest::newRow("cancel on the first") << QStringList{"cancelButton"} << 1 << 0;
    }

    void softPicturesAsk()
    {
        QFETCH(QStringList, buttons);
        QFETCH(int, asked);
        QFETCH(int, inserted);
        AniGifListModel model;
        QSignalSpy counts(&model, &AniGifListModel::rowCountChanged);
        AlphaAnswers answers(buttons);
        int first = -7;
        int last = -7;
        QCOMPARE(model.loadFiles(mSoft, -1, &first, &last), inserted);
        QCOMPARE(answers.asked(), asked);
        QCOMPARE(model.rowCount(), inserted);
        QCOMPARE(counts.count(), inserted > 0 ? 1 : 0);
        if (inserted > 0) {
            QCOMPARE(first, 0);
            QCOMPARE(last, inserted - 1);
            QCOMPARE(model.index(0, 0).data(AniGifListModel::FilePathRole).toString(), mSoft.first());
        } else {
            QCOMPARE(first, -1);
            QCOMPARE(last, -1);
        }
        // Alphas 100 and 201 (first soft pixel of each row) preset (100 + 201) / 2.
        for (int preset : answers.presets())
            QCOMPARE(preset, 150);
        // Every kept pixel is on or off: the soft column became transparent or opaque.
        for (int row = 0; row < model.rowCount(); ++row) {
            const QImage frame = model.index(row, 0).data(AniGifListModel::CurrentImageRole).value<QImage>();
            QCOMPARE(qAlpha(frame.pixel(1, 0)), 0);   // 100 < 150
            QCOMPARE(qAlpha(frame.pixel(1, 1)), 255); // 201 >= 150
        }
    }

    // Pictures with only full and no transparency ask nothing; a picture without
    // alpha is kept as it is.
    void hardPicturesAskNothing()
    {
        QImage hard = solid(QSize(6, 4), QColor(10, 20, 30));
        hard.setPixel(0, 0, qRgba(0, 0, 0, 0));
        QImage opaque(6, 4, QImage::Format_RGB32);
        opaque.fill(QColor(1, 2, 3));
        AniGifListModel model;
        AlphaAnswers answers({"cancelButton"});
        QCOMPARE(model.loadImages({qMakePair(hard, QStringLiteral("hard.png")),
                                   qMakePair(opaque, QStringLiteral("opaque.png"))},
                                  -1, nullptr, nullptr),
                 2);
        QTest::qWait(50);
        QCOMPARE(answers.asked(), 0);
        const QImage first = model.index(0, 0).data(AniGifListModel::ImageRole).value<QImage>();
        QCOMPARE(first.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(qAlpha(first.pixel(0, 0)), 0);
        const QImage second = model.index(1, 0).data(AniGifListModel::ImageRole).value<QImage>();
        QCOMPARE(second.format(), QImage::Format_RGB32);
        QCOMPARE(second, opaque);
        QCOMPARE(model.index(1, 0).data(AniGifListModel::FilePathRole).toString(), QString());
        QCOMPARE(model.index(1, 0).data(AniGifListModel::FileNameRole).toString(), QStringLiteral("opaque.png"));
        // A pasted picture drags as itself.
        QCOMPARE(model.index(1, 0).data(AniGifListModel::DragRole).value<QImage>(), opaque);
    }

    // Delays below 10 ms are raised to 10; a GIF of one frame is a file with the default time.
    void gifFramesKeepTheirDelays_data()
    {
        QTest::addColumn<QList<int>>("hundredths");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<bool>("fileRow");
        QTest::newRow("four frames") << QList<int>{0, 1, 4, 10} << QList<int>{10, 10, 40, 100} << false;
        QTest::newRow("one frame") << QList<int>{7} << QList<int>{500} << true;
    }

    void gifFramesKeepTheirDelays()
    {
        QFETCH(QList<int>, hundredths);
        QFETCH(QList<int>, expected);
        QFETCH(bool, fileRow);
        const QString path = writeGif(mDir, QStringLiteral("delays%1.gif").arg(hundredths.size()), hundredths,
                                      QSize(8, 6));
        AniGifListModel model;
        model.setDefaultEffect(AniGifListItem::Zoom);
        QCOMPARE(model.loadFiles({path}, -1, nullptr, nullptr), expected.size());
        QCOMPARE(frameTimes(model), expected);
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            QCOMPARE(index.data(AniGifListModel::EffectRole).toInt(), int(AniGifListItem::Zoom));
            QCOMPARE(index.data(AniGifListModel::FilePathRole).toString(), fileRow ? path : QString());
            QCOMPARE(index.data(AniGifListModel::FileNameRole).toString(), QFileInfo(path).fileName());
        }
    }

    // The stored delays are read from the blocks, bounded by the frame count; a
    // file cut short or garbage after the header ends the walk.
    void storedDelays()
    {
        const QString path = writeGif(mDir, QStringLiteral("walk.gif"), {0, 3, 250, 7}, QSize(5, 3));
        const QByteArray bytes = LvTest::readFile(path);
        auto delays = [](const QByteArray &data, int maxFrames) {
            QBuffer buffer;
            buffer.setData(data);
            buffer.open(QIODevice::ReadOnly);
            return PictureFileReader::gifDelays(&buffer, maxFrames);
        };
        QCOMPARE(delays(bytes, 100), (QList<int>{0, 30, 2500, 70}));
        QCOMPARE(delays(bytes, 2), (QList<int>{0, 30}));
        QCOMPARE(delays(bytes.left(bytes.size() - 20), 100), (QList<int>{0, 30, 2500}));
        QCOMPARE(delays(QByteArray("GIF89a"), 100), QList<int>());
        QCOMPARE(delays(QByteArray("PNG, not a GIF at all"), 100), QList<int>());
    }

    void defaultsAndTimes()
    {
        AniGifListModel model;
        QCOMPARE(model.defaultTime(), 500);
        model.setDefaultTime(3);
        QCOMPARE(model.defaultTime(), 10);
        model.setDefaultTime(1200);
        model.loadImages({qMakePair(solid(QSize(4, 4), Qt::red), QStringLiteral("a.png"))}, -1, nullptr, nullptr);
        QCOMPARE(frameTimes(model), QList<int>{1200});
        QVERIFY(model.setData(model.index(0, 0), 3, AniGifListModel::TimeRole));
        QCOMPARE(frameTimes(model), QList<int>{3});
        // The defaults touch only frames made afterwards.
        model.setDefaultTime(700);
        QCOMPARE(frameTimes(model), QList<int>{3});
        QVERIFY(!model.setData(model.index(0, 0), QImage(), AniGifListModel::CurrentImageRole));
        QVERIFY(!model.setData(model.index(5, 0), 3, AniGifListModel::TimeRole));
    }

    void totalFrames_data()
    {
        QTest::addColumn<QList<int>>("effects");
        QTest::addColumn<int>("total");
        QTest::newRow("empty") << QList<int>{} << 0;
        QTest::newRow("one effect of three") << QList<int>{0, 5, 0} << 12;
        QTest::newRow("no choice counts as none") << QList<int>{-1, 1} << 11;
    }

    void totalFrames()
    {
        QFETCH(QList<int>, effects);
        QFETCH(int, total);
        AniGifListModel model;
        for (int effect : effects) {
            model.loadImages({qMakePair(solid(QSize(4, 4), Qt::red), QStringLiteral("a.png"))}, -1, nullptr,
                             nullptr);
            model.setData(model.index(model.rowCount() - 1, 0), effect, AniGifListModel::EffectRole);
        }
        QCOMPARE(model.totalFrames(), total);
    }

    void sizeLimit_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("kept");
        QTest::newRow("square") << QSize(3000, 3000) << QSize(2048, 2048);
        QTest::newRow("scaled side truncated") << QSize(3000, 2100) << QSize(2048, 1433);
        QTest::newRow("one short side") << QSize(5000, 2000) << QSize(5000, 2000);
        QTest::newRow("side of 2048") << QSize(3000, 2048) << QSize(3000, 2048);
    }

    void sizeLimit()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, kept);
        QImage big(size, QImage::Format_RGB32);
        big.fill(Qt::gray);
        AniGifListModel model;
        QCOMPARE(model.loadImages({qMakePair(big, QStringLiteral("big.png"))}, -1, nullptr, nullptr), 1);
        QCOMPARE(model.index(0, 0).data(AniGifListModel::ImageRole).value<QImage>().size(), kept);
    }

    // GIF frames pass the limit too.
    void gifFramesLimited()
    {
        const QString path = writeGif(mDir, QStringLiteral("wide.gif"), {2, 2}, QSize(4096, 2100));
        AniGifListModel model;
        QCOMPARE(model.loadFiles({path}, -1, nullptr, nullptr), 2);
        QCOMPARE(model.index(1, 0).data(AniGifListModel::ImageRole).value<QImage>().size(), QSize(2048, 1050));
    }

    // A GIF above the limit on both sides shows, frame by frame, what reading every
    // frame whole and scaling it to fit 2048 x 2048 gives (composed at that size, each
    // pixel the average of the screen's box of pixels, where scaling weighs parts of
    // pixels: alike but at the edges of what a frame draws).
    void largeGifFramesAsAFullRead()
    {
        const QString path = LvTest::writeLayeredGif(mDir + QStringLiteral("/large.gif"), QSize(2600, 2300));
        QVERIFY(!path.isEmpty());
        AniGifListModel model;
        QCOMPARE(model.loadFiles({path}, -1, nullptr, nullptr), 3);
        QImageReader reader(path);
        QList<QImage> expected;
        for (int row = 0; row < 3; ++row) {
            const QImage read = reader.read();
            QVERIFY(!read.isNull());
            expected << read.scaled(2048, 2048, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        for (int row = 0; row < 3; ++row) {
            const QModelIndex index = model.index(row, 0);
            const QImage shown = index.data(AniGifListModel::CurrentImageRole).value<QImage>();
            QCOMPARE(shown.size(), QSize(2048, 1811));
            // Seen eight times smaller, the row is its frame and no other.
            const auto small = [](const QImage &image) {
                return image.scaled(256, 226, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            };
            for (int frame = 0; frame < 3; ++frame) {
                const int largest = ImageFixture::maxDifference(small(shown), small(expected.at(frame)));
                QVERIFY2(frame == row ? largest <= 48 : largest > 96,
                         qPrintable(QString("row %1, frame %2: %3").arg(row).arg(frame).arg(largest)));
            }
            QCOMPARE(index.data(AniGifListModel::TimeRole).toInt(), 50 + 10 * row);
        }
    }

    // A GIF screen above the pixels an animation composes is shown as the tab shows
    // any picture, composed at that size: 16384 x 16384 at 2048 x 2048, within a cap
    // far below one such screen and with nothing to tell. One the tab keeps whole
    // (20000 x 2000) is fitted to those pixels, and the user is told so.
    void gifScreensAboveTheBudget()
    {
        CoLanguage::setResourcePath(LvTest::sourceDir() + QStringLiteral("/resources/res"));
        CoLanguage::load(QStringLiteral("en"));
        const QString square = LvTest::writeDotGif(mDir + QStringLiteral("/square.gif"), QSize(16384, 16384), 3);
        const QString wide = LvTest::writeDotGif(mDir + QStringLiteral("/wide.gif"), QSize(20000, 2000), 3);
        QVERIFY(!square.isEmpty() && !wide.isEmpty());
        AniGifListModel model;
        QSignalSpy reports(&model, &HIconListModel::loadReported);
        {
            LvTest::AddressSpaceLimit cap(quint64(512) << 20);
            QVERIFY(cap.isSet());
            QCOMPARE(model.loadFiles({square}, -1, nullptr, nullptr), 3);
            for (int row : {2, 0, 1})
                QCOMPARE(model.index(row, 0).data(AniGifListModel::CurrentImageRole).value<QImage>().size(),
                         QSize(2048, 2048));
        }
        QCOMPARE(reports.count(), 0);
        QCOMPARE(model.loadFiles({wide}, -1, nullptr, nullptr), 3);
        // 16,777,216 pixels at most, nearly all of them, of the screen's aspect.
        const QSize fitted = model.index(4, 0).data(AniGifListModel::CurrentImageRole).value<QImage>().size();
        const qint64 pixels = qint64(fitted.width()) * fitted.height();
        QVERIFY2(pixels <= 16777216 && pixels > 16600000, qPrintable(QString::number(pixels)));
        QVERIFY(qAbs(double(fitted.width()) / fitted.height() - 10.0) < 0.01);
        QCOMPARE(reports.count(), 1);
        const QString text = reports.at(0).at(0).toString();
        QVERIFY2(text.contains(QStringLiteral("wide.gif")) && text.contains(QStringLiteral("20000 × 2000"))
                     && text.contains(QStringLiteral("%1 × %2").arg(fitted.width()).arg(fitted.height())),
                 qPrintable(text));
    }

    // A 4000 x 3000 GIF of 400 one-pixel frames: a row for every frame, each holding
    // its frame of the file (no picture of its own) and shown fitted to 2048 x 2048,
    // within a cap far below a fitted frame a row (400 x 12 MB).
    void tinyFramesOnAScreenAboveTheLimit()
    {
        const QString path = LvTest::writeDotGif(mDir + QStringLiteral("/dots4k.gif"), QSize(4000, 3000), 400);
        QVERIFY(!path.isEmpty());
        AniGifListModel model;
        {
            LvTest::AddressSpaceLimit cap(quint64(768) << 20);
            QVERIFY(cap.isSet());
            QCOMPARE(model.loadFiles({path}, -1, nullptr, nullptr), 400);
            for (int row : {0, 1, 250, 399, 2}) {
                const QModelIndex index = model.index(row, 0);
                const AniGifListItem item = index.data(AniGifListModel::ItemRole).value<AniGifListItem>();
                QVERIFY(item.image.isNull());
                QVERIFY(!item.gifFrame.isNull());
                QCOMPARE(item.size(), QSize(2048, 1536));
                const QImage shown = index.data(AniGifListModel::CurrentImageRole).value<QImage>();
                QCOMPARE(shown.size(), QSize(2048, 1536));
                // The dots up to the frame's, scaled down, and none of the frames after it.
                const int at = row * 2048 / 4000;
                int alpha = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        alpha = qMax(alpha, qAlpha(shown.pixel(qMax(0, at + dx), qMax(0, at + dy))));
                QVERIFY2(alpha > 0, qPrintable(QString::number(row)));
                const int next = (row + 8) * 2048 / 4000;
                if (row + 8 < 400)
                    QCOMPARE(qAlpha(shown.pixel(next, next)), 0);
                QCOMPARE(qAlpha(shown.pixel(1000, 300)), 0);
            }
        }
        QCOMPARE(frameTimes(model), QVector<int>(400, 20).toList());
    }

    // A 1920 x 1080 GIF of 600 one-pixel frames: a row for every frame with its time,
    // each shown as the screen after it, within a cap far below a screen a frame.
    void tinyFramesOnALargeScreen()
    {
        const QString path = LvTest::writeDotGif(mDir + QStringLiteral("/dots.gif"), QSize(1920, 1080), 600);
        QVERIFY(!path.isEmpty());
        AniGifListModel model;
        {
            LvTest::AddressSpaceLimit cap(quint64(768) << 20);
            QVERIFY(cap.isSet());
            QCOMPARE(model.loadFiles({path}, -1, nullptr, nullptr), 600);
            for (int row : {0, 1, 300, 599, 2}) {
                const QModelIndex index = model.index(row, 0);
                const QImage shown = index.data(AniGifListModel::CurrentImageRole).value<QImage>();
                QCOMPARE(shown.size(), QSize(1920, 1080));
                QCOMPARE(shown.pixel(row, row), LvTest::kDotColors[row % 4]);
                // The dots of the frames before stay; the next one is not drawn yet.
                QCOMPARE(shown.pixel(0, 0), LvTest::kDotColors[0]);
                QCOMPARE(qAlpha(shown.pixel(row + 1, row + 1)), 0);
                QVERIFY(!index.data(AniGifListModel::ThumbnailRole).value<QImage>().isNull());
            }
        }
        QCOMPARE(frameTimes(model), QVector<int>(600, 20).toList());
    }

    void nothingReadLeavesModelAlone()
    {
        AniGifListModel model;
        QSignalSpy counts(&model, &AniGifListModel::rowCountChanged);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        int first = 3;
        int last = 3;
        QCOMPARE(model.loadFiles({mDir + "/missing.png", mDir}, -1, &first, &last), 0);
        QCOMPARE(first, -1);
        QCOMPARE(last, -1);
        QMimeData text;
        text.setText(QStringLiteral("just words"));
        QCOMPARE(model.loadMimeData(text, -1, &first, &last), 0);
        QCOMPARE(counts.count(), 0);
        QCOMPARE(inserts.count(), 0);
    }

    // The list rules of the strips: insertion before a row, and a move.
    void insertAndMove()
    {
        AniGifListModel model;
        QSignalSpy order(&model, &AniGifListModel::orderChanged);
        for (const char *name : {"a.png", "b.png", "c.png"})
            model.loadImages({qMakePair(solid(QSize(4, 4), Qt::red), QString::fromLatin1(name))}, -1, nullptr,
                             nullptr);
        int first = -1;
        int last = -1;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(writeImage(mDir, "x.png", solid(QSize(4, 4), Qt::blue)))});
        QCOMPARE(model.loadMimeData(data, 1, &first, &last), 1);
        QCOMPARE(first, 1);
        QCOMPARE(last, 1);
        model.moveRows(0, 0, 4);
        QCOMPARE(order.count(), 1);
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.index(row, 0).data(AniGifListModel::FileNameRole).toString();
        QCOMPARE(names, (QStringList{"x.png", "b.png", "c.png", "a.png"}));
        const QVariant item = model.index(0, 0).data(AniGifListModel::ItemRole);
        QVERIFY(item.canConvert<AniGifListItem>());
        QCOMPARE(item.value<AniGifListItem>().time, 500);
    }
};

LV_TEST_CLASS(TstFrameList)
#include "tst_framelist.moc"
