// What the gradient test tables share: stops written as text.
#pragma once

#include "GradientEngine.h"

#include <QStringList>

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

} // namespace GradientFixture
