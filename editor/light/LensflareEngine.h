#pragma once

// Light-effect descriptions (".len" files): a JSON object listing the elements of
// a lens flare, light leak, bokeh pattern or light, with shared resources, user
// controls, groups of shared keys, named constants ("defines") and description-wide
// defaults. This header holds the reading half: the file reader, the value readers
// that interpret the written forms of a key, the per-render and per-element
// variables, and the mapping of user control values into element keys.
//
// Everything here is reentrant. The random draws use one generator per thread,
// seeded per render and per instance, so that equal seeds give equal pictures.

#include <QColor>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <vector>

class FilterWorker;

namespace LensflareEngine {

// The most instances one element draws, whatever its "number" says.
constexpr int kMaxInstances = 4096;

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
    double clipPadding = 0;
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

} // namespace LensflareEngine
