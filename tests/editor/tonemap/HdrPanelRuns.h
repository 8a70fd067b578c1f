#pragma once

// What the tests of the tone-mapping panels share: an editor tab with the basic
// mode over a photo, the parameters a panel's last run sent and those its last
// finished run had, waiting until a run has settled with its preview shown, and a
// gate that holds a kernel's bands while it is closed.

#include "EditorTabDoubles.h"

#include "EditorBasicMode.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyWidget.h"
#include "FilterProcessor.h"
#include "HistoryManager.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

namespace HdrPanelRuns {

// A photo with gradients and texture, on which the panels' filters show.
inline QImage photo()
{
    QImage image(96, 64, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(40 + x * 2, 30 + y * 2 + (x % 7) * 5, 60 + (x * y) % 90));
    return image;
}

inline QVariantMap sent(EditorPropertyWidget *panel)
{
    return panel->lastActionProperty().parameters();
}

// The parameters of the panel's last finished run of its own filter.
inline QVariantMap &finished()
{
    static QVariantMap last;
    return last;
}

// Records the finished runs of the panel's processor from now on.
inline void watch(EditorPropertyWidget *panel)
{
    finished().clear();
    QObject::connect(panel->filterProcessor(), &FilterProcessor::processFinished, panel,
                     [panel](const QImage &, const ActionProperty &property, int) {
                         if (property.actionName() == panel->lastActionProperty().actionName())
                             finished() = property.parameters();
                     });
}

// Waits until the panel's last run has finished (with parameters that accepted
// accepts) and shows its preview.
inline bool settled(EditorPropertyWidget *panel, const std::function<bool(const QVariantMap &)> &accepted = {})
{
    return LvTest::waitFor(
        [&] {
            const QVariantMap &done = finished();
            return !done.isEmpty() && done == sent(panel) && !panel->currentImage().isNull()
                   && !panel->isTaskRunning() && (!accepted || accepted(done));
        },
        30000);
}

// Holds the bands of a kernel that call pass() while the gate is closed, each until
// the gate opens (10 s at most, so that a failed test still ends). Closing holds
// every later band, however many went through before.
class KernelGate
{
public:
    void close()
    {
        QMutexLocker lock(&mMutex);
        mClosed = true;
    }
    void open()
    {
        QMutexLocker lock(&mMutex);
        mClosed = false;
        mOpened.wakeAll();
    }
    // The bands held so far.
    int held() const { return mHeld; }
    // On a filter thread, from the kernel's band.
    void pass()
    {
        QMutexLocker lock(&mMutex);
        if (!mClosed)
            return;
        ++mHeld;
        const QDeadlineTimer deadline(10000);
        while (mClosed && !deadline.hasExpired())
            mOpened.wait(&mMutex, deadline);
    }

private:
    QMutex mMutex;
    QWaitCondition mOpened;
    bool mClosed = false;
    std::atomic<int> mHeld{0};
};

// An editor tab of the basic mode with the photo open.
struct Editor
{
    Editor() : photo(HdrPanelRuns::photo())
    {
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, [](EditorArea *area, QWidget *parent) {
            return new EditorBasicMode(area, parent);
        });
        window = std::make_unique<EditorTest::Window>(QSize(1200, 800));
        window->open(photo);
    }
    ~Editor()
    {
        window.reset();
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
    }
    EditorArea *area() const { return window->area(); }
    EditorPropertyBox *box() const { return area()->propertyBox(); }
    int undoCount() const { return area()->historyManager()->undoCount(); }

    std::unique_ptr<EditorTest::Window> window;
    QImage photo;
};

} // namespace HdrPanelRuns
