/*
 * Renders a snapshot of animation rows into a GIF. fromModel copies the rows and counts out of the
 * model; process and processDevice differ in the open call and target they hand to _run, which
 * paints frame after frame into one image and adds each to its own saver. A run ends with exactly
 * one success or error signal, while progress signals come from the saver's pool thread.
 */
#include "AniGifSaveWorker.h"

#include "AniGifListModel.h"
#include "AniGifSaver.h"

#include <QIODevice>
#include <QPainter>

AniGifSaveFrames AniGifSaveFrames::fromModel(const AniGifListModel *model)
{
    AniGifSaveFrames frames;
    // A null model gives an empty snapshot with the struct's defaults: no rows, 10 transition
    // frames, a total of 0.
    if (!model)
        return frames;
    for (int row = 0; row < model->rowCount(); ++row)
        frames.items << model->index(row, 0).data(AniGifListModel::ItemRole).value<AniGifListItem>();
    frames.transitionFrames = model->transitionFrameCount();
    frames.totalFrames = model->totalFrames();
    return frames;
}

int AniGifSaveFrames::outputFrames() const
{
    // A total of 20 with an effect on the last row gives 21, matching the extra frame _run paints
    // at factor 1.0. The pool divides its progress by this number, so the two must agree.
    return totalFrames + (!items.isEmpty() && items.last().hasEffect() ? 1 : 0);
}

AniGifSaveWorker::AniGifSaveWorker()
{
    // A queued signal can carry the struct only once its type is registered; the static
    // initializer does that once, however many workers are made.
    static const int registered = qRegisterMetaType<AniGifSaveFrames>();
    Q_UNUSED(registered)
}

void AniGifSaveWorker::process(AniGifSaveFrames frames, QString filePath, QSize size, int numLoop,
                               QVariantMap textInfo)
{
    _run(frames, size, textInfo, filePath,
         [&](AniGifSaver &saver) { return saver.open(filePath, numLoop, frames.outputFrames()); });
}

void AniGifSaveWorker::processDevice(const AniGifSaveFrames &frames, QIODevice *device, const QSize &size,
                                     int numLoop, const QVariantMap &textInfo)
{
    _run(frames, size, textInfo, QString(),
         [&](AniGifSaver &saver) { return saver.open(device, numLoop, frames.outputFrames()); });
}

template<typename Open>
void AniGifSaveWorker::_run(const AniGifSaveFrames &frames, const QSize &size, const QVariantMap &textInfo,
                            const QString &target, Open open)
{
    // Destroyed on every way out, which closes the file and joins the writer's threads.
    AniGifSaver saver(size.width(), size.height());
    // Direct, because this thread stays inside _run until the GIF is done and would deliver queued
    // progress only afterwards.
    connect(&saver, &AniGifSaver::progressChanged, this, &AniGifSaveWorker::progressChanged, Qt::DirectConnection);
    saver.setComment(QStringLiteral("Lumivandra"));
    // The size is tested before open is called, so a bad size neither creates nor truncates a
    // file.
    if (size.width() <= 0 || size.height() <= 0 || !open(saver)) {
        emit error(QStringLiteral("FileOpen Error"));
        return;
    }

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QRect rect(0, 0, size.width(), size.height());
    const int steps = qMax(1, frames.transitionFrames);
    // In hundredths of a second, rounded down: 10 steps give 10 each, 30 steps give 3. The qMax
    // above keeps the divisor from being zero.
    const int stepDelay = 100 / steps;
    const int rows = frames.items.size();
    // Painting happens into the one image; the writer copies each frame before
    // queuing it, so the next frame may be painted at once.
    auto add = [&](const AniGifListItem &item, const QImage &next, float factor, int delay) {
        AniGifListItem::drawFrame(&painter, rect, item.qImage(), next, AniGifListItem::Effect(item.effect), factor,
                                  textInfo);
        return saver.addFrame(image, delay);
    };
    for (int row = 0; row < rows; ++row) {
        const AniGifListItem &item = frames.items.at(row);
        bool ok = true;
        if (!item.hasEffect()) {
            ok = add(item, QImage(), 0.0f, item.time / 10);
        } else {
            // The last row wraps round to row 0, so a single row with an effect is its own target.
            const AniGifListItem &target = frames.items.at(row + 1 < rows ? row + 1 : 0);
            // With 10 steps the factors run 0.0, 0.1 to 0.9. Step 0 holds the row for its own
            // time, so a time of 500 becomes a delay of 50.
            for (int k = 0; k < steps && ok; ++k)
                ok = add(item, target.qImage(), float(k) / float(steps), k == 0 ? item.time / 10 : stepDelay);
            // The animation ends on the first picture when it is not looped.
            if (ok && row == rows - 1)
                ok = add(item, target.qImage(), 1.0f, 1);
        }
        if (!ok) {
            emit error(QStringLiteral("FileWrite Error"));
            return;
        }
    }
    painter.end();
    // A write that failed after the last frame was queued shows only here.
    if (!saver.close()) {
        emit error(QStringLiteral("FileWrite Error"));
        return;
    }
    emit success(target);
}
