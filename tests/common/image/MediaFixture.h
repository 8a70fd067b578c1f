// Fixtures for the system reader, camera raw and video tests, made at test time:
// a tiny DNG written with libtiff, Exif fields set with Exiv2, clips made with the
// ffmpeg tool.
#pragma once

#include <QImage>
#include <QMap>
#include <QSize>
#include <QString>

namespace MediaFixture {

// Left half red, right half blue: a quarter turn moves the red to the top or bottom.
QImage halves(int w, int h);

struct DngOptions
{
    QSize size{64, 48};
    int orientation = 1;
    QString dateTime; // "yyyy:MM:dd HH:mm:ss", written as the TIFF date-time
    // A JPEG stored as the preview in the first directory (the raw data then goes
    // into a sub-directory), of previewSize.
    QByteArray previewJpeg;
    QSize previewSize;
    // With previewJpeg, a second JPEG preview in a sub-directory after the raw data.
    QByteArray secondPreviewJpeg;
    QSize secondPreviewSize;
    // Without a preview, a one-channel reduced image (as a transparency mask is
    // stored) in the first directory and the raw data in a sub-directory.
    bool mask = false;
};

// A Bayer-pattern DNG with 16-bit samples; the left half is bright, the right half
// dark. False when it cannot be written.
bool writeDng(const QString &path, const DngOptions &options = DngOptions());

// Sets Exif fields (Exiv2 keys to values in Exiv2's text form) in an existing file.
bool setExif(const QString &path, const QMap<QString, QString> &fields);
// The Exiv2 text of one Exif field of a file; empty when absent.
QString exifValue(const QString &path, const QString &key);

// Runs the ffmpeg tool with the arguments; false when it is missing or fails.
bool ffmpeg(const QStringList &arguments);
bool hasFfmpeg();

} // namespace MediaFixture
