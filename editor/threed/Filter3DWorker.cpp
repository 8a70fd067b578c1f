/*
 * Renders a photo on a lit mesh in an offscreen OpenGL context and returns it over a background.
 * processImage drives the run: it makes the context, uploads the textures, sets default uniforms,
 * has prepareEngine build the meshes, draws and reads back tile by tile, then hands the assembled
 * render to finishOutput. The distance chosen for a mode feeds both modelMatrix and renderSize,
 * which ties the model's placement to the pixel size. The worker itself holds just the two shader
 * stages; they belong to the current run's context and must be released while it is current.
 */
#include "Filter3DWorker.h"

#include "CoBrush.h"
#include "CoResource.h"
#include "CoToast.h"
#include "ColorUtil.h"
#include "FilterWorkerRegistry.h"
#include "IMGImage.h"
#include "ImageUtil.h"

#include <QApplication>
#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShader>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{

const QString kSurface = QStringLiteral("surface");
const QString kMode = QStringLiteral("mode");
const QString kLights = QStringLiteral("lights");

// A missing key, or a value that does not convert, reads as 0, so a map without "mode" is rendered
// as mode 0.
int intOf(const QVariantMap &map, const QString &key)
{
    return map.value(key).toInt();
}

// The notice that no GL context can be had, shown on the GUI thread at the active
// window (widgets are read there only).
void queueContextFailure()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // The application object is the receiver, so the lambda runs in that object's thread from its
    // event loop and the caller does not wait for it.
    QMetaObject::invokeMethod(
        app,
        [] {
            CoToast::showMessage(CoToast::centerOfWidget(QApplication::activeWindow()),
                QCoreApplication::translate("Filter3DWorker", "gpu/opengl3derror"), true, 0);
        },
        Qt::QueuedConnection);
}

// fold(v, n) of the ellipse image: inside, v itself; beyond an edge, mirrored.
int foldInto(int v, int n)
{
    const int a = std::abs(v);
    if (a < n)
        return a;
    // With n = 5 the values 5, 6 and 9 give 4, 3 and 0: the last pixel is repeated at the far
    // edge, while below zero the mirror sits on pixel 0 itself (-1 gives 1). The result stays in 0
    // to n - 1. Offsets within 100 percent keep a below 2n, the range of a single reflection. n
    // must be positive.
    return (2 * n - 1 - a % (2 * n)) % n;
}

// Every GL object of one render, freed with the context current before it goes.
struct RenderObjects
{
    // Owned through a raw pointer: free() deletes it, and there is no destructor to do so, so a
    // return from processImage after the context is made has to call free() first.
    QOpenGLContext *context = nullptr;
    // Borrowed from the caller and not deleted here.
    QOffscreenSurface *surface = nullptr;
    std::unique_ptr<QOpenGLShaderProgram> program;
    std::unique_ptr<QOpenGLTexture> photo;
    std::unique_ptr<QOpenGLTexture> map;
    std::unique_ptr<Filter3dEngine::GeometryEngine> meshes[2];
    std::unique_ptr<QOpenGLFramebufferObject> tile;
    // Set only for a multisampled run; otherwise the tile itself is read.
    std::unique_ptr<QOpenGLFramebufferObject> resolved;

    // Takes the worker because the shader stages are its members. addShader leaves their ownership
    // with the worker, so deleting the program alone would not free them.
    void free(Filter3DWorker *worker)
    {
        if (!context)
            return;
        if (context->makeCurrent(surface)) {
            worker->ReleaseShader();
            tile.reset();
            resolved.reset();
            photo.reset();
            map.reset();
            meshes[0].reset();
            meshes[1].reset();
            program.reset();
            context->doneCurrent();
        }
        delete context;
        // The null pointer turns a second call into a no-op.
        context = nullptr;
    }
};

} // namespace

Filter3DWorker::Filter3DWorker() = default;

Filter3DWorker::~Filter3DWorker() = default;

