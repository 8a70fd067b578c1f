// Pictures of the shell's windows for the screenshot tests: taken from the screen
// under an X server, rendered by the window itself on the offscreen platform, and
// kept in the build tree under "artifacts/".
#pragma once

#include "LvTest.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QWindow>

// The window as drawn now.
inline QImage screenPicture(QWidget &window)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return window.windowHandle()->screen()->grabWindow(window.winId()).toImage();
    return window.grab().toImage();
}

// The mean grey level of a picture, 0 to 255.
inline double meanLuminance(const QImage &image)
{
    const QImage small = image.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            sum += qGray(small.pixel(x, y));
    return sum / (small.width() * small.height());
}

// "artifacts/<name>-<platform>-<theme>.png" in the build tree.
inline QString artifact(const QString &name, const QString &theme)
{
    return QStringLiteral("%1/artifacts/%2-%3-%4.png")
        .arg(LvTest::binaryDir(), name, QGuiApplication::platformName(), theme);
}
