#pragma once

#include "IMGGifAnimation.h"
#include "IMGImage.h"
#include "IMGLoadReport.h"

#include <QImage>
#include <QMetaType>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>

// Reads the pictures one file gives to the picture strips of the tool tabs: one
// picture for every format but GIF, and a GIF frame by frame. A GIF from outside
// is bounded while it is split: reading stops after kMaxFrames frames or
// frameBudget() bytes of decoded frames, keeping the frames read so far. A still
// far larger than its file is kept no larger than a GIF's screen (readStill).
class QIODevice;

class PictureFileReader
{
public:
    static constexpr int kMaxFrames = 2000;
    static constexpr qint64 kMaxFrameBytes = qint64(4) << 30;
    // The most bytes of decoded frames one GIF split up front may take: kMaxFrameBytes,
    // and at most a quarter of the machine's physical memory.
    static qint64 frameBudget();

    // The pictures of the file in order (none when it cannot be read); isGif, when
    // given, says whether the file was split as a GIF; report, when given, takes a
    // file that gave nothing or decoded damaged, and a GIF whose frames were cut.
    static QList<QImage> read(const QString &path, bool *isGif = nullptr, IMG::LoadReport *report = nullptr);
    // The frames of a GIF, at most maxFrames of them and at most maxBytes in all.
    static QList<QImage> readGifFrames(const QString &path, int maxFrames, qint64 maxBytes);

    // Whether a file is split as a GIF: a "gif" name that is not a camera RAW file.
    static bool isGifPath(const QString &path);

    // The size to which shown holds a picture of a size, for a tab that keeps its
    // pictures smaller than their files give them.
    using ShownSize = QSize (*)(const QSize &screen);

    // A still far larger than its file: more pixels than an animation's screen is
    // composed at (IMG::GifAnimation::kMaxCanvasPixels) and than kPixelsPerFileByte for
    // each byte of its file, as only a blank or made-up picture packs them.
    static constexpr qint64 kPixelsPerFileByte = 64;
    static bool isFarLargerThanItsFile(const QSize &size, qint64 fileBytes);
    // One still for a strip's row, read reduced while it decodes where less than the
    // file's picture is kept: to what shown, when given, holds its size to, and a
    // picture far larger than its file held as an animation's screen is (fitted into
    // kMaxCanvasPixels), which report, when given, is told of; report also takes a
    // file that gave nothing or decoded damaged. A picture above the image layer's
    // pixel bound is read at full size, and so refused. One kept smaller than its
    // file's is a preview, read within the budget of all of them
    // (IMG::DecodeBudget::previews()), and refused where no decode of it fits.
    static IMG::Image readStill(const QString &path, IMG::LoadReport *report = nullptr, ShownSize shown = nullptr);

    // The frames of a GIF with the delay the reader gives after each (ms) and the
    // number of frames it announced. Each frame passes through filter, when given,
    // before the next is read; the byte budget counts the frames as kept.
    struct GifFrames
    {
        QList<QImage> frames;
        QList<int> delays;
        int announced = 0;
        // The frames after the last one kept that were not read because a bound
        // (frames, bytes or a frame's pixels) stopped the reading.
        int leftOut = 0;
        // The file's data gives out inside the frames read: they show what it has.
        bool damaged = false;
    };
    using FrameFilter = std::function<QImage(const QImage &)>;
    // The frames as the frames store composes them (IMG::GifAnimation: a screen above
    // its budget fitted into it), with the delays stored in the file. A screen larger
    // than maxFramePixels (when above 0) is not composed at all. A file of another
    // kind under a GIF name gives the one picture its reader makes.
    static GifFrames readGif(const QString &path, int maxFrames, qint64 maxBytes,
                             const FrameFilter &filter = FrameFilter(), qint64 maxFramePixels = 0);
    // Tells report of what readGif gave: nothing (refused, damaged where the data gave
    // out), frames left out, frames that are damaged.
    static void reportGif(const QString &path, const GifFrames &frames, IMG::LoadReport *report);

    // The delay (ms) of each image of a GIF in order, at most maxFrames, from its
    // graphic control blocks (0 for an image without one), without decoding any;
    // the walk stops at the trailer or the first block that does not parse.
    static QList<int> gifDelays(QIODevice *device, int maxFrames);

    // A GIF as an animation whose frames are composed when asked for (at most
    // maxFrames of them; a screen above maxScreenPixels, when above 0, is refused);
    // null when it does not open as one. Its frames are given at the size shown
    // gives the screen (the screen itself without it), held to the pixels of the
    // screens an animation composes (IMG::GifAnimation::fitted). report, when given,
    // takes a GIF given smaller than shown asks, one of more frames than were opened
    // and one whose frames are damaged.
    static IMG::GifAnimation openGif(const QString &path, IMG::LoadReport *report = nullptr,
                                     int maxFrames = kMaxFrames, qint64 maxScreenPixels = 0,
                                     ShownSize shown = nullptr);

    // The pictures of one file for a strip: a GIF as its animation when it opens as
    // one (no pictures or thumbnails: the frames are made when shown), else as read()
    // gives them, with their strip thumbnails at scaleFactor.
    struct FilePictures
    {
        QList<QImage> pictures;
        QList<QImage> thumbnails;
        bool gif = false;
        IMG::GifAnimation animation;
        // The frames of a GIF read up front: the delay the file stores after each, and
        // the images it announced.
        QList<int> delays;
        int announced = 0;
        // The file's problem, if any.
        IMG::LoadReport report;
    };
    static FilePictures readFile(const QString &path, qreal scaleFactor);
    // read (readFile unless given) for each file of paths in order, the files read
    // side by side.
    using Read = std::function<FilePictures(const QString &path, qreal scaleFactor)>;
    static QList<FilePictures> readAll(const QList<QString> &paths, qreal scaleFactor, const Read &read = Read());

    // The strip thumbnail of a picture: fitted into 120 x 90 times the largest
    // screen scale factor (at least 1), smoothly.
    static QImage thumbnail(const QImage &image);
    static QImage thumbnail(const QImage &image, qreal scaleFactor);
    // The same of a frame of a GIF, composed at the thumbnail's size.
    static QImage thumbnail(const IMG::GifFrame &frame);
};

Q_DECLARE_METATYPE(PictureFileReader::FilePictures)