FilterParamSpec Filter3DWorker::parameterSpec() const
{
    // The range of "mode" goes one step past both ends of the 0 to 16 that prepareEngine builds;
    // -1 and 17 reach its default branch. The "lights" map is not listed here, since setLights
    // bounds its entries with a spec of its own.
    FilterParamSpec spec;
    spec.addPointer(kSurface, false)
        .addBool(QStringLiteral("display"), false)
        .addInt(kMode, 0, -1, 17)
        .addInt(QStringLiteral("distance"), 0, 0, 100)
        .addInt(QStringLiteral("rotateX"), 0, -360, 360)
        .addInt(QStringLiteral("rotateY"), 0, -360, 360)
        .addInt(QStringLiteral("rotateZ"), 0, -360, 360)
        .addInt(QStringLiteral("offsetX"), 0, -100, 100)
        .addInt(QStringLiteral("offsetY"), 0, -100, 100)
        .addText(QStringLiteral("path"), QString(), 4096)
        .addInt(QStringLiteral("cubetype"), 0, 0, 3)
        .addValue(QStringLiteral("color"), QMetaType::QColor, QColor())
        .addText(QStringLiteral("backgroundBrush"), QString())
        .addInt(QStringLiteral("thickness"), 0, 0, 100)
        .addInt(QStringLiteral("roundness"), 0, 0, 30)
        .addInt(QStringLiteral("height"), 0, 0, 100)
        .addInt(QStringLiteral("factor1"), 0, 0, 1000)
        .addInt(QStringLiteral("factor2"), 0, 0, 1000)
        .addInt(QStringLiteral("curlingtime"), 0, 0, 100)
        .addInt(QStringLiteral("amount"), 0, -100, 100)
        .addInt(QStringLiteral("amplitude"), 0, 0, 100)
        // Mode 15 divides the fold's width by it.
        .addInt(QStringLiteral("number"), 1, 1, 8);
    // The curl keys added by these three loops are not read singly in prepareEngine, which passes
    // the whole map on to the curling builders of modes 10 and 11.
    for (const char *corner : { "curlpostl", "curlpostr", "curlposbl", "curlposbr" })
        spec.addInt(QLatin1String(corner), 0, 0, 100);
    for (const char *level : { "curlleftlevel", "curlrightlevel" })
        spec.addInt(QLatin1String(level), 0, -100, 100);
    for (const char *amount : { "curlheight", "curlleftamount", "curlrightamount" })
        spec.addInt(QLatin1String(amount), 0, 0, 100);
    return spec;
}

bool Filter3DWorker::LoadShader()
{
    QString fragmentText;
    QString vertexText;
    if (!Filter3dEngine::readShaderSources(&fragmentText, &vertexText))
        return false;
    // Comes after the sources are read, so a failed read leaves earlier stages in place, and
    // before the new ones are made, so a repeated call does not leak them.
    ReleaseShader();
    mFragmentShader = new QOpenGLShader(QOpenGLShader::Fragment);
    mVertexShader = new QOpenGLShader(QOpenGLShader::Vertex);
    // The two results are kept apart and joined at the end, so the vertex stage is compiled even
    // when the fragment stage fails. After a failure both objects stay until ReleaseShader.
    const bool fragmentOk = mFragmentShader->compileSourceCode(fragmentText);
    const bool vertexOk = mVertexShader->compileSourceCode(vertexText);
    return fragmentOk && vertexOk;
}

void Filter3DWorker::ReleaseShader()
{
    delete mFragmentShader;
    mFragmentShader = nullptr;
    delete mVertexShader;
    mVertexShader = nullptr;
}

// ------------------------------------------------------------------ the scene by mode

float Filter3DWorker::getDistance(int mode, double aspect)
{
    float base;
    switch (mode) {
    case 1:
    case 7:
        base = -2.7f;
        break;
    case 2:
        base = -2.3f;
        break;
    case 3:
        base = -3.2f;
        break;
    case 4:
        base = -3.0f;
        break;
    case 6:
        base = -2.8f;
        break;
    case 8:
        base = -1.8f;
        break;
    default:
        // Modes without a fixed base, mostly the flat sheets, move back as the photo gets
        // narrower: aspect 2 gives -1.35, aspect 0.5 gives -2.4.
        return float(-0.7f / aspect - 1);
    }
    // The projection's 45 degrees are vertical, so a portrait view sees less across by the factor
    // aspect. Dividing by it moves the solid back to fit: -2.7 at aspect 0.5 becomes -5.4.
    return aspect < 1 ? float(base / aspect) : base;
}

float Filter3DWorker::getViewPortScale(int mode)
{
    // Used only as a factor of renderSize, together with the mode's distance; it changes the pixel
    // count and not how the model is placed.
    switch (mode) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
        return 0.5f;
    case 6:
        return 0.7f;
    default:
        return 1.2f;
    }
}

Filter3DWorker::Light Filter3DWorker::light(int mode, const QVariantMap &lights)
{
    const int b = intOf(lights, QStringLiteral("brightness"));
    const int d = intOf(lights, QStringLiteral("direction"));
    float z = -2.0f;
    int turn = 225;
    int brightness = b;
    switch (mode) {
    case 0:
    case 1:
        z = -1.5f;
        break;
    case 2:
        z = -1.0f;
        break;
    case 4:
        z = -0.5f;
        turn = 55;
        break;
    case 7:
        z = -0.5f;
        // The ambient level can pass 1 in this mode and in mode 8: brightness 100 becomes 140 and
        // so 1.4.
        brightness = int(b * 1.4);
        break;
    case 8:
        z = -0.5f;
        turn = 175;
        brightness = int(b * 1.4);
        break;
    case 9:
    case 10:
    case 11:
        turn = 135;
        break;
    default:
        break;
    }
    // The turn is the mode's own angle at direction 0. Mode 0 with direction 0 gives 225 degrees
    // and the vector (-0.71, 0.71, -1.5), which is not normalised here. The minus on the sine
    // makes growing angles run clockwise with y up.
    const double theta = double(d + turn) * M_PI / 180;
    Light result;
    result.direction = QVector3D(float(std::cos(theta)), float(-std::sin(theta)), z);
    result.ambient = brightness / 100.0f;
    return result;
}

