#pragma once

#include <QEasingCurve>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QPropertyAnimation;

// Slides a group of widgets out of view and back in together. One number, the
// position, runs from 0 (every target at its shown place) to 1 (every target moved
// by its own size plus 2 pixels along its direction factors, so that a panel at a
// screen edge has left the screen). A new animator is hidden.
class FullScreenAnimator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double position READ position WRITE setPosition)

public:
    struct TargetItem
    {
        QPointer<QWidget> widget; // not owned
        QRect rect;               // the shown place; null until set
        int dx = 0;               // -1 left, +1 right, 0 not along x
        int dy = 0;               // -1 up, +1 down, 0 not along y
    };

    static constexpr int kDuration = 500;

    explicit FullScreenAnimator(QObject *parent = nullptr);
    ~FullScreenAnimator() override;

    // The curves of showing and of hiding.
    void setAnimationStyle(const QEasingCurve &show, const QEasingCurve &hide);
    // The widget is not moved until it gets its shown place.
    void addTarget(QWidget *widget, int dx, int dy);
    QRect targetGeometry(QWidget *widget) const;
    // Stores the shown place and puts the widget where the present position says.
    void setTargetGeometry(QWidget *widget, const QRect &rect);

    double position() const { return mPosition; }
    void setPosition(double position);
    // The state asked for last (true from the moment a show is asked for).
    bool visible() const { return mVisible; }

    // The rule of a bar at the bottom edge that follows the pointer at pos (in the
    // coordinates of the bar's parent): while shown, it slides away as soon as the
    // pointer leaves its shown place (one pixel larger to the right and downwards);
    // while hidden, it slides in only when the pointer reaches the lowest fifth of
    // that place. Returns true when this call asked for the bar to show.
    bool followPointerAtBottom(QWidget *bar, const QPoint &pos);

public Q_SLOTS:
    void setVisible(bool visible, bool animate);
    void setVisible(bool visible);
    void toggleVisible();

Q_SIGNALS:
    void targetGeometryChanged(QWidget *widget, QRect rect);
    // isStart: a change begins (true) or is complete (false).
    void visibilityChanged(bool visible, bool isStart);

private Q_SLOTS:
    void onFinished();

private:
    void updateGeometry(const TargetItem &item);
    void updateVisibility(bool animate);

    QList<TargetItem *> mTargets;
    double mPosition = 1.0;
    bool mVisible = false;
    QPropertyAnimation *mAnimation = nullptr;
    QEasingCurve mShowCurve = QEasingCurve::OutCubic;
    QEasingCurve mHideCurve = QEasingCurve::InCubic;
};
