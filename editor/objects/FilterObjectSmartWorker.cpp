/*
 * Draws a smart object into a new transparent image. processImage sizes the image and render picks
 * a static function by the object's name: polygon and rainbow ring are painted with QPainter, the
 * meshes with OpenGL in tiles that are read back and painted into the image. The mesh path shares
 * a context, a shader program and two tile buffers between runs. _takeContext must come before any
 * use of them and _parkContext after it, so that the next run may happen on another thread;
 * _dropGl deletes them together with the context.
 */
#include "FilterObjectSmartWorker.h"

#include "Filter3dEngine.h"
#include "GradientEngine.h"
#include "ImageUtil.h"
#include "SmartObjectContent.h"

#include <QConicalGradient>
#include <QDebug>
#include <QFileInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShader>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QThread>
#include <QVector2D>
#include <QVector3D>

#include <algorithm>
#include <cmath>
#include <memory>

using SmartObjectContent::colorValue;
using SmartObjectContent::intValue;
using SmartObjectContent::realValue;

namespace
{

// Counts over all workers of the process, which may run on several threads, hence atomic.
std::atomic<int> gLiveGlObjects { 0 };

// Every GL object of a mesh render is made through glMade and deleted through
// glDrop, so that liveGlObjects() shows a leak.
template<typename T> T *glMade(T *object)
{
    // A null object is not counted, matching glDrop, which skips null.
    if (object)
        gLiveGlObjects.fetch_add(1);
    return object;
}

template<typename T> void glDrop(T *&object)
{
    if (!object)
        return;
    // The context of the object has to be current here. Setting the caller's pointer to null makes
    // a second drop harmless and tells renderMesh that a kept object must be made again.
    delete object;
    object = nullptr;
    gLiveGlObjects.fetch_sub(1);
}

const unsigned char kRainbow[100][3] = {
    { 163, 0, 206 },
    { 157, 0, 210 },
    { 150, 0, 215 },
    { 141, 0, 219 },
    { 133, 0, 223 },
    { 125, 0, 227 },
    { 116, 0, 230 },
    { 107, 0, 233 },
    { 98, 12, 236 },
    { 88, 24, 239 },
    { 78, 35, 241 },
    { 68, 46, 243 },
    { 58, 57, 245 },
    { 48, 67, 246 },
    { 37, 77, 247 },
    { 25, 87, 248 },
    { 13, 97, 249 },
    { 2, 106, 249 },
    { 0, 115, 249 },
    { 0, 124, 248 },
    { 0, 132, 248 },
    { 0, 140, 247 },
    { 0, 149, 245 },
    { 0, 156, 244 },
    { 0, 163, 242 },
    { 0, 170, 240 },
    { 0, 177, 237 },
    { 0, 183, 235 },
    { 0, 189, 231 },
    { 0, 195, 228 },
    { 0, 200, 224 },
    { 0, 205, 221 },
    { 0, 210, 216 },
    { 0, 215, 212 },
    { 0, 219, 207 },
    { 0, 223, 202 },
    { 0, 227, 196 },
    { 0, 230, 191 },
    { 2, 234, 185 },
    { 13, 236, 178 },
    { 25, 239, 172 },
    { 36, 241, 165 },
    { 47, 243, 158 },
    { 58, 245, 150 },
    { 69, 246, 143 },
    { 79, 247, 134 },
    { 89, 248, 126 },
    { 98, 249, 118 },
    { 108, 249, 109 },
    { 116, 249, 99 },
    { 125, 248, 90 },
    { 133, 248, 80 },
    { 142, 246, 70 },
    { 149, 245, 60 },
    { 157, 243, 49 },
    { 164, 241, 38 },
    { 171, 239, 26 },
    { 178, 237, 15 },
    { 184, 233, 3 },
    { 190, 231, 0 },
    { 196, 227, 0 },
    { 202, 223, 0 },
    { 207, 220, 0 },
    { 211, 216, 0 },
    { 215, 211, 0 },
    { 220, 206, 0 },
    { 223, 201, 0 },
    { 227, 196, 0 },
    { 230, 190, 0 },
    { 234, 184, 0 },
    { 236, 178, 0 },
    { 239, 171, 0 },
    { 241, 164, 0 },
    { 244, 156, 0 },
    { 245, 149, 0 },
    { 247, 141, 0 },
    { 247, 133, 0 },
    { 248, 125, 0 },
    { 249, 116, 0 },
    { 249, 107, 1 },
    { 249, 98, 12 },
    { 248, 88, 24 },
    { 247, 78, 35 },
    { 246, 68, 46 },
    { 245, 58, 57 },
    { 243, 47, 68 },
    { 241, 36, 78 },
    { 239, 25, 87 },
    { 236, 13, 97 },
    { 233, 2, 106 },
    { 230, 0, 115 },
    { 227, 0, 124 },
    { 223, 0, 133 },
    { 219, 0, 141 },
    { 215, 0, 149 },
    { 210, 0, 156 },
    { 205, 0, 163 },
    { 200, 0, 170 },
    { 195, 0, 177 },
    { 189, 0, 183 },
};

// Qt drops a stop outside 0 .. 1 with a warning; the ring's edges may reach past
// the circle, where they are held at its ends.
void heldStop(QGradientStops &stops, double position, const QColor &colour)
{
    stops.append(QGradientStop(std::clamp(position, 0.0, 1.0), colour));
}

// The cut's stops beyond 0 .. 1 lie outside the turn and are left out.
void cutStop(QGradient &gradient, double position, int alpha)
{
    // Holding such a stop at the end instead, as heldStop does, would put an edge of the cut where
    // none belongs.
    if (position >= 0 && position <= 1)
        gradient.setColorAt(position, QColor(0, 0, 0, alpha));
}

// Anything but a list of three values means no shift. The values are limited before they are
// narrowed to float, so a huge number does not become infinite.
QVector3D translationOf(const QVariant &value)
{
    const QVariantList list = value.toList();
    if (list.size() != 3)
        return QVector3D();
    float v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = float(std::clamp(realValue(list.at(i), 0.0), -1e6, 1e6));
    return QVector3D(v[0], v[1], v[2]);
}

} // namespace

