#pragma once

// Light-effect descriptions (".len" files): a JSON object listing the elements of
// a lens flare, light leak, bokeh pattern or light, with shared resources, user
// controls, groups of shared keys, named constants ("defines") and description-wide
// defaults. This header holds the reading half: the file reader, the value readers
// that interpret the written forms of a key, the per-render and per-element
// variables, and the mapping of user control values into element keys.
//
// It also holds the drawing half of an element: placement (where each instance
// lands, turned, scaled and clipped) and colouring (hue, saturation, value,
// brightness and tint, with the cache of recoloured images).
//
// Everything here is reentrant. The random draws use one generator per thread,
// seeded per render and per instance, so that equal seeds give equal pictures.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

class FilterWorker;
class QLayout;
class QObject;
class QRegion;
class QWidget;
class QTransform;

namespace LensflareEngine {

// The most instances one element draws, whatever its "number" says.
constexpr int kMaxInstances = 4096;

// A number of a description truncated toward zero, kept inside int (files can
// hold any double; not-a-number reads 0).
inline int truncatedInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

// Descriptions and every file they name are read only below this folder.
const QString &resourceRoot();
// Where an element's file may be read, in this order: the name as a path, then
// the name in the description's folder (rootPath); only paths that resolve below
// the resource root are listed.
QStringList elementFileCandidates(const QString &file, const QString &rootPath);

// The image of a generated resource ("$name" elements), drawn from its resolved
// parameters for a photo size by the element renderers, which set the loader when
// their code loads. Without a loader a resource is a null image and draws nothing.
// Called on render threads; the loader must be reentrant.
using ResourceImageLoader = std::function<QImage(const QVariantMap &resourceParams, const QSize &photoSize)>;
void setResourceImageLoader(const ResourceImageLoader &loader);
QImage loadResourceImage(const QVariantMap &resourceParams, const QSize &photoSize);

// The threads the element renderers may spread the rows of one element over, on
// the thread where an ElementThreads object lives (1 elsewhere): the worker's
// filter threads, which wait while it draws its elements.
class ElementThreads
{
public:
    explicit ElementThreads(int threads);
    ~ElementThreads();
    ElementThreads(const ElementThreads &) = delete;
    ElementThreads &operator=(const ElementThreads &) = delete;

    static int current();
    // The bands for a picture of so many pixels: at most current(), each of at
    // least 65536 pixels.
    static int bandsFor(qint64 pixels);

private:
    int mPrevious;
};

// The recoloured element images of a worker, under keys made of the image
// source's number and the integer shifts. Bounded by count and by bytes, the
// oldest stored first out; storing a key again makes it the newest. Not locked:
// its worker's render lock guards it.
class ColouredImageCache
{
public:
    static constexpr int kMaxEntries = 10000;
    static constexpr qint64 kMaxBytes = qint64(256) * 1024 * 1024;

    // False (image untouched) when the key is not held.
    bool find(const QString &key, QImage *image) const;
    void insert(const QString &key, const QImage &image);
    // Drops every key that begins with one of the two texts (an empty text matches all).
    void removeStartingWith(const QString &first, const QString &second);
    void clear();
    bool contains(const QString &key) const;
    int count() const;
    qint64 bytes() const;
    // Oldest first.
    QStringList keys() const;

private:
    void _dropOldest();

    QHash<QString, QImage> mImages;
    QStringList mKeys;
    qint64 mBytes = 0;
};

// The description of a file, or an empty map when it cannot be read, is not JSON
// or its top level is not an object. Holds no state.
QVariantMap readLenFile(const QString &path);
// The "controls" list of a file (empty when absent or unreadable).
QVariantList readControls(const QString &path);

// One entry of "objects" made ready for its readers: control references
// resolved (lists rebuilt as lists of maps), then the named groups merged.
QVariantMap prepareElement(const QVariantMap &element, const QVariantMap &description,
                           const QVariantMap &controlValues);
// The resource a "$name" file text refers to, with control references resolved;
// empty when the text is no resource reference or "resources" lacks the name.
QVariantMap prepareResource(const QString &file, const QVariantMap &description,
                            const QVariantMap &controlValues);

// The calling thread's generator: seedRandom starts a sequence, nextRandom gives
// its next value in 0 .. 2147483647.
void seedRandom(unsigned int seed);
int nextRandom();

// A random value of a "-range" key: min, max [, distribution [, weight or option
// [, steps]]].
class LensflareRange
{
public:
    double minValue = 0;
    double maxValue = 0;
    int steps = 0;
    QString distribution;
    QString option;
    double weight = 1.0;
    bool valid = false;

