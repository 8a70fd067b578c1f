#pragma once

#include <QImage>
#include <QMap>
#include <QObject>
#include <QRect>
#include <QString>
#include <QVariant>

#include <vector>

class FilterWorker;

// The search boxes and rectangles are QRects whose right() and bottom() are
// exclusive bounds (the convention of the "Inpaint" kernel's "clipRect").
inline QRect exemplarBox(int left, int top, int rightExclusive, int bottomExclusive)
{
    return QRect(QPoint(left, top), QPoint(rightExclusive, bottomExclusive));
}

// One level of the exemplar fill: marks (0 known, 255 hole, 254 hole on the fill
// front), confidence, priorities, grey values and the colour planes of the level's
// pixels, one entry a pixel, row-major.
struct ExemplarVar
{
    int width = 0;
    int height = 0;
    int scale = 1;
    QRgb *pixels = nullptr; // not owned: the working image or scaledImage
    std::vector<uchar> planes; // red, green, blue planes one after the other
    int top = 0, bottom = 0, left = 0, right = 0; // hole bounding box, inclusive
    std::vector<uchar> mask;
    std::vector<uchar> maskRange; // empty: every centre admissible
    std::vector<uchar> marks;
    std::vector<float> confidence;
    std::vector<float> priorities;
    std::vector<float> grey;
    std::vector<uchar> source;
    int boxLeft = 0, boxTop = 0, boxRight = -1, boxBottom = -1; // right, bottom exclusive
    int holeTotal = 0;
    int filledCount = 0;
    int remainingCount = 0;
    QRect searchRect;
    QImage scaledImage;
    int brushRadius = 0;
    float marginRate = 0.5f;

    bool isReady() const { return width > 0 && height > 0 && !marks.empty(); }
    int index(int x, int y) const { return y * width + x; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    bool known(int x, int y) const { return !(marks[size_t(index(x, y))] & 0x80); }
    QRect searchBox() const { return exemplarBox(boxLeft, boxTop, boxRight, boxBottom); }

    // False (and nothing kept) when an array cannot be allocated or the level is empty.
    bool init(QImage &image, const uchar *fullMask, int scale);
    void release();
    void drawBoundary();
    void drawBoundaryMark();
    void makeMaskRange();
    void convert2Gray();
    void drawSource();
    void initPriority();
    float priority(int x, int y) const;
    bool getPriorityPos(int &x, int &y) const;
    void setBrushRadius(int r);
    float computeConfidence(int x, int y) const;
    float computeData(int x, int y) const;
    void getNorm(int x, int y, float &ny, float &nx) const;
    void getGradient(int x, int y, float &gx, float &gy) const;
    bool patchTextureA(int x, int y, int &sx, int &sy) const;
    bool patchTextureScale(int x, int y, int &sx, int &sy, int r) const;
    int update(int x, int y, int sx, int sy, float c);
    void updateBoundary(int x, int y);
    void updatePri(int x, int y);
    int findBoundary(int &x, int &y, int x0, int x1, int y0, int y1) const;

    // Confidence, copy, front and priorities of one filled window; the pixels filled.
    int fill(int x, int y, int sx, int sy);

private:
    void applyFront(int x0, int y0, int x1, int y1);
    bool searchIn(const QRect &rect, int x, int y, int &sx, int &sy) const;
};

// Fills the masked pixels of a photo with 7 × 7 windows of its known part, the
// front pixel of highest priority first, optionally steered by a scaled copy.
class BrushInpaintExemplarEngine : public QObject
{
public:
    explicit BrushInpaintExemplarEngine(int scale, QObject *parent = nullptr);
    ~BrushInpaintExemplarEngine() override;

    void setMarginRate(float rate);
    bool prePare(const QImage &src, const QImage *mask);
    void drawBoundary(bool scaled);
    void makeMaskRange();
    void drawBoundaryMark(bool scaled);
    void checkScale();
    int judgeScale() const;
    // 0 (full resolution), 4 or 8 for the product of search-box area and hole size.
    static int scaleForCost(qint64 cost);
    bool getDrawSourceParam(QMap<QString, QVariant> &map) const;
    bool getScaleDrawSourceParam(QMap<QString, QVariant> &map) const;
    bool getBoundaryParam(QMap<QString, QVariant> &map, bool scaled) const;
    QImage getScaledImage() const { return mScaledVar.scaledImage; }
    void drawSource();
    bool processBasic();
    void run(FilterWorker *worker, const QImage &src, QImage &result);

    bool processNormal();
    bool processRadiusNormal();
    bool processScale();
    bool processRadiusScale();
    bool processNearest();
    bool processMap();

    int scale() const { return mScale; }
    ExemplarVar &fullVar() { return mFullVar; }
    ExemplarVar &scaledVar() { return mScaledVar; }
    const QImage &workingImage() const { return mWorking; }

    int progressStart = 0;
    int brushRadius = 0;

private:
    bool process();
    bool aborted() const;
    void reportProgress() const;
    bool fullPass(bool radius);
    bool scaledPass(bool radius);
    bool radiusSearch(ExemplarVar &var, int x, int y, int &sx, int &sy) const;
    void mapSearchRect(int sx, int sy);
    // Full-resolution steps in the window around (X, Y); false on abort.
    bool fillWindow(int X, int Y, int a, bool radius);

    int mScale;
    ExemplarVar mFullVar;
    ExemplarVar mScaledVar;
    QImage mWorking;
    std::vector<uchar> mMaskBuffer;
    FilterWorker *mWorker = nullptr;
    bool mFailed = false;
};