void Filter3DWorker::setLights(QOpenGLShaderProgram *program, const QVariantMap &parameters)
{
    // The light's own bounds, for maps from history and project files.
    static const FilterParamSpec lightSpec = FilterParamSpec()
                                                 .addInt(QStringLiteral("brightness"), 0, 0, 100)
                                                 .addInt(QStringLiteral("direction"), 0, -180, 180)
                                                 .addInt(QStringLiteral("intensity"), 0, 0, 100)
                                                 .addInt(QStringLiteral("shininess"), 0, 0, 300);
    // Without a "lights" entry the map is empty and the four values come out as 0, which means no
    // ambient level and no intensity.
    const QVariantMap lights = lightSpec.bounded(parameters.value(kLights).toMap());
    const Light l = light(intOf(parameters, kMode), lights);
    Filter3dEngine::setLightUniforms(program, l.direction, intOf(lights, QStringLiteral("intensity")) / 100.0f,
        l.ambient, float(intOf(lights, QStringLiteral("shininess"))));
}

QImage Filter3DWorker::getEllipseImage(const QImage &source, int offsetX, int offsetY, const QColor &color)
{
    const QImage photo = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = photo.width();
    const int h = photo.height();
    QImage out = ImageUtil::newImage(photo.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return QImage();
    // The output image first serves as the mask: white outside, black inside the ellipse, grey
    // along the smoothed edge. The loop below reads each mask pixel and then overwrites it with
    // the result, so no second image is needed.
    out.fill(Qt::white);
    {
        // The inner scope ends the painter before the loop writes to the same image through
        // scanLine.
        QPainter painter(&out);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(QPointF(0, 0), QPointF(w - 2, h - 2)));
    }
    // Percent to pixels, cut toward zero: 25 percent of a width of 800 is 200. The shift is added
    // to the position read from, so a positive offset moves the photo left and up.
    const int dx = int(offsetX * double(w) / 100);
    const int dy = int(offsetY * double(h) / 100);
    const unsigned int top = color.rgba();
    for (int y = 0; y < h; ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(photo.constScanLine(foldInto(y + dy, h)));
        auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            unsigned int p = from[foldInto(x + dx, w)];
            // Red alone tells how far outside the pixel lies, as the mask is grey. It must be read
            // before to[x] is written.
            const int m = qRed(to[x]);
            // The mask value becomes a blend percentage: 255 gives 100, the plain color, and an
            // edge value of 128 gives 50. Inside the ellipse m is 0 and the photo pixel is kept as
            // it is.
            if (m > 0)
                p = ColorUtil::blendPixel(p, top, ColorUtil::BlendNormal, int(m * 100 / 255));
            to[x] = p;
        }
    }
    return out;
}

QImage Filter3DWorker::textureMap(const QString &path)
{
    if (path.isEmpty())
        return QImage();
    const QString file = CoResource::contentFile(path, QStringLiteral(":/res"));
    if (file.isEmpty())
        return QImage();
    IMG::Image picture;
    picture.readFile(file, kMaxMapPixels, 0);
    if (picture.isNull())
        return QImage();
    return picture.qImage().convertToFormat(QImage::Format_RGBA8888).mirrored();
}

QString Filter3DWorker::teapotPath()
{
    return CoResource::path(QStringLiteral(":/res/shader/") + QStringLiteral("teapot.obj"));
}

