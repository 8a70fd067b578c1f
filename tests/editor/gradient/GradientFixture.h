// What the gradient test tables share: stops written as text, and widgets driven
// with the mouse.
#pragma once

#include "GradientEngine.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QWidget>

namespace GradientFixture {

// "r,g,b,a", or "invalid".
inline QString rgbaText(const QColor &c)
{
    if (!c.isValid())
        return QStringLiteral("invalid");
    return QStringLiteral("%1,%2,%3,%4").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// A gradient from "pos r,g,b,a; pos r,g,b,a".
inline QGradient gradientOf(const QString &text)
{
    QGradient gradient = GradientEngine::stopsOnly();
    for (const QString &stop : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = stop.simplified().split(QLatin1Char(' '));
        const QStringList c = parts.at(1).split(QLatin1Char(','));
        gradient.setColorAt(parts.at(0).toDouble(),
                            QColor(c.at(0).toInt(), c.at(1).toInt(), c.at(2).toInt(), c.at(3).toInt()));
    }
    return gradient;
}

// The stops in the same form.
inline QString textOf(const QGradientStops &stops)
{
    QStringList parts;
    for (const QGradientStop &s : stops)
        parts << QStringLiteral("%1 %2").arg(s.first).arg(rgbaText(s.second));
    return parts.join(QStringLiteral("; "));
}

// A gradient's stops in that form.
inline QString gradientText(const QGradient &gradient)
{
    return textOf(gradient.stops());
}

// A stop list from "loc[/midpoint] r,g,b,a; ...".
inline vSliderHandle stopsOf(const QString &text)
{
    vSliderHandle stops;
    for (const QString &stop : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = stop.simplified().split(QLatin1Char(' '));
        const QStringList where = parts.at(0).split(QLatin1Char('/'));
        const QStringList c = parts.at(1).split(QLatin1Char(','));
        GradientEngine::pvtSliderHandle h;
        h.location = where.at(0).toFloat();
        h.midpoint = where.size() > 1 ? where.at(1).toInt() : 0;
        h.color = QColor(c.at(0).toInt(), c.at(1).toInt(), c.at(2).toInt(), c.at(3).toInt());
        stops.append(h);
    }
    return stops;
}

// The stops in that form, midpoints always written.
inline QString textOf(const vSliderHandle &stops)
{
    QStringList parts;
    for (const GradientEngine::pvtSliderHandle &h : stops)
        parts << QStringLiteral("%1/%2 %3").arg(double(h.location)).arg(h.midpoint).arg(rgbaText(h.color));
    return parts.join(QStringLiteral("; "));
}

// A mouse event at a point of the widget, as the window system delivers it: a press,
// a move (with the left button held while dragging, none while hovering), a release
// or the second press of a double-click.
inline void sendMouseAt(QWidget *w, QEvent::Type type, const QPoint &at, bool held = true)
{
    Qt::MouseButtons buttons = Qt::LeftButton;
    if (type == QEvent::MouseButtonRelease || (type == QEvent::MouseMove && !held))
        buttons = Qt::NoButton;
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Runs gestures written as "p x,y" (press), "m x,y" (drag step), "h x,y" (hover),
// "r x,y" (release), "d x,y" (double-click press), separated by spaces.
inline void drive(QWidget *w, const QString &gestures)
{
    for (const QString &g : gestures.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList xy = g.mid(1).split(QLatin1Char(','));
        const QPoint at(xy.at(0).toInt(), xy.at(1).toInt());
        switch (g.at(0).toLatin1()) {
        case 'p': sendMouseAt(w, QEvent::MouseButtonPress, at); break;
        case 'm': sendMouseAt(w, QEvent::MouseMove, at); break;
        case 'h': sendMouseAt(w, QEvent::MouseMove, at, false); break;
        case 'r': sendMouseAt(w, QEvent::MouseButtonRelease, at); break;
        case 'd': sendMouseAt(w, QEvent::MouseButtonDblClick, at); break;
        default: Q_ASSERT(false);
        }
    }
}

} // namespace GradientFixture
