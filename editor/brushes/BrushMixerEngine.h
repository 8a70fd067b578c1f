#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QVariant>

#include <vector>

// The engine of the mixer brush, a smudge brush: a press picks up the pixels under
// a square of the brush (the saved pixels); a drag stamps them along the path half
// a square radius apart, each cell blended with the photo by a weight that is the
// strength within half the radius and falls to 0 at the radius, and every blended
// pixel goes back into the saved pixels, so the brush carries paint and takes on
// the colours it passes. Finished strokes are records from which an edit is
// painted again. Points are source pixels; the result is painted in place.
class BrushMixerEngine : public QObject
{
    Q_OBJECT

public:
    // Strokes paint only in mode 2.
    enum DeformMode { Paint = 2 };

    // radiusMax is held to this range whatever brush radius is asked for.
    static constexpr int kMinRadiusMax = 3;
    static constexpr int kMaxRadiusMax = 2048;

    BrushMixerEngine() = default;

    void setMode(int mode) { mMode = mode; }
    int amount() const;
    // Takes effect at the next setRadius or init.
    void setAmount(int percent);
    int mix() const;
    void setMix(int percent);
    // The brush radius last given.
    int radius() const { return mBrushRadius; }
    // The half side of the brush square.
    int squareRadius() const { return mR; }
    int radiusMax() const { return mRadiusMax; }
    void setRadius(int brushRadius);
    // Weight of cell (row j, column k) of the square; 0 outside it.
    double weight(int j, int k) const;
    QImage savedPixels() const { return mSaved; }

    void init(const QImage *source, QImage *result);
    bool isBound() const;
    // Unbinds the images and forgets the strokes; init() binds the engine again.
    void release() { init(nullptr, nullptr); }

    QRect pressed(const QPoint &point);
    QRect moved(const QPoint &point);
    QRect released(const QPoint &point);

    int undoCount() const { return mStrokes.size(); }
    QVariant parameters() const { return mStrokes; }
    // Paints result (holding the source) again by the records of data, on an
    // engine of its own.
    void restore(const QImage *source, QImage *result, const QVariant &data);

    // Stamps painted since construction.
    int stampCount() const { return mStampCount; }

    // Whether a record can be replayed: brush radius 0 to 1024, mix 0 to 100, a
    // finite amount of 0 to 1, points only (any mode; only mode 2 paints).
    static bool isValidRecord(const QVariantMap &record);

Q_SIGNALS:
    void progressChanged(int progress);
    void rectUpdated(QRectF rect);

private:
    bool updateAreaVectorsAndFilter();
    void savePix(const QPoint &point);
    QRect doIt(const QPoint &point);

    int mMode = Paint;
    double mAmount = 0.3;
    double mMix = 0.5;
    int mBrushRadius = 25;
    int mRadiusMax = 250;
    int mR = 25;
    std::vector<double> mWeights;
    std::vector<double> mDisc;
    const QImage *mSource = nullptr;
    QImage *mResult = nullptr;
    QImage mSaved;
    QVariantList mPointList;
    QPoint mLastPoint;
    QRect mDirty;
    QVariantList mStrokes;
    float mBias = 0.4f;
    int mStampCount = 0;
};