int Filter3DWorker::prepareEngine(Filter3dEngine::GeometryEngine *engines[2], const QVariantMap &parameters, double aspect)
{
    Filter3dEngine::GeometryEngine &first = *engines[0];
    Filter3dEngine::GeometryEngine &second = *engines[1];
    // The sheet's longer side is 1 and the other follows the photo: aspect 2 gives 1 x 0.5, aspect
    // 0.5 gives 0.5 x 1.
    const float pw = aspect > 1 ? 1.0f : float(aspect);
    const float ph = aspect > 1 ? float(1 / aspect) : 1.0f;
    const QString texCoordScale = QStringLiteral("texCoordScale");
    const QString backColor = QStringLiteral("backColor");
    const int amount = intOf(parameters, QStringLiteral("amount"));
    switch (intOf(parameters, kMode)) {
    case 0: {
        // Thickness 0 to 100 becomes 0.01 to 0.21, and L is that share of the photo's shorter
        // side, so the face left after taking 2 L from each dimension stays positive. Thickness 50
        // at aspect 2 gives b = 0.11, L = 0.055 and a face of 0.89 x 0.39.
        const float b = intOf(parameters, QStringLiteral("thickness")) * 0.2f / 100 + 0.01f;
        float L, fw, fh;
        if (aspect > 1) {
            L = float(b / aspect);
            fw = 1 - 2 * L;
            fh = float(1 / aspect) - 2 * L;
        } else {
            L = float(b * aspect);
            fw = float(aspect) - 2 * L;
            fh = 1 - 2 * L;
        }
        // Scales the face so that its longer side is 1 again: 0.89 x 0.39 becomes 1 x 0.438. L is
        // not scaled with it.
        if (fw > fh) {
            fh = fh / fw;
            fw = 1;
        } else {
            fw = fw / fh;
            fh = 1;
        }
        first.initGWGeometry(fw, fh, L, L, std::min(0.01f, L / 2), QRectF(0, 0, 1, 1));
        return 1;
    }
    case 1:
        first.options.insert(texCoordScale, QVector2D(2, 2));
        first.initSphereGeometry(1.0f, 80, 80);
        return 1;
    case 2: {
        const float r = intOf(parameters, QStringLiteral("roundness")) / 100.0f;
        switch (intOf(parameters, QStringLiteral("cubetype"))) {
        case 1:
            first.initCubemapGeometry(1, 1, 1, 1.0f / 3, r, QRectF(0, 0, 1, 1));
            break;
        case 2:
            first.initCubequadGeometry(1, 1, 1, r);
            break;
        case 3:
            // getEllipseImage has already shifted the photo by the offsets for this cube type. The
            // zero option replaces the general "texOffset" uniform at the draw; without it the
            // shift would be applied twice.
            first.options.insert(QStringLiteral("texOffset"), QVector2D(0, 0));
            first.initCubeGeometry(1, 1, 1, r);
            break;
        default:
            first.initCubeGeometry(1, 1, 1, r);
            break;
        }
        return 1;
    }
    case 3:
        first.options.insert(texCoordScale, QVector2D(2, 2));
        first.initTorusGeometry(0.9f, 0.3f, 80, 80);
        return 1;
    case 4: {
        // Height 0 to 100 gives 0.8 to 1.6. The cone and the disc get the same h and the same
        // radius of 0.8, so a change to either number belongs in both calls.
        const float h = 0.8f + intOf(parameters, QStringLiteral("height")) * 0.8f / 100;
        first.options.insert(texCoordScale, QVector2D(2, 1));
        first.initConeGeometry(0.0f, 0.8f, 80, 80, h, false, false);
        // Looks redundant but is needed: a uniform keeps its value between draws, so the disc
        // would otherwise inherit the cone's (2, 1).
        second.options.insert(texCoordScale, QVector2D(1, 1));
        second.initDiscGeometry(0.8f, 80, 80, h);
        return 2;
    }
    case 5:
        first.options.insert(texCoordScale, QVector2D(2, 2));
        first.initSuperellipsoid(50, 50, intOf(parameters, QStringLiteral("factor1")) / 100.0f,
            intOf(parameters, QStringLiteral("factor2")) / 100.0f);
        return 1;
    case 6:
        first.initObjectGeometry(teapotPath(), QVector3D(0, -0.5f, 0));
        return 1;
    case 7:
        if (aspect > 1)
            first.initBadgeGeometry(
                1.0f, 80, 80, float(1 / aspect), 1.0f, QPointF((1 - 1 / aspect) / 2, 0));
        else
            first.initBadgeGeometry(1.0f, 80, 80, 1.0f, float(aspect), QPointF(0, (1 - aspect) / 2));
        return 1;
    case 8: {
        // The largest centred square of the photo in texture units: aspect 2 gives x 0.25, y 0,
        // width 0.5 and height 1. Mode 7 passes the same sizes and corner as separate arguments.
        const QRectF square = aspect > 1 ? QRectF((1 - 1 / aspect) / 2, 0, 1 / aspect, 1)
                                         : QRectF(0, (1 - aspect) / 2, 1, aspect);
        first.initGWGeometry(1, 1, 0.1f, 0.1f, 0.05f, square);
        return 1;
    }
    case 9:
        first.initCurlingGeometry(pw, ph, intOf(parameters, QStringLiteral("curlingtime")) * 0.3f / 100);
        return 1;
    case 10:
        // Both meshes set the option because the value of the first would stay in the program for
        // the second.
        first.options.insert(backColor, 1.0);
        first.initCurling1Geometry(pw, ph, 0, parameters, 1);
        second.options.insert(backColor, 0.3);
        second.initCurling1Geometry(pw, ph, 0, parameters, 2);
        return 2;
    case 11:
        first.options.insert(backColor, 1.0);
        first.initCurling2Geometry(pw, ph, 0, parameters, float(aspect), 1);
        second.options.insert(backColor, 0.3);
        second.initCurling2Geometry(pw, ph, 0, parameters, float(aspect), 2);
        return 2;
    case 12: {
        // The width shrinks as the waves get steeper. Amount 50 and amplitude 50 give A = 5 and a
        // = 0.05; with pw = 1 the slope is 0.5 and the width cos(atan(0.5)), about 0.894. The sign
        // of A does not change the width.
        const float A = amount * 10 / 100.0f;
        const float a = intOf(parameters, QStringLiteral("amplitude")) * 0.1f / 100;
        // Without waves (A = 0) the sheet keeps its width.
        const float width = A != 0 ? float(pw * std::cos(std::atan(a / (pw / (2 * A))))) : pw;
        first.initWaveGeometry(width, ph, a, A);
        return 1;
    }
    case 13:
        first.initBendGeometry(pw, ph, amount / 100.0f);
        return 1;
    case 14:
        first.initDomeGeometry(pw, ph, amount / 100.0f);
        return 1;
    case 15: {
        const float f = amount / 100.0f;
        // Holds for maps that did not pass through the spec, where a missing "number" reads as 0
        // and would be divided by below.
        const int n = std::max(1, intOf(parameters, QStringLiteral("number")));
        // Amount 100 gives 72 degrees. Width and depth are the cosine and sine of one angle, so
        // the sheet narrows as its folds deepen: amount 50 is 36 degrees, a width of 0.809 pw and,
        // with two folds, a depth of 0.294 pw.
        const double phi = f * 2 * M_PI / 5;
        first.initFoldGeometry(float(pw * std::cos(phi)), ph, float(pw * std::sin(phi) / n), n);
        return 1;
    }
    case 16:
        first.initFold1Geometry(pw, ph, float(amount / 100.0 * M_PI / 2));
        return 1;
    default:
        return 1;
    }
}

