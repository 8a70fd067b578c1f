// What the Collage benchmarks share: the bundle's templates, 24 MP photos
// (6000 x 4000), the tab at a given output size with a nine-region template full
// of them, and the mean of a timed loop.
#pragma once

#include "CoResource.h"
#include "CollageGraphicsItem.h"
#include "CollageTemplate.h"
#include "CollageWidget.h"
#include "GraphicsView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace CollageBench {

inline QList<CollageTemplate *> &templates()
{
    static QList<CollageTemplate *> list;
    return list;
}

// The bundle and its templates; false when either is missing.
inline bool loadTemplates()
{
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath()))
        return false;
    templates() = CollageTemplate::load();
    return !templates().isEmpty();
}

inline QList<CollageTemplate *> nines()
{
    QList<CollageTemplate *> list;
    for (CollageTemplate *t : templates())
        if (t->regionCount() == 9)
            list << t;
    return list;
}

inline double meanMs(const QElapsedTimer &timer, benchmark::IterationCount iterations)
{
    return iterations > 0 ? timer.nsecsElapsed() / 1e6 / double(iterations) : -1;
}

// A gradient photo; each k its own picture (k < 0: the one kept for all).
inline QImage photo(int k = -1)
{
    static QImage shared;
    if (k < 0 && !shared.isNull())
        return shared;
    const int v = std::max(0, k);
    QImage image(6000, 4000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 6000, 4000);
    gradient.setColorAt(0, QColor(200 - 15 * v, 90 + 10 * v, 40));
    gradient.setColorAt(1, QColor(30, 80, 170 - 12 * v));
    painter.fillRect(image.rect(), gradient);
    if (k >= 0) {
        painter.setPen(QPen(QColor(240, 240, 240), 30));
        painter.drawEllipse(QPoint(1000 + 400 * k, 2000), 600, 600);
    }
    painter.end();
    if (k < 0)
        shared = image;
    return image;
}

// The tab at side x side with a nine-region template (the first, unless another
// is named) and a photo in every region: one picture for all, or each its own.
struct Tab
{
    CollageWidget tab;

    explicit Tab(int side, bool ownPhotos = false, CollageTemplate *layout = nullptr)
    {
        tab.resize(1400, 900);
        tab.show();
        tab.created();
        tab.graphicsItem()->setTemplateSize(QSize(side, side));
        tab.graphicsItem()->setTemplate(layout ? layout : nines().first(), false);
        for (int r = 0; r < 9; ++r)
            tab.graphicsItem()->loadRegionImage(r, photo(ownPhotos ? r : -1));
        QApplication::processEvents();
        repaint();
    }
    GraphicsView *view() { return tab.graphicsView(); }
    void repaint() { view()->viewport()->repaint(); }
};

} // namespace CollageBench
