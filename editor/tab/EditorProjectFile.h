#pragma once

#include "IMGExif.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <QVariant>

class ProjectReader;

// The editor project (".lvqprj"): a project container holding the original
// picture and up to three later states of the history ("0.png", "1.png", ...),
// "image.png" (the picture with its objects, when there are any), "thumbnail.png",
// "meta.jpg" (a 1 x 1 JPEG carrying the metadata), the project map
// "lvqproject.json" {"version": 1, "imageList", "decoration", "object"} and the
// information map "lvqinfo.json" that other readers use.
//
// This is the file's side without the editor: what a container reads as, and the
// pictures made for it. The editing context writes and applies it.
namespace EditorProjectFile {

constexpr int kVersion = 1;
// Thumbnails larger than this many pixels are scaled down to it.
constexpr qint64 kThumbnailPixels = 262144;
// Listed pictures read: the original and the latest three.
constexpr int kMaxStates = 3;

// A container's content as the editor loads it.
struct Content
{
    // The original first, then the later states, oldest first, repeats of the name
    // before dropped. A missing entry is a null image. Premultiplied ARGB32.
    QList<QImage> images;
    // Of the original's entry, from its dots per metre (0, 0 when it has none).
    QPoint dpi;
    // From "meta.jpg"; empty without one.
    IMG::Exif exif;
    // Invalid when absent.
    QVariant decoration;
    QVariant objects;
};

// Reads a loaded container; false (content untouched) when the project map is
// missing or unreadable, of another version, or lists no picture, or when its
// pictures have more pixels together than a document may (the reader's lastError()
// says so). Of a longer
// list only the first name and the last kMaxStates others are read, so that a
// crafted list cannot make the editor hold any number of pictures.
bool read(ProjectReader &reader, Content &content);
// The names of the list that read() loads, in order.
QStringList namesToLoad(const QStringList &imageList);

// Dots per metre of a dpi value (truncated), and back (rounded).
int dotsPerMeter(int dpi);
int dpiOfDotsPerMeter(int dotsPerMeter);
// The picture itself up to kThumbnailPixels, else scaled by sqrt(kThumbnailPixels
// / pixels) on each side, smoothly.
QImage thumbnail(const QImage &picture);
// A 1 x 1 JPEG with the metadata, less the pixel dimension tags.
QByteArray metaJpeg(const IMG::Exif &exif);
// A picture sharing image's pixels (which it never writes) with these dots per
// metre: setting them on a shared picture would copy its pixels.
QImage withDotsPerMeter(const QImage &image, int dotsPerMeterX, int dotsPerMeterY);

} // namespace EditorProjectFile
