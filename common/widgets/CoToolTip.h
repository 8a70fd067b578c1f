#pragma once

#include <QBasicTimer>
#include <QLabel>
#include <QPointer>
#include <QRect>

class QScreen;

// The application's own tool-tip window. Views that show tips for parts of
// themselves (the cells of a thumbnail strip, the eye button of a layer row) call
// CoToolTip::showText instead of relying on the toolkit's tip, and hide it again
// with an empty text. Only one tip window exists at a time. GUI thread only.
class CoToolTip
{
public:
    // Shows text near the global point pos for widget w. The tip stays while the
    // mouse is inside rect (w's coordinates; a null rectangle for none). A display
    // time above 0 sets how long it stays, otherwise the length of the text does:
    // 10 s, and 40 ms more for each character beyond 100. An empty text hides it.
    static void showText(const QPoint &pos, const QString &text, QWidget *w = nullptr, const QRect &rect = QRect(),
                         int displayMsec = -1);
    static bool isVisible();
    static QString text();
};

// The one tip window. It hides after its time, 300 ms after an empty text or after
// the pointer left its rectangle, and at once on any click, focus or activation
// change or close anywhere in the application; keys and the wheel leave it alone.
class TipLabel : public QLabel
{
    Q_OBJECT

public:
    TipLabel(const QString &text, QWidget *w, int displayMsec);
    ~TipLabel() override;

    static TipLabel *instance;

    void reuseTip(const QString &text, int displayMsec);
    void restartExpireTimer(int displayMsec);
    void hideTip();
    void hideTipImmediately();
    void setTipRect(QWidget *w, const QRect &rect);
    void placeTip(const QPoint &pos, QWidget *w);
    static QScreen *getTipScreen(const QPoint &pos, QWidget *w);
    bool tipChanged(const QPoint &pos, const QString &text, QObject *o) const;

    // How long the tip stays since it was last shown or given a text, in ms.
    int expireTime() const { return mExpireTime; }
    bool isHiding() const { return mHideTimer.isActive(); }
    QWidget *watchedWidget() const { return mWidget; }
    QRect tipRect() const { return mRect; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QBasicTimer mHideTimer;
    QBasicTimer mExpireTimer;
    QPointer<QWidget> mWidget;
    QRect mRect;
    int mExpireTime = 0;
};
