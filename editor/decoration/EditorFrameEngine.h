#pragma once

#include "EditorDecorationRegistry.h"
#include "EditorFrameTemplate.h"

#include <QObject>
#include <QVector>

#include <functional>

#include <memory>

class QPainter;

// The frame templates of the bundle (":/res/frames") made into frame images for a
// photo rectangle, with the geometry that places them ("frameRect", "cropRect",
// "zOrder", "backgroundFile"). One process-wide object: parsed templates are kept
// in a cache under one mutex, so the GUI thread and the frame generators' threads
// share it; layout and rendering run outside the lock on a private copy.
//
// Template names come from stored maps too: a name that does not lie below the
// frames folder is an unknown template.
class EditorFrameEngine : public QObject, public EditorFrameRenderer
{
    Q_OBJECT

public:
    // Made on the first call, from whichever thread; never destroyed.
    static EditorFrameEngine *instance();
    ~EditorFrameEngine() override;

    QImage image(const QString &file, const QRectF &imageRect, bool render, QVariantMap &data) override;
    // Whether the template is valid and has a background.
    bool isBackgroundEnabled(const QString &file) const;

    // Reads one template file; an unreadable, unknown or malformed one comes back
    // with valid false. Keeps no state.
    static EditorFrameTemplate parseTemplate(const QString &file);
    // count non-negative decimal integers (at most 1,000,000) separated by single
    // spaces into values; parts beyond count are ignored. False, values untouched,
    // when the text has fewer parts or one of the needed parts is not such a number.
    static bool parseIntegerList(const QString &value, int *values, int count);

    // One copy of an edge piece along its axis: where it starts, its length there and
    // the length of the piece it shows (shorter than the piece only for a cut copy).
    struct EdgeCopy {
        double position;
        double length;
        double sourceLength;
    };
    // The copies that fill a span of p + e from start with a piece of length p > 0
    // by a resize rule (EditorFrameTemplate::Resize).
    static QVector<EdgeCopy> edgeCopies(int resize, double start, double p, double e);

    // Larger template files are not read.
    static constexpr qint64 kMaxTemplateBytes = 64 * 1024;
    // Integers of templates above this are refused.
    static constexpr int kMaxTemplateInteger = 1000000;
    // A drawing's side must lie within 1 .. this.
    static constexpr int kMaxDrawingSide = 65536;

private:
    EditorFrameEngine();
    EditorFrameTemplate cachedTemplate(const QString &file) const;
    QImage renderTemplate(const EditorFrameTemplate &t, const QRectF &target, bool render, QVariantMap &data) const;
    QImage renderPieceImage(const EditorFrameTemplate &t, const QSize &size) const;
    // An output image of outSize with pieces drawn by draw from the drawing at
    // pieceSize (transparent when the drawing cannot be made); null when either
    // image is above the render cap.
    QImage _drawPieces(const EditorFrameTemplate &t, const QSize &outSize, const QSize &pieceSize,
                       const std::function<void(QPainter &, const QImage &)> &draw) const;
    // The pixel size of a PNG drawing (its format taken from the content), and the
    // drawing itself when image is given; invalid when it cannot be read, a side lies
    // outside 1 .. kMaxDrawingSide or it holds more than the render cap allows.
    static QSize _readPngDrawing(const QString &file, QImage *image);

    struct Private;
    std::unique_ptr<Private> d;
};
