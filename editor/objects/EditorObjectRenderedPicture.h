#pragma once

#include <QEventLoop>
#include <QImage>
#include <QObject>
#include <QTimer>
#include <QTransform>
#include <QVariantMap>

class EditorObjectItem;
class QPainter;

// What the objects that render asynchronously (filter and smart objects) share:
// the latest rendering with its smoothly reduced copy, painted into the object's
// rectangle on whole scene pixels and mirrored by the object's flip; the
// drop-shadow geometry measured on the object's rectangle; the drop-shadow numbers
// of a state map held to the ranges of the parameter frame; and the bounded wait of
// sync(). GUI thread.
class EditorObjectRenderedPicture
{
public:
    // sync() gives up on a rendering after this long and keeps the last one.
    static constexpr int kSyncTimeoutMs = 10000;

    const QImage &image() const { return mImage; }
    // A new rendering; the reduced copy is made again when next needed.
    void setImage(const QImage &image);
    // Forgets the reduced copy (the base picture changed).
    void dropScaledCopy();
    // The reduced copy made for the last paint (null when none was needed).
    const QImage &scaledImage() const { return mScaledImage; }

    // Paints the rendering into rect (the item's normalised rectangle), through the
    // item's perspective when it has one. A rendering larger than the rectangle (the
    // object was made smaller and the new one has not arrived) is drawn from a
    // smooth reduced copy made once per pair of factors; a smaller one is stretched.
    // flip (one of the four mirrorings about the centre) mirrors the picture inside
    // the rectangle.
    void paint(QPainter *painter, const EditorObjectItem *item, const QRectF &rect,
        const QTransform &flip = QTransform());

    // The drop shadow of an object from its angle (degrees), length and radius
    // (percent of the shorter side of its rectangle): the offset turns against the
    // object's rotation so that it keeps its direction on screen, and follows a
    // mirrored rectangle.
    static void applyDropShadow(EditorObjectItem *item, int angle, int length, int radius);

    struct DropShadow {
        int angle = 45;
        int length = 15;
        int radius = 0;
        QRgb color = 0xFF000000;
    };
    // The four "dropShadow*" values of a state map, missing ones at their defaults,
    // the numbers held to 0 … 360, 1 … 100 and 0 … 100.
    static DropShadow readDropShadow(const QVariantMap &map);
    static void writeDropShadow(QVariantMap &map, const DropShadow &shadow);

    // What sync() of an object does with its engine: calls request (which asks the
    // engine to render now) and runs a local event loop until the engine's
    // imageUpdated answers it (a render already under way answers for an older
    // request first and is passed over) or timeoutMs pass. On the timeout the
    // object keeps its last picture; the wait is logged under tag and false is
    // returned, so that a render that never answers cannot freeze the caller.
    template <typename Engine, typename Request>
    static bool waitForRendering(
        const Engine *engine, Request request, const QString &tag, int timeoutMs = kSyncTimeoutMs)
    {
        int earlier = engine->isRendering() ? 1 : 0;
        QEventLoop loop;
        bool arrived = false;
        const QMetaObject::Connection answer
            = QObject::connect(engine, &Engine::imageUpdated, &loop, [&loop, &arrived, &earlier] {
                  if (earlier-- > 0)
                      return;
                  arrived = true;
                  loop.quit();
              });
        request();
        if (!arrived) {
            QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        QObject::disconnect(answer);
        if (!arrived)
            logSyncTimeout(tag, timeoutMs);
        return arrived;
    }

private:
    static void logSyncTimeout(const QString &tag, int timeoutMs);

    QImage mImage;
    QImage mScaledImage;
    double mCachedScaleX = 0;
    double mCachedScaleY = 0;
};
