/*
 * Sets up offscreen OpenGL for mesh rendering, loads shader sources and textures, and keeps
 * triangle meshes that are drawn through a shader program. A texture goes from an image through
 * repeated upload attempts at shrinking sizes until the GL accepts one. A mesh goes from OBJ text
 * or raw byte arrays into a float array and a 16-bit index array, and reaches GPU buffers at its
 * first draw. Replacing the arrays deletes the buffers, which is how the next draw knows to upload
 * again. Uploading, drawing and deleting buffers need the mesh's context to be current, while
 * parsing into a mesh without buffers needs none.
 */
#include "Filter3dEngine.h"

#include "CoResource.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QSurfaceFormat>

#include <tiny_obj_loader.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cmath>
#include <exception>
#include <sstream>
#include <vector>

QOffscreenSurface *Filter3dEngine::getOpenglSurface()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    auto *surface = new QOffscreenSurface;
    // The format has to be set before create(), which makes the native surface from it.
    surface->setFormat(format);
    surface->create();
    return surface;
}

// Tries the image, then ever smaller halves, and returns the one that upload took, so the caller
// learns the size really in use. A null image skips the loop and goes straight to the fallback.
QImage Filter3dEngine::acceptedTextureImage(
    const QImage &image, const QImage &fallback, const std::function<bool(const QImage &)> &upload)
{
    QImage current = image;
    while (!current.isNull()) {
        if (upload(current))
            return current;
        if (current.width() <= 1 && current.height() <= 1)
            break;
        // Each side halves on its own and stops at 1, so a long thin image still reaches 1 x 1 and
        // the loop ends: 8 x 3 becomes 4 x 1, 2 x 1, 1 x 1.
        current = current.scaled(std::max(1, current.width() / 2), std::max(1, current.height() / 2),
            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (fallback.isNull())
        return QImage();
    // The result is ignored here, so a caller that must know whether the fallback went through has
    // to check for itself, as newTexture does.
    upload(fallback);
    return fallback;
}

QOpenGLTexture *Filter3dEngine::newTexture(const QImage &image, const QImage &fallback, QImage *accepted)
{
    // Cleared before the first return, so that a failure cannot leave an image from an earlier
    // call in it.
    if (accepted)
        *accepted = QImage();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return nullptr;
    QOpenGLFunctions *gl = context->functions();
    auto *texture = new QOpenGLTexture(QOpenGLTexture::Target2D);
    GLint maxSize = 0;
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // One upload attempt; returning false makes acceptedTextureImage come back with a smaller
    // image. With a limit of 4096, an image of 10000 x 6000 is refused, so is 5000 x 3000, and
    // 2500 x 1500 is tried for real. A limit of 0 means the query gave nothing, and the GL's own
    // errors decide.
    auto upload = [&](const QImage &candidate) {
        if (maxSize > 0 && (candidate.width() > maxSize || candidate.height() > maxSize))
            return false;
        // Errors left by earlier GL calls are drained first, or the check at the end would blame
        // them on this image. The count is bounded because a lost context may go on reporting
        // errors.
        for (int i = 0; i < 64 && gl->glGetError() != GL_NO_ERROR; ++i) { }
        // The size and format of a QOpenGLTexture are fixed once its storage is allocated, so the
        // storage of a refused attempt has to go before the next size is set.
        texture->destroy();
        texture->setAutoMipMapGenerationEnabled(false);
        texture->setFormat(QOpenGLTexture::RGBA8_UNorm);
        texture->setSize(candidate.width(), candidate.height());
        texture->setMipLevels(1);
        texture->allocateStorage(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8);
        if (!texture->isStorageAllocated())
            return false;
        texture->setData(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, candidate.constBits());
        return gl->glGetError() == GL_NO_ERROR;
    };
    const QImage used = acceptedTextureImage(image, fallback, upload);
    // The fallback comes back even when its upload failed, so a non-null image alone does not
    // prove that the texture has storage.
    if (used.isNull() || !texture->isStorageAllocated()) {
        delete texture;
        return nullptr;
    }
    if (accepted)
        *accepted = used;
    return texture;
}

QOpenGLTexture *Filter3dEngine::createTexture(const QString &path, const QColor &color)
{
    QImage colour(512, 512, QImage::Format_RGBA8888);
    colour.fill(color);
    QImage image;
    if (!path.isEmpty())
        image.load(path);
    if (!image.isNull())
        image = image.convertToFormat(QImage::Format_RGBA8888).mirrored();
    // The plain colour is the fallback of a loaded image. When no image loaded, the colour is
    // itself the main image and can be halved like any other, so no fallback is passed.
    QOpenGLTexture *texture
        = newTexture(image.isNull() ? colour : image, image.isNull() ? QImage() : colour);
    if (!texture)
        return nullptr;
    texture->setMinMagFilters(QOpenGLTexture::Linear, QOpenGLTexture::Linear);
    texture->setWrapMode(QOpenGLTexture::MirroredRepeat);
    return texture;
}

// The program must be bound in the current context before the call, since uniform values go to the
// bound program.
void Filter3dEngine::setLightUniforms(QOpenGLShaderProgram *program, const QVector3D &direction, float intensity,
    float ambient, float shininess)
{
    program->setUniformValue("lightCount", 1);
    program->setUniformValue("light_type", 1);
    program->setUniformValue("light_position", QVector3D(0, 0, 0));
    program->setUniformValue("light_cutOffAngle", 100.0f);
    program->setUniformValue("light_direction", direction);
    program->setUniformValue("light_intensity", intensity);
    program->setUniformValue("light_color", QVector3D(1, 1, 1));
    program->setUniformValue("ka", QVector3D(ambient, ambient, ambient));
    program->setUniformValue("ks", QVector3D(0.01f, 0.01f, 0.01f));
    program->setUniformValue("shininess", shininess);
}

bool Filter3dEngine::isValidOpengl(QOffscreenSurface *surface)
{
    if (!surface)
        return false;
    QOpenGLContext context;
    // Uses the format that was asked for, not the one the platform settled on, so the test matches
    // a context made from the same request.
    context.setFormat(surface->requestedFormat());
    return context.create();
}

bool Filter3dEngine::readShaderSources(QString *fragment, QString *vertex)
{
    // The texts are collected first and handed over after the last file was read, so a failure
    // leaves both outputs untouched. The order of the names matters: the first two are joined into
    // the fragment stage.
    QString texts[3];
    const char *const names[3] = { "lightinc.frag", "diffusemap.frag", "diffusemap.vert" };
    for (int i = 0; i < 3; ++i) {
        QFile file(CoResource::path(QStringLiteral(":/res/shader/") + QLatin1String(names[i])));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        texts[i] = QString::fromUtf8(file.readAll());
    }
    *fragment = texts[0] + texts[1];
    *vertex = texts[2];
    return true;
}

// ------------------------------------------------------------------ GeometryEngine

Filter3dEngine::GeometryEngine::GeometryEngine(QOpenGLContext *context)
    : mContext(context)
{
}

Filter3dEngine::GeometryEngine::~GeometryEngine()
{
    // Deletes any GPU buffers too, so a mesh that has been drawn must be destroyed with its
    // context current.
    _clear();
}

void Filter3dEngine::GeometryEngine::_clear()
{
    // The buffers must go together with the arrays: bindBuffer uploads only when there are none,
    // so buffers left behind would keep drawing the old mesh.
    destroy();
    mVertices.clear();
    mIndices.clear();
}

void Filter3dEngine::GeometryEngine::destroy()
{
    // The pointers are reset to null, which makes a second call harmless and tells bindBuffer to
    // start afresh.
    if (mVertexBuffer) {
        mVertexBuffer->destroy();
        delete mVertexBuffer;
        mVertexBuffer = nullptr;
    }
    if (mIndexBuffer) {
        mIndexBuffer->destroy();
        delete mIndexBuffer;
        mIndexBuffer = nullptr;
    }
}

void Filter3dEngine::GeometryEngine::initObjectGeometry(const QString &path, const QVector3D &translation)
{
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (file.size() > kMaxObjBytes) {
        qWarning("mesh file refused: more than %lld bytes", kMaxObjBytes);
        return;
    }
    // Reads one byte past the limit, so that a file which grew after the size check, or whose size
    // is not reported, arrives too long and is refused by the next method instead of being cut
    // off.
    initObjectGeometryFromData(file.read(kMaxObjBytes + 1), translation);
}

namespace
{

// The three OBJ indices of a face corner. Corners that agree in all three can share one vertex; a
// difference in any of them needs a vertex of its own, because the vertex array holds a single
// texture coordinate and normal for each position.
struct ObjCorner {
    int position;
    int texcoord;
    int normal;
    bool operator==(const ObjCorner &o) const
    {
        return position == o.position && texcoord == o.texcoord && normal == o.normal;
    }
};

// QHash finds this overload through the key's namespace. The products are taken in 64 bits, where
// no int index can overflow them; collisions do no harm, as operator== decides.
inline uint qHash(const ObjCorner &c, uint seed = 0)
{
    return ::qHash(qint64(c.position) * 1000003 + qint64(c.texcoord) * 7919 + c.normal, seed);
}

// Does no range check: callers must have tested the index against the number of positions.
QVector3D objPosition(const tinyobj::attrib_t &a, int i)
{
    return QVector3D(a.vertices[size_t(3 * i)], a.vertices[size_t(3 * i + 1)], a.vertices[size_t(3 * i + 2)]);
}

} // namespace

// Parses into local arrays and replaces the mesh at the very end, so each early return keeps the
// old geometry.
void Filter3dEngine::GeometryEngine::initObjectGeometryFromData(
    const QByteArray &obj, const QVector3D &translation)
{
    if (obj.size() > kMaxObjBytes)
        return;
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn;
    std::string err;
    QVector<float> vertices;
    QVector<quint16> indices;
    try {
        std::istringstream stream(std::string(obj.constData(), size_t(obj.size())));
        // Faces are split below, with every index checked: the library's own
        // triangulation reads positions by unchecked indices. No material reader, so
        // the file names no other file.
        if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &stream, nullptr, false)
            || shapes.empty())
            return;
        const tinyobj::mesh_t &mesh = shapes.front().mesh;
        // The indices of a shape point into arrays common to the whole file, so the limits come
        // from attrib and not from the mesh. They are capped at INT_MAX to compare with the
        // library's int indices.
        const int positionCount = int(std::min<size_t>(attrib.vertices.size() / 3, INT_MAX));
        const int normalCount = int(std::min<size_t>(attrib.normals.size() / 3, INT_MAX));
        const int texcoordCount = int(std::min<size_t>(attrib.texcoords.size() / 2, INT_MAX));

        QHash<ObjCorner, int> known;
        bool tooMany = false;
        // Appends the 8 floats of a corner and returns its vertex number, or returns the number of
        // an equal earlier corner. A corner is shared only if it has a valid normal; otherwise it
        // takes the normal of its triangle and must stay separate. A cube of 6 quads without
        // normals thus gives 12 triangles and 36 vertices, while one with a normal for each side
        // and no texture coordinates gives 24.
        auto addCorner = [&](const tinyobj::index_t &index, const QVector3D &faceNormal, bool shared) -> int {
            ObjCorner key { index.vertex_index, index.texcoord_index, index.normal_index };
            if (shared) {
                auto it = known.constFind(key);
                if (it != known.constEnd())
                    return it.value();
            }
            const int number = vertices.size() / 8;
            // The highest number handed out is 65534, which fits the quint16 indices.
            if (number >= kMaxVertices) {
                tooMany = true;
                return -1;
            }
            const QVector3D p = objPosition(attrib, index.vertex_index);
            const QVector3D moved = p + translation;
            vertices << moved.x() << moved.y() << moved.z();
            // A missing or out-of-range texture coordinate is replaced by x and y of the position
            // before translation, so moving the mesh does not shift its texture.
            if (index.texcoord_index >= 0 && index.texcoord_index < texcoordCount)
                vertices << attrib.texcoords[size_t(2 * index.texcoord_index)]
                         << attrib.texcoords[size_t(2 * index.texcoord_index + 1)];
            else
                vertices << p.x() << p.y();
            if (shared)
                vertices << attrib.normals[size_t(3 * index.normal_index)]
                         << attrib.normals[size_t(3 * index.normal_index + 1)]
                         << attrib.normals[size_t(3 * index.normal_index + 2)];
            else
                vertices << faceNormal.x() << faceNormal.y() << faceNormal.z();
            if (shared)
                known.insert(key, number);
            return number;
        };

        size_t offset = 0;
        for (size_t face = 0; face < mesh.num_face_vertices.size() && !tooMany; ++face) {
            const size_t count = mesh.num_face_vertices[face];
            // A face that claims more corners than are left ends the reading; the faces before it
            // are kept.
            if (offset + count > mesh.indices.size())
                break;
            const tinyobj::index_t *corners = mesh.indices.data() + offset;
            // Advanced before the face can be skipped, so that the next face still starts at its
            // own corners.
            offset += count;
            // Drops the whole face if it has fewer than 3 corners or any position index out of
            // range. This is the check that objPosition and addCorner rely on.
            bool inside = count >= 3;
            for (size_t k = 0; k < count && inside; ++k)
                inside = corners[k].vertex_index >= 0 && corners[k].vertex_index < positionCount;
            if (!inside)
                continue;
            // A fan over the polygon's corners.
            for (size_t k = 1; k + 1 < count && !tooMany; ++k) {
                // Every triangle starts at corner 0: a quad gives (0, 1, 2) and (0, 2, 3), a
                // polygon of n corners n - 2 triangles.
                const tinyobj::index_t tri[3] = { corners[0], corners[k], corners[k + 1] };
                const QVector3D a = objPosition(attrib, tri[0].vertex_index);
                const QVector3D b = objPosition(attrib, tri[1].vertex_index);
                const QVector3D c = objPosition(attrib, tri[2].vertex_index);
                const QVector3D faceNormal = QVector3D::normal(b - a, c - a);
                int out[3];
                for (int j = 0; j < 3; ++j) {
                    const bool hasNormal = tri[j].normal_index >= 0 && tri[j].normal_index < normalCount;
                    out[j] = addCorner(tri[j], faceNormal, hasNormal);
                }
                // Leaves before the -1 from addCorner could be cast into an index.
                if (tooMany)
                    break;
                indices << quint16(out[0]) << quint16(out[1]) << quint16(out[2]);
            }
        }
        if (tooMany) {
            qWarning("mesh refused: more than %d vertices", kMaxVertices);
            return;
        }
    } catch (const std::exception &) {
        return;
    }
    // From here on the old mesh is lost. If it has GPU buffers, its context must be current. A
    // file whose faces were all skipped also gets here and leaves an empty mesh.
    _clear();
    mVertices = vertices;
    mIndices = indices;
}

