#pragma once

#include "IMGImage.h"

#include <QMetaType>
#include <QString>

// One path's decoded image as the zoom-view loader keeps it and hands it on: the
// image is null while loading, after a failure and after unloading. A damaged
// decode keeps its image (size and metadata for the information panes) but counts
// as failed: its made-up part is not shown as the photo.
struct ImageZoomViewImageData
{
    QString path;
    IMG::Image image;
    bool loading = false; // a decode request is outstanding
    bool failed = false;  // the last decode finished without an image, or with a damaged one
};

Q_DECLARE_METATYPE(ImageZoomViewImageData)
