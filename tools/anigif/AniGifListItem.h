#pragma once

#include "IMGGifAnimation.h"

#include <QImage>
#include <QMetaType>
#include <QPainterPath>
#include <QSize>
#include <QString>
#include <QVariantMap>

class QFont;
class QPainter;
class QRect;
class QRectF;

// One frame of the animated GIF list: the picture with its file data, the time it
// is shown and the transition into the next frame. Folder and path are empty for
// the frames of a GIF and for pasted pictures. A frame of a GIF is held as that
// frame of the GIF (gifFrame, composed when it is drawn) until a picture is written
// over it. The static painters draw one output
// frame (a transition step and the caption); they keep no state and are called
// from the preview on the GUI thread and from the save thread alike.
struct AniGifListItem
{
    enum Effect { None = 0, SlideUp = 1, SlideDown = 2, SlideLeft = 3, SlideRight = 4, Fade = 5, Zoom = 6 };

    QString folder;
    QString fileName;
    QString filePath;
    QImage image;
    IMG::GifFrame gifFrame;
    QImage thumbnail;
    QImage editedImage;
    int time = 0;
    int effect = None;

    QSize size() const
    {
        if (!editedImage.isNull())
            return editedImage.size();
        return image.isNull() && !gifFrame.isNull() ? gifFrame.size() : image.size();
    }
    // The source picture: the frame of the GIF when the row holds one.
    QImage sourceImage() const { return image.isNull() && !gifFrame.isNull() ? gifFrame.image() : image; }
    // The picture as shown and saved: the edited one when there is one.
    QImage qImage() const { return editedImage.isNull() ? sourceImage() : editedImage; }
    // -1 (no choice) and None have no transition.
    bool hasEffect() const { return effect != None && effect != -1; }

    // "0.50 s": the seconds with two decimals and the short unit.
    static QString timeToString(int milliseconds);
    // The effect's name; values outside the table read as None.
    static QString effectToString(Effect effect);

    // The caption laid out line by line (empty lines kept), centred (flags bit 4),
    // right-aligned (bit 2) or left-aligned, starting at the ink top; rect receives
    // (0, 0, widest line, ink height).
    static QPainterPath createTextPath(const QString &text, const QFont &font, int flags, QRectF *rect);

    // Paints one frame into rect, any rectangle in the painter's coordinates under
    // whatever transform the painter has; nothing outside rect changes: current
    // carried towards next by effect at factor (0: current only, 1: next only; held
    // to 0..1 for the easing), then the caption of textInfo ("text", "position",
    // "font", "fontScale", "outline"), placed from the rectangle's corner.
    static void drawFrame(QPainter *painter, const QRect &rect, const QImage &current, const QImage &next,
                          Effect effect, float factor, const QVariantMap &textInfo);
    // Covers rect with the picture, centred, the overflow cut away.
    static void drawFrameImage(QPainter *painter, const QRect &rect, const QImage &image);
};

Q_DECLARE_METATYPE(AniGifListItem)
Q_DECLARE_METATYPE(AniGifListItem::Effect)