void Filter3dEngine::GeometryEngine::bindBuffer()
{
    // The two buffers are made and deleted as a pair, so testing one is enough. If either cannot
    // be created, both are removed and the next call tries again.
    if (!mVertexBuffer) {
        mVertexBuffer = new QOpenGLBuffer(QOpenGLBuffer::VertexBuffer);
        mIndexBuffer = new QOpenGLBuffer(QOpenGLBuffer::IndexBuffer);
        if (!mVertexBuffer->create() || !mIndexBuffer->create()) {
            destroy();
            return;
        }
        mVertexBuffer->bind();
        mVertexBuffer->allocate(mVertices.constData(), int(mVertices.size() * int(sizeof(float))));
        mIndexBuffer->bind();
        mIndexBuffer->allocate(mIndices.constData(), int(mIndices.size() * int(sizeof(quint16))));
        return;
    }
    mVertexBuffer->bind();
    mIndexBuffer->bind();
}

void Filter3dEngine::GeometryEngine::drawSuperellipsoid(QOpenGLShaderProgram *program)
{
    // GL_QUADS: the 2.1 compatibility context has them.
    drawGeometry(program, 0x0007, 8);
}

void Filter3dEngine::GeometryEngine::drawGeometry(
    QOpenGLShaderProgram *program, unsigned int primitive, int floatsPerVertex)
{
    // A vertex takes 8 floats, so a smaller stride would make the attributes of neighbouring
    // vertices overlap. Larger ones are accepted.
    if (isEmpty() || !program || !mContext || floatsPerVertex < 8)
        return;
    // Bound on every draw, so that meshes drawn in turn each use their own buffers.
    bindBuffer();
    // bindBuffer may have failed and left no buffers. The size query needs the index buffer bound,
    // which it is by now.
    if (!mVertexBuffer || mIndexBuffer->size() <= 0)
        return;
    const int stride = floatsPerVertex * int(sizeof(float));
    struct Attribute {
        const char *name;
        int offset;
        int size;
    };
    // Offsets are in bytes: the texture coordinates follow 3 floats (12 bytes), the normal follows
    // 5 (20 bytes).
    const Attribute attributes[]
        = { { "vertexPosition", 0, 3 }, { "vertexTexCoord", 12, 2 }, { "vertexNormal", 20, 3 } };
    for (const Attribute &a : attributes) {
        const int location = program->attributeLocation(a.name);
        // A program that does not use an attribute has no location for it, and the mesh is drawn
        // without it.
        if (location < 0)
            continue;
        program->enableAttributeArray(location);
        // Records an offset into the vertex buffer bound at this moment, so bindBuffer has to come
        // first.
        program->setAttributeBuffer(location, GL_FLOAT, a.offset, a.size, stride);
    }
    // The buffer size is in bytes and an index takes 2: 72 bytes draw 36 indices. The null pointer
    // means the start of the bound index buffer.
    mContext->functions()->glDrawElements(GLenum(primitive), mIndexBuffer->size() / 2, GL_UNSIGNED_SHORT, nullptr);
    for (const Attribute &a : attributes) {
        const int location = program->attributeLocation(a.name);
        if (location >= 0)
            program->disableAttributeArray(location);
    }
    // Left bound, the buffers would make later draws that pass client memory pointers read them as
    // buffer offsets.
    mVertexBuffer->release();
    mIndexBuffer->release();
}

