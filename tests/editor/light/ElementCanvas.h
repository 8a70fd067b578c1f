#pragma once

// Canvases prepared as the element dispatcher prepares them, pixel sampling
// around a centre, and a paint device that records what a painter draws.

#include "LensflareRenderers.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QVariantMap>
#include <QVector>

#include <cmath>
#include <functional>

namespace ElementCanvas {

using Painter = std::function<void(QPainter &, const QVariantMap &, QSize, const QPointF &)>;

inline void prepare(QPainter &painter)
{
    LensflareEngine::prepareElementPainter(painter);
}

// A draw map from key and value pairs.
inline QVariantMap map(std::initializer_list<std::pair<const char *, QVariant>> keys)
{
    QVariantMap out;
    for (const auto &k : keys)
        out.insert(QString::fromLatin1(k.first), k.second);
    return out;
}

// The element painted on an opaque black canvas of its own size, centred unless
// a centre is given.
inline QImage paint(const Painter &draw, const QVariantMap &map, QSize size, QPointF centre = QPointF(-1, -1))
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    if (centre.x() < 0)
        centre = QPointF(size.width() / 2.0, size.height() / 2.0);
    QPainter painter(&image);
    prepare(painter);
    draw(painter, map, size, centre);
    painter.end();
    return image;
}

// The pixel whose area holds the point at a distance and angle (degrees,
// clockwise on screen) from the centre.
inline QRgb at(const QImage &image, QPointF centre, double distance, double degrees = 0)
{
    const double a = degrees * M_PI / 180.0;
    const int x = int(std::floor(centre.x() + distance * std::cos(a)));
    const int y = int(std::floor(centre.y() + distance * std::sin(a)));
    return image.pixel(x, y);
}

inline int brightness(QRgb p)
{
    return qMax(qRed(p), qMax(qGreen(p), qBlue(p)));
}

// Black up to the rounding of transparent gradient stops under Screen.
inline bool dark(QRgb p)
{
    return brightness(p) <= 3;
}

inline bool allBlack(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (brightness(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// What a painter drew, shape by shape.
struct Recording
{
    QVector<QRectF> ellipses;
    QVector<QPainterPath> paths;
    QVector<QPolygonF> polygons;
    QVector<QLineF> lines;
    QVector<QPen> linePens;       // the pen of each line
    QVector<QBrush> ellipseBrushes; // the brush of each ellipse
};

class RecordingEngine : public QPaintEngine
{
public:
    explicit RecordingEngine(Recording *out) : QPaintEngine(QPaintEngine::AllFeatures), mOut(out) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            mTransform = state.transform();
        if (state.state() & QPaintEngine::DirtyPen)
            mPen = state.pen();
        if (state.state() & QPaintEngine::DirtyBrush)
            mBrush = state.brush();
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawEllipse(const QRectF &r) override
    {
        mOut->ellipses.append(mTransform.mapRect(r));
        mOut->ellipseBrushes.append(mBrush);
    }
    void drawPath(const QPainterPath &path) override { mOut->paths.append(mTransform.map(path)); }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode) override
    {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon.append(points[i]);
        mOut->polygons.append(mTransform.map(polygon));
    }
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            mOut->lines.append(mTransform.map(lines[i]));
            mOut->linePens.append(mPen);
        }
    }

private:
    Recording *mOut;
    QTransform mTransform;
    QPen mPen;
    QBrush mBrush;
};

class RecordingDevice : public QPaintDevice
{
public:
    RecordingDevice(QSize size, Recording *out) : mSize(size), mEngine(out) {}
    QPaintEngine *paintEngine() const override { return &mEngine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return mSize.width();
        case PdmHeight: return mSize.height();
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 1;
        }
    }

private:
    QSize mSize;
    mutable RecordingEngine mEngine;
};

inline Recording record(const Painter &draw, const QVariantMap &map, QSize size)
{
    Recording out;
    RecordingDevice device(size, &out);
    QPainter painter(&device);
    prepare(painter);
    draw(painter, map, size, QPointF(size.width() / 2.0, size.height() / 2.0));
    painter.end();
    return out;
}

} // namespace ElementCanvas