    // A random value in [0, 1], in steps levels when steps is 2 or more.
    double getRandom() const;
    // The value for one instance; position is the instance's place in 0 .. 1.
    // An invalid range gives defaultValue and draws nothing.
    double getRange(double position, double defaultValue) const;
};

// Whether a variant holds a number: descriptions read from files hold doubles,
// maps made in code may hold integers.
bool isNumber(const QVariant &v);

// Value readers. object is the map that holds the key, defines the description's
// "defines"; a text beginning with "#" refers to a define.
QString getObjectString(const QVariantMap &object, const QVariantMap &defines, const QString &key,
                        const QString &defaultValue);
QColor getObjectColor(const QVariantMap &object, const QVariantMap &defines, const QString &key,
                      const QColor &defaultValue);
QVariantList getObjectList(const QVariantMap &object, const QVariantMap &defines, const QString &key);
double getObjectDouble(const QVariantMap &object, const QVariantMap &defines, const QString &key,
                       double defaultValue);
// Multiplies scale[0] (x) and scale[1] (y) by "scale"; false when it is absent.
bool getScaleValue(const QVariantMap &object, const QVariantMap &defines, double *scale);
// A keyframe list (key, value, key, value ...) read piecewise linearly at a position.
double getAniValue(const QVariantList &keyframes, double position, double defaultValue);
double getAniValue(const QVariantMap &object, const QVariantMap &defines, const QString &key,
                   double position, double defaultValue);
bool getRangeValue(const QVariantMap &object, const QVariantMap &defines, const QString &key,
                   LensflareRange &range);

// What one render shares: the description's defaults and the layout of the
// header point (the light) and the centre point, in 0 .. 1 image coordinates.
class LensflareVar
{
public:
    QString rotateType = QStringLiteral("fix");
    double opacity = 1.0;
    double rotate = 0;
    double angleHead = 0;
    double scale[2] = {1.0, 1.0};
    double reflectRadius = 0;
    double flareRadius = 0;

    void load(const QSize &imageSize, const QVariantMap &description, const QVariantMap &parameters);
    // Length of the line a-b in pixels over half the image diagonal.
    void calcFlareRadius(const QPointF &a, const QPointF &b, const QSize &imageSize);
    // Distance of p to the nearest image edge, negative beyond it.
    void calcReflectRadius(const QPointF &p);
};

// What one element needs while its instances are drawn.
class LensflareObjVar
{
public:
    enum ClipShape { ClipRectangle, ClipEllipse };

    explicit LensflareObjVar(FilterWorker *worker = nullptr);

    int resourceId = 0;
    int hue = 0;
    bool hueFromBackground = false;
    int saturation = 0;
    bool saturationFromBackground = false;
    int lightness = 0;
    bool lightnessFromBackground = false;
    bool stretch = false;
    double stretchFactor = 1.0;
    double brightness = 0;
    double opacityAni = 1.0;
    double rotate = 0;
    double rotateSpeed = 1.0;
    double anchorSpeed = 1.0;
    QPointF center;
    QPointF offset;
    double opacityValue = 1.0; // "opacity" of the element; opacity() is the instance's
    LensflareRange opacityRange;
    bool reflect = false;
    bool edgeGlare = false;
    bool hasTint = false;
    QColor tintColor;
    double scale[2] = {1.0, 1.0};
    QPointF drawOffset;
    LensflareRange scaleRange;
    QString file;
    QString rotateType;
    double pos[3] = {1.0, 1.0, 1.0};
    bool fixedPos = false;
    QPointF fixedPosition;
    LensflareRange posRange;
    LensflareRange posxRange;
    LensflareRange posyRange;
    LensflareRange posangleRange;
    LensflareRange hueRange;
    LensflareRange saturationRange;
    LensflareRange lightnessRange;
    LensflareRange rotateRange;
    LensflareRange offsetxRange;
    LensflareRange offsetyRange;
    QSize imageSize = QSize(-1, -1);
    int number = 1;
    int index = 0;
    bool clip = false;
    ClipShape clipShape = ClipRectangle;
    double clipSize[2] = {0, 0};
    double clipPaddingValue = 0; // "clip" third entry; clipPadding() is 0 without a clip
    QString blend;
    double angleHead = 0;
    FilterWorker *worker = nullptr;

    // False (and nothing read) when the element is hidden ("view" false).
    bool load(const QVariantMap &element, const QVariantMap &defines, const LensflareVar &layout);
    // Seeds the calling thread's generator and fills count seeds from it (count
    // below 1: one per instance). Copies share the array.
    void initSeed(unsigned int seed, int count);
    unsigned int getSeed(int i) const;
    int seedCount() const;
    bool useEdgeGlare() const { return reflect && edgeGlare; }
    bool typeResource() const { return file.startsWith(QLatin1Char('$')); }
    // The instance's place: index / (number - 1), or 1 with fewer than two instances.
    double seqRate() const;
    // The current instance's opacity: its random range, the element's opacity and
    // the keyframed factor.
    double opacity() const;

