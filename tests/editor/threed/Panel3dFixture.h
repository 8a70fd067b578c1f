// The 3D panels over a shown host with a photo in their image item, on a screen of
// a known size, with recording stand-ins for the "Scale" and render workers (no GL
// needed), and the GL check answered as the test says.
#pragma once

#include "LvTest.h"

#include "EditorImageItem.h"
#include "EditorPanel.h"
#include "FilterProcessor.h"
#include "FilterScaleWorker.h"
#include "FilterWorker.h"
#include "FilterWorkerSet.h"

#include <QMutex>

#include <functional>
#include <QThread>

namespace Panel3dTest {

// Records each run's parameters and answers a copy of the photo, after a pause.
class Recording3dWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
    {
        if (pauseMs > 0)
            QThread::msleep(pauseMs);
        QMutexLocker lock(&mutex);
        runs << parameters;
        QImage out = image.copy();
        out.setPixel(0, 0, qRgb(1, 2, 3));
        return out;
    }
    QList<QVariantMap> calls()
    {
        QMutexLocker lock(&mutex);
        return runs;
    }
    std::atomic<int> pauseMs{0};

private:
    QMutex mutex;
    QList<QVariantMap> runs;
};

class RecordingScale : public FilterScaleWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int start, int end) override
    {
        ++runs;
        if (pauseMs > 0)
            QThread::msleep(pauseMs);
        return FilterScaleWorker::processImage(image, parameters, start, end);
    }
    std::atomic<int> runs{0};
    std::atomic<int> pauseMs{0};
};

template <class Panel>
class StandInPanel : public Panel
{
public:
    StandInPanel(QWidget *parent, const QString &action, const QSize &screen, bool gl)
        : Panel(parent, QMargins())
        , mScreen(screen)
        , mGl(gl)
    {
        worker = new Recording3dWorker;
        scale = new RecordingScale;
        Panel::filterWorkerSet()->addWorker(action, worker);
        Panel::filterWorkerSet()->addWorker(QStringLiteral("Scale"), scale);
    }
    Recording3dWorker *worker;
    RecordingScale *scale;

protected:
    QSize screenSize() const override { return mScreen; }
    bool openglUsable() const override { return mGl; }

private:
    QSize mScreen;
    bool mGl;
};

inline QImage panel3dPhoto(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(40, 160, 90));
    return image;
}

template <class Panel>
struct Panel3dHost
{
    Panel3dHost(const QString &action, const QSize &photo = QSize(300, 200), bool gl = true,
        const QSize &screen = QSize(1400, 900))
    {
        host.resize(1200, 800);
        host.show();
        item.setImage(panel3dPhoto(photo));
        panel = new StandInPanel<Panel>(&host, action, screen, gl);
        panel->setImageItem(&item);
        QObject::connect(panel, &EditorPanel::finished, [this](bool accepted) { results << accepted; });
    }
    ~Panel3dHost() { delete panel.data(); }
    // Shows the panel and waits for the first preview.
    bool show()
    {
        panel->showPanel();
        return LvTest::waitFor([this] { return !panel->renderedImage().isNull() && !panel->isTaskRunning(); });
    }
    // Waits for a render whose parameters pass the test, and for no render to run.
    bool rendered(const std::function<bool(const QVariantMap &)> &test)
    {
        return LvTest::waitFor([&] {
            const QList<QVariantMap> calls = panel->worker->calls();
            return !calls.isEmpty() && test(calls.last()) && !panel->isTaskRunning();
        });
    }

    EditorImageItem item;
    QWidget host;
    QPointer<StandInPanel<Panel>> panel;
    QList<bool> results;
};

} // namespace Panel3dTest
