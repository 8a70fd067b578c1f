#include "CoHeldButtons.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

CoHeldButtons::CoHeldButtons(QWidget *widget) : QObject(widget), mWidget(widget)
{
    widget->installEventFilter(this);
}

bool CoHeldButtons::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != mWidget)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // A quick second press comes as a double click, and its release follows.
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        mButtons |= mouse->button();
        mPos = mouse->localPos();
        mModifiers = mouse->modifiers();
        break;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A button let go elsewhere (over another window) is up when the pointer
        // comes back.
        mButtons &= mouse->buttons();
        mPos = mouse->localPos();
        mModifiers = mouse->modifiers();
        break;
    }
    case QEvent::MouseButtonRelease:
        mButtons &= ~Qt::MouseButtons(static_cast<QMouseEvent *>(event)->button());
        break;
    default:
        break;
    }
    return false;
}

bool CoHeldButtons::release()
{
    if (mButtons == Qt::NoButton)
        return false;
    // What a release does may take the widget away with it.
    const QPointer<CoHeldButtons> alive(this);
    while (alive && mButtons != Qt::NoButton) {
        const Qt::MouseButton button = Qt::MouseButton(int(mButtons) & -int(mButtons));
        const Qt::MouseButtons rest = mButtons & ~Qt::MouseButtons(button);
        QMouseEvent release(QEvent::MouseButtonRelease, mPos, mWidget->mapToGlobal(mPos.toPoint()), button, rest,
                            mModifiers);
        QCoreApplication::sendEvent(mWidget, &release);
        if (alive)
            mButtons = rest;
    }
    return true;
}

bool CoHeldButtons::releaseIn(QWidget *root)
{
    if (!root)
        return false;
    // A release may take other widgets away.
    QList<QPointer<CoHeldButtons>> holders;
    for (CoHeldButtons *holder : root->findChildren<CoHeldButtons *>())
        holders << holder;
    bool held = false;
    for (const QPointer<CoHeldButtons> &holder : qAsConst(holders))
        if (holder && holder->release())
            held = true;
    return held;
}
