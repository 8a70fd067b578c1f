#pragma once

#include "CoBrush.h"
#include "GraphicsObject.h"

#include <QList>
#include <QSize>
#include <QString>

class CollageTemplate;
class QPropertyAnimation;

// The canvas item of the Collage tab: the one scene item, at the scene origin, that
// shows the collage being edited. It owns the template whose regions hold the
// photos, keeps the collage settings (size, margin and spacing with their units,
// rounding, background, the two edge switches, the empty-region pattern), writes
// most of them to the settings the moment they change, forwards region operations
// to the template and animates photo swaps and quarter turns and mirrors of the
// whole layout. Scene coordinates are the template's scaled coordinates. GUI
// thread only.
class CollageGraphicsItem : public GraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(double swapAnimationFactor READ swapAnimationFactor WRITE setSwapAnimationFactor)
    Q_PROPERTY(double rotateAnimationFactor READ rotateAnimationFactor WRITE setRotateAnimationFactor)

public:
    // Bounds of a stored collage side, also the resize popup's maximum.
    static constexpr int kMaxSide = 20000;
    static constexpr int kDefaultSide = 800;

    explicit CollageGraphicsItem(QGraphicsItem *parent = nullptr);
    ~CollageGraphicsItem() override;

    void paint(QPainter *painter, const QRectF &exposedRect) override;
    QRectF boundingRect() const override;

    CollageTemplate *collageTemplate() const { return mTemplate; }
    // Copies source's layout into the owned template with this item's settings;
    // keepImages hands the photos over in region order.
    void setTemplate(CollageTemplate *source, bool keepImages);
    // The template with its photos, as a collage project keeps it.
    QVariant saveTemplateState() const;
    // False, and nothing changed, when the state cannot be restored.
    bool restoreTemplateState(const QVariant &state);
    // A new item with this item's template and settings; nothing is written to the
    // settings. The caller owns it.
    CollageGraphicsItem *clone();

    QSize templateSize() const { return mSize; }
    void setTemplateSize(const QSize &size);
    int margin(const QString &unit) const;
    QString marginUnit() const { return mMarginUnit; }
    void setMargin(int margin, const QString &unit);
    int maxMargin(const QString &unit) const;
    int spacing(const QString &unit) const;
    QString spacingUnit() const { return mSpacingUnit; }
    void setSpacing(int spacing, const QString &unit);
    int maxSpacing(const QString &unit) const;
    int innerRound() const { return mInnerRound; }
    void setInnerRound(int round);
    CoBrush backgroundBrush() const { return mBackgroundBrush; }
    void setBackgroundBrush(const CoBrush &brush);
    bool breakSpacingEnabled() const { return mBreakSpacing; }
    void setBreakSpacingEnabled(bool on);
    bool noisyPathEnabled() const { return mNoisyPath; }
    void setNoisyPathEnabled(bool on);
    bool emptyPatternEnabled() const { return mEmptyPattern; }
    // Takes effect at the next paint.
    void setEmptyPatternEnabled(bool on) { mEmptyPattern = on; }

    // ---- regions ----
    int regionCount() const;
    QImage regionImage(int index) const;
    // index -1: the first region without a photo.
    void loadRegionImage(int index, const QImage &image);
    // One file, as loadRegionImages takes it.
    void loadRegionImage(int index, const QString &path);
    // The files in order into region index (replacing its photo), then into the
    // empty regions after it, wrapping round; index -1 fills the empty regions from
    // region 0. A file that gives no photo is skipped and keeps no place; the files
    // that find no place are left out, and so is a collage project (it opens on its
    // own, not among photos). loadReported names every file left out.
    void loadRegionImages(int index, const QList<QString> &paths);
    // Whether path names a collage project (by its extension).
    static bool isProjectFile(const QString &path);
    void removeRegionImage(int index);
    int regionZoom(int index) const;
    void setRegionZoom(int index, int zoom);
    int regionAngle(int index) const;
    void setRegionAngle(int index, int angle);
    void scrollRegion(int index, double dx, double dy);
    void flipRegion(int index, bool horizontal);
    int regionIndexUnder(const QPointF &scenePoint) const;
    void prepareSwapRegionImage(int source);
    void startSwapRegionImage(int target);

    // Animated quarter turn (direction > 0 clockwise) and mirror of the layout.
    void rotateTemplate(int direction);
    void flipTemplate(bool horizontal);
    void stopAllAnimations();
    bool isAnimating() const;

    double swapAnimationFactor() const { return mSwapFactor; }
    void setSwapAnimationFactor(double factor);
    double rotateAnimationFactor() const { return mRotateFactor; }
    void setRotateAnimationFactor(double factor);

Q_SIGNALS:
    void changed();
    void sizeChanged();
    void imageChanged();
    // After photos were added from files: the one message for those left out (each
    // with its reason) or found damaged.
    void loadReported(const QString &text);
    void templateChanged();
    // A region's photo was zoomed, turned, scrolled or flipped.
    void regionEdited();
    void requestEnterFastMode();
    void requestLeaveFastMode();

private Q_SLOTS:
    void onSwapAnimationFinished();
    void onRotateAnimationFinished();

private:
    void _repaint();
    void _applySettingsToTemplate();

    CollageTemplate *mTemplate;
    QSize mSize;
    int mMargin = 0;
    QString mMarginUnit;
    int mSpacing = 0;
    QString mSpacingUnit;
    int mInnerRound = 0;
    CoBrush mBackgroundBrush;
    bool mBreakSpacing = false;
    bool mNoisyPath = false;
    bool mEmptyPattern = true;
    QPropertyAnimation *mSwapAnimation;
    double mSwapFactor = 0;
    QPropertyAnimation *mRotateAnimation;
    double mRotateFactor = 0;
};
