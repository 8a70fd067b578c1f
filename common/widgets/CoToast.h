#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class QTimer;
class CoToastWidget;

// Short message bubbles centred on a point of the screen. Any thread may post one;
// the bubble lives on the GUI thread.
class CoToast
{
public:
    // Duration in milliseconds, 0 or less meaning 1000. clearPending drops messages
    // still waiting and cuts short the one on screen. "&&" shows as "&".
    static void showMessage(const QPoint &center, const QString &text, bool clearPending, int duration);
    // The centre of a visible widget in global coordinates, else of the desktop.
    static QPoint centerOfWidget(QWidget *widget);
    // A message to be read, not glanced at (what a batch of files met, a damaged
    // photo): centred on widget, clearing pending ones, a second and a half a line
    // and at least three seconds, at most ten. Nothing for an empty text.
    static void showReport(QWidget *widget, const QString &text);
};

// One per process, on the GUI thread: turns posted requests into queued calls. The
// first request is held back for half a second, so that the first toast of a run
// does not flash up before the window it belongs to.
class CoToastHolder : public QObject
{
    Q_OBJECT
public:
    CoToastHolder();

Q_SIGNALS:
    void requested(QPoint center, QString text, bool clearPending, int duration);

public Q_SLOTS:
    void showMessage(QPoint center, QString text, bool clearPending, int duration);

private Q_SLOTS:
    void onTimeout();

private:
    struct Request
    {
        QPoint center;
        QString text;
        bool clearPending;
        int duration;
    };
    void _deliver(const Request &request);

    CoToastWidget *mBubble = nullptr;
    bool mHolding = true;
    QList<Request> mHeld;
};

class CoToastWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CoToastWidget(QWidget *parent = nullptr);

    void showMessage(const QPoint &center, const QString &text, bool clearPending, int duration);
    bool showNextMessage();
    // The text on screen, and how many wait behind it.
    QString currentText() const { return mCurrent.text; }
    int pendingCount() const { return mQueue.size(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private Q_SLOTS:
    void onTimeout();

private:
    struct Message
    {
        QString text;
        QPoint center;
        int duration = 0;
    };

    int mMargin;
    QList<Message> mQueue;
    Message mCurrent;
    mutable QRect mBubbleRect;
    QTimer *mTimer;
};
