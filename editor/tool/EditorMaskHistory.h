#pragma once

#include <QImage>
#include <QList>
#include <QVariantMap>

class EditorMaskItem;
class QWidget;

// The masks the user finished recently, so that a mask drawn for one tool serves
// the next, and masks on the clipboard. One process-wide list in memory, most
// recent first, at most maxHistory() entries; each keeps the mask parameter map and
// a 128 x 128 thumbnail.
//
// The clipboard package under "application/x-lumivandra-mask" is the memory form of
// a project container whose entry "lvqmask.json" holds {"version": 293, "mask": the
// mask parameter map}, written with compact JSON and raw image blocks. A pasted
// package comes from any program: one of another version, without a map under
// "mask" or that the container reader refuses does nothing, and the mask item
// bounds what it loads. GUI thread only.
class EditorMaskHistory
{
public:
    static constexpr char MaskMimeType[] = "application/x-lumivandra-mask";
    static constexpr char PackageEntry[] = "lvqmask.json";
    static constexpr int PackageVersion = 293;

    static int maxHistory() { return 10; }
    static int count();
    static QList<QImage> thumbnailList();
    // Records the item's mask unless it is empty or equals the most recent entry.
    static void add(EditorMaskItem *item);
    // Loads entry index into the item; nothing for an index out of range.
    static void load(EditorMaskItem *item, int index);

    static bool canCopy(EditorMaskItem *item);
    // The item's mask onto the clipboard; nothing for an empty mask. widget places
    // the confirmation.
    static void copy(QWidget *widget, EditorMaskItem *item);
    // Puts bitmap's alpha (inverted with invert) on the clipboard as a brush mask of
    // the bitmap's size; widget places the confirmation. Nothing for a null bitmap.
    static void copyBitmap(QWidget *widget, const QImage &bitmap, bool invert);
    static bool canPaste();
    // Loads the clipboard's mask into the item; nothing without a readable package.
    static void paste(EditorMaskItem *item);
    // The package bytes of a mask parameter map, and the map a package holds (empty
    // when the bytes are no package of this version).
    static QByteArray packageBytes(const QVariantMap &mask);
    static QVariantMap packageMask(const QByteArray &bytes);
};
