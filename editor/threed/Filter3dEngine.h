#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QVariantMap>
#include <QVector3D>
#include <QVector>

#include <functional>

class QOffscreenSurface;
class QOpenGLBuffer;
class QOpenGLContext;
class QOpenGLShaderProgram;
class QOpenGLTexture;

// OpenGL helpers of the mesh renderers: the offscreen surface that a render thread
// makes its own contexts current on, textures from files or a colour, and a mesh
// read from an OBJ file. Every GL object here belongs to the context that is
// current when it is made and must be deleted while that context is current.
class Filter3dEngine
{
public:
    // A surface whose format asks for OpenGL 2.1 with the compatibility profile (the
    // renderers use fixed-pipeline switches, which a core profile lacks). Owned by
    // the caller; call on the GUI thread.
    static QOffscreenSurface *getOpenglSurface();

    // A texture of the image file (RGBA, flipped for GL's bottom-up rows), or of a
    // 512 x 512 image of the colour when the path is empty or does not load; linear
    // filters, mirrored repeat, no mipmaps. Owned by the caller; a context must be
    // current.
    static QOpenGLTexture *createTexture(const QString &path, const QColor &color);

    // The image that upload accepts: the image itself, else halves of it (smooth
    // scaling) down to 1 x 1; when even that is refused, fallback, whatever upload
    // says of it. A null result: nothing was accepted and fallback is null too.
    static QImage acceptedTextureImage(
        const QImage &image, const QImage &fallback, const std::function<bool(const QImage &)> &upload);

    // A triangle mesh with 8 floats a vertex (position, texture coordinates,
    // normal) and 16-bit indices, drawn through a shader program.
    class GeometryEngine
    {
    public:
        // The most bytes of an OBJ file read.
        static constexpr qint64 kMaxObjBytes = qint64(32) * 1024 * 1024;
        // 16-bit indices reach this many vertices.
        static constexpr int kMaxVertices = 65535;

        // The context the buffers are made in on the first draw; may be null for a
        // mesh that is only read.
        explicit GeometryEngine(QOpenGLContext *context);
        ~GeometryEngine();

        GeometryEngine(const GeometryEngine &) = delete;
        GeometryEngine &operator=(const GeometryEngine &) = delete;

        // Reads the first shape of the OBJ file with every position moved by
        // translation. A missing, unreadable or oversized file, or a mesh beyond
        // kMaxVertices, leaves the geometry empty. Needs no context.
        void initObjectGeometry(const QString &path, const QVector3D &translation);
        // The same from the text of an OBJ file.
        void initObjectGeometryFromData(const QByteArray &obj, const QVector3D &translation);

        // Draws the mesh with the primitive mode, binding "vertexPosition",
        // "vertexTexCoord" and "vertexNormal" with a stride of floatsPerVertex floats;
        // the buffers are made on the first call. Nothing for an empty mesh.
        void drawGeometry(QOpenGLShaderProgram *program, unsigned int primitive, int floatsPerVertex);

        bool isEmpty() const { return mIndices.isEmpty(); }
        const QVector<float> &vertices() const { return mVertices; }
        const QVector<quint16> &indices() const { return mIndices; }
        // Parameters of a generated mesh; empty for one read from a file.
        QVariantMap parameters() const { return mParameters; }

    private:
        void _clear();

        QOpenGLContext *mContext = nullptr;
        QOpenGLBuffer *mVertexBuffer = nullptr;
        QOpenGLBuffer *mIndexBuffer = nullptr;
        QVector<float> mVertices;
        QVector<quint16> mIndices;
        QVariantMap mParameters;
    };
};