FilterObjectSmartWorker::FilterObjectSmartWorker()
{
    mRenderers.insert(QStringLiteral("singlepoly"), &FilterObjectSmartWorker::renderSinglePoly);
    mRenderers.insert(QStringLiteral("rainbowring"), &FilterObjectSmartWorker::renderRainbowRing);
    // Both names run the same renderer; what differs between the meshes comes from the parameters.
    mRenderers.insert(QStringLiteral("teapot"), &FilterObjectSmartWorker::renderMesh);
    mRenderers.insert(QStringLiteral("earth"), &FilterObjectSmartWorker::renderMesh);
    mSurface = Filter3dEngine::getOpenglSurface();
}

FilterObjectSmartWorker::~FilterObjectSmartWorker()
{
    if (mContext) {
        // The kept objects are deleted with their context current on this thread;
        // whatever context this thread had current is made current again.
        QOpenGLContext *previous = QOpenGLContext::currentContext();
        QSurface *previousSurface = previous ? previous->surface() : nullptr;
        // _takeContext may itself replace a context that can no longer be made current; _dropGl
        // then deletes the new one. The surface goes last, because the context is made current on
        // it.
        _takeContext();
        _dropGl();
        if (previous && previousSurface)
            previous->makeCurrent(previousSurface);
    }
    delete mSurface;
}

// Returns the worker's context, current on the calling thread, or null if there is no surface or
// no context can be made. Runs of one worker must not overlap, since a context can be current on
// one thread only.
QOpenGLContext *FilterObjectSmartWorker::_takeContext()
{
    if (!mSurface)
        return nullptr;
    if (mContext) {
        // A parked context and its share group belong to no thread, and an object
        // of no thread may be pulled to the current one.
        mContext->moveToThread(QThread::currentThread());
        if (QOpenGLContextGroup *group = mContext->shareGroup())
            group->moveToThread(QThread::currentThread());
        if (mContext->makeCurrent(mSurface))
            return mContext;
        // The program, shaders and buffers belong to the context that failed, so they go with it
        // and renderMesh makes them again in the new one.
        _dropGl();
    }
    mContext = glMade(new QOpenGLContext);
    mContext->setFormat(mSurface->requestedFormat());
    if (mContext->create() && mContext->makeCurrent(mSurface))
        return mContext;
    glDrop(mContext);
    return nullptr;
}

