// Small helpers shared by the widget tests.
#pragma once

#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWidget>

namespace WidgetTestUtil {

// The first argument of every emission, as T.
template<typename T> QList<T> firstArgs(const QSignalSpy &spy)
{
    QList<T> out;
    for (const auto &args : spy)
        out << args.first().value<T>();
    return out;
}

// The rectangle of pixels more opaque than minAlpha.
inline QRect inkBounds(const QImage &img, int minAlpha = 0)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > minAlpha)
                r |= QRect(x, y, 1, 1);
    return r;
}

// A left-button press, drag step or release at (x, y); y < 0 means mid-height.
inline void sendMouse(QWidget *w, QEvent::Type type, int x, int y = -1)
{
    if (y < 0)
        y = w->height() / 2;
    QMouseEvent e(type, QPointF(x, y), w->mapToGlobal(QPoint(x, y)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace WidgetTestUtil
