#pragma once

#include "IMGImage.h"

#include <QMetaType>
#include <QString>

// One path's decoded image as the zoom-view loader keeps it and hands it on: the
// image is null while loading, after a failure and after unloading. A damaged
// decode keeps what it learned (size and metadata for the information panes) but
// not its pixels, and counts as failed: its made-up part is not shown as the photo.
// A large picture comes as a copy fitted to the screens (reduced), its full size
// (image.originalSize()) decoded only when a view is zoomed in beyond the copy. A
// picture refused for the preview (no reduced read of it fits the budget of
// previews) whose full size is within the pixel bound is laid out at that size and
// read whole only when a view zooms in on it. A whole decode of either is kept only
// while a view shows its path: then the entry holds its preview again (the copy,
// or the refusal).
struct ImageZoomViewImageData
{
    QString path;
    IMG::Image image;
    bool loading = false; // a decode request is outstanding
    bool failed = false;  // the last decode finished without an image, or with a damaged one
    bool reduced = false;       // the image is a fitted copy; the full size can be asked for
    bool fullRequested = false; // the full size is being decoded
    // The image is a whole decode asked for by a zoom; preview is what the entry held
    // before it (null otherwise).
    bool whole = false;
    IMG::Image preview;
    // Refused for the preview, within the pixel bound and larger than the fitted box:
    // the full size can be asked for (it is loading once asked).
    bool fullSizeOnly = false;
    // The size the views lay the image out at: the picture's own (originalSize())
    // where the pixels are fewer, as for a fitted copy or a picture of full size
    // only, else the pixels' size.
    QSize content;
};

Q_DECLARE_METATYPE(ImageZoomViewImageData)
