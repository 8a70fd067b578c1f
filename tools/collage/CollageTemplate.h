#pragma once

#include "CollageTemplateImageHolder.h"
#include "CoBrush.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

class CollageTemplateImageFilter;
class CollageTemplateLine;
class CollageTemplateNode;
class CollageTemplateRegion;
class QPainter;

// One collage layout: nodes, straight dividing lines through them and polygonal
// regions whose corners are nodes, in base coordinates (design units, the base
// rectangle centred on the origin), with the output size, margin, spacing,
// rounding, background and the two edge switches. Every change of those or of a
// node position ends in the layout pass (updatePath), which maps base onto scaled
// coordinates (output pixels, origin at the collage's centre) and rebuilds the
// regions' outlines. GUI thread only.
class CollageTemplate : public QObject
{
    Q_OBJECT

public:
    enum LineType { AnyLine = 0, EndLine = 1, MiddleLine = 2 };

    // Bounds of outside data (template files, project states): beyond them a file
    // or state is refused, since an edge key packs two node numbers into 16 bits.
    static constexpr int kMaxNodes = 4096;
    static constexpr int kMaxLines = 4096;
    static constexpr int kMaxRegions = 1024;
    static constexpr int kMaxEntryNumbers = 1024;
    static constexpr int kMaxDesignSide = 100000;
    static constexpr double kMaxCoordinate = 1000000;

    explicit CollageTemplate(QObject *parent = nullptr);
    ~CollageTemplate() override;

    void reset();
    QString name() const { return mName; }

    int nodeCount() const { return mNodes.size(); }
    CollageTemplateNode *nodeAt(int index) const;
    int lineCount() const { return mLines.size(); }
    CollageTemplateLine *lineAt(int index) const;
    int regionCount() const { return mRegions.size(); }
    CollageTemplateRegion *regionAt(int index) const;
    QList<CollageTemplateLine *> lineListOfNode(CollageTemplateNode *node, LineType type) const;

    int snapAmount() const { return mSnapAmount; }
    void setSnapAmount(int amount) { mSnapAmount = amount; }
    QSize size() const { return mSize; }
    void setSize(const QSize &size);
    void updateSize();
    int margin() const { return mMargin; }
    QString marginUnit() const { return mMarginUnit; }
    void setMargin(int margin, const QString &unit);
    int maxMargin(const QString &unit) const;
    int spacing() const { return mSpacing; }
    QString spacingUnit() const { return mSpacingUnit; }
    void setSpacing(int spacing, const QString &unit);
    int maxSpacing(const QString &unit) const;
    // The pixels a margin or spacing value gives at the current size.
    int pixelAmount(int value, const QString &unit) const;
    int innerRound() const { return mInnerRound; }
    void setInnerRound(int round);
    CoBrush backgroundBrush() const { return mBackgroundBrush; }
    void setBackgroundBrush(const CoBrush &brush) { mBackgroundBrush = brush; }
    double scaleX() const { return mScaleX; }
    double scaleY() const { return mScaleY; }
    bool breakSpacingEnabled() const { return mBreakSpacing; }
    void setBreakSpacingEnabled(bool on);
    bool noisyPathEnabled() const { return mNoisyPath; }
    void setNoisyPathEnabled(bool on);
    static void resetBreakSpacing();
    QRectF baseRect() const { return mBaseRect; }
    QRectF scaledRect() const { return mScaledRect; }
    QPointF minNodeDistance() const { return QPointF(mMinDistX, mMinDistY); }
    void updatePath();

    // Template files (".cgt") and the bundle's template list.
    bool load(const QString &path);
    static void loadPath(const QString &folder, QList<CollageTemplate *> &list);
    static QList<CollageTemplate *> load();
    // The template state of a collage project.
    // Each region's filters go with its photo in the form the image filter set
    // here keeps them (none without one).
    QVariant saveTemplate() const;
    // filters turns the regions' kept filters back into their parameters; without
    // it, or for a state without them, the regions have none.
    bool restoreTemplate(const QVariant &state, const CollageTemplateImageFilter *filters = nullptr);

