#pragma once

#include "Filter3dEngine.h"
#include "FilterWorker.h"

#include <QColor>
#include <QImage>
#include <QMatrix4x4>
#include <QRect>
#include <QSize>
#include <QVariantMap>
#include <QVector2D>
#include <QVector3D>

class QOpenGLShader;
class QOpenGLShaderProgram;

// The photo on a solid (gallery wrap, sphere, cube, torus, cone, superellipsoid,
// teapot, badge, square) or on a curled, waved, bent, domed or folded sheet, by
// "mode" (0 to 16; other values build nothing). Each run makes its own GL context
// on the caller's offscreen surface ("surface", created on the GUI thread and kept
// by the caller), renders lit in 1024 x 1024 tiles and frees every GL object before
// it returns. With "display" (the panels' previews) the object keeps its place in
// the render with equal margins and gets the background inside its box only;
// without it the result is trimmed to the object over the background.
//
// Without a context (no surface, no GL, or no photo texture the GL accepts) the
// source comes back unchanged and a notice is queued to the GUI thread; a result
// whose memory cannot be had gives a null image.
class Filter3DWorker : public FilterWorker
{
public:
    static constexpr int kTileSize = 1024;
    // The most pixels of a texture map read from "path".
    static constexpr unsigned int kMaxMapPixels = 1u << 24;

    // The light of a mode: its direction and the ambient level ("ka" of each channel).
    struct Light
    {
        QVector3D direction;
        float ambient = 0;
    };

    Filter3DWorker();
    ~Filter3DWorker() override;

    QImage processImage(
        const QImage &image, const QVariantMap &parameters, int progressStart, int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // Reads and compiles the two stages (a context must be current); false when a
    // file does not open or a stage does not compile.
    bool LoadShader();
    void ReleaseShader();
    QOpenGLShader *vertexShader() const { return mVertexShader; }
    QOpenGLShader *fragmentShader() const { return mFragmentShader; }

    // The background of "backgroundBrush" (white without one) inside clip, anchored
    // at the image centre; transparent outside.
    static void fillImage(QImage &image, const QVariantMap &parameters, const QRect &clip);
    // The light uniforms of the mode from the "lights" map.
    static void setLights(QOpenGLShaderProgram *program, const QVariantMap &parameters);
    static Light light(int mode, const QVariantMap &lights);
    // The model's base distance (negative: in front of the camera) and the factor of
    // the render size.
    static float getDistance(int mode, double aspect);
    static float getViewPortScale(int mode);
    // The photo inside an ellipse with color outside, shifted by the offsets (percent
    // of the size) and mirrored where it comes in over an edge.
    static QImage getEllipseImage(const QImage &source, int offsetX, int offsetY, const QColor &color);
    // Builds the mode's meshes with their options into engines[0] (and engines[1]);
    // returns how many the scene has.
    static int prepareEngine(Filter3dEngine::GeometryEngine *engines[2], const QVariantMap &parameters, double aspect);
    // Draws the first count meshes with their options; a scene of two meshes frees
    // each one's buffers after its draw.
    static void drawGeometry(Filter3dEngine::GeometryEngine *engines[2], const QVariantMap &parameters,
        QOpenGLShaderProgram *program, int count);

    // The render size of a photo texture of that size in the mode, held to
    // maxTexture on its longer side.
    static QSize renderSize(const QSize &photo, int mode, int maxTexture);
    // Camera placement and turn of the model for the photo's aspect.
    static QMatrix4x4 modelMatrix(const QVariantMap &parameters, float aspect);
    // The photo's shift on the surface ("texOffset").
    static QVector2D textureOffset(const QVariantMap &parameters);
    // The render (premultiplied RGBA8888 or ARGB32) centred or trimmed over its
    // background, as "display" asks; null when its memory cannot be had.
    static QImage finishOutput(QImage render, const QVariantMap &parameters);
    // The texture map of "path", which stored steps name: read only below the
    // resource root, through the image reader and its pixel bound, flipped for GL;
    // null for anything else (the render then uses the grey map).
    static QImage textureMap(const QString &path);
    // The teapot model of mode 6.
    static QString teapotPath();

private:
    QOpenGLShader *mVertexShader = nullptr;
    QOpenGLShader *mFragmentShader = nullptr;
};
