#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QVariantMap>

class BrushDrawRandom;
class QPainter;

// The tips of the image-tip brush: small Alpha8 images (the byte is the dab's
// coverage) built from the settings — the internal soft round tip, or a grey tip
// file and its numbered siblings ("star.png", "star-1.png" …) — turned and
// squeezed once when built, chosen in order or at random, stamped at an opacity
// (optionally one band of rows), and pre-composed into multi-tip masks of 2, 4, 8 …
// evenly spaced tips so that a straight run of dabs costs one stamp.
//
// Tip files are read only below the draw and scatter tip roots of the resource
// bundle (an external resource folder included); any other path gives the blank
// tip of a failed load.
class BrushDrawMask : public QObject
{
    Q_OBJECT

public:
    enum MaskMode { MaskInternal = 0, MaskImage = 1, MaskColor = 2 };

    BrushDrawMask(BrushDrawRandom *random, QObject *parent = nullptr);

    void updateMask(const QVariantMap &settings);
    bool updateMask(const QString &path, QImage &target);
    void makeInternalMask(QImage &target);
    bool adjustMask(QImage &image);
    QImage::Format maskFormat() const { return QImage::Format_Alpha8; }
    void clearImage();
    void insertImage(const QImage &image, int index);
    bool isNullImage() const { return mImages.isEmpty(); }
    int imageIndex();
    const QImage &image(int index);
    const QImage &alphaChannel(int index);
    const QImage &multiImage(int index) const { return mMultiMasks.at(index); }
    int addMultipleMask(const QList<QImage> &masks);
    void clearMultipeMask() { mMultiMasks.clear(); }
    void drawMask(double x, double y, QImage *target, double opacity, const QImage *tip, int firstRow, int lastRow);
    void drawMask(double x, double y, QPainter &painter, double opacity, const QImage *tip, int firstRow, int lastRow);
    void drawMaskIndex(double x, double y, QPainter &painter, double opacity, int tipIndex, int multiIndex,
                       int firstRow, int lastRow);
    QImage makeMask(const QPointF &direction, double spacing, int count, int firstRow, int lastRow);
    void makeFastMaskImages(QList<QImage> &out, const QPointF &direction, double spacing, int levels, int firstRow,
                            int lastRow);

    // The side of a square tip of side w turned by angle degrees: large enough for
    // any angle, w itself at 0.
    static int rotatedSide(int w, int angle);
    // The canonical form of a tip path when it lies below one of the tip roots;
    // empty otherwise.
    static QString acceptedTipPath(const QString &path);
    // The tip roots: ":/res/brushes/draw" and ":/res/brushes/scatter".
    static QStringList tipRoots();

    BrushDrawRandom *mRandom;
    QList<QImage> mImages;
    QList<QImage> mAlphaChannels;
    QList<QImage> mMultiMasks;
    int mImageCounter = 0;
    int mRandomOrder = 0;
    int mRadius = 0;
    QSize mMaskSize = QSize(-1, -1);
    int mMode = 0;
    int mAngle = 0;
    int mAspect = 0;
    QString mPath;
    QColor mColor;
    double mStrength = 0.5;
    bool mAlphaOnly = false;

private:
    QSize _multiMaskSize(const QPointF &unit, double spacing, int count) const;
};
