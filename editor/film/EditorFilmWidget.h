#pragma once

#include "ActionProperty.h"

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QWidget>

class EditorFilmPanel;
class FilterProcessor;
class QTimer;

// The base of every tab of the film and light panel. A tab renders its previews
// with a processor of its own on the panel's prepared images and hands each one to
// the panel; the panel asks the current tab for its action when the user applies.
//
// The task machinery debounces: a request (re)starts a 100 ms single-shot timer,
// at most one task runs at a time, and a request made while one runs is served
// after it has finished, so the newest state is always rendered. In fast mode an
// idle tab runs the task at once. leave() while a task runs waits for it: the tab
// emits finished() from taskFinished().
//
// A tab calls the base enter() first in its own; its runTask() starts exactly one
// job on filterProcessor(); its onProcessFinished() calls taskFinished() when the
// last job of a run has come back, also when it finds isClosing() and drops the
// result.
class EditorFilmWidget : public QWidget
{
    Q_OBJECT

public:
    EditorFilmWidget(EditorFilmPanel *panel, QWidget *parent);
    ~EditorFilmWidget() override;

    // The text of the tab's button.
    virtual QString name() const = 0;
    // The action the tab's state stands for; empty when nothing is chosen.
    virtual ActionProperty actionProperty() = 0;
    // Whether the action was produced by this tab.
    virtual bool canHandle(const ActionProperty &actionProperty) const = 0;
    // Whether the user clicked an item of the tab's list since the last setClicked(false).
    virtual bool isClicked() const = 0;
    virtual void setClicked(bool clicked) = 0;
    // The panel shows its reset button only while the current tab says true.
    virtual bool isResetEnabled() const;
    virtual void reset();

    EditorFilmPanel *panel() const { return mPanel; }
    FilterProcessor *filterProcessor() const { return mProcessor; }
    QImage image() const { return mImage; }
    QImage thumbnailImage() const { return mThumbnailImage; }
    // The panel's prepared working image and its thumbnail, replaced together.
    void setImage(const QImage &image, const QImage &thumbnail);
    bool isLoaded() const { return mLoaded; }

    // Hands a rendered preview with its label text to the panel.
    void setPreviewImage(const QImage &image, const QString &text);
    void showWaiting(bool useProgress);
    void hideWaiting();
    void setWaitingProgress(int progress);

    void requestTask();
    void taskFinished();
    bool isTaskRunning() const { return mTaskRunning; }
    // A request waits for the timer.
    bool isTaskPending() const;
    void setTaskFastMode(bool on) { mFastMode = on; }
    bool isTaskFastMode() const { return mFastMode; }
    void startTaskTimer();
    bool isClosing() const { return mClosing; }

    // The contents margins of the grid that holds a tab's parameter controls.
    static QMargins parameterLayoutMargin();
    // The title band colour of a list group, by position (repeats after nine).
    static QColor titleBackgroundColor(int index);

public Q_SLOTS:
    // The base loads the tab's lists on the first call; the arguments are the tab's.
    virtual void enter(const ActionProperty &actionProperty, bool resetSelection);
    virtual void leave();
    virtual void loadData();
    virtual void compareImage(bool on);

Q_SIGNALS:
    // The user confirmed an item (a double click); the panel applies.
    void accepted();
    // The tab has completed leave().
    void finished();

protected:
    // Starts the tab's one processing job.
    virtual void runTask();
    // Stops the timer and reports finished() at once.
    void _done();
    // Cancels and waits for a running job and deletes the processor. A tab whose jobs
    // name its own members (workers, histograms) calls it first in its destructor,
    // before those members go.
    void releaseProcessor();

protected Q_SLOTS:
    virtual void onDataLoaded();
    virtual void onProgressChanged(int progress);
    virtual void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) = 0;

private Q_SLOTS:
    void onTaskTimerTimeout();

private:
    EditorFilmPanel *mPanel;
    FilterProcessor *mProcessor;
    QImage mImage;
    QImage mThumbnailImage;
    bool mLoaded = false;
    QTimer *mTaskTimer;
    bool mFastMode = false;
    bool mTaskRunning = false;
    bool mClosing = false;
};