// Takes the raw bytes of a float array and a quint16 array. Bytes beyond the last whole element
// are dropped.
void Filter3dEngine::GeometryEngine::_setMesh(const QByteArray &vertices, const QByteArray &indices)
{
    _clear();
    mVertices.resize(vertices.size() / int(sizeof(float)));
    if (!vertices.isEmpty())
        memcpy(mVertices.data(), vertices.constData(), size_t(mVertices.size()) * sizeof(float));
    mIndices.resize(indices.size() / int(sizeof(quint16)));
    if (!indices.isEmpty())
        memcpy(mIndices.data(), indices.constData(), size_t(mIndices.size()) * sizeof(quint16));
}

// Writes floats 5 to 7 of each vertex that a triangle uses; a vertex used by none keeps what it
// had. For the indices 0, 1, 2, 0, 2, 3 the first triangle sets vertices 0, 1 and 2, and the
// second sets only vertex 3. Where neighbouring faces should keep hard edges, they need separate
// vertices.
void Filter3dEngine::GeometryEngine::makeNormals(QByteArray &vertices, const QByteArray &indices)
{
    const int vertexCount = vertices.size() / int(8 * sizeof(float));
    // The non-const data() detaches the array, so the normals are not written into another
    // QByteArray that shares the data.
    float *v = reinterpret_cast<float *>(vertices.data());
    const auto *idx = reinterpret_cast<const quint16 *>(indices.constData());
    std::vector<unsigned char> done(size_t(std::max(0, vertexCount)), 0);
    // A triangle is three 2-byte indices, 6 bytes; an incomplete one at the end is ignored.
    const int triangles = indices.size() / 6;
    for (int t = 0; t < triangles; ++t) {
        const int corners[3] = {idx[t * 3], idx[t * 3 + 1], idx[t * 3 + 2]};
        if (corners[0] >= vertexCount || corners[1] >= vertexCount || corners[2] >= vertexCount)
            continue;
        // Most corners already took the normal of an earlier triangle.
        if (done[size_t(corners[0])] && done[size_t(corners[1])] && done[size_t(corners[2])])
            continue;
        const float *p0 = v + corners[0] * 8, *p1 = v + corners[1] * 8, *p2 = v + corners[2] * 8;
        const float ax = p1[0] - p0[0], ay = p1[1] - p0[1], az = p1[2] - p0[2];
        const float bx = p2[0] - p0[0], by = p2[1] - p0[1], bz = p2[2] - p0[2];
        // The cross product of the two edges from the first corner, so the winding decides the
        // side: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1). Doubles keep the squares below from
        // overflowing or vanishing as floats could.
        const double cx = double(ay) * bz - double(az) * by, cy = double(az) * bx - double(ax) * bz,
                     cz = double(ax) * by - double(ay) * bx;
        const double length = std::sqrt(cx * cx + cy * cy + cz * cz);
        // A degenerate triangle gives the zero vector.
        const double scale = length > 0 ? 1.0 / length : 0.0;
        const QVector3D n(float(cx * scale), float(cy * scale), float(cz * scale));
        for (int c : corners) {
            if (done[size_t(c)])
                continue;
            done[size_t(c)] = 1;
            v[c * 8 + 5] = n.x();
            v[c * 8 + 6] = n.y();
            v[c * 8 + 7] = n.z();
        }
    }
}