void Filter3DWorker::drawGeometry(Filter3dEngine::GeometryEngine *engines[2], const QVariantMap &parameters,
    QOpenGLShaderProgram *program, int count)
{
    const bool quads = intOf(parameters, kMode) == 5;
    for (int i = 0; i < std::min(count, 2); ++i) {
        Filter3dEngine::GeometryEngine *mesh = engines[i];
        // The option keys double as uniform names. Only options a mesh has are sent, so a mesh
        // without them draws with whatever value the program holds, at first the defaults from
        // processImage.
        for (const char *name : { "texCoordScale", "texOffset" }) {
            const auto it = mesh->options.constFind(QLatin1String(name));
            if (it != mesh->options.constEnd())
                program->setUniformValue(name, it->canConvert<QVector2D>() ? it->value<QVector2D>() : QVector2D());
        }
        const auto back = mesh->options.constFind(QStringLiteral("backColor"));
        if (back != mesh->options.constEnd())
            program->setUniformValue("backColor", back->toFloat());
        if (quads)
            mesh->drawSuperellipsoid(program);
        else
            mesh->drawGeometry(program, GL_TRIANGLES, 8);
        if (count != 1)
            mesh->destroy();
    }
}

// ------------------------------------------------------------------ camera and output

QSize Filter3DWorker::renderSize(const QSize &photo, int mode, int maxTexture)
{
    if (photo.isEmpty())
        return QSize();
    const float R = float(photo.width()) / float(photo.height());
    // A model farther away covers less of the view, so the pixel count grows with its distance. A
    // 1000 x 500 photo in mode 1 has the factor 0.5 * 2.7 = 1.35 and renders at 1350 x 675.
    const double factor = double(getViewPortScale(mode)) * std::fabs(double(getDistance(mode, R)));
    int W = int(photo.width() * factor);
    int H = int(photo.height() * factor);
    // The other side is worked out again from the photo's aspect: with a limit of 1024, 1350 x 675
    // becomes 1024 x 512.
    if (maxTexture > 0 && (W > maxTexture || H > maxTexture)) {
        if (W > H) {
            W = maxTexture;
            H = int(float(maxTexture) / R);
        } else {
            H = maxTexture;
            W = int(float(maxTexture) * R);
        }
    }
    // Truncation can bring the short side of a very long photo to 0, and an image or viewport
    // needs at least one pixel.
    return QSize(std::max(1, W), std::max(1, H));
}

