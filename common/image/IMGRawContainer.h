#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

class QIODevice;

namespace IMG {

// The container of a camera raw file, walked before the raw developer is given the
// file: the developer's own walks of some containers never end on a file cut short
// or a size that points past the end.
class RawContainer
{
public:
    // Whether the structure the developer walks first lies within the data: every
    // box of an ISO media file (Canon CR3) that the developer reads the children of
    // (the movie box and its tracks down to the raw sample descriptions, the maker's
    // box) with its children inside it, 64-bit sizes included, and no deeper than a
    // camera nests them; a Phase One file's directory, holding entries, its entries
    // and the blocks they point at inside the file, and the directory of its
    // calibration block (of the file's start without one) inside the file. Content
    // of any other kind passes. The device must be open and random-access; its
    // position is left anywhere.
    static bool isSound(QIODevice *device);
    static bool isSoundFile(const QString &path);
    static bool isSoundData(const QByteArray &bytes);

    // What the boxes of a Canon CR3 tell without the raw developer: the largest stored
    // JPEG preview (the THMB box of the maker's box, the PRVW box of the preview box;
    // empty when there is none), the picture's upright size from the maker's first
    // TIFF directory (CMT1: image width and length, turned by the orientation, which
    // is kept (1 without one); (0, 0) without them), the camera's make and model from
    // it, and the capture time as the file writes it ("yyyy:MM:dd HH:mm:ss": the Exif
    // directory's (CMT2) time of taking, else of digitizing, else the first
    // directory's time, the first that is a date; empty without one), and whether the
    // file ends inside one of the boxes walked (cut: a file cut short anywhere past
    // its file-type box ends inside the media data, the last box). A box that does
    // not lie inside its parent is dropped with what follows it there; the rest is
    // read. For files whose raw data the developer cannot identify, and for what it
    // cannot tell.
    struct CanonBoxes
    {
        QByteArray preview;
        QSize size{0, 0};
        int orientation = 1;
        QString make;
        QString model;
        QString dateTime;
        bool cut = false;
    };
    static CanonBoxes canonBoxes(QIODevice *device);
    static CanonBoxes canonBoxesOfFile(const QString &path);
};

} // namespace IMG
