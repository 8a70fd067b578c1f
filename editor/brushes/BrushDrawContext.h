#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <atomic>
#include <functional>

class BrushDrawMask;

// One dab read from its map once per job, with its box, for the tiles.
struct BrushDrawDab
{
    QPointF point;
    QSize size;
    int imageIndex = 0;
    double strength = 0;
    bool hasColor = false;
    QColor color;
    bool hasScale = false;
    double scale = 1;
    bool hasAngle = false;
    double angle = 0;
    int multIndex = -1;
    QImage fast;
    QRectF box;
};
class BrushDrawRandom;
class JitterVariable;
class QPainter;

// Settings, running state and geometry of one image-tip brush: the segments of a
// stroke become dabs (position, tip, size, angle, colour, strength) with spacing
// that runs on across segments and the follow angle; evenly spaced dabs without
// jitter are grouped into multi-tip masks of 2, 4 or 8; a finished job is brought
// into the result by a row copy, blended by the stroke's mode and opacity, or, in
// minus mode, erased back to the source.
//
// Dabs are drawn tile by tile on a fixed grid of the image (kTileSize squares),
// every tile receiving the dabs that touch it in stroke order. The drawing
// threads take whole tiles, and the synchronous path draws the same tiles on the
// calling thread, so a stroke gives the same bytes whatever the number of threads
// and however its segments were batched into jobs.
class BrushDrawContext : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTileSize = 64;

    explicit BrushDrawContext(QObject *parent = nullptr);
    ~BrushDrawContext() override;

    void processCommand(const QVariantMap &command);
    void init(const QImage *source, QImage *result);
    void updateVariable(const QVariantMap &settings);

    bool isMinusMode() const { return mDrawMode == 1; }
    bool useBlendMode() const;
    bool useSeries() const;
    double interval() const;

    QVariantMap threadParameters(const QVariantMap &request);
    QList<double> prepareFollowAngle(const QList<QVariant> &points);
    double getFollowAngle(const QPoint &end, const QPoint &start) const;
    QList<QVariant> prepareMoveInfo(int x1, int y1, int x2, int y2, const QString &indexStr, QVariantMap &maskInfo);
    QVariantMap preparePointInfo(int x, int y, const QPointF &direction, bool useFast, int fastIndex,
                                 const QString &indexStr);
    static QRectF calcBoundary(const QVariantMap &dab, const QVariantMap &fastImages);
    static QRectF calcBoundary(const QList<QVariant> &dabs, const QVariantMap &fastImages, int first, int end);
    void drawPoint(QPainter *painter, const QVariantMap &dab, const QPointF &offset, const QVariantMap &fastImages,
                   int firstRow, int lastRow);
    void drawMoveMinus(int x, int y, QImage *erase, QImage *target);
    void blendImage(const QRect &rect, QImage *target);
    // The multi-tip masks of one segment, at the dab strength: in the brush colour
    // unless in minus mode or too large to tint whole.
    void makeFastMaskImages(QList<QImage> &out, const QPointF &direction, double interval, int level);
    void clearMultipleMask();

    // Synchronous drawing of a whole request on the calling thread; the changed
    // rectangle of the result image.
    QRect process(const QVariantMap &request);
    // The changed rectangle of a segment from (x2, y2) to (x1, y1) on an image of
    // the given size: its ends grown by the reach, clipped to the image.
    QRect drawBoundRect(int x1, int y1, int x2, int y2, const QSize &size) const;
    // Dab centres outside this area cannot touch the image.
    QRectF getDrawBound() const;

    // The pixels a job's dabs may touch (their boxes, clipped to the image).
    static QRect jobRect(const QVector<BrushDrawDab> &dabs, const QRect &image);
    static QVector<BrushDrawDab> prepareDabs(const QList<QVariant> &dabs, const QVariantMap &fastImages);
    static BrushDrawDab dabOf(const QVariantMap &dab, const QVariantMap &fastImages);
    void drawDab(QPainter *painter, const BrushDrawDab &dab, const QPointF &offset, int firstRow, int lastRow);
    // The grid tiles over a rectangle, as tile rectangles in row order.
    static QList<QRect> tilesOf(const QRect &rect);
    // Draws every dab of the list that touches the tile into the destination
    // (the work image, the stroke layer or, in minus mode, an Alpha8 coverage
    // image of the result's size), in list order.
    void drawTile(const QVector<BrushDrawDab> &dabs, QImage *destination, const QRect &tile);
    // Brings the result image up to date in a rectangle: blended from the stroke
    // layer, or copied from the work image.
    void updateResult(const QRect &rect, QImage *result);
    // Tests hold a drawing job here: hook runs as the work image's rows are about
    // to be copied into the result's pixels, which are taken already. An empty hook
    // (the default) runs nothing.
    static void setCopyHook(std::function<void()> hook);

    QImage *workImage() { return &mWorkImage; }
    QImage *strokeLayer() { return &mStrokeLayer; }
    const QImage *sourceImage() const { return mSourceImage; }
    QImage *resultImage() const { return mResultImage; }
    BrushDrawMask *mask() const { return mMask; }
    JitterVariable *jitter() const { return mJitter; }
    BrushDrawRandom *random() const { return mRandom; }
    QColor color() const { return mColor; }
    QMutex *fastImagesMutex() { return &mFastImagesMutex; }
    double strokeLength() const { return mStrokeLength; }
    void setStrokeLength(double length) { mStrokeLength = length; }
    bool followOn() const { return mFollowOn; }
    double followAngleValue() const { return mFollowAngle; }

    int mMode = 0;
    int mDrawMode = 0;
    double mStrength = 0.5;
    int mAmount = 50;
    int mAmountMin = 1;
    int mAmountMax = 100;
    int mAngle = 0;
    int mAspect = 0;
    bool mUseSpacing = true;
    int mSpacing = 2;
    double mSpaceMin = 0.01;
    double mSpaceMax = 2.0;
    int mRadiusMax = 250;
    QColor mColor = Qt::white;
    int mRadius = 25;
    QString mPath;
    int mBlendMode = 0;
    int mOpacity = 100;
    std::atomic<bool> mStopped{false};

    // The work image no longer follows the result (a job was cut short): the next
    // stroke copies the whole result.
    void invalidateWorkImage();

private:
    void _syncWorkImage();
    void _resultWritten(const QImage *result, const QRect &rect, bool notInWork);

    // The small tips in the brush colour, made when a stroke starts (null where a
    // tip is tinted only where its dabs meet a tile).
    QList<QImage> mColorTips;
    qint64 mResultKey = 0;
    QRect mResultDirty;
    QImage mStrokeLayer;
    QImage mWorkImage;
    const QImage *mSourceImage = nullptr;
    QImage *mResultImage = nullptr;
    BrushDrawRandom *mRandom;
    JitterVariable *mJitter;
    BrushDrawMask *mMask;
    double mPreviousAngle = 0;
    double mCurrentAngle = 0;
    double mFollowAngle = 0;
    bool mFollowOn = false;
    double mStrokeLength = 0;
    QMutex mFastImagesMutex;
};

// Pointers in the brush maps travel as void pointers.
inline void *brushDrawPointer(const QVariant &value)
{
    if (value.userType() == QMetaType::VoidStar)
        return value.value<void *>();
    if (value.canConvert<void *>())
        return value.value<void *>();
    return nullptr;
}

inline QVariant brushDrawVariant(const void *pointer)
{
    return QVariant::fromValue(const_cast<void *>(pointer));
}
