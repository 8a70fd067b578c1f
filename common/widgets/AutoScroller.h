#pragma once

#include <QBasicTimer>
#include <QObject>

class QAbstractScrollArea;
class QPoint;

// Scrolls a scroll area while something dragged hovers near the edge of its
// viewport: one more pixel per 50 ms tick, up to a page per tick, until the owner
// stops it, a delayed stop fires, or the area cannot scroll further that way.
// Owners call startAutoScroll() on drag moves that shouldAutoScroll() admits,
// stopAutoScrollDelayed() when the drag leaves and stopAutoScroll() on the drop.
class AutoScroller : public QObject
{
    Q_OBJECT

public:
    explicit AutoScroller(QAbstractScrollArea *area);
    ~AutoScroller() override;

    static constexpr int kMargin = 16;
    static constexpr int kTickMs = 50;
    static constexpr int kStopDelayMs = 500;

    // True when pos (viewport coordinates) lies in the band along an edge.
    bool shouldAutoScroll(const QPoint &pos) const;
    void startAutoScroll();
    void stopAutoScroll();
    void stopAutoScrollDelayed();
    // True while scrolling: a drop indicator is better not drawn then.
    bool isScrolling() const { return mStep > 0; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void _tick();

    QAbstractScrollArea *mArea;
    int mMargin = kMargin;
    int mStep = 0;
    QBasicTimer mScrollTimer;
    QBasicTimer mStopTimer;
};
