// Helpers of the JPEG quality and preview tests: pictures whose JPEG size depends on
// the quality, the size our writer gives them, and a record of the encodes that
// can hold the encoding thread at chosen qualities.
#pragma once

#include "IMGImage.h"
#include "JpegQualityFrame.h"

#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSet>

namespace JpegTest {

// Gradients with noise: every quality gives another size.
inline QImage noisyImage(int width, int height, quint32 seed = 7)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(rng.bounded(40));
            line[x] = qRgb((x + n) & 255, (y * 2 + n) & 255, (x + y + n) & 255);
        }
    }
    return image;
}

// The file our writer makes of the picture at a quality.
inline QByteArray written(const QImage &image, const char *format, int quality)
{
    IMG::Image value;
    value.setQImage(image);
    QByteArray bytes;
    if (!value.writeMem(bytes, QString::fromLatin1(format), quality))
        qFatal("cannot encode the picture");
    return bytes;
}

// Installed as the encode hook for the life of the object.
class EncodeLog
{
public:
    EncodeLog()
    {
        JpegQualityFrame::setEncodeHookForTesting([this](const QString &format, int quality) {
            bool hold;
            {
                const QMutexLocker lock(&mMutex);
                mCalls.append(qMakePair(format, quality));
                hold = format == QLatin1String("jpeg") ? mHeldJpeg.contains(quality) : mHoldPng;
            }
            if (hold) {
                entered.release();
                gate.acquire();
            }
        });
    }
    ~EncodeLog()
    {
        JpegQualityFrame::setEncodeHookForTesting(nullptr);
        gate.release(1000);
    }

    // Encodes at this JPEG quality (or of the PNG) wait for the gate.
    void holdJpeg(int quality)
    {
        const QMutexLocker lock(&mMutex);
        mHeldJpeg.insert(quality);
    }
    void holdPng()
    {
        const QMutexLocker lock(&mMutex);
        mHoldPng = true;
    }
    void releaseAll()
    {
        {
            const QMutexLocker lock(&mMutex);
            mHeldJpeg.clear();
            mHoldPng = false;
        }
        gate.release(1000);
    }

    int count(const char *format, int quality)
    {
        const QMutexLocker lock(&mMutex);
        return int(mCalls.count(qMakePair(QString::fromLatin1(format), quality)));
    }
    QList<int> jpegQualities()
    {
        const QMutexLocker lock(&mMutex);
        QList<int> out;
        for (const auto &call : qAsConst(mCalls))
            if (call.first == QLatin1String("jpeg"))
                out << call.second;
        return out;
    }

    QSemaphore entered;
    QSemaphore gate;

private:
    QMutex mMutex;
    QList<QPair<QString, int>> mCalls;
    QSet<int> mHeldJpeg;
    bool mHoldPng = false;
};

} // namespace JpegTest
