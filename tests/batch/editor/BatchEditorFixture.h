// Photos and workers for the batch editor's tests.
#pragma once

#include "BatchControlFrame.h"
#include "BatchWidget.h"
#include "BatchWidgetPrivate.h"
#include "FilterBatchParameter.h"
#include "FilterWorker.h"
#include "LvTest.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <atomic>

namespace BatchEditorFixture {

// A photo whose turn and crop show in its pixels: a red left half, a blue right
// half and a green square in the top-left corner. Saved by the path's suffix.
inline QImage markedPhoto(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    QPainter painter(&image);
    painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), QColor(30, 30, 200));
    const int side = qMax(1, qMin(size.width(), size.height()) / 5);
    painter.fillRect(QRect(0, 0, side, side), QColor(30, 200, 30));
    return image;
}

inline QString writePhoto(const QString &dir, const QString &name, const QSize &size)
{
    const QString path = dir + QLatin1Char('/') + name;
    if (!markedPhoto(size).save(path, nullptr, 95))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

inline bool isIdle(const BatchWidget *tab)
{
    return tab->processing()->state() == BatchWidgetPrivate::State::Idle;
}

inline bool waitIdle(const BatchWidget *tab, int timeoutMs = 30000)
{
    return LvTest::waitFor([tab] { return isIdle(tab); }, timeoutMs);
}

// Loads the files and waits until the first one is shown.
inline bool loadAndWait(BatchWidget *tab, const QStringList &files)
{
    tab->loadFiles(files);
    return waitIdle(tab);
}

// The panel's control of a generated filter's parameter ("Color", "saturation"), or null.
inline QWidget *recipeControl(const BatchControlFrame *panel, const QString &filter, const QString &parameter)
{
    for (const BatchFilterRecord *record : panel->filterRecords()) {
        if (record->name != filter)
            continue;
        for (QWidget *widget : record->widgets) {
            auto *p = static_cast<FilterBatchParameter *>(widget->property("_paramPtr").value<void *>());
            if (p && p->name() == parameter)
                return widget;
        }
    }
    return nullptr;
}

// Whether two images hold the same pixels, whatever their formats.
inline bool samePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    return x == y;
}

// Holds every image it is given until opened (or 20 s), then passes it on.
class GateWorker : public FilterWorker
{
public:
    std::atomic<bool> open{false};
    std::atomic<int> entered{0};

    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        ++entered;
        QElapsedTimer clock;
        clock.start();
        while (!open && clock.elapsed() < 20000)
            QThread::msleep(2);
        return image;
    }
};

// Passes every image on, counting the runs and keeping the last input.
class PassWorker : public FilterWorker
{
public:
    std::atomic<int> runs{0};
    QImage lastInput;

    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        lastInput = image;
        ++runs;
        return image;
    }
};

// Fails every image it is given.
class NullWorker : public FilterWorker
{
public:
    std::atomic<int> calls{0};

    QImage processImage(const QImage &, const QVariantMap &, int, int) override
    {
        ++calls;
        return QImage();
    }
};

} // namespace BatchEditorFixture
