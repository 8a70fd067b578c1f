#pragma once

#include <QByteArray>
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
    // box of an ISO media file (Canon CR3) inside its parent, 64-bit sizes included;
    // a Phase One file's directory, its entries and the blocks they point at inside
    // the file. Content of any other kind passes. The device must be open and
    // random-access; its position is left anywhere.
    static bool isSound(QIODevice *device);
    static bool isSoundFile(const QString &path);
    static bool isSoundData(const QByteArray &bytes);

    // The largest stored JPEG preview of a Canon CR3 (the THMB box of the maker's
    // box, the PRVW box of the preview box), from a sound container; empty when there
    // is none. Used when the developer cannot identify the raw data.
    static QByteArray canonPreview(QIODevice *device);
    static QByteArray canonPreviewOfFile(const QString &path);
};

} // namespace IMG
