#pragma once

#include <QByteArray>
#include <QString>

namespace IMG {

// Rotating and flipping image files in place, keeping every pixel: JPEG on its DCT
// coefficients with the stored orientation folded in where every block that moves is
// whole (the Exif block's orientation, pixel size, colour space, software and
// thumbnail changed in its own bytes, every other tag and a maker note's offsets
// kept), and otherwise in its orientation tag alone, set where it stands, its
// picture data and the rest of its metadata untouched; GIF frame by frame; every
// other writable format decoded, turned and encoded again at the highest quality.
namespace Transform {

// Transform codes: 1 no change of its own (a JPEG's stored orientation is applied
// to its pixels where its blocks allow it, other formats are encoded again
// upright), 2 flip horizontally, 3 flip vertically, 4 rotate 90 degrees clockwise,
// 5 rotate 180, 6 rotate 270.
//
// The file is opened once and read through that descriptor; the result replaces
// it through FS::replaceFile (written beside it, synced and renamed over it), only
// while path still shows the file it was read from as it was read, so a failure
// never touches the original and a file someone else put there meanwhile is left
// as it is. tempPath, a name beside path (as FS::temporaryNameBeside makes them), is
// neither created nor removed, and one in another folder is refused. keepFileTime
// gives the result the modification time of the file it replaces (creation times
// cannot be set here). Returns 1
// when path was replaced, 0 on failure, -1 when the file's kind cannot be
// transformed (video, camera raw, a format that cannot be written, or a file that
// the 8-bit re-encode would not give back whole: several pages, more than 8 bits
// per channel, CMYK). Runs on the caller's thread; calls on the same path must not
// overlap.
int lossless(int code, const QString &path, const QString &tempPath, bool keepFileTime);
// The transform lossless would make of the file at path, in result, the file itself
// left as it is: 1, 0 or -1 as lossless answers.
int transformed(int code, const QString &path, QByteArray *result);

// Whether the encoded image (not JPEG or GIF), of which its reader found pages
// pages or frames, survives a decode to 8-bit RGB and an encode again: one image,
// at most 8 bits per channel, no CMYK. Reads headers only.
bool _reencodeKeepsContent(const QByteArray &bytes, int pages);

} // namespace Transform
} // namespace IMG
