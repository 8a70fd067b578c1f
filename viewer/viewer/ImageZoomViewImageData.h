#pragma once

#include "IMGImage.h"

#include <QMetaType>
#include <QString>

// One path's decoded image as the zoom-view loader keeps it and hands it on: the
// image is null while loading, after a failure and after unloading. A damaged
// decode keeps its image (size and metadata for the information panes) but counts
// as failed: its made-up part is not shown as the photo. A large picture comes as a
// copy fitted to the screens (reduced), its full size (image.originalSize()) decoded
// only when a view is zoomed in beyond the copy.
struct ImageZoomViewImageData
{
    QString path;
    IMG::Image image;
    bool loading = false; // a decode request is outstanding
    bool failed = false;  // the last decode finished without an image, or with a damaged one
    bool reduced = false;       // the image is a fitted copy; the full size can be asked for
    bool fullRequested = false; // the full size is being decoded
    // The size the views lay the image out at: the picture's own (originalSize())
    // where the pixels are fewer, as for a fitted copy, else the pixels' size.
    QSize content;
};

Q_DECLARE_METATYPE(ImageZoomViewImageData)
