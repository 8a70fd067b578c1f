#pragma once

#include <QList>
#include <QObject>
#include <QWidget>

class QAbstractButton;
class QMouseEvent;
class QTimer;

// The countdown of a tap: a pie over a black disc that fills in 800 ms.
class CompareButtonHelper_ProgressWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CompareButtonHelper_ProgressWidget(QWidget *parent = nullptr);

    void startPlay();
    void stopPlay();
    bool isPlaying() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private Q_SLOTS:
    void onTimeout();

private:
    QTimer *mTimer;
    qint64 mStartTime = 0;
};

// Turns a push button into a press-and-hold control for the unprocessed picture:
// pressed() when the mouse presses the button or the space bar goes down in a
// registered widget, released() when the hold ends. Touch cannot hold, so a tap
// shows the picture for 800 ms under a countdown, and a second tap ends it early.
class CompareButtonHelper : public QObject
{
    Q_OBJECT

public:
    explicit CompareButtonHelper(QAbstractButton *button);

    static constexpr int kTapMs = 800;

    void setTouchEnabled(bool enabled) { mTouchEnabled = enabled; }
    bool touchEnabled() const { return mTouchEnabled; }
    // Space-bar presses in the widget also hold the compare.
    void addWidgetForKeyEvent(QWidget *widget);
    QList<QWidget *> keyWidgets() const { return mKeyWidgets; }
    CompareButtonHelper_ProgressWidget *progressWidget() const { return mProgress; }
    bool isTapRunning() const;

    // The mouse logic, for owners that filter the button's mouse events themselves;
    // true when the event is consumed.
    bool processEvent(QMouseEvent *event);
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void pressed();
    void released();

private Q_SLOTS:
    void onTimeout();
    void onWidgetDestroyed(QObject *object);

private:
    void _stopTap();
    bool _isKeyWidget(const QObject *object) const;

    QAbstractButton *mButton;
    CompareButtonHelper_ProgressWidget *mProgress = nullptr;
    QTimer *mTapTimer;
    bool mTouchEnabled = true;
    QList<QWidget *> mKeyWidgets;
};
