#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QVector2D>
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
    // The face a plane of a box mesh looks along.
    enum PlaneNormal { PlusX = 0, MinusX = 1, PlusY = 2, MinusY = 3, PlusZ = 4, MinusZ = 5 };

    // Mesh builders. Vertices are 8 floats (position, texture coordinates, normal),
    // indices 16-bit from 0 of their own vertex array. The builders that return an
    // array size it from the counts; those that take a cursor write into an array
    // the caller sized and leave the cursor behind what they wrote.

    // Round solids. The sphere runs around y from the north pole (row 0) down; the
    // badge is its front half flattened to 15 % of the radius in depth; the torus is
    // a tube around z. Counts below the sizes the index patterns need give empty
    // arrays (or write nothing at a cursor).
    static QByteArray createSphereMeshVertexData(float radius, int stacks, int slices, float sweep);
    static QByteArray createSphereMeshIndexData(int stacks, int slices);
    static QByteArray createBadgeMeshVertexData(
        float radius, int stacks, int slices, float scaleU, float scaleV, const QPointF &offset);
    static QByteArray createBadgeMeshIndexData(int stacks, int slices);
    static QByteArray createTorusVertexData(float ringRadius, float tubeRadius, int rings, int sides);
    static QByteArray createTorusIndexData(int rings, int sides);
    // The side of a cone or cylinder around y, rows from the bottom.
    static void createSidesVertices(
        float *&cursor, int stacks, int slices, float topRadius, float bottomRadius, float height);
    static void createSidesIndices(quint16 *&cursor, int stacks, int slices);
    // The cap at height y: a centre vertex and a ring of slices + 1.
    static void createDiscVertices(
        float *&cursor, int slices, float topRadius, float bottomRadius, float height, float y);
    static void createDiscIndices(quint16 *&cursor, int centre, int slices, bool facingDown);
    // A flat disc at height y covered by chords, numbered like the sphere grid.
    static void createDiscMeshVertexData(float *&cursor, float radius, int stacks, int slices, float y);
    static void createDiscMeshIndexData(quint16 *&cursor, int stacks, int slices);

    // Planes and boxes. A plane of grid W x H vertices spans p along its column axis
    // and q along its row axis at offset on its fixed axis; the caller sizes out and
    // moves on itself. Grids under 2 vertices on an axis write no vertices.
    static void createPlaneVertexData(float p, float q, const QSize &grid, PlaneNormal n, float offset,
        float *out, float s0, float s1, float t0, float t1);
    // The same with the texture coordinates interpolated between four corners.
    static void createPlaneGWTrapezoidVertexData(float p, float q, const QSize &grid, PlaneNormal n,
        float offset, float *out, const QPointF &c1, const QPointF &c2, const QPointF &c3, const QPointF &c4);
    // Triangles of a plane counter-clockwise from the side its normal points to;
    // base (the plane's first vertex) grows by W x H.
    static void createPlaneIndexData(PlaneNormal n, const QSize &grid, quint16 *out, quint16 &base);
    // Boxes of w x h x d about the origin, faces in the order of PlaneNormal, the
    // grids serving the face pairs X, Y and Z. A grid under 2 vertices on an axis,
    // or more vertices than 16-bit indices reach, gives an empty array.
    static QByteArray createCuboidVertexData(
        float w, float h, float d, const QSize &gx, const QSize &gy, const QSize &gz);
    static QByteArray createCubequadVertexData(
        float w, float h, float d, const QSize &gx, const QSize &gy, const QSize &gz);
    static QByteArray createGWVertexData(float w, float h, float d, float m, const QSize &gx, const QSize &gy,
        const QSize &gz, const QRectF &rect);
    static QByteArray createGWTrapezoidVertexData(float w, float h, float d, float m, const QSize &gx,
        const QSize &gy, const QSize &gz, const QRectF &rect);
    static QByteArray createCuboidIndexData(const QSize &gx, const QSize &gy, const QSize &gz);
    static QByteArray createGWIndexData(const QSize &gx, const QSize &gy, const QSize &gz);

    // The flat two-sided sheet of width x height in z = 0, rows along y: faces 0
    // both (front block, then back), 1 the front only, 2 the back only. Grids under
    // 2 vertices on an axis, or beyond 16-bit indices, give empty arrays.
    static QByteArray createCurlingVertexData(float width, float height, const QSize &grid, int faces);
    static QByteArray createCurlingIndexData(const QSize &grid, int faces);
    // Roll radius, directions and line points of the right and the left side curl
    // from the integer keys of a parameter map.
    static void _getCurl2Param(const QVariantMap &map, float aspect, float &radius, QVector<QVector2D> &directions,
        QVector<QVector2D> &points);

    // A surface whose format asks for OpenGL 2.1 with the compatibility profile (the
    // renderers use fixed-pipeline switches, which a core profile lacks). Owned by
    // the caller; call on the GUI thread.
    static QOffscreenSurface *getOpenglSurface();
    // Whether a context of the surface's requested format can be created (it is
    // never made current). False for a null surface.
    static bool isValidOpengl(QOffscreenSurface *surface);

    // The sources of the mesh program from ":/res/shader/" (through CoResource::path):
    // the fragment stage is "lightinc.frag" followed by "diffusemap.frag", the vertex
    // stage "diffusemap.vert". False when a file does not open.
    static bool readShaderSources(QString *fragment, QString *vertex);
    // The light uniforms of that program: one directional light of the intensity
    // (0 to 1), the ambient level "ka" on every channel, a faint specular part.
    static void setLightUniforms(QOpenGLShaderProgram *program, const QVector3D &direction, float intensity,
        float ambient, float shininess);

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
    // A texture of the RGBA8888 image as acceptedTextureImage finds it, without
    // mipmaps; no filters or wrap set. Null when nothing is accepted (accepted then
    // null too). A context must be current.
    static QOpenGLTexture *newTexture(const QImage &image, const QImage &fallback, QImage *accepted = nullptr);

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
        // kMaxVertices, leaves the geometry as it was. Needs no context.
        void initObjectGeometry(const QString &path, const QVector3D &translation);
        // The same from the text of an OBJ file.
        void initObjectGeometryFromData(const QByteArray &obj, const QVector3D &translation);

        // Solids; box edges rounded by roundness when it is not 0.
        void initCubeGeometry(float w, float h, float d, float roundness);
        void initCubequadGeometry(float w, float h, float d, float roundness);
        void initGWGeometry(float w, float h, float d, float e, float roundness, const QRectF &rect);
        void initCubemapGeometry(float w, float h, float d, float e, float roundness, const QRectF &rect);
        void initSphereGeometry(float radius, int stacks, int slices);
        void initTorusGeometry(float ringRadius, float tubeRadius, int rings, int sides);
        void initBadgeGeometry(
            float radius, int stacks, int slices, float scaleU, float scaleV, const QPointF &offset);
        void initConeGeometry(float topRadius, float bottomRadius, int stacks, int slices, float height, bool topCap,
            bool bottomCap);
        // A flat disc at y = -height / 2 facing down.
        void initDiscGeometry(float radius, int stacks, int slices, float height);
        // Quads (4 indices each) of a superellipsoid about z.
        void initSuperellipsoid(int stacks, int slices, float e1, float e2);

        // Rounds the edges and corners of a w x h x d box mesh with the radius.
        static void makeCubeCorner(float w, float h, float d, float radius, QByteArray &vertices);

        // Sheets of 100 x 100 vertices a face, shaped; each replaces the mesh.
        void initCurlingGeometry(float width, float height, float t);
        void initCurling1Geometry(float width, float height, float unused, const QVariantMap &map, int faces);
        void initCurling2Geometry(
            float width, float height, float unused, const QVariantMap &map, float aspect, int faces);
        void initWaveGeometry(float width, float height, float amplitude, float count);
        void initBendGeometry(float width, float height, float amount);
        void initDomeGeometry(float width, float height, float amount);
        void initFoldGeometry(float width, float height, float depth, int count);
        void initFold1Geometry(float width, float height, float angle);

        // Sheet deformations: they move positions only.
        // Rolls around a cone that turns about y as t grows (t beyond 1 acts as 1).
        static void makeCurling(float t, QByteArray &vertices);
        // Rolls each corner over a cylinder along a diagonal line.
        static void makeCurling1(const QVariantMap &map, QByteArray &vertices, float aspect);
        // Rolls the right and the left side over a cylinder.
        static void makeCurling2(const QVariantMap &map, QByteArray &vertices, float aspect);
        static void makeWave(float width, float amplitude, float count, QByteArray &vertices);
        static void makeBend(float width, float amount, const QSize &grid, QByteArray &vertices);
        static void makeDome(float width, float height, float amount, const QSize &grid, QByteArray &vertices);
        static void makeFold(float width, float depth, int count, QByteArray &vertices);
        static void makeFold1(float width, float angle, QByteArray &vertices);
        // Roll radius, and for the corners tl, tr, br, bl a direction and a line point.
        static void _getCurl1Param(
            const QVariantMap &map, float aspect, float &radius, QVector<QVector2D> &directions, QVector<QVector2D> &points);

        // Each vertex takes the normal of the first triangle that uses it.
        static void makeNormals(QByteArray &vertices, const QByteArray &indices);

        // Draws the mesh with the primitive mode, binding "vertexPosition",
        // "vertexTexCoord" and "vertexNormal" with a stride of floatsPerVertex floats;
        // the buffers are made on the first call. Nothing for an empty mesh.
        void drawGeometry(QOpenGLShaderProgram *program, unsigned int primitive, int floatsPerVertex);
        // The quads of initSuperellipsoid.
        void drawSuperellipsoid(QOpenGLShaderProgram *program);
        // Makes the GPU buffers from the arrays when there are none, and binds both.
        void bindBuffer();
        // Deletes the GPU buffers; the arrays stay, and the next draw uploads them.
        void destroy();
        bool hasBuffers() const { return mVertexBuffer != nullptr; }

        // Render options of the mesh that its drawer reads; the engine leaves them alone.
        QVariantMap options;

        bool isEmpty() const { return mIndices.isEmpty(); }
        const QVector<float> &vertices() const { return mVertices; }
        const QVector<quint16> &indices() const { return mIndices; }
        // Parameters of a generated mesh; empty for one read from a file.
        QVariantMap parameters() const { return mParameters; }

    private:
        void _clear();
        void _setMesh(const QByteArray &vertices, const QByteArray &indices);
        // Builds the sheet of the faces, shapes it and, unless it keeps the flat
        // normals, gives it the normals of its triangles.
        void _initSheet(float width, float height, int faces, bool flatNormals,
            const std::function<void(QByteArray &)> &shape);

        QOpenGLContext *mContext = nullptr;
        QOpenGLBuffer *mVertexBuffer = nullptr;
        QOpenGLBuffer *mIndexBuffer = nullptr;
        QVector<float> mVertices;
        QVector<quint16> mIndices;
        QVariantMap mParameters;
    };
};
