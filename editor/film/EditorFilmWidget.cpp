/*
 * Gives a tab its own processor and a timer that gathers quick requests into one task. requestTask
 * leads to runTask either at once or through the timer, and mTaskRunning stays set until the
 * subclass calls taskFinished. leave() uses the same flag to decide whether finished() goes out
 * now or only when the running task has ended.
 */
#include "EditorFilmWidget.h"

#include "EditorFilmPanel.h"
#include "FilterProcessor.h"

#include <QTimer>

namespace {

constexpr int kFilmTaskDelayMs = 100;

} // namespace

EditorFilmWidget::EditorFilmWidget(EditorFilmPanel *panel, QWidget *parent)
    : QWidget(parent)
    , mPanel(panel)
    , mProcessor(new FilterProcessor(this))
    , mTaskTimer(new QTimer(this))
{
    connect(mProcessor, &FilterProcessor::progressChanged, this, &EditorFilmWidget::onProgressChanged);
    connect(mProcessor, &FilterProcessor::processFinished, this, &EditorFilmWidget::onProcessFinished);
    mTaskTimer->setSingleShot(true);
    mTaskTimer->setInterval(kFilmTaskDelayMs);
    connect(mTaskTimer, &QTimer::timeout, this, &EditorFilmWidget::onTaskTimerTimeout);
}

EditorFilmWidget::~EditorFilmWidget()
{
    releaseProcessor();
}

void EditorFilmWidget::releaseProcessor()
{
    delete mProcessor;
    // Cleared so that the base destructor's own call does nothing when a subclass has already
    // released the processor.
    mProcessor = nullptr;
}

bool EditorFilmWidget::isResetEnabled() const
{
    return false;
}

void EditorFilmWidget::reset()
{
}

void EditorFilmWidget::setImage(const QImage &image, const QImage &thumbnail)
{
    mImage = image;
    mThumbnailImage = thumbnail;
}

void EditorFilmWidget::setPreviewImage(const QImage &image, const QString &text)
{
    if (mPanel)
        mPanel->setPreviewImage(image, text);
}

void EditorFilmWidget::showWaiting(bool useProgress)
{
    if (mPanel)
        mPanel->showWaiting(useProgress);
}

void EditorFilmWidget::hideWaiting()
{
    if (mPanel)
        mPanel->hideWaiting();
}

void EditorFilmWidget::setWaitingProgress(int progress)
{
    if (mPanel)
        mPanel->setWaitingProgress(progress);
}

QMargins EditorFilmWidget::parameterLayoutMargin()
{
    return QMargins(8, 0, 8, 0);
}

QColor EditorFilmWidget::titleBackgroundColor(int index)
{
    static const QRgb colors[9] = {0xa5acb2, 0xaa3326, 0x397e3e, 0xe26a3c, 0x1e69a2,
                                   0xffcc33, 0xb3cbe8, 0xc8ca34, 0xb288a9};
    // A negative index counts like its positive value, and 10 gives the second colour. QColor
    // ignores the alpha part of a QRgb, so these values without one are still opaque.
    return QColor(colors[qAbs(index) % 9]);
}

// ---- entering and leaving ----

void EditorFilmWidget::enter(const ActionProperty &, bool)
{
    if (mLoaded)
        return;
    // Set before loading, so an enter() made from within loadData() or onDataLoaded() does not
    // load a second time.
    mLoaded = true;
    loadData();
    onDataLoaded();
}

void EditorFilmWidget::leave()
{
    if (mClosing)
        return;
    // A request still waiting for the timer is dropped; only a task already running is waited for.
    mTaskTimer->stop();
    if (mTaskRunning) {
        mClosing = true;
        return;
    }
    mClosing = false;
    Q_EMIT finished();
}

void EditorFilmWidget::loadData()
{
}

void EditorFilmWidget::compareImage(bool)
{
}

void EditorFilmWidget::runTask()
{
}

void EditorFilmWidget::onDataLoaded()
{
}

void EditorFilmWidget::onProgressChanged(int progress)
{
    setWaitingProgress(progress);
}

void EditorFilmWidget::_done()
{
    mTaskTimer->stop();
    mClosing = false;
    Q_EMIT finished();
}

// ---- tasks ----

bool EditorFilmWidget::isTaskPending() const
{
    return mTaskTimer->isActive();
}

void EditorFilmWidget::startTaskTimer()
{
    // Starting an active timer restarts it, so the task runs only after 100 ms without a new
    // request. While the tab is closing, requests are ignored.
    if (!mClosing)
        mTaskTimer->start();
}

void EditorFilmWidget::requestTask()
{
    if (mFastMode) {
        // The task started here already covers the waiting request. If one is running, the request
        // falls through to the timer instead.
        mTaskTimer->stop();
        if (!mTaskRunning) {
            mTaskRunning = true;
            runTask();
            return;
        }
    }
    startTaskTimer();
}

void EditorFilmWidget::onTaskTimerTimeout()
{
    // The timer is set again until the running task has ended. For a task that runs from 0 to 250
    // ms and a request at 20, it fires at 120 and 220 in vain and starts the new task at 320.
    if (mTaskRunning) {
        startTaskTimer();
        return;
    }
    mTaskRunning = true;
    runTask();
}

void EditorFilmWidget::taskFinished()
{
    mTaskRunning = false;
    if (mClosing)
        _done();
}
