// Stand-ins for the decoration area's shadow generator and frame engine, and small
// image helpers shared by the canvas tests.
#pragma once

#include "EditorDecorationRegistry.h"
#include "EditorImageItem.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include "LvTest.h"

namespace CanvasDoubles {

// Records what it was asked; a synchronous shadow is the rectangle filled with the
// colour, so that a test can tell where and whether it was drawn. An asynchronous
// request is answered only when the test calls deliver().
class ShadowGenerator : public EditorShadowGenerator
{
public:
    struct Call {
        QRectF rect;
        int radius = 0;
        QColor color;
        QSize imageSize;
    };

    explicit ShadowGenerator(QObject *parent)
        : EditorShadowGenerator(parent)
    {
        all().append(this);
    }
    ~ShadowGenerator() override { all().removeAll(this); }

    void request(const QRectF &rect, int radius, const QColor &color, const QImage &image, const QPainterPath &,
                 const QPainterPath &, const QBrush &) override
    {
        requests.append({rect, radius, color, image.size()});
    }
    QImage makeShadowImage(const QRectF &rect, int radius, const QColor &color, const QImage &image,
                           const QPainterPath &, const QPainterPath &, const QBrush &) override
    {
        immediate.append({rect, radius, color, image.size()});
        return shadowOf(rect, color, image);
    }
    // Answers the last request as the real generator would.
    void deliver()
    {
        QVERIFY(!requests.isEmpty());
        const Call &c = requests.last();
        Q_EMIT generated(shadowOf(c.rect, c.color, QImage(c.imageSize, QImage::Format_ARGB32)));
    }

    static QImage shadowOf(const QRectF &rect, const QColor &color, const QImage &image)
    {
        if (image.isNull())
            return QImage();
        QImage out(rect.toAlignedRect().size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(color);
        return out;
    }

    static QList<ShadowGenerator *> &all()
    {
        static QList<ShadowGenerator *> list;
        return list;
    }
    static ShadowGenerator *of(EditorImageItem *item) { return item->findChild<ShadowGenerator *>(); }

    QList<Call> requests;
    QList<Call> immediate;
};

// Knows two templates: "below.frt" (z-order 0) and "above.frt" (z-order 1). The
// frame lies 4 units outside the picture, a blue ring 6 units wide; the crop keeps
// the picture 3 units in from its edges.
class FrameEngine : public EditorFrameRenderer
{
public:
    QImage image(const QString &file, const QRectF &imageRect, bool render, QVariantMap &data) override
    {
        ++calls;
        if (file != QLatin1String("below.frt") && file != QLatin1String("above.frt")) {
            unknownFrame(data);
            return QImage();
        }
        const QRectF frame = imageRect.adjusted(-4, -4, 4, 4);
        data.insert(QStringLiteral("frameRect"), frame);
        data.insert(QStringLiteral("cropRect"), imageRect.adjusted(3, 3, -3, -3));
        data.insert(QStringLiteral("zOrder"), file == QLatin1String("below.frt") ? 0 : 1);
        data.insert(QStringLiteral("backgroundFile"), backgroundFile);
        if (!render)
            return QImage();
        QImage ring(frame.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        ring.fill(Qt::transparent);
        QPainter p(&ring);
        p.fillRect(ring.rect(), Qt::blue);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(ring.rect().adjusted(6, 6, -6, -6), Qt::transparent);
        return ring;
    }

    int calls = 0;
    QString backgroundFile;
};

// Registers the doubles for the life of the object.
struct Registered {
    FrameEngine engine;
    explicit Registered(bool shadows = true, bool frames = true)
    {
        if (shadows)
            EditorDecorationRegistry::setShadowGeneratorFactory(
                [](QObject *parent) -> EditorShadowGenerator * { return new ShadowGenerator(parent); });
        if (frames)
            EditorDecorationRegistry::setFrameEngine(&engine);
    }
    ~Registered()
    {
        EditorDecorationRegistry::setShadowGeneratorFactory(nullptr);
        EditorDecorationRegistry::setFrameEngine(nullptr);
    }
};

inline QImage solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Colours compared channel by channel within a tolerance.
inline bool near(QRgb a, QColor b, int tolerance = 3)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
           && qAbs(qBlue(a) - b.blue()) <= tolerance && qAbs(qAlpha(a) - b.alpha()) <= tolerance;
}

inline QString describe(QRgb c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

// The pixel of a render at an item point, the render covering the item's bounds.
inline QRgb at(const QImage &render, const EditorImageItem &item, QPointF itemPoint)
{
    const QPoint origin = item.boundingRect().toAlignedRect().topLeft();
    const QPointF p = itemPoint - QPointF(origin);
    return render.pixel(qFloor(p.x()), qFloor(p.y()));
}

} // namespace CanvasDoubles

#define LV_COMPARE_COLOR(actual, expected)                                                                         \
    QVERIFY2(CanvasDoubles::near((actual), (expected)),                                                            \
             qPrintable(CanvasDoubles::describe(actual) + " != " + CanvasDoubles::describe((expected).rgba())))