void FilterObjectSmartWorker::_parkContext()
{
    if (!mContext)
        return;
    // A context must not change threads while it is current. Moving it to no thread has to happen
    // on the thread that owns it now; from there the next _takeContext can pull it over.
    mContext->doneCurrent();
    if (QOpenGLContextGroup *group = mContext->shareGroup())
        group->moveToThread(nullptr);
    mContext->moveToThread(nullptr);
}

void FilterObjectSmartWorker::_dropGl()
{
    // The order matters: program and shaders are children of the context, so deleting the context
    // first would delete them too and leave these pointers dangling.
    glDrop(mTileBuffer);
    glDrop(mTileResolved);
    glDrop(mProgram);
    ReleaseShader();
    if (mContext && QOpenGLContext::currentContext() == mContext)
        mContext->doneCurrent();
    glDrop(mContext);
}

int FilterObjectSmartWorker::liveGlObjects()
{
    return gLiveGlObjects.load();
}

QRgb FilterObjectSmartWorker::rainbowColor(int index)
{
    // An index outside the table gives its first or last colour.
    const unsigned char *c = kRainbow[std::clamp(index, 0, 99)];
    return qRgb(c[0], c[1], c[2]);
}

QSize FilterObjectSmartWorker::imageSize(const QRectF &rect)
{
    double w = std::abs(std::round(rect.width()));
    double h = std::abs(std::round(rect.height()));
    // A side that is not finite or rounds to 0 comes back as 0 and makes the size empty: 0.3 x 50
    // gives 0 x 50. This also keeps such values away from the integer conversion below.
    if (!std::isfinite(w) || !std::isfinite(h) || w < 1 || h < 1)
        return QSize(std::isfinite(w) && w >= 1 && w <= kMaxSide ? int(w) : 0,
            std::isfinite(h) && h >= 1 && h <= kMaxSide ? int(h) : 0);
    if (w > kMaxSide || h > kMaxSide || w * h > double(kMaxPixels)) {
        const double scale
            = std::min({ kMaxSide / w, kMaxSide / h, std::sqrt(double(kMaxPixels) / (w * h)) });
        // Rounding down keeps the result within the limits. A strip 4 * kMaxSide wide and 2 high
        // is scaled by at most 1/4, which would round its height to 0; it is held at 1.
        w = std::max(1.0, std::floor(w * scale));
        h = std::max(1.0, std::floor(h * scale));
    }
    return QSize(int(w), int(h));
}

QRect FilterObjectSmartWorker::meshFrame(const QSize &target, int maxTextureSize)
{
    int w = target.width();
    int h = target.height();
    if (w <= 0 || h <= 0)
        return QRect();
    // A frame larger than the texture limit is reduced with its proportions kept and centred in
    // the target. A 4000 x 2000 target with a limit of 1000 gives 1000 x 500 at (1500, 750); the
    // picture is drawn at that size, not stretched. A limit of 0 or less means no reduction.
    const float aspect = float(w) / float(h);
    const int m = maxTextureSize;
    if (m > 0 && (m < w || m < h)) {
        if (w > h) {
            h = std::max(1, int(m / aspect));
            w = m;
        } else {
            h = m;
            w = std::max(1, int(m * aspect));
        }
    }
    return QRect(int((target.width() - w) * 0.5), int((target.height() - h) * 0.5), w, h);
}

