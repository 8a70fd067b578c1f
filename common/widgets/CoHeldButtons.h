#pragma once

#include <QObject>
#include <QPointF>

class QWidget;

// The mouse buttons held down on one widget since their press there, and where the
// pointer was last seen with them. A close, a quit or another photo over the work
// lets go of them first, as the user's release would: a drag under the button (a
// stroke on a canvas, a curve point, a slider) ends and leaves what its release
// leaves, before the work is asked about. The button would otherwise outlast the
// question, whose box takes the real release.
class CoHeldButtons : public QObject
{
    Q_OBJECT

public:
    // Follows the presses, moves and releases that reach widget (a canvas's
    // viewport); a child of widget.
    explicit CoHeldButtons(QWidget *widget);

    Qt::MouseButtons buttons() const { return mButtons; }
    // Sends the widget a release of every held button where the pointer was last
    // seen: one button at a time, the lowest first, each telling the buttons still
    // down, as a mouse reports them. True when a button was held.
    bool release();
    // The same for every widget inside root, the popups and dialogs it owns among
    // them. True when a button was held on any.
    static bool releaseIn(QWidget *root);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *mWidget;
    Qt::MouseButtons mButtons = Qt::NoButton;
    // In the widget's coordinates.
    QPointF mPos;
    Qt::KeyboardModifiers mModifiers = Qt::NoModifier;
};
