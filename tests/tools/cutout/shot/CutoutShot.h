// The Cutout tab's screenshots: the main window on the tab with a stand-in photo.
#pragma once

#include "WidgetGallery.h"

#include "CoConfig.h"
#include "CutoutWidget.h"
#include "MainWindow.h"

#include <QImage>
#include <QMimeData>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cstdio>
#include <memory>

namespace CutoutShot {

// An orange ball with a highlight over a pale blue background that darkens a
// little towards the bottom.
inline QImage ballPhoto(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(206, 228, 246));
    sky.setColorAt(1, QColor(188, 214, 236));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size.width() * 0.55, size.height() * 0.52);
    const double radius = size.height() * 0.32;
    QRadialGradient ball(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.4);
    ball.setColorAt(0, QColor(255, 214, 120));
    ball.setColorAt(0.5, QColor(240, 130, 30));
    ball.setColorAt(1, QColor(150, 60, 10));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ball);
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(QColor(60, 110, 40));
    painter.drawRect(QRectF(size.width() * 0.15, size.height() * 0.72, size.width() * 0.18, size.height() * 0.12));
    return image;
}

// The main window in the theme, shown on the Cutout tab with the ball photo
// (1200 x 800) loaded; tab is null, with a message naming program, when the
// window shows no Cutout tab.
struct CutoutShotWindow
{
    std::unique_ptr<MainWindow> window;
    CutoutWidget *tab = nullptr;

    CutoutShotWindow(const QString &theme, const char *program)
    {
        CoConfig::setValue(QStringLiteral("System/Theme"), theme);
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("cutout"));
        CoConfig::setValue(QStringLiteral("MainWindow/Geometry"), QByteArray());
        CoConfig::deleteCategory(QStringLiteral("Cutout"));
        window = std::make_unique<MainWindow>(false);
        window->resize(1500, 950);
        window->show();
        Gallery::settle(500);
        window->showTab(QStringLiteral("cutout"));
        auto *shown = qobject_cast<CutoutWidget *>(window->tabs().value(QStringLiteral("cutout")));
        if (!shown || window->currentTab() != QLatin1String("cutout") || !shown->isVisible()) {
            std::fprintf(stderr, "%s: the main window shows no cutout tab\n", program);
            return;
        }
        tab = shown;
        QMimeData data;
        data.setImageData(ballPhoto(QSize(1200, 800)));
        tab->processMimeData(data);
        Gallery::settle(300);
    }
};

} // namespace CutoutShot
