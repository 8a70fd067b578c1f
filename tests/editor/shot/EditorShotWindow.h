#pragma once

// The editor tab filling a gallery-styled window on screen, with the stand-in
// landscape of the given size (or a photo of the program's own) loaded, as the
// editor's screenshot programs start.
#include "WidgetGallery.h"

#include "CoWaitingWidget.h"
#include "EditorArea.h"
#include "EditorWidget.h"

#include <QVBoxLayout>

#include <random>

struct EditorShotWindow
{
    QWidget window;
    EditorWidget *tab = nullptr;
    EditorArea *area = nullptr;

    explicit EditorShotWindow(const QSize &photo) : EditorShotWindow(Gallery::landscape(photo)) {}

    // The stand-in landscape, opaque, with Gaussian noise of deviation 22 on every
    // channel (the same noise on every call).
    static QImage noisyLandscape(const QSize &size)
    {
        QImage image = Gallery::landscape(size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        std::mt19937 random(17);
        std::normal_distribution<double> noise(0.0, 22.0);
        for (int y = 0; y < image.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                auto n = [&](int v) { return qBound(0, int(v + noise(random)), 255); };
                row[x] = qRgba(n(qRed(row[x])), n(qGreen(row[x])), n(qBlue(row[x])), 255);
            }
        }
        return image;
    }

    explicit EditorShotWindow(const QImage &photo)
    {
        window.setObjectName(QStringLiteral("gallery"));
        window.setGeometry(20, 20, 1200, 760);
        Gallery::applyStyle(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        tab = new EditorWidget(&window);
        tab->setWaitingWidget(new CoWaitingWidget(&window));
        layout->addWidget(tab);
        window.show();
        Gallery::settle(400);
        area = tab->editorArea();
        area->loadImage(QStringLiteral("/photos"), QStringLiteral("landscape.jpg"),
                        IMG::Image(photo));
        Gallery::settle(400);
    }
};
