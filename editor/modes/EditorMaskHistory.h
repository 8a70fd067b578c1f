#pragma once

#include <QImage>

class QWidget;

// Masks on the clipboard: the package under "application/x-lumivandra-mask" is the
// memory form of a project container whose entry "lvqmask.json" holds
// {"version": 293, "mask": the mask parameter map}, written with compact JSON and
// raw image blocks. GUI thread only.
class EditorMaskHistory
{
public:
    static constexpr char MaskMimeType[] = "application/x-lumivandra-mask";
    static constexpr char PackageEntry[] = "lvqmask.json";
    static constexpr int PackageVersion = 293;

    // Puts bitmap's alpha (inverted with invert) on the clipboard as a brush mask of
    // the bitmap's size; widget places the confirmation. Nothing for a null bitmap.
    static void copyBitmap(QWidget *widget, const QImage &bitmap, bool invert);
};