QImage FilterObjectSmartWorker::processImage(const QImage &, const QVariantMap &parameters, int, int)
{
    // Only the size of the rectangle counts; the base image and the progress range play no part. A
    // cancelled mesh render returns the tiles painted so far.
    const QSize size = imageSize(parameters.value(QStringLiteral("rect")).toRectF());
    // Memory the system hands out zeroed, in huge pages: no clearing pass, and rows
    // a picture leaves empty are never faulted in (a fresh picture-sized image
    // faulted in 4 KiB at a time costs more than drawing a polygon into it).
    QImage image = ImageUtil::newTransparentImage(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    render(image, parameters.value(QStringLiteral("parameters")).toMap());
    return image;
}

void FilterObjectSmartWorker::render(QImage &image, const QMap<QString, QVariant> &parameters)
{
    // The name must match a key exactly; with an unknown one the lookup gives an empty function
    // and the image stays transparent.
    const WorkerFunction function = mRenderers.value(parameters.value(QStringLiteral("name")).toString());
    if (function)
        function(image, parameters, this);
}

// ------------------------------------------------------------------ painter renderers

void FilterObjectSmartWorker::renderSinglePoly(
    QImage &image, const QMap<QString, QVariant> &parameters, FilterObjectSmartWorker *)
{
    // One or two sides pass this test but enclose no area, so nothing is filled.
    const int n = intValue(parameters.value(QStringLiteral("sides")), 0, 0, kMaxSides);
    if (n <= 0 || image.isNull())
        return;
    const double t
        = std::clamp(realValue(parameters.value(QStringLiteral("softness")), 0.0), 0.0, 100.0) / 100.0;
    const QColor fill = colorValue(parameters.value(QStringLiteral("color")));

    const int W = image.width();
    const int H = image.height();
    // Integer division: 100 pixels give a centre of 49. The first corner lies at the middle of the
    // top edge and the others are that corner turned about the centre. The radius therefore
    // follows the height alone: a wide image leaves room at the sides, a narrow one cuts the
    // polygon off.
    const QPointF c((W - 1) / 2, (H - 1) / 2);
    const QPointF first = QPointF(W / 2.0, 0) - c;
    QVector<QPointF> corners(n);
    for (int i = 0; i < n; ++i) {
        const double angle = i * 2 * M_PI / n;
        const double cs = std::cos(angle);
        const double sn = std::sin(angle);
        corners[i] = c + QPointF(first.x() * cs - first.y() * sn, first.x() * sn + first.y() * cs);
    }
    QPainterPath path;
    for (int i = 1; i <= n; ++i) {
        const QPointF a = corners[i - 1];
        const QPointF b = corners[i % n];
        const QPointF d = corners[(i + 1) % n];
        // Each corner b becomes a curve from p on the side before it to q on the side after it. At
        // softness 0 both points are b and the corner is sharp; at 25 the middle half of each side
        // stays straight; at 50 the curves meet at the middles of the sides. Above that the points
        // pass each other, and the connecting line runs back along the side.
        const QPointF p = a + (b - a) * (1 - t);
        const QPointF q = b + (d - b) * t;
        if (i == 1)
            path.moveTo(p);
        else
            path.lineTo(p);
        path.quadTo(b, q);
    }
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    // The path is left open; filling closes it along the first side, where both its ends lie.
    painter.fillPath(path, fill);
}

void FilterObjectSmartWorker::renderRainbowRing(
    QImage &image, const QMap<QString, QVariant> &parameters, FilterObjectSmartWorker *)
{
    if (image.isNull())
        return;
    const double W = image.width();
    const double H = image.height();
    // A band wider than the radius, or edges wider than a hundred bands, draw
    // nothing more; bounding them keeps the radii finite.
    const double T = std::clamp(realValue(parameters.value(QStringLiteral("thickness")), 0.0), 0.0, 1.0);
    const double I = std::clamp(realValue(parameters.value(QStringLiteral("inside")), 0.01), 0.01, 100.0);
    const double O = std::clamp(realValue(parameters.value(QStringLiteral("outside")), 0.01), 0.01, 100.0);
    // The share of the full turn that is cut away: arc -1 cuts nothing, 0 cuts half and 1
    // everything.
    const double a
        = std::clamp(realValue(parameters.value(QStringLiteral("arc")), 0.0), -1.0, 1.0) * 0.5 + 0.5;
    const double p = std::clamp(realValue(parameters.value(QStringLiteral("padding")), 0.0), 0.0, 1.0);
    const bool reverse = parameters.value(QStringLiteral("reverse")).toBool();
    // The cut takes the whole ring; the ring's antialiased edge would outlive it.
    if (a >= 1)
        return;

    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    QTransform transform;
    // Puts the ring's centre at 90 percent of the height and turns the drawing by a quarter, so
    // that the start of the conical gradient points up and its middle, where the cut is centred,
    // points down. A half cut thus leaves an upright rainbow arch.
    transform.translate(W / 2, 0.9 * H);
    transform.rotate(-90);
    transform.translate(-W / 2, -H);
    painter.setWorldTransform(transform);

    const QPointF c(W / 2, H);
    // R0 is the band's outer radius and R the radius drawn, larger by half the outer soft edge. A
    // width of 1000 with T = 0.2 and O = 0.5 gives R0 = 400 and R = 420. The gradient runs from 0
    // to 1 over R, so r0 = 0.952 and the inner radius of 320 is s = 0.762.
    const double R0 = 0.8 * W / 2;
    const double R = R0 * (1 + T * O / 2);
    if (!(R > 0))
        return;
    const double r0 = R0 / R;
    const double s = (1 - T) * r0;

    QGradientStops colourStops;
    // Dividing by 99 puts the first colour exactly on the inner radius and the last one on the
    // outer.
    for (int k = 0; k < 100; ++k)
        heldStop(colourStops, s + (k / 99.0) * T * r0, QColor(rainbowColor(reverse ? 99 - k : k)));
    QGradientStops opacityStops;
    // Each soft edge is centred on its radius. In the example above, I = 0.5 fades in from 300 to
    // 340 pixels and the outer edge fades out from 380 to 420, which is position 1.
    heldStop(opacityStops, s - I * T / 2 * r0, QColor(0, 0, 0, 0));
    heldStop(opacityStops, s + I * T / 2 * r0, QColor(0, 0, 0, 255));
    heldStop(opacityStops, r0 - O * T / 2 * r0, QColor(0, 0, 0, 255));
    heldStop(opacityStops, std::min(1.0, r0 + O * T / 2 * r0), QColor(0, 0, 0, 0));
    QGradient colour = GradientEngine::stopsOnly();
    colour.setStops(colourStops);
    QGradient opacity = GradientEngine::stopsOnly();
    opacity.setStops(opacityStops);

    QRadialGradient ring(c, R);
    ring.setStops(GradientEngine::concatGradient(colour, opacity).stops());
    painter.setBrush(ring);
    painter.drawEllipse(c, R, R);

    // With a = 0 the stops below would still cut a thin slit at the middle position.
    if (a == 0)
        return;
    QConicalGradient cut(c, 0);
    if (a <= 0.5 || p == 0) {
        // The cut spans a of the turn around 0.5: a = 0.5 clears positions 0.25 to 0.75. The ramps
        // of 0.0001 make its ends sharp, and before the first and after the last stop the gradient
        // keeps their alpha of 0.
        cutStop(cut, 0.5 - a / 2 - 0.0001, 0);
        cutStop(cut, 0.5 - a / 2, 255);
        cutStop(cut, 0.5 + a / 2, 255);
        cutStop(cut, 0.5 + a / 2 + 0.0001, 0);
    } else {
        // Soft ends use only the part of the cut beyond half a turn, so positions 0.25 to 0.75 are
        // fully cleared whatever the padding. With a = 0.9 and p = 1 the span is 0.2: alpha rises
        // from 0.05 to 0.25 and falls from 0.75 to 0.95. At a = 0.5 the span would be 0, hence the
        // sharp branch above.
        const double span = (a - 0.5) / 2 * p;
        for (int j = 0; j <= 50; ++j) {
            const double x = j / 50.0;
            cutStop(cut, 0.5 - a / 2 + j * span / 50, int(x * x * 255));
        }
        for (int j = 0; j <= 50; ++j) {
            const double x = j / 50.0;
            // 1 - outQuad is (1 - x) squared, the mirror image of the rising ramp.
            const double outQuad = 1 - (1 - x) * (1 - x);
            cutStop(cut, 0.5 + a / 2 - span + j * span / 50, int((1 - outQuad) * 255));
        }
    }
    // DestinationOut removes what is there in proportion to the brush's alpha, so the black of the
    // stops leaves no colour behind.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setBrush(cut);
    painter.drawEllipse(c, R, R);
}

// ------------------------------------------------------------------ mesh renderer

bool FilterObjectSmartWorker::LoadShader()
{
    QString fragmentText;
    QString vertexText;
    // Needs mContext to be current. The sources are read before the old shaders are released, so a
    // failed read leaves those in place; after a failed compilation the caller releases the new
    // ones.
    if (!Filter3dEngine::readShaderSources(&fragmentText, &vertexText))
        return false;
    ReleaseShader();
    // Children of the context, so that they follow it from thread to thread.
    mFragmentShader = glMade(new QOpenGLShader(QOpenGLShader::Fragment, mContext));
    mVertexShader = glMade(new QOpenGLShader(QOpenGLShader::Vertex, mContext));
    const bool fragmentOk = mFragmentShader->compileSourceCode(fragmentText);
    const bool vertexOk = mVertexShader->compileSourceCode(vertexText);
    return fragmentOk && vertexOk;
}

void FilterObjectSmartWorker::ReleaseShader()
{
    glDrop(mFragmentShader);
    glDrop(mVertexShader);
}

void FilterObjectSmartWorker::setLights(
    QOpenGLShaderProgram *program, const QMap<QString, QVariant> &parameters, QMatrix4x4)
{
    const int brightness = intValue(parameters.value(QStringLiteral("brightness")), 0, -100000, 100000);
    const int intensity = intValue(parameters.value(QStringLiteral("intensity")), 0, -100000, 100000);
    const int direction = intValue(parameters.value(QStringLiteral("direction")), 0, -100000, 100000);
    const int shininess = intValue(parameters.value(QStringLiteral("shininess")), 0, 0, 100000);
    // The program has to be bound. The offset of 225 degrees makes direction 0 the vector (-0.71,
    // 0.71, -2); only x and y change with the direction. Intensity and brightness are percentages,
    // 50 becoming 0.5.
    const double theta = (direction + 225) * M_PI / 180;
    Filter3dEngine::setLightUniforms(program, QVector3D(float(std::cos(theta)), float(-std::sin(theta)), -2),
        intensity / 100.0f, brightness / 100.0f, float(shininess));
}

void FilterObjectSmartWorker::renderMesh(
    QImage &image, const QMap<QString, QVariant> &parameters, FilterObjectSmartWorker *worker)
{
    if (!worker || !worker->mSurface || image.isNull())
        return;
    // The mesh and the textures are looked up by name in the folder of this description. Without
    // an accepted description the mesh file stays empty.
    const QString description
        = SmartObjectContent::acceptedDescription(parameters.value(QStringLiteral("path")).toString());
    const QString folder = description.isEmpty() ? QString() : QFileInfo(description).absolutePath();
    const QString meshFile = description.isEmpty()
        ? QString()
        : SmartObjectContent::fileInFolder(folder, parameters.value(QStringLiteral("obj")).toString());
    const int rotateX = intValue(parameters.value(QStringLiteral("rotateX")), 0, -100000, 100000);
    const int rotateY = intValue(parameters.value(QStringLiteral("rotateY")), 0, -100000, 100000);
    const int rotateZ = intValue(parameters.value(QStringLiteral("rotateZ")), 0, -100000, 100000);
    const int offsetX = intValue(parameters.value(QStringLiteral("offsetX")), 0, -100000, 100000);
    const int offsetY = intValue(parameters.value(QStringLiteral("offsetY")), 0, -100000, 100000);
    const int distance = intValue(parameters.value(QStringLiteral("distance")), 0, -100000, 100000);
    const QColor colour = colorValue(parameters.value(QStringLiteral("color")));
    // Each material costs two textures and a pass over the whole frame, hence the limit. An empty
    // list becomes one material without texture names, so that the mesh is still drawn once, with
    // the object's colour passed for its texture.
    QVariantList materials = parameters.value(QStringLiteral("materials")).toList();
    if (materials.size() > kMaxMaterials)
        materials = materials.mid(0, kMaxMaterials);
    if (materials.isEmpty())
        materials.append(QVariantMap());

    // From here on there must be no early return: the geometry and textures have to be deleted
    // while the context is current, and the context parked at the end.
    QOpenGLContext *context = worker->_takeContext();
    if (!context)
        return;
    QOpenGLFunctions *gl = context->functions();
    // Errors of earlier users of this thread are not ours.
    for (int i = 0; i < 64 && gl->glGetError() != GL_NO_ERROR; ++i) { }
    auto *geometry = glMade(new Filter3dEngine::GeometryEngine(context));
    // Lighting and the texturing switch exist only outside the core profile; using them there
    // would raise a GL error.
    const bool fixedPipeline = context->format().profile() != QSurfaceFormat::CoreProfile;

    // Stays 0 if the query fails, which meshFrame takes as no limit.
    GLint maxTexture = 0;
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    const QRect frame = meshFrame(image.size(), maxTexture);
    const int w = frame.width();
    const int h = frame.height();
    const float aspect = float(w) / float(h);

    QOpenGLFramebufferObjectFormat fboFormat;
    fboFormat.setInternalTextureFormat(GL_RGBA);
    fboFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    fboFormat.setMipmap(false);
    fboFormat.setSamples(2);
    fboFormat.setTextureTarget(GL_TEXTURE_2D);

    if (fixedPipeline)
        gl->glDisable(GL_LIGHTING);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    QMatrix4x4 projection;
    projection.perspective(45, aspect, 0.1f, 1000);

    // Built once per context. If a step fails, everything is dropped again: this render draws
    // nothing but still cleans up, and the next one makes a new attempt. LoadShader has to come
    // first because it creates the shaders that are added.
    if (!worker->mProgram) {
        worker->mProgram = glMade(new QOpenGLShaderProgram(context));
        if (!worker->LoadShader() || !worker->mProgram->addShader(worker->mFragmentShader)
            || !worker->mProgram->addShader(worker->mVertexShader) || !worker->mProgram->link()) {
            glDrop(worker->mProgram);
            worker->ReleaseShader();
        }
    }
    QOpenGLShaderProgram *program = worker->mProgram;
    if (program && program->bind()) {
        // The two samplers read texture units 0 and 1, the units the tile loop binds the textures
        // to.
        program->setUniformValue("diffuseTexture", 0);
        program->setUniformValue("normalTexture", 1);
        // An offset of 100 moves the texture coordinates by 1.
        program->setUniformValue("texOffset", QVector2D(offsetX / 100.0f, offsetY / 100.0f));
        QMatrix4x4 model;
        // Applied to the mesh from the last call to the first: turned about y, x and z, then moved
        // away from the eye at the origin. Distance 0 puts it 2.5 units away and 50 puts it 7.5
        // away; the projection shows depths from 0.1 to 1000.
        model.translate(0, 0, -distance / 10.0f - 2.5f);
        model.rotate(float(-rotateZ), 0, 0, 1);
        model.rotate(float(rotateX), 1, 0, 0);
        model.rotate(float(rotateY), 0, 1, 0);
        program->setUniformValue("mvp_matrix", projection * model);
        program->setUniformValue("modelMatrix", model);
        program->setUniformValue("modelNormalMatrix", model.normalMatrix());
        program->setUniformValue("normalScale", QVector2D(1, 1));
        program->setUniformValue("texCoordScale", QVector2D(1, 1));
        program->setUniformValue("eyePosition", QVector3D(0, 0, 0));
        program->setUniformValue("backColor", 0.0f);
        worker->setLights(program, parameters, projection * model);

        geometry->initObjectGeometry(meshFile, translationOf(parameters.value(QStringLiteral("trans"))));
        gl->glEnable(GL_DEPTH_TEST);
        gl->glEnable(GL_CULL_FACE);

        struct Pass {
            QOpenGLTexture *diffuse = nullptr;
            QOpenGLTexture *normal = nullptr;
        };
        QVector<Pass> passes;
        // The textures of all materials are made before the tiles, so each tile only binds them.
        for (const QVariant &entry : materials) {
            const QVariantMap material = entry.toMap();
            const QString texture = SmartObjectContent::fileInFolder(
                folder, material.value(QStringLiteral("texture")).toString());
            const QString normal = SmartObjectContent::fileInFolder(
                folder, material.value(QStringLiteral("normal")).toString());
            Pass pass;
            pass.diffuse = glMade(Filter3dEngine::createTexture(texture, colour));
            pass.normal = glMade(Filter3dEngine::createTexture(normal, QColor(128, 128, 128)));
            passes.append(pass);
        }

        // The buffers have a fixed size, so they fit a picture of any size and can be kept for
        // later runs.
        if (!worker->mTileBuffer)
            worker->mTileBuffer = glMade(new QOpenGLFramebufferObject(kTileSize, kTileSize, fboFormat));
        if (!worker->mTileResolved)
            worker->mTileResolved = glMade(new QOpenGLFramebufferObject(kTileSize, kTileSize, GL_TEXTURE_2D));
        QOpenGLFramebufferObject *fbo = worker->mTileBuffer;
        QOpenGLFramebufferObject *resolved = worker->mTileResolved;
        // The tile's pixels are read into memory in huge pages, bottom row first.
        QImage tile = ImageUtil::newImage(QSize(kTileSize, kTileSize), QImage::Format_ARGB32_Premultiplied);
        // If a buffer or the tile image could not be made, the loops draw nothing and the clean-up
        // below still runs.
        const bool tilesReady = fbo->isValid() && resolved->isValid() && !tile.isNull();

        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Rounded up: a frame one pixel higher than a tile needs two rows.
        const int tileRows = (h + kTileSize - 1) / kTileSize;
        const int tileColumns = (w + kTileSize - 1) / kTileSize;
        // Tiles do not overlap, so each goes straight over the target: the same as
        // a frame-sized canvas drawn over it, without the canvas.
        for (const Pass &pass : passes) {
            for (int ty = 0; ty < tileRows && tilesReady && !worker->isAborted(); ++ty) {
                for (int tx = 0; tx < tileColumns && !worker->isAborted(); ++tx) {
                    if (!fbo->bind())
                        continue;
                    if (fixedPipeline)
                        gl->glEnable(GL_TEXTURE_2D);
                    gl->glFrontFace(GL_CCW);
                    // The viewport is the whole frame, shifted so that the wanted tile falls into
                    // the buffer. GL counts y from the bottom, so the frame's top is aligned with
                    // the buffer's top. For a frame 1.5 tiles high, row 0 starts at -0.5 tiles and
                    // shows the upper part; row 1 starts at 0.5 and fills only the buffer's top
                    // half.
                    gl->glViewport(-kTileSize * tx, kTileSize - h + kTileSize * ty, w, h);
                    gl->glClearColor(0, 0, 0, 0);
                    // Clearing the depth as well lets each material draw the full mesh, which the
                    // painter then lays over the earlier ones.
                    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                    if (pass.diffuse)
                        pass.diffuse->bind(0);
                    if (pass.normal)
                        pass.normal->bind(1);
                    // Binding the normal map leaves unit 1 active, so unit 0 is selected again
                    // before drawing.
                    gl->glActiveTexture(GL_TEXTURE0);
                    geometry->drawGeometry(program, GL_TRIANGLES, 8);
                    if (pass.normal)
                        pass.normal->release(1);
                    if (pass.diffuse)
                        pass.diffuse->release(0);
                    gl->glActiveTexture(GL_TEXTURE0);
                    const QRect inFrame(kTileSize * tx, kTileSize * ty,
                        std::min(kTileSize, w - kTileSize * tx), std::min(kTileSize, h - kTileSize * ty));
                    // The frame's rows of the tile are its top ones, the last in GL's
                    // bottom-up order: read those and turn them over.
                    const int rows = inFrame.height();
                    // The drawing buffer is multisampled and cannot be read by glReadPixels, so
                    // its samples are first resolved into the plain buffer.
                    QOpenGLFramebufferObject::blitFramebuffer(resolved, fbo);
                    resolved->bind();
                    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
                    // Reads full buffer rows, so that they match the tile image's lines, but only
                    // as many rows as the frame uses.
                    gl->glReadPixels(0, kTileSize - rows, kTileSize, rows, GL_BGRA, GL_UNSIGNED_BYTE, tile.bits());
                    resolved->release();
                    const qsizetype rowBytes = tile.bytesPerLine();
                    // Swaps rows from both ends inwards: with 5 rows, 0 with 4 and 1 with 3, while
                    // row 2 stays.
                    for (int r = 0; r < rows / 2; ++r)
                        std::swap_ranges(tile.bits() + r * rowBytes, tile.bits() + (r + 1) * rowBytes,
                            tile.bits() + (rows - 1 - r) * rowBytes);
                    // Only the part inside the frame is painted; beyond it the tile image may hold
                    // pixels of earlier tiles.
                    painter.drawImage(
                        frame.topLeft() + inFrame.topLeft(), tile, QRect(QPoint(0, 0), inFrame.size()));
                }
            }
        }
        painter.end();
        for (Pass &pass : passes) {
            glDrop(pass.diffuse);
            glDrop(pass.normal);
        }
        program->release();
    }
    glDrop(geometry);
    GLenum error = GL_NO_ERROR;
    // GL can hold several error flags and returns one per call, hence the loop; its bound ends it
    // should the context report errors without end.
    for (int i = 0; i < 64 && (error = gl->glGetError()) != GL_NO_ERROR; ++i)
        qWarning("smart object mesh render: GL error 0x%04x", error);
    // Last, because the deletions and the error query above need the context current.
    worker->_parkContext();
}
