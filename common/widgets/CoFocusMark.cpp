/*
 * An event filter on the application turns focus changes into a dynamic property on the widget
 * concerned, which isShown reads back together with the real focus. The filter only watches: it
 * returns false, so the events reach their widgets as usual.
 */
#include "CoFocusMark.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

namespace {
// Goes back to null when the application deletes the filter, so isInstalled stays correct and a
// later install can start afresh.
QPointer<CoFocusMark> gInstance;
} // namespace

CoFocusMark::CoFocusMark(QObject *parent)
    : QObject(parent)
{
}

void CoFocusMark::install()
{
    if (gInstance || !qApp)
        return;
    gInstance = new CoFocusMark(qApp);
    qApp->installEventFilter(gInstance);
}

bool CoFocusMark::isInstalled()
{
    return !gInstance.isNull();
}

bool CoFocusMark::isShown(const QWidget *widget)
{
    return widget && widget->hasFocus() && widget->property(kProperty).toBool();
}

void CoFocusMark::paint(QPainter *painter, const QRect &rect, QWidget *widget)
{
    QStyleOptionFocusRect option;
    option.initFrom(widget);
    option.rect = rect;
    // The keyboard brought the focus: a style that draws the frame only then does.
    option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    option.backgroundColor = widget->palette().color(widget->backgroundRole());
    widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, painter, widget);
}

void CoFocusMark::_mark(QWidget *widget, bool on)
{
    // A property that was never set reads as false, so an unmarked widget is not polished again
    // for nothing.
    if (widget->property(kProperty).toBool() == on)
        return;
    widget->setProperty(kProperty, on);
    // Style sheets select on the property: polish again so that it shows at once.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

bool CoFocusMark::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Windows that are not widgets get focus events too, and the casts below need a widget.
        if (watched->isWidgetType()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            const bool byKeys = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                || reason == Qt::ShortcutFocusReason;
            // A window that goes to the back and comes again keeps what it showed.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                _mark(static_cast<QWidget *>(watched), event->type() == QEvent::FocusIn && byKeys);
        }
        break;
    case QEvent::MouseButtonPress:
        // A click on the widget that already has the focus brings no FocusIn, so its mark is taken
        // off here.
        if (QWidget *focus = QApplication::focusWidget(); focus && watched == focus)
            _mark(focus, false);
        break;
    default:
        break;
    }
    return false;
}
