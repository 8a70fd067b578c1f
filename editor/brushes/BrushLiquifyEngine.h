#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QTimer>
#include <QVariant>

#include <memory>
#include <vector>

// The engine of the liquify brush: a displacement vector for every source pixel
// (the deformation field, the result pixel (x, y) shows the source at (x, y) plus
// its vector) changed by steps over a disc of the brush: move pushes along the
// drag, remove relaxes towards the undeformed photo, grow, shrink and the two
// swirls act at the pointer on every tick of a 100 ms timer. During a stroke the
// disc is previewed nearest-pixel; at release the stroke's rectangle is rendered
// bilinearly and the stroke becomes a record, which is the engine's own undo and
// redo history and what an edit is rebuilt from. Points are source pixels.
class BrushLiquifyEngine : public QObject
{
    Q_OBJECT

public:
    enum DeformMode { Grow = 0, Shrink = 1, Move = 2, Remove = 3, SwirlCcw = 4, SwirlCw = 5 };

    // radiusMax is held to this range whatever brush radius is asked for.
    static constexpr int kMinRadiusMax = 3;
    static constexpr int kMaxRadiusMax = 2048;

    BrushLiquifyEngine();

    void setMode(DeformMode mode) { mMode = mode; }
    DeformMode mode() const { return DeformMode(mMode); }
    // In percent, rounded.
    int amount() const;
    void setAmount(int percent);
    // radiusMax.
    int radius() const { return mRadiusMax; }
    // The disc radius of one step.
    int stepRadius() const { return mRadius; }
    void setRadius(int brushRadius);
    const std::vector<double> &falloff() const { return mFalloff; }

    // Binds the images (premultiplied ARGB32 of one size) with a zero field and an
    // empty history. Without memory for the field the engine stays unbound and
    // strokes do nothing.
    void init(const QImage *source, QImage *result);
    bool isBound() const;
    // Unbinds the images and gives back the field, the step scratch and the
    // history; init() binds the engine again.
    void release();

    QRect pressed(const QPoint &point);
    QRect moved(const QPoint &point);
    QRect released(const QPoint &point);

    bool reset();
    int undoCount() const { return mUndoList.size(); }
    int redoCount() const { return mRedoList.size(); }
    bool undo(QImage *image);
    bool redo(QImage *image);
    QVariant parameters() const { return mUndoList; }
    // Rebuilds result (holding the source) from source by the records of data, on
    // an engine of its own; this engine's field and history stay as they are.
    void restore(const QImage *source, QImage *result, const QVariant &data);

    // Deformation steps made since construction (one per disc).
    int deformCount() const { return mDeformCount; }
    // The field's vector of source pixel (x, y).
    QPointF fieldAt(int x, int y) const;

    // Renders rect of image (the result, holding the source elsewhere) bilinearly
    // from the source through the field, in row bands over the cores.
    void iwarp_updateImage(const QRect &rect, QImage *image) const;

    // Whether a record is one the engine can replay: mode 0 to 5, radiusMax 3 to
    // 2048, radius 2 to radiusMax, a finite amount of 0 to 1, points only.
    static bool isValidRecord(const QVariantMap &record);

Q_SIGNALS:
    void progressChanged(int progress);
    void rectUpdated(QRectF rect);

public Q_SLOTS:
    // One tick of the timer modes: a step at the last point (the timer's slot;
    // tests drive it tick by tick).
    void onTimeout();

private:
    // Zero when value-initialised (Vector()), left as it is when default-initialised.
    struct Vector
    {
        float dx;
        float dy;
    };
    struct Replay
    {
        int done = 0;
        int total = 1;
        QRect area;
    };

    bool updateAreaVectorsAndFilter();
    void iwarp_get_deform_vector(double x, double y, double *dx, double *dy) const;
    QRect iwarp_deform(int x, int y, double vx, double vy, bool preview);
    QRect iwarp_move(int x, int y, int lastX, int lastY, bool preview);
    void recreate(const QVariantList &list, QImage *image);
    void append(const QVariantMap &record, QImage *image);

    // A field of the source's size, zeroed when it was not; false when unbound.
    bool _fieldFits();
    void _zeroField();
    static int _steps(const QVariantMap &record);
    // Replays one valid record; rectangles into replay.area, progress through
    // reporter (this engine's progressChanged).
    void _replay(const QVariantMap &record, Replay &replay, BrushLiquifyEngine *reporter, bool alwaysUpdate);
    // Replays the valid records of list in order, progress over all their steps.
    void _replayList(const QVariantList &list, Replay &replay, BrushLiquifyEngine *reporter, bool alwaysUpdate);
    void _setRadiusMax(int radiusMax, bool alwaysUpdate);
    void _step(const QRect &rect);

    int mMode = Move;
    double mAmount = 0.3;
    int mRadiusMax = 250;
    int mRadius = 25;
    // Scratch of one step, kept at the largest size asked for; its contents are
    // not cleared (every entry a step reads it has written first).
    std::unique_ptr<Vector[]> mArea;
    size_t mAreaSize = 0;
    std::vector<double> mFalloff;
    std::vector<Vector> mField;
    int mWidth = 0;
    int mHeight = 0;
    const QImage *mSource = nullptr;
    QImage *mResult = nullptr;
    QVariantList mPointList;
    QPoint mLastPoint;
    QRect mDirty;
    QVariantList mUndoList;
    QVariantList mRedoList;
    QTimer *mTimer;
    int mDeformCount = 0;
};