QVector2D Filter3DWorker::textureOffset(const QVariantMap &parameters)
{
    const int mode = intOf(parameters, kMode);
    int offsetX = intOf(parameters, QStringLiteral("offsetX"));
    int offsetY = intOf(parameters, QStringLiteral("offsetY"));
    // The extra half photo can carry the offset past 1, for instance -1.5 for offsetY -100 in mode
    // 1. The photo texture wraps mirrored, so such coordinates still land on it.
    if (mode == 1)
        offsetY -= 50;
    else if (mode == 6)
        offsetX += 50;
    return QVector2D(offsetX / 100.0f, offsetY / 100.0f);
}

QMatrix4x4 Filter3DWorker::modelMatrix(const QVariantMap &parameters, float aspect)
{
    const int mode = intOf(parameters, kMode);
    const float D = getDistance(mode, aspect);
    const int rotateY = intOf(parameters, QStringLiteral("rotateY"));
    QMatrix4x4 model;
    // Each call multiplies on the right, so a vertex is turned about y first, then x, then z, and
    // moved away last. Reordering the calls would make the model swing around the camera. Distance
    // 100 adds 10 units.
    model.translate(0, 0, D - intOf(parameters, QStringLiteral("distance")) / 10.0f);
    model.rotate(float(-intOf(parameters, QStringLiteral("rotateZ"))), 0, 0, 1);
    model.rotate(float(intOf(parameters, QStringLiteral("rotateX"))), 1, 0, 0);
    model.rotate(float(mode == 1 ? rotateY - 180 : rotateY), 0, 1, 0);
    return model;
}

void Filter3DWorker::fillImage(QImage &image, const QVariantMap &parameters, const QRect &clip)
{
    if (image.isNull())
        return;
    CoBrush fill;
    const QString saved = parameters.value(QStringLiteral("backgroundBrush")).toString();
    if (!saved.isEmpty())
        fill.restore(saved);
    // Clears to transparent first, since the painter writes only inside clip and the rest has to
    // let nothing show.
    image.fill(0);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    QBrush brush = fill.qBrush(QSizeF(image.size()), QSizeF(-1, -1));
    const QRect whole = image.rect();
    // The translation is multiplied on the right and so follows the brush's own transform, putting
    // its origin at the middle pixel. The division is whole: a width of 100 gives 49.
    brush.setTransform(brush.transform()
        * QTransform::fromTranslate((whole.left() + whole.right()) / 2, (whole.top() + whole.bottom()) / 2));
    painter.setOpacity(fill.opacity() / 255.0);
    painter.setClipRect(clip, Qt::ReplaceClip);
    painter.fillRect(whole, brush);
}

