#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QtGlobal>

// Reads the pictures one file gives to the picture strips of the tool tabs: one
// picture for every format but GIF, and a GIF frame by frame. A GIF from outside
// is bounded while it is split: reading stops after kMaxFrames frames or
// kMaxFrameBytes of decoded frames, keeping the frames read so far.
class PictureFileReader
{
public:
    static constexpr int kMaxFrames = 2000;
    static constexpr qint64 kMaxFrameBytes = qint64(4) << 30;

    // The pictures of the file in order (none when it cannot be read); isGif, when
    // given, says whether the file was split as a GIF.
    static QList<QImage> read(const QString &path, bool *isGif = nullptr);
    // The frames of a GIF, at most maxFrames of them and at most maxBytes in all.
    static QList<QImage> readGifFrames(const QString &path, int maxFrames, qint64 maxBytes);

    // The strip thumbnail of a picture: fitted into 120 x 90 times the largest
    // screen scale factor (at least 1), smoothly.
    static QImage thumbnail(const QImage &image);
    static QImage thumbnail(const QImage &image, qreal scaleFactor);
};
