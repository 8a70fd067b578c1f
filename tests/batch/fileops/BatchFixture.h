// Running one batch worker request on the test's thread, and small photo files.
#pragma once

#include "BatchProcessor.h"
#include "BatchWorker.h"
#include "ImageFixture.h"
#include "LvTest.h"
#include "TestModal.h"

#include <QImage>
#include <QSignalSpy>
#include <functional>

class SaveLocationConfig;
class SaveNameConfig;
class SaveOptionConfig;

namespace BatchFixture
{

// The per-file keys a progress dialog adds to a request: the three options lent by
// pointer and the overwrite mode.
inline QVariantMap requestParameters(SaveLocationConfig *location, SaveNameConfig *naming, SaveOptionConfig *option,
                                     const QString &mode)
{
    return {{"locationConfig", QVariant::fromValue<void *>(location)},
            {"nameConfig", QVariant::fromValue<void *>(naming)},
            {"optionConfig", QVariant::fromValue<void *>(option)},
            {"overwriteMode", mode}};
}

// Short pauses of the progress dialog, so that runs with it end quickly.
inline BatchProcessor::Timing quickTiming()
{
    BatchProcessor::Timing timing;
    timing.stopStart = 10;
    timing.stopFinish = 10;
    timing.autoClose = 50;
    timing.logRefresh = 10;
    return timing;
}

struct Answer {
    QString dst;
    QString line;
    int result = -1;
    int error = -1;
    bool answered = false;
};

// One request, answered synchronously (the worker lives on this thread).
inline Answer run(BatchWorker &worker, const QString &src, const QVariantMap &parameters)
{
    QSignalSpy spy(&worker, &BatchWorker::processed);
    worker.process(src, parameters);
    Answer answer;
    if (spy.size() != 1)
        return answer;
    const QList<QVariant> args = spy.takeFirst();
    answer.dst = args.at(1).toString();
    answer.line = args.at(2).toString();
    answer.result = args.at(3).toInt() >> 16;
    answer.error = args.at(3).toInt() & 0xffff;
    answer.answered = true;
    return answer;
}

// A photo with a gradient, so that turns and mirrors tell apart.
inline QImage gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x + y) % 256));
    return image;
}

inline QString writeJpeg(const QString &path, int w = 64, int h = 48)
{
    return LvTest::writeFile(path, ImageFixture::encode(gradient(w, h))) ? path : QString();
}

// Runs an options dialog modally over the files; act drives it once it shows, and a
// dialog still open afterwards is rejected. Returns the dialog's result.
template<typename Dialog, typename Files>
int runModal(Dialog &dialog, const Files &files, const std::function<void(Dialog *)> &act)
{
    bool acted = false;
    whenModal<Dialog>([&](Dialog *shown) {
        acted = true;
        act(shown);
        if (shown->isVisible())
            shown->reject();
    });
    const int result = dialog.exec(files);
    if (!acted)
        qWarning("the dialog did not come up");
    return result;
}

} // namespace BatchFixture
