// Fixtures of the upload tests and benchmarks.
#pragma once

#include <QByteArray>

namespace ShareFixture {

// jpeg with an Exif block naming the camera "LvCam" written after its SOI marker,
// as a camera's file has one.
inline QByteArray withExif(const QByteArray &jpeg)
{
    const QByteArray tiff = QByteArray("II*\0\x08\0\0\0", 8) + QByteArray("\x01\0", 2) +
                            QByteArray("\x0f\x01\x02\0\x06\0\0\0\x1a\0\0\0", 12) + QByteArray(4, 0) +
                            QByteArray("LvCam\0", 6);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xff);
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

} // namespace ShareFixture
