#pragma once

#include <QBrush>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class CoIconButton;
class QAbstractButton;
class QFrame;
class QProgressBar;
class QTimer;

// The busy overlay: covers its parent while work runs, blocks the parent's other
// children, shows a wait cursor and, after a delay, a dot spinner or a progress bar
// with an optional cancel button. Show and hide requests nest; only the outermost
// pair shows and hides it. What cannot be done while work runs (a close that must
// ask about the work's result) waits here for the overlay to go.
class CoWaitingWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int progressThreshold READ progressThreshold WRITE setProgressThreshold)
    Q_PROPERTY(QBrush background READ background WRITE setBackground)

public:
    explicit CoWaitingWidget(QWidget *parent);

    void setCancelable(bool cancelable);
    void setFocusEnabled(bool enabled) { mFocusEnabled = enabled; }
    bool isActive() const { return mCount != 0; }
    // Work runs, or the overlay is still on screen after it.
    bool isBusy() const { return isActive() || isVisible(); }
    int nestingCount() const { return mCount; }
    bool isSpinnerVisible() const { return mSpinnerVisible; }
    bool isProgressVisible() const;
    int spinnerStep() const { return mSpinnerStep; }

    int progressThreshold() const { return mProgressThreshold; }
    void setProgressThreshold(int threshold) { mProgressThreshold = threshold; }
    QBrush background() const { return mBackground; }
    void setBackground(const QBrush &brush);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // A button under the overlay that still takes a click (pressed and released on
    // it) while work runs; what the click means then is its owner's to say.
    void addClickThroughButton(QAbstractButton *button);

    // Runs action at once when the overlay is not busy, else once it has gone and
    // the work's own end has been handled (work that follows at once is waited for
    // in turn). One action waits for each owner: a later one takes its place, one
    // that runs at once drops it, and it goes with its owner.
    void runWhenIdle(QObject *owner, const std::function<void()> &action);
    // The action waiting for owner, if any, dropped.
    void dropWhenIdle(QObject *owner);

public Q_SLOTS:
    int showWaiting(bool useProgress = true, int delay = 500);
    void hideWaiting();
    void showWaitingIfInvisible(bool useProgress = true, int delay = 500);
    void hideWaitingIfVisible();
    void setProgress(int value);

Q_SIGNALS:
    void visibilityChanged(bool visible);
    void cancelRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private Q_SLOTS:
    void onFocusWidgetDestroyed(QObject *object);
    void onDelayTimerTimeout();
    void onIndicatorTimerTimeout();
    void onCancelButtonClicked();

private:
    void _hideWaiting();
    void _runIdleActions();
    bool _delayPassedSince(qint64 since) const;
    void _showProgressFrame();

    QAbstractButton *_clickThroughButtonAt(const QPoint &globalPos) const;

    QList<QPointer<QAbstractButton>> mClickThrough;
    QPointer<QAbstractButton> mPressedThrough;
    QFrame *mProgressFrame = nullptr;
    QProgressBar *mProgressBar = nullptr;
    CoIconButton *mCancelButton = nullptr;
    int mCount = 0;
    bool mProgressMode = true;
    int mProgressThreshold = 80;
    QBrush mBackground = QBrush(QColor(255, 255, 255, 127));
    bool mFocusEnabled = false;
    QPointer<QWidget> mFocusWidget;
    int mProgress = 0;
    qint64 mShownAt = 0;
    bool mSpinnerVisible = false;
    qint64 mSpinnerShownAt = 0;
    int mSpinnerStep = 0;
    int mDelay = -1;
    QTimer *mDelayTimer = nullptr;
    QTimer *mIndicatorTimer = nullptr;
    // What waits for the overlay to go, in the order it came, with its owner.
    struct IdleAction
    {
        QPointer<QObject> owner;
        std::function<void()> action;
    };
    QList<IdleAction> mIdleActions;
};
