#pragma once

#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>

#include <memory>

struct AVFrame;

// One decoded picture of a clip, shared by value. It holds either the converted
// picture (the raster output's 32-bit BGRA) or the 8-bit 4:2:0 planes of the
// decoder (the OpenGL output converts them itself). The picture is as stored: the
// clip's turn is given beside it, for the output to apply.
class MediaFrame
{
public:
    enum ColorMatrix { BT601 = 0, BT709 = 1 };

    MediaFrame() = default;
    // Takes a reference of the frame's planes, which must be 8-bit 4:2:0.
    static MediaFrame fromPlanes(const AVFrame *frame, qint64 pts, int rotation, ColorMatrix matrix, bool fullRange);
    static MediaFrame fromImage(const QImage &image, qint64 pts, int rotation);

    bool isNull() const { return !mData; }
    bool isPlanar() const;
    // Presentation time in milliseconds from the start of the clip.
    qint64 pts() const { return mPts; }
    // Stored size, before the turn.
    QSize size() const { return mSize; }
    // Clockwise turn of the clip's display matrix: 0, 90, 180 or 270.
    int rotation() const { return mRotation; }
    ColorMatrix colorMatrix() const { return mMatrix; }
    bool fullRange() const { return mFullRange; }

    // Planar frames: plane 0 is luma, 1 and 2 the half-size chroma planes.
    const uchar *plane(int index) const;
    int stride(int index) const;
    // Converted frames: the picture as given.
    QImage image() const;

    // The picture in 32-bit RGB, as stored (not turned); null for a null frame.
    QImage toImage() const;
    // The same, turned as the clip is displayed.
    QImage toDisplayImage() const;

private:
    struct Data;
    std::shared_ptr<const Data> mData;
    qint64 mPts = 0;
    QSize mSize;
    int mRotation = 0;
    ColorMatrix mMatrix = BT601;
    bool mFullRange = false;
};

Q_DECLARE_METATYPE(MediaFrame)

// What a player knows of its clip, taken when it opens.
struct MediaStatistics
{
    struct AudioPart
    {
        bool available = false;
        QString codec;
        int sampleRate = 0;
        int channels = 0;
    };
    struct VideoPart
    {
        bool available = false;
        QString codec;
        double frameRate = 0;
        qint64 frameCount = 0;
        qint64 totalTime = 0; // milliseconds
        int width = 0;
        int height = 0;
        int rotation = 0;              // clockwise degrees, quarter turns only
        double displayAspectRatio = 0; // 0 when unknown
    };

    QString url;
    qint64 duration = 0; // milliseconds
    AudioPart audio;
    VideoPart video;
};

Q_DECLARE_METATYPE(MediaStatistics)
