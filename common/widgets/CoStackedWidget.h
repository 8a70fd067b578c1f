#pragma once

#include <QEasingCurve>
#include <QFrame>
#include <QList>

class QParallelAnimationGroup;
class QPropertyAnimation;

// A stack of pages of which one is shown; switching slides the old page out and
// the new one in. Pages belong to the stack from insertion on.
class CoStackedWidget : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex)
    Q_PROPERTY(int count READ count)

public:
    enum Direction {
        directionNone = 0,
        directionAuto = 1,
        directionRight = 2,
        directionLeft = 3,
        directionDown = 4,
        directionUp = 5
    };
    Q_ENUM(Direction)

    explicit CoStackedWidget(QWidget *parent = nullptr);
    ~CoStackedWidget() override;

    int addWidget(QWidget *page);
    int insertWidget(int index, QWidget *page);
    void removeWidget(QWidget *page);
    void removeAllWidgets();
    int indexOf(QWidget *page) const { return mPages.indexOf(page); }
    QWidget *widget(int index) const { return mPages.value(index, nullptr); }
    QWidget *currentWidget() const { return widget(mCurrent); }
    int currentIndex() const { return mCurrent; }
    int count() const { return mPages.size(); }
    bool isAnimating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    bool setCurrentIndex(int index);
    void setCurrentWidget(QWidget *page);
    void setDuration(int duration);
    void setEasingCurve(QEasingCurve::Type easing);
    void setDirection(Direction direction) { mDirection = direction; }

Q_SIGNALS:
    void currentChanged(int index);
    void widgetRemoved(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    void onAnimationFinished();

private:
    void _finishRunningSwitch();

    QList<QWidget *> mPages;
    int mCurrent = -1;
    int mTarget = -1;
    Direction mDirection = directionAuto;
    QPropertyAnimation *mOutgoing = nullptr;
    QPropertyAnimation *mIncoming = nullptr;
    QParallelAnimationGroup *mGroup = nullptr;
};
