#pragma once

#include "FilterWorker.h"

#include <QMetaType>
#include <QVariantMap>
#include <QVector>

// Several pictures laid over the photo one after another. "overlayList" holds a
// QVector<QVariantMap> (meta type "QVector<QVariantMap>"; a QVariantList of maps,
// as a stored recipe gives, is read the same), one map per picture in compositing
// order: "path" (the user's own file, read through the image layer's size-capped
// reader), "opacity" (0 … 100), "blend" (a blend mode's text id) and "stretch"
// (true: stretched to the photo; false: first cut about its centre to the photo's
// shape). Each picture is resized to the photo and blended onto the result so far;
// with "reverse" the first picture lies under the photo instead (the photo is
// blended onto it). "transform", when not the identity, turns every picture
// first. A picture that cannot be read is skipped; an empty list gives the photo.
class FilterOverlayTestWorker : public FilterWorker
{
public:
    FilterOverlayTestWorker();

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;

    // Registers the list's meta type; answers its id.
    static int registerListType();
    // The list of a parameter map as described above (empty for anything else).
    static QVector<QVariantMap> listOf(const QVariant &value);
};
