/*
 * Hosts a widget in a graphics scene so that it can be drawn with an opacity of its own. The proxy
 * made by the scene carries the opacity, while size hints come from the hosted widget and resizes
 * are passed down to it.
 */
#include "TransparentWidget.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QResizeEvent>

TransparentWidget::TransparentWidget(QWidget *widget, QWidget *parent) : QGraphicsView(parent), mWidget(widget)
{
    auto *scene = new QGraphicsScene(this);
    // The widget must have no parent of its own here; the proxy takes ownership, so it is deleted
    // along with the scene.
    mProxy = scene->addWidget(widget);
    setStyleSheet(QStringLiteral("background-color: transparent;"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->installEventFilter(this);
    setScene(scene);
}

double TransparentWidget::opacity() const
{
    return mProxy ? mProxy->opacity() : 1.0;
}

void TransparentWidget::setOpacity(double opacity)
{
    if (mProxy)
        mProxy->setOpacity(opacity);
}

QSize TransparentWidget::sizeHint() const
{
    return mWidget ? mWidget->sizeHint() : QGraphicsView::sizeHint();
}

QSize TransparentWidget::minimumSizeHint() const
{
    return mWidget ? mWidget->minimumSizeHint() : QGraphicsView::minimumSizeHint();
}

void TransparentWidget::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    const QSize size = event->size();
    // Scene and widget both follow the view: at 300x200 the scene rectangle is 0, 0, 300, 200, so
    // the widget fills the view without any scroll offset.
    if (scene())
        scene()->setSceneRect(0, 0, size.width(), size.height());
    if (mWidget)
        mWidget->resize(size);
}

bool TransparentWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel is not the hosted widget's to keep: it goes on to the parent.
    if (watched == viewport() && event->type() == QEvent::Wheel)
        event->ignore();
    return QGraphicsView::eventFilter(watched, event);
}