QImage Filter3DWorker::finishOutput(QImage render, const QVariantMap &parameters)
{
    if (render.isNull())
        return QImage();
    render.convertTo(QImage::Format_ARGB32_Premultiplied);
    QImage content;
    QRect clip;
    if (parameters.value(QStringLiteral("display")).toBool()) {
        const QRect r = ImageUtil::trimRect(render);
        // Cuts the same amount from both sides, which keeps the render's centre in the centre. In
        // a width of 1000 with the object in columns 200 to 899, the margins are 200 and 100, so
        // 100 goes from each side and 800 columns remain.
        const int sideX = std::min(r.left(), render.width() - 1 - r.right());
        const int sideY = std::min(r.top(), render.height() - 1 - r.bottom());
        content = render.copy(sideX, sideY, render.width() - 2 * sideX, render.height() - 2 * sideY);
        render = QImage();
        // Measured again because the fill needs the box in the coordinates of the cropped image.
        clip = ImageUtil::trimRect(content);
    } else {
        content = ImageUtil::trimImage(render);
        // Drops the full render before the output image is allocated, which lowers the peak
        // memory.
        render = QImage();
        clip = content.rect();
    }
    if (content.isNull())
        return QImage();
    QImage output = ImageUtil::newImage(content.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return QImage();
    fillImage(output, parameters, clip);
    QPainter painter(&output);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(0, 0, content);
    return output;
}

// ------------------------------------------------------------------ the render

QImage Filter3DWorker::processImage(const QImage &image, const QVariantMap &parameters, int, int)
{
    if (image.isNull())
        return QImage();
    // The pointer travels as void*, so the cast cannot check its type: the caller must store a
    // QOffscreenSurface. A missing entry gives null and leads to the no-context path.
    auto *surface = static_cast<QOffscreenSurface *>(parameters.value(kSurface).value<void *>());
    const int mode = intOf(parameters, kMode);
    const int offsetX = intOf(parameters, QStringLiteral("offsetX"));
    const int offsetY = intOf(parameters, QStringLiteral("offsetY"));
    const bool ellipse = mode == 2 && intOf(parameters, QStringLiteral("cubetype")) == 3;

    // Without a context the source comes back as it is.
    RenderObjects gl;
    gl.surface = surface;
    if (surface) {
        gl.context = new QOpenGLContext;
        gl.context->setFormat(surface->requestedFormat());
        if (!gl.context->create() || !gl.context->makeCurrent(surface)) {
            delete gl.context;
            gl.context = nullptr;
        }
    }
    if (!gl.context) {
        queueContextFailure();
        return image;
    }
    QOpenGLFunctions *f = gl.context->functions();
    // Clears errors left pending so that later checks do not see them. The bound keeps a context
    // that reports errors without end from hanging the run.
    for (int i = 0; i < 64 && f->glGetError() != GL_NO_ERROR; ++i) { }
    gl.program.reset(new QOpenGLShaderProgram);
    gl.meshes[0].reset(new Filter3dEngine::GeometryEngine(gl.context));
    gl.meshes[1].reset(new Filter3dEngine::GeometryEngine(gl.context));

    GLint maxTexture = 0;
    f->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    // A query that fails leaves 0, which would make the size limits below meaningless.
    maxTexture = std::max(1, int(maxTexture));

    QImage photo;
    {
        const QImage textureSource = ellipse
            ? getEllipseImage(image, offsetX, offsetY,
                parameters.value(QStringLiteral("color")).value<QColor>())
            : image;
        // Turned upside down because GL takes the first row of a texture as its bottom one.
        photo = textureSource.convertToFormat(QImage::Format_RGBA8888).mirrored();
    }
    // Shrinks to the texture limit with the aspect kept: 8000 x 2000 under a limit of 4096 becomes
    // 4096 x 1024. expandedTo keeps a side that truncates to 0 at one pixel.
    if (photo.width() > maxTexture || photo.height() > maxTexture) {
        const double r = double(photo.width()) / photo.height();
        const QSize held = photo.width() > photo.height() ? QSize(maxTexture, int(maxTexture / r))
                                                          : QSize(int(r * maxTexture), maxTexture);
        photo = photo.scaled(held.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Halved while the GL refuses it, down to 1 x 1; nothing accepted is as no context.
    QImage accepted;
    gl.photo.reset(Filter3dEngine::newTexture(photo, QImage(), &accepted));
    if (!gl.photo) {
        gl.free(this);
        queueContextFailure();
        return image;
    }
    // The aspect and the render size follow the texture that was accepted, which can be smaller
    // than the source.
    const QSize photoSize = accepted.size();
    photo = QImage();
    accepted = QImage();
    gl.photo->setMinMagFilters(QOpenGLTexture::Linear, QOpenGLTexture::Linear);
    gl.photo->setWrapMode(QOpenGLTexture::MirroredRepeat);

    QImage grey(512, 512, QImage::Format_RGBA8888);
    grey.fill(QColor(128, 128, 128, 255));
    const QImage map = textureMap(parameters.value(QStringLiteral("path")).toString());
    // No mipmaps: the map is sampled with linear filters, which never read them, and
    // making them took most of a preview on a software GL.
    gl.map.reset(Filter3dEngine::newTexture(map.isNull() ? grey : map, map.isNull() ? QImage() : grey));
    if (gl.map) {
        gl.map->setMinMagFilters(QOpenGLTexture::Linear, QOpenGLTexture::Linear);
        gl.map->setWrapMode(QOpenGLTexture::MirroredRepeat);
    }

    const float R = float(photoSize.width()) / float(photoSize.height());
    const QSize size = renderSize(photoSize, mode, maxTexture);
    const int W = size.width();
    const int H = size.height();
    // Rounds up so that a partly filled tile counts: a width of 1350 needs two tiles.
    const int tilesX = (W + kTileSize - 1) / kTileSize;
    const int tilesY = (H + kTileSize - 1) / kTileSize;

    f->glEnable(GL_BLEND);
    f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    QMatrix4x4 projection;
    projection.perspective(45, R, 0.1f, 1000);

    QOpenGLShaderProgram *program = gl.program.get();
    // The order matters: each step needs the one before, and the first failure stops the chain.
    // The program must be bound before the uniforms below can be set.
    const bool ready = LoadShader() && program->addShader(mFragmentShader) && program->addShader(mVertexShader)
        && program->link() && program->bind();
    QImage result;
    if (!ready) {
        // Nothing is drawn: the source passes through the output step.
        gl.free(this);
        return finishOutput(image, parameters);
    }
    const QMatrix4x4 model = modelMatrix(parameters, R);
    // The texture units 0 and 1 must match the bind calls in the tile loop.
    program->setUniformValue("diffuseTexture", 0);
    program->setUniformValue("normalTexture", 1);
    program->setUniformValue("texOffset", textureOffset(parameters));
    // There is no view matrix: the camera stands at the origin, which is why eyePosition is zero
    // and the model matrix alone carries the distance.
    program->setUniformValue("mvp_matrix", projection * model);
    program->setUniformValue("modelMatrix", model);
    program->setUniformValue("modelNormalMatrix", model.normalMatrix());
    program->setUniformValue("normalScale", QVector2D(1, 1));
    program->setUniformValue("texCoordScale", QVector2D(1, 1));
    program->setUniformValue("eyePosition", QVector3D(0, 0, 0));
    program->setUniformValue("backColor", 0.0f);
    setLights(program, parameters);
    Filter3dEngine::GeometryEngine *meshes[2] = { gl.meshes[0].get(), gl.meshes[1].get() };
    const int count = prepareEngine(meshes, parameters, R);
    f->glEnable(GL_DEPTH_TEST);
    f->glEnable(GL_CULL_FACE);

    // A result that cannot be had fails the run (the caller records nothing).
    result = ImageUtil::newImage(size, QImage::Format_RGBA8888_Premultiplied);
    QOpenGLFramebufferObjectFormat format;
    format.setInternalTextureFormat(GL_RGBA);
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    format.setMipmap(false);
    // A preview, shown reduced, is not multisampled: resolving the samples took a
    // third of its time on a software GL.
    const bool multisampled = !parameters.value(QStringLiteral("display")).toBool();
    format.setSamples(multisampled ? 2 : 0);
    format.setTextureTarget(GL_TEXTURE_2D);
    gl.tile.reset(new QOpenGLFramebufferObject(kTileSize, kTileSize, format));
    // The multisampled tile is resolved into a plain one for reading.
    if (multisampled)
        gl.resolved.reset(new QOpenGLFramebufferObject(kTileSize, kTileSize, GL_TEXTURE_2D));
    QOpenGLFramebufferObject *readable = multisampled ? gl.resolved.get() : gl.tile.get();
    // Room for one full tile of four-byte pixels, reused for each tile.
    QVector<uchar> rows(kTileSize * kTileSize * 4);
    if (result.isNull() || !gl.tile->isValid() || !readable->isValid()) {
        gl.free(this);
        return QImage();
    }
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            // Bound again for each tile, because reading back leaves another framebuffer bound.
            gl.tile->bind();
            gl.photo->bind(0);
            if (gl.map)
                gl.map->bind(1);
            f->glActiveTexture(GL_TEXTURE0);
            f->glFrontFace(GL_CCW);
            // The viewport keeps the full render size and is shifted so that the wanted part falls
            // on the tile, with image rows counted from the top. For 1350 x 675 the second tile
            // uses x = -1024 and y = 349; the picture's top edge meets the tile's top edge.
            f->glViewport(-kTileSize * tx, kTileSize - H + kTileSize * ty, W, H);
            // Clears to transparent, as finishOutput finds the object by trimming what is empty
            // around it.
            f->glClearColor(0, 0, 0, 0);
            f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            drawGeometry(meshes, parameters, program, count);

            // The tile's top rows, bottom-up in GL, turned over into the result.
            const int columns = std::min(kTileSize, W - kTileSize * tx);
            const int lines = std::min(kTileSize, H - kTileSize * ty);
            if (multisampled) {
                // The last tiles are partly used: 1350 x 675 leaves 326 columns in the second one,
                // and its 675 lines start at y = 349.
                const QRect used(0, kTileSize - lines, columns, lines);
                QOpenGLFramebufferObject::blitFramebuffer(readable, used, gl.tile.get(), used);
            }
            readable->bind();
            f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
            // Reads the full tile width even when fewer columns count, so a row in the buffer is
            // kTileSize * 4 bytes long and the copy below must step by that.
            f->glReadPixels(0, kTileSize - lines, kTileSize, lines, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
            readable->release();
            if (gl.map)
                gl.map->release(1);
            gl.photo->release(0);
            f->glActiveTexture(GL_TEXTURE0);
            // The last row read is the topmost, so with 675 lines row 0 of the result comes from
            // buffer row 674. Only the used columns are copied, which keeps the last tile inside
            // the result's row.
            for (int j = 0; j < lines; ++j)
                memcpy(result.scanLine(kTileSize * ty + j) + size_t(kTileSize) * tx * 4,
                    rows.constData() + size_t(lines - 1 - j) * kTileSize * 4, size_t(columns) * 4);
            // Counts the tiles before this one, so the last of four reports 75 and not 100.
            progressChanged(100 * (ty * tilesX + tx) / (tilesX * tilesY));
        }
    }
    program->release();
    // The pixels are in main memory by now, so the GL objects go before the output step allocates
    // its images.
    gl.free(this);
    return finishOutput(std::move(result), parameters);
}

LV_FILTER_WORKER(Filter3DWorker);
