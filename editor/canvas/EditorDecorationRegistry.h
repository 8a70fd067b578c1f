#pragma once

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QVariantMap>

#include <functional>

class QBrush;
class QColor;
class QPainterPath;

// Makes the soft drop shadow of a decorated picture: the silhouette of the image
// (cut to the clip path, together with the stroke path filled with the stroke
// brush) drawn centred in an image of rect's size, blurred by radius and tinted
// with color. The decoration area supplies the implementation.
class EditorShadowGenerator : public QObject
{
    Q_OBJECT

public:
    explicit EditorShadowGenerator(QObject *parent = nullptr);
    ~EditorShadowGenerator() override;

    // Off the calling thread; the result arrives through generated() on the thread
    // that created the generator. A request made while one runs replaces the waiting
    // one, and only the result of a request nobody overtook is delivered.
    virtual void request(const QRectF &rect, int radius, const QColor &color, const QImage &image,
                         const QPainterPath &clipPath, const QPainterPath &strokePath, const QBrush &strokeBrush) = 0;
    // The same on the calling thread; a null image gives a null result.
    virtual QImage makeShadowImage(const QRectF &rect, int radius, const QColor &color, const QImage &image,
                                   const QPainterPath &clipPath, const QPainterPath &strokePath,
                                   const QBrush &strokeBrush) = 0;

Q_SIGNALS:
    void generated(QImage image);
};

// Renders frame templates around a picture. Thread-safe: one object serves the GUI
// thread and the frame list's worker threads.
class EditorFrameRenderer
{
public:
    virtual ~EditorFrameRenderer();

    // The frame image of template file for a picture occupying imageRect (item
    // coordinates), and in data "frameRect" (QRectF, where the image goes),
    // "cropRect" (QRectF, the picture's clip under the frame), "zOrder" (int, > 0:
    // the frame lies above the picture) and "backgroundFile" (empty, "fill" or
    // "file://" and an SVG path). With render false only data is filled. A template
    // it does not know gives a null image and unknownFrame() data.
    virtual QImage image(const QString &file, const QRectF &imageRect, bool render, QVariantMap &data) = 0;

    // The data of a template nobody knows: empty rectangles, z-order 1, no background.
    static void unknownFrame(QVariantMap &data);
};

// Where the canvas finds the shadow generator and the frame engine of the
// decoration area, which registers them at start-up. Without them, shadows stay
// pending and are never drawn, and every frame template is unknown. GUI thread.
class EditorDecorationRegistry
{
public:
    using ShadowGeneratorFactory = std::function<EditorShadowGenerator *(QObject *parent)>;

    // A null factory removes the current one.
    static void setShadowGeneratorFactory(ShadowGeneratorFactory factory);
    // A new generator owned by parent, or null when none is registered.
    static EditorShadowGenerator *createShadowGenerator(QObject *parent);

    // Not owned; it must outlive every item. Null removes it.
    static void setFrameEngine(EditorFrameRenderer *engine);
    static EditorFrameRenderer *frameEngine();
    // The engine's answer, or the unknown template's without an engine.
    static QImage frameImage(const QString &file, const QRectF &imageRect, bool render, QVariantMap &data);
};
