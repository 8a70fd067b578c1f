#pragma once

#include "FilterWorker.h"

#include <QHash>
#include <QMap>
#include <QMatrix4x4>
#include <QRect>
#include <QString>
#include <QVariant>

#include <atomic>

class QOffscreenSurface;
class QOpenGLShader;
class QOpenGLShaderProgram;

// Paints the picture of a smart object: a new transparent image of the request's
// "rect" size with the renderer named by "parameters"/"name" drawn into it. The
// painter renderers draw a rounded regular polygon and a rainbow ring or arch; the
// mesh renderer draws an OBJ mesh, textured and lit, through OpenGL in 1024 x 1024
// tiles.
//
// Made on the GUI thread (its offscreen surface must be); processImage runs on the
// filter controller thread. Every mesh render makes and deletes its own context,
// program, shaders, geometry, textures and frame buffers there, so no GL object
// outlives a render. Without a GL context (no display) the mesh picture stays
// transparent.
class FilterObjectSmartWorker : public FilterWorker
{
public:
    using WorkerFunction
        = void (*)(QImage &image, const QMap<QString, QVariant> &parameters, FilterObjectSmartWorker *worker);

    // The largest picture: per side and in pixels.
    static constexpr int kMaxSide = 16384;
    static constexpr qint64 kMaxPixels = qint64(1) << 26;
    static constexpr int kMaxSides = 1000;
    static constexpr int kMaxMaterials = 8;
    static constexpr int kTileSize = 1024;

    FilterObjectSmartWorker();
    ~FilterObjectSmartWorker() override;

    QImage processImage(
        const QImage &image, const QVariantMap &parameters, int progressStart, int progressEnd) override;
    void render(QImage &image, const QMap<QString, QVariant> &parameters);

    bool LoadShader();
    void ReleaseShader();
    void setLights(
        QOpenGLShaderProgram *program, const QMap<QString, QVariant> &parameters, QMatrix4x4 matrix);

    static void renderSinglePoly(
        QImage &image, const QMap<QString, QVariant> &parameters, FilterObjectSmartWorker *worker);
    static void renderRainbowRing(
        QImage &image, const QMap<QString, QVariant> &parameters, FilterObjectSmartWorker *worker);
    static void renderMesh(
        QImage &image, const QMap<QString, QVariant> &parameters, FilterObjectSmartWorker *worker);

    // The picture's size for a request rectangle: its rounded absolute sizes, or,
    // beyond kMaxSide or kMaxPixels, the largest size of the same aspect that fits.
    static QSize imageSize(const QRectF &rect);
    // Where a mesh frame goes in a target of that size when the GPU's textures reach
    // maxTextureSize: the whole target, or the largest frame of its aspect within
    // that size, centred.
    static QRect meshFrame(const QSize &target, int maxTextureSize);
    // Red, green and blue of the rainbow's 100 colours, entry 0 first.
    static QRgb rainbowColor(int index);

    // GL contexts, programs, shaders, geometries, textures and frame buffers of the
    // mesh renders that are alive now (0 between renders).
    static int liveGlObjects();

    QOffscreenSurface *surface() const { return mSurface; }
    QOpenGLShader *vertexShader() const { return mVertexShader; }
    QOpenGLShader *fragmentShader() const { return mFragmentShader; }

private:
    QHash<QString, WorkerFunction> mRenderers;
    QOffscreenSurface *mSurface = nullptr;
    QOpenGLShader *mVertexShader = nullptr;
    QOpenGLShader *mFragmentShader = nullptr;
};
