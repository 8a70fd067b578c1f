// Photo metadata for the lens identification tests. The Exif tags are written
// through the metadata value's own setValue (so their texts are those the reader
// gives back); the maker-note lens map and the maker-note focus distance have no
// Exif datum of their own, so they are put in place as the reader leaves them.
#pragma once

#include "IMGExif.h"
#include "IMGExifPrivate.h"

#include <QVariantMap>
#include <QtGlobal>

namespace LensExifFixture {

// tags: id text ("make", "fstop", ...) to value text; makerNotes: the lens map.
inline IMG::Exif exif(const QVariantMap &tags, const QVariantMap &makerNotes = QVariantMap())
{
    IMG::Exif e;
    e.readMem(QByteArray()); // derives every tag, absent
    IMG::ExifPrivate *d = IMG::ExifPrivate::get(e);
    for (auto it = tags.cbegin(); it != tags.cend(); ++it) {
        const int key = IMG::Exif::keyOfId(it.key());
        if (key == IMG::Exif::TagSubjectDistanceRaw) {
            IMG::ExifTag &tag = d->tags[key];
            tag.present = true;
            tag.value = tag.displayValue = it.value().toString();
        } else if (!e.setValue(key, it.value())) {
            qWarning("fixture: tag %s refused", qPrintable(it.key()));
        }
    }
    if (!makerNotes.isEmpty()) {
        IMG::ExifTag &tag = d->tags[IMG::Exif::TagLensModelRaw];
        tag.present = true;
        tag.value = makerNotes;
    }
    return e;
}

} // namespace LensExifFixture
