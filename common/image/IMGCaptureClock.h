#pragma once

#include <QDateTime>

namespace IMG {

class Exif;

// The capture time of the metadata, looked for as Exif::dateTime() does ("date
// taken", else "date digitized", else "date modified"), as the wall-clock reading
// the file states. Files hold no zone, so the reading is kept in a Qt::UTC value
// whose date and time fields are the written ones: it always exists (also in the
// hour a local clock skips) and arithmetic on it is plain. Invalid when none of
// the three parses.
QDateTime captureClock(const Exif &exif);

} // namespace IMG
