#pragma once

#include <QFrame>

class QHBoxLayout;
class QPropertyAnimation;

// A frame that shows one of two widgets placed side by side and slides between
// them: enter() moves to the second over 300 ms while the frame's width grows or
// shrinks to it, leave() moves back to the first. A move that starts while another
// runs first completes the running one at once. Used for a mode's collapsed and
// expanded tool rows.
class EditorModeContentFrame : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(double animationFactor READ animationFactor WRITE setAnimationFactor)

public:
    explicit EditorModeContentFrame(QWidget *parent = nullptr);
    ~EditorModeContentFrame() override;

    void setWidgets(QWidget *first, QWidget *second);
    void enter();
    void leave();

    double animationFactor() const { return mFactor; }
    void setAnimationFactor(double factor);
    int currentWidth() const { return mCurrentWidth; }
    QFrame *innerFrame() const { return mInner; }
    QPropertyAnimation *animation() const { return mAnimation; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private Q_SLOTS:
    void onAnimationFinished();

private:
    void _interrupt();

    QFrame *mInner;
    QHBoxLayout *mInnerLayout;
    QWidget *mFirst = nullptr;
    QWidget *mSecond = nullptr;
    int mFirstWidth = 0;
    int mSecondWidth = 0;
    int mCurrentWidth = 0;
    QPropertyAnimation *mAnimation;
    double mFactor = 0;
    int mDirection = 1;
};
