/*
 * Paints the text shortened when it is wider than the label and remembers the full text, which
 * event() can then show as a tool tip.
 */
#include "CoElidedLabel.h"

#include "CoTipPlacement.h"

#include <QEvent>
#include <QPainter>

CoElidedLabel::CoElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CoElidedLabel::setTextElideMode(Qt::TextElideMode mode)
{
    mElideMode = mode;
    updateGeometry();
}

QSize CoElidedLabel::minimumSizeHint() const
{
    QSize hint = QLabel::minimumSizeHint();
    // A minimum width of 0 lets a layout make the label narrower than its text.
    if (mElideMode != Qt::ElideNone)
        hint.setWidth(0);
    return hint;
}

void CoElidedLabel::paintEvent(QPaintEvent *event)
{
    const QFontMetrics fm = fontMetrics();
    const QRect area = contentsRect();
    if (fm.horizontalAdvance(text()) > area.width()) {
        QPainter painter(this);
        painter.drawText(area, int(alignment()), fm.elidedText(text(), mElideMode, area.width()));
        mShortened = text();
    } else {
        QLabel::paintEvent(event);
        mShortened.clear();
    }
}

bool CoElidedLabel::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QLabel::event(event);
    QString tip = toolTip();
    // An explicit tool tip wins; the remembered text is empty if the last paint had room for
    // everything.
    if (tip.isEmpty() && mToolTipWhenElided)
        tip = mShortened;
    if (tip.isEmpty()) {
        event->ignore();
        return true;
    }
    CoTipPlacement::showAbove(this, tip);
    event->accept();
    return true;
}
