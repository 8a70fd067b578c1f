// A JPEG's metadata changed in its own bytes: the Exif block keeps every byte that
// no change names where it stood, so that every offset in it (a maker note's own
// among them) stays true, where the metadata writer would lay the whole block out
// anew. What does not fit where it stands goes after the block's last byte.
#pragma once

#include <QByteArray>
#include <QSize>

namespace IMG {
namespace ExifJpeg {

// The changes one edit makes.
struct Changes
{
    // 1 to 8 sets the orientation (where no Exif block exists, a new one holding it
    // alone is put in); -1 drops it; 0 leaves it. An XMP orientation follows, as 1
    // where the tag is dropped.
    int orientation = 0;
    // Where valid, the pixel dimensions of the Exif directory (added where missing)
    // and the image width and length of the first directory where it has them.
    QSize pixels;
    // Above 0, the colour space of the Exif directory, added where missing.
    int colorSpace = 0;
    // Where not empty, the software name, added where missing.
    QByteArray software;
    // The second directory and the thumbnail it gives dropped; their bytes go too
    // where they end the block and nothing else lies among them.
    bool dropThumbnail = false;
};

// Makes the changes in jpeg. False, the bytes untouched, where the segments before
// the picture cannot be walked, a change needs an Exif block the file lacks, a
// directory that a change reaches does not lie inside the block, the segment would
// grow past 64 KB, or an XMP packet names an orientation in any other form than
// one digit.
bool edit(QByteArray &jpeg, const Changes &changes);

} // namespace ExifJpeg
} // namespace IMG
