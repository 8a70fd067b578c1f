#pragma once

#include <QEventLoop>
#include <QImage>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

class EditorObjectItem;
class QPainter;

// What the objects that render asynchronously (filter and smart objects) share:
// the latest rendering with its smoothly reduced copy, painted into the object's
// rectangle on whole scene pixels; the drop-shadow geometry measured on the
// object's rectangle; the drop-shadow numbers of a state map held to the ranges of
// the parameter frame; and the bounded wait of sync(). GUI thread.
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
    void paint(QPainter *painter, const EditorObjectItem *item, const QRectF &rect);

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

    // Runs a local event loop until sender emits signal or the timeout passes;
    // false on the timeout.
    template <typename Sender, typename Signal>
    static bool waitFor(const Sender *sender, Signal signal, int timeoutMs = kSyncTimeoutMs)
    {
        QEventLoop loop;
        bool arrived = false;
        QObject::connect(sender, signal, &loop, [&loop, &arrived] {
            arrived = true;
            loop.quit();
        });
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        return arrived;
    }

private:
    QImage mImage;
    QImage mScaledImage;
    double mCachedScaleX = 0;
    double mCachedScaleY = 0;
};