    // ---- Placement, for the current instance (index and imageSize set). Random
    // ranges are drawn in a fixed order from the thread's generator: posangle,
    // pos, posx, posy, offsetx, offsety, rotate, scale.
    // Scale of the element image: shorter side / 960, longer side / 1024 for
    // "gradient", 1 for a resource of a scale type other than "fix".
    double imageScale(const QSize &photoSize, const QString &scaleType) const;
    // Where the image's anchor lands, in photo pixels.
    QPointF getTransformTranslate(const QSize &photoSize, const QVariantMap &parameters,
                                  const QString &scaleType) const;
    // The instance's rotation in degrees (without the user's angle).
    double getTransformAngle(const QSize &photoSize, const QVariantMap &parameters) const;
    // Element-image pixels to photo pixels.
    QTransform getTransform(const QSize &photoSize, const QVariantMap &parameters, const QString &scaleType) const;
    bool useStrictClip() const { return clip && clipPaddingValue == 0; }
    double clipPadding() const { return clip ? clipPaddingValue : 0.0; }
    // The hard clip: a centred rectangle or inscribed ellipse; empty without a clip.
    QRegion clipRegion(const QSize &photoSize) const;
    // The soft clip on a photo-size layer (ARGB32, not premultiplied): alpha fades
    // to 0 over the outer clipPadding of the centred ellipse and is 0 beyond it.
    void clipImage(QImage &layer) const;
    // The same on a part of such a layer: layer holds the pixels of a photo of
    // fullSize from origin on.
    void clipImagePart(QImage &layer, const QPoint &origin, const QSize &fullSize) const;

    // ---- Colouring
    // Takes the "background" shifts from the photo pixel at point (mirrored into the photo).
    void prepareBackground(const QImage &photo, const QPointF &point, const QSize &size);
    // The instance's recoloured image, from the cache unless redraw; the image
    // itself when nothing changes it (nothing is cached then).
    QImage prepareImage(const QImage &image, int brightness, bool tint, unsigned int tintColor,
                        ColouredImageCache &cache, bool redraw);
    // The cache key of the shifts (without tint when tint is false).
    QString colourKey(int hueShift, int saturationShift, int valueShift, int brightness, bool tint,
                      unsigned int tintColor) const;

private:
    std::shared_ptr<const std::vector<unsigned int>> seeds;
};

// Control references ("%name", "%name-10", "%a,%b"). The value types are those of
// QVariant: 0 invalid, 1 boolean, 2 integer, 6 double, 10 string, 67 colour.
int getControlType(const QString &name, const QList<QVariant> &controls);
QVariant makeControlParamValue(const QVariantMap &params, const QString &key, const QList<QVariant> &controls,
                               const QVariantMap &values);
QVariantMap makeControlParams(const QVariantMap &params, const QList<QVariant> &controls,
                              const QVariantMap &values);
QVariantMap makeGroupParams(const QVariantMap &params, const QVariantMap &groups);
double getDrawDouble(const QString &key, const QVariantMap &params, double fallback);
int getDrawInt(const QString &key, const QVariantMap &params, int fallback);
bool getDrawBool(const QString &key, const QVariantMap &params, bool fallback);

// ---- Generated controls (GUI thread only)
// Builds the widgets of a description's "controls" into layout (a QGridLayout, or
// else a QBoxLayout): "sliderbox" a CoSliderBox, "checkbox" a QCheckBox, "color" a
// label and a CoColorButton, "lightshape" a label and a light-shape button showing
// the image beside the profile path of its value (the button's default shape for
// a path outside the resource root); "constant" and "value" build nothing. Each widget
// is set from values[name] when present, else from "default", appended to widgets
// and made to call changed (within the life of context) whenever the user changes
// it. The returned list is the controls list with "widget" (a QObject pointer)
// added to each control that got one.
QList<QVariant> makeControls(const QString &path, QLayout *layout, QVector<QWidget *> &widgets,
                             const QObject *context, const std::function<void()> &changed,
                             const QVariantMap &values);
// The parameter map of a list makeControls returned, read from its widgets: slider
// boxes as doubles (reversed ones as minimum + maximum - value), check boxes as
// bools, colours as 0xAARRGGBB numbers with alpha 255, light shapes as the path
// of the profile beside the image (".ies"), and "constant" and "value" controls as
// their "default".
QVariantMap getControlParam(const QList<QVariant> &controls);
// Deletes the widgets and empties the vector. Widgets removed from inside the
// change callback of a generated control are hidden and deleted later, since the
// control's signal may still be running.
void removeControls(QVector<QWidget *> &widgets);
// The numbers of a control's "range" text; a part that is not a number reads 0.
QVector<double> controlRange(const QString &text);
// The widget a control map of makeControls carries, or null.
QWidget *controlWidget(const QVariantMap &control);
// The tint a description declares with its "$tint" control: true when the list
// has one, and then colour takes its "default" text "r,g,b" (a part that is no
// number reads 0); with another number of parts colour stays as it is.
bool controlTint(const QList<QVariant> &controls, QColor *colour);

} // namespace LensflareEngine
