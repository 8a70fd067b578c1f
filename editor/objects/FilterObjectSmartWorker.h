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
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QOpenGLShader;
class QOpenGLShaderProgram;

// Paints the picture of a smart object: a new transparent image of the request's
// "rect" size with the renderer named by "parameters"/"name" drawn into it. The
// painter renderers draw a rounded regular polygon and a rainbow ring or arch; the
// mesh renderer draws an OBJ mesh, textured and lit, through OpenGL in 1024 x 1024
// tiles.
//
// Made on the GUI thread (its offscreen surface must be); processImage runs on the
// filter controller thread. The GL context, the linked program with its shaders
// and the tile's frame buffers are made by the first mesh render and kept for the
// next (making them again took most of a render); geometry and textures live for
// one render. Between renders the context belongs to no thread: a render pulls it
// to its own thread and makes it current there, and the destructor, on whichever
// thread it runs once no render is running, pulls it there to delete the GL
// objects. Without a GL context (no display) the mesh picture stays transparent.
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
    // mesh renders alive now: those a worker keeps between renders, and none once
    // every worker is deleted.
    static int liveGlObjects();

    QOffscreenSurface *surface() const { return mSurface; }
    QOpenGLShader *vertexShader() const { return mVertexShader; }
    QOpenGLShader *fragmentShader() const { return mFragmentShader; }

private:
    // The kept context made current on this thread (made first when there is none),
    // or null when no context can be had.
    QOpenGLContext *_takeContext();
    // Done with the context on this thread: it then belongs to no thread.
    void _parkContext();
    // Deletes the kept GL objects and the context; the context must be current.
    void _dropGl();

    QHash<QString, WorkerFunction> mRenderers;
    QOffscreenSurface *mSurface = nullptr;
    QOpenGLContext *mContext = nullptr;
    QOpenGLShaderProgram *mProgram = nullptr;
    QOpenGLShader *mVertexShader = nullptr;
    QOpenGLShader *mFragmentShader = nullptr;
    // A multisampled tile and the plain one it is resolved into for reading.
    QOpenGLFramebufferObject *mTileBuffer = nullptr;
    QOpenGLFramebufferObject *mTileResolved = nullptr;
};