    // Editing: coordinates, hit tests and drags in base coordinates.
    QPointF toBasePoint(const QPointF &p) const;
    QPointF toScaledPoint(const QPointF &p) const;
    QRectF toBaseRect(const QRectF &r) const;
    QRectF toScaledRect(const QRectF &r) const;
    int nodeIndexUnder(const QPointF &p, double tolerance) const;
    int lineIndexUnder(const QPointF &p, double tolerance) const;
    int regionIndexUnder(const QPointF &p) const;
    void beginTranslation();
    void endTranslation() {}
    void backupNodes();
    void restoreNodes();
    bool translateNode(int index, double dx, double dy);
    bool translateLine(int index, double dx, double dy);
    int errorNodeIndex() const;
    bool canMoveNodeOnLine(CollageTemplateLine *line, int index, const QPointF &p);
    QPointF calcPointMovement(const QPointF &a, const QPointF &b, const QPointF &start, double dx, double dy,
                              bool *limited = nullptr) const;
    bool fixNodesOnLine(CollageTemplateLine *line);
    bool fixNodes(CollageTemplateNode *node, CollageTemplateLine *except);
    bool fixNodeOfMultipleMiddleLines(CollageTemplateNode *node);
    bool scrollRegion(int index, double dx, double dy);

    // Whole-template operations.
    void copyTemplate(CollageTemplate *other);
    void rotateTemplate(int direction);
    void flipTemplate(bool horizontal);
    QRectF boundingRect() const;
    QPainterPath path(bool movableLines) const;
    void paint(QPainter *painter, bool pattern);
    void paintRegion(QPainter *painter, int index, bool pattern);
    void paintThumbnail(QPainter *painter, const QRect &rect, const QColor &color);
    bool loadRegionImage(int index, const QImage &image);
    bool prepareSwapRegion(int index);
    bool startSwapRegion(int index);
    void setSwapRegionFactor(double factor);
    void finishSwapRegion();
    QList<CollageTemplateImageHolder> imageHolderList() const;
    void setImageHolderList(const QList<CollageTemplateImageHolder> &list);
    CollageTemplateImageFilter *imageFilter() const { return mImageFilter; }
    void setImageFilter(CollageTemplateImageFilter *filter);

private:
    void _deleteContent();
    void _neighbours(CollageTemplateLine *line, int index, int &lower, int &upper) const;
    bool _alongX(CollageTemplateLine *line) const;
    // Nodes ("x,y:options", moved by offset) and lines ("i,j,...:options") of a
    // file or state; false when a line holds more numbers than the bound.
    bool _readNodes(const QStringList &texts, const QPointF &offset);
    bool _readLines(const QStringList &texts);
    bool _finishLoad();
    bool _checkNodes();
    void _setError(CollageTemplateNode *node) { mErrorNode = node; }

    QString mName;
    QList<CollageTemplateNode *> mNodes;
    QList<CollageTemplateLine *> mLines;
    QList<CollageTemplateRegion *> mRegions;
    QHash<CollageTemplateNode *, int> mNodeFixCounts;
    CollageTemplateNode *mErrorNode = nullptr;
    int mSnapAmount = 0;
    QSize mSize = QSize(-1, -1);
    int mMargin = 0;
    QString mMarginUnit;
    int mSpacing = 0;
    QString mSpacingUnit;
    int mInnerRound = 0;
    CoBrush mBackgroundBrush;
    double mScaleX = 1.0;
    double mScaleY = 1.0;
    bool mBreakSpacing = false;
    bool mNoisyPath = false;
    QRectF mBaseRect;
    QRectF mScaledRect;
    double mMinDistX = 30;
    double mMinDistY = 30;
    CollageTemplateRegion *mSwapSource = nullptr;
    CollageTemplateRegion *mSwapTarget = nullptr;
    QList<CollageTemplateImageHolder> mSpareHolders;
    CollageTemplateImageFilter *mImageFilter = nullptr;
};
