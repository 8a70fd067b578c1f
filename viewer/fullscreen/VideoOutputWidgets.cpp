/*
 * Draws the current frame in two ways, with QPainter on a plain widget or with textures and a
 * shader on an OpenGL widget. Both take the frame, its place, its turn and the colour matrix from
 * VideoOutput at each paint, and both let the overlay paint last, in widget coordinates. The
 * raster path adjusts colours pixel by pixel in adjustedImage(). The OpenGL path builds its
 * program and textures in initializeGL, uploads the frame in paintGL and leaves conversion,
 * adjustment and turning to the GPU. mReady tells paintGL whether that setup succeeded.
 */
#include "VideoOutputWidgets.h"

#include <QMatrix4x4>
#include <QOpenGLShaderProgram>
#include <QPainter>

namespace {

// The small tolerance absorbs rounding in the float arithmetic of colorMatrix(), so untouched
// settings still count as the identity and the per-pixel pass is skipped.
bool isIdentity(const float m[12])
{
    static const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i)
        if (std::abs(m[i] - identity[i]) > 1e-5f)
            return false;
    return true;
}

// Applies the colour matrix to a 32-bit picture.
QImage applyMatrix(const QImage &source, const float m[12])
{
    // RGB32 gives one QRgb per pixel, which the cast below relies on. Writing through scanLine()
    // detaches the copy, so the caller's image keeps its pixels.
    QImage out = source.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const float r = qRed(line[x]) / 255.0f, g = qGreen(line[x]) / 255.0f, b = qBlue(line[x]) / 255.0f;
            // One row of the matrix applied to the pixel, then rounded and clamped: 0.5 gives 128,
            // and values below 0 or above 1 end at 0 or 255.
            auto channel = [&](int row) {
                const float v = m[row * 4] * r + m[row * 4 + 1] * g + m[row * 4 + 2] * b + m[row * 4 + 3];
                return qBound(0, int(v * 255.0f + 0.5f), 255);
            };
            line[x] = qRgb(channel(0), channel(1), channel(2));
        }
    }
    return out;
}

// The picture's corners in display order (top left, top right, bottom right,
// bottom left) for a clockwise turn, as points of the stored picture.
void turnedCorners(int rotation, const QRectF &source, QPointF out[4])
{
    const QPointF corners[4] = {source.topLeft(), source.topRight(), source.bottomRight(), source.bottomLeft()};
    // For a turn of 90 degrees k is 1, so out[0] is corners[3]: the stored bottom left shows at
    // the top left. Adding 4 keeps the index from going negative for turns of 0 to 270.
    const int k = (rotation / 90) % 4;
    for (int i = 0; i < 4; ++i)
        out[i] = corners[(i - k + 4) % 4];
}

// Positions arrive already in the -1 to 1 range of the viewport, so the vertex shader has nothing
// to transform. Any turn is carried by the texture coordinates.
const char *const kVertexShader = R"(
attribute vec2 aPosition;
attribute vec2 aTexCoord;
varying vec2 vTexCoord;
void main()
{
    gl_Position = vec4(aPosition, 0.0, 1.0);
    vTexCoord = aTexCoord;
}
)";

// Planes: luma and the two chroma planes through the matrix of the clip; a
// converted picture: its colour as it is. The adjustments follow in both cases.
const char *const kFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D uPlane0;
uniform sampler2D uPlane1;
uniform sampler2D uPlane2;
uniform float uPlanar;
uniform mat4 uToRgb;
uniform mat4 uAdjust;
varying vec2 vTexCoord;
void main()
{
    vec4 source;
    if (uPlanar > 0.5)
        source = vec4(texture2D(uPlane0, vTexCoord).r, texture2D(uPlane1, vTexCoord).r,
                      texture2D(uPlane2, vTexCoord).r, 1.0);
    else
        source = vec4(texture2D(uPlane0, vTexCoord).rgb, 1.0);
    vec4 rgb = uToRgb * source;
    gl_FragColor = vec4(clamp((uAdjust * vec4(rgb.rgb, 1.0)).rgb, 0.0, 1.0), 1.0);
}
)";

// Builds the matrix for a column of (Y, U, V, 1), the order in which the fragment shader reads the
// planes. The 0.5 that centres the chroma is folded into the last column, so the shader needs a
// single multiplication.
QMatrix4x4 yuvToRgb(MediaFrame::ColorMatrix matrix, bool fullRange)
{
    // Kr and Kb of the two standards.
    const float kr = matrix == MediaFrame::BT709 ? 0.2126f : 0.299f;
    const float kb = matrix == MediaFrame::BT709 ? 0.0722f : 0.114f;
    const float kg = 1.0f - kr - kb;
    // Limited range puts luma in 16 to 235 and chroma in 16 to 240 of 255. With yo below, a luma
    // of 16/255 becomes 0 and 235/255 becomes 1.
    const float ys = fullRange ? 1.0f : 255.0f / 219.0f;
    const float cs = fullRange ? 1.0f : 255.0f / 224.0f;
    const float yo = fullRange ? 0.0f : -16.0f / 255.0f * ys;
    const float rv = 2 * (1 - kr) * cs;
    const float bu = 2 * (1 - kb) * cs;
    const float gu = -2 * kb * (1 - kb) / kg * cs;
    const float gv = -2 * kr * (1 - kr) / kg * cs;
    // rgb = ys * y + yo + coefficients * (c - 0.5)
    return QMatrix4x4(ys, 0, rv, yo - 0.5f * rv, //
                      ys, gu, gv, yo - 0.5f * (gu + gv), //
                      ys, bu, 0, yo - 0.5f * bu, //
                      0, 0, 0, 1);
}

} // namespace

// ---- Raster ----

RasterVideoOutput::RasterVideoOutput(QWidget *parent) : QWidget(parent)
{
    // Qt then does not clear the background before a paint, so paintEvent has to cover the whole
    // widget itself; the black fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Planar frames are converted to RGB here, on every call, since the result is not kept. A null
// image is returned as it is, and with no adjustment set the per-pixel pass is left out.
QImage RasterVideoOutput::adjustedImage() const
{
    const MediaFrame frame = currentFrame();
    QImage image = frame.isPlanar() ? frame.toImage() : frame.image();
    if (image.isNull())
        return image;
    float m[12];
    colorMatrix(m);
    return isIdentity(m) ? image : applyMatrix(image, m);
}

void RasterVideoOutput::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage image = adjustedImage();
    if (!image.isNull()) {
        const QRect target = displayRect(size());
        const int turn = totalRotation();
        // A region reaching past the picture is cut to the part that exists.
        const QRect source = regionOfInterest().isEmpty() ? image.rect() : regionOfInterest() & image.rect();
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The origin moves to the middle of the target so that the turn leaves the picture centred
        // there.
        painter.translate(QRectF(target).center());
        painter.rotate(turn);
        // The target is measured after the turn, the drawing before it. For a 450 x 800 target and
        // a quarter turn, 800 x 450 is drawn along the rotated axes and lands exactly on the
        // target.
        QSizeF drawn = target.size();
        if (turn % 180 != 0)
            drawn.transpose();
        painter.drawImage(QRectF(QPointF(-drawn.width() / 2, -drawn.height() / 2), drawn), image, source);
        painter.restore();
    }
    if (overlay())
        overlay()->paint(painter, rect());
}

// ---- OpenGL ----

GLVideoOutput::GLVideoOutput(QWidget *parent) : QOpenGLWidget(parent)
{
}

GLVideoOutput::~GLVideoOutput()
{
    // Deleting textures and the program needs the widget's own context to be current, which is not
    // given in a destructor.
    makeCurrent();
    _release();
    doneCurrent();
}

void GLVideoOutput::_release()
{
    // The textures exist only once mReady is set, the last step of initializeGL; the program may
    // exist without it, after a failed compile or link.
    if (mReady) {
        glDeleteTextures(3, mTextures);
        mTextures[0] = mTextures[1] = mTextures[2] = 0;
    }
    delete mProgram;
    mProgram = nullptr;
    mReady = false;
}

void GLVideoOutput::initializeGL()
{
    // Resolves the GL functions for the current context; no gl call of this class may come before
    // it, including those in _release().
    initializeOpenGLFunctions();
    // Qt may call initializeGL again, for instance after the widget moves to another window, so
    // what an earlier call made is dropped first.
    _release();
    mProgram = new QOpenGLShaderProgram;
    if (!mProgram->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader)
        || !mProgram->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader)) {
        qWarning("video output: the shaders do not compile: %s", qPrintable(mProgram->log()));
        // mReady stays false, so paintGL clears to black and still draws the overlay.
        return;
    }
    // Locations take effect at link time, so they are bound before link(); paintGL uses the
    // numbers 0 and 1.
    mProgram->bindAttributeLocation("aPosition", 0);
    mProgram->bindAttributeLocation("aTexCoord", 1);
    if (!mProgram->link()) {
        qWarning("video output: the shaders do not link: %s", qPrintable(mProgram->log()));
        return;
    }
    glGenTextures(3, mTextures);
    for (GLuint t : mTextures) {
        glBindTexture(GL_TEXTURE_2D, t);
        // The default minifying filter expects mipmaps, and none are uploaded; without this line
        // the texture would be incomplete. Clamping keeps the filter from blending in the opposite
        // edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    mReady = true;
}

void GLVideoOutput::_upload(const MediaFrame &frame)
{
    // Rows are read without padding to 4 bytes, as planes may have any width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // OpenGL ES before version 3 has no row length setting, so there padded rows are copied into a
    // tight buffer.
    const bool rowLength = !context()->isOpenGLES() || context()->format().majorVersion() >= 3;
    auto upload = [&](GLuint texture, int width, int height, const uchar *data, int stride, GLenum format, int bpp) {
        glBindTexture(GL_TEXTURE_2D, texture);
        // Declared outside the branch because data may point into it until glTexImage2D has read
        // it.
        QByteArray packed;
        if (stride != width * bpp) {
            if (rowLength) {
                // The row length counts pixels, not bytes, hence the division.
                glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / bpp);
            } else {
                packed.resize(width * bpp * height);
                for (int y = 0; y < height; ++y)
                    memcpy(packed.data() + y * width * bpp, data + qsizetype(y) * stride, size_t(width * bpp));
                data = reinterpret_cast<const uchar *>(packed.constData());
            }
        }
        glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, GL_UNSIGNED_BYTE, data);
        if (rowLength)
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    };
    const int w = frame.size().width();
    const int h = frame.size().height();
    mPlanar = frame.isPlanar();
    if (mPlanar) {
        upload(mTextures[0], w, h, frame.plane(0), frame.stride(0), GL_LUMINANCE, 1);
        // Chroma planes have half the size, rounded up: a picture 5 pixels wide has 3 chroma
        // samples in a row.
        upload(mTextures[1], (w + 1) / 2, (h + 1) / 2, frame.plane(1), frame.stride(1), GL_LUMINANCE, 1);
        upload(mTextures[2], (w + 1) / 2, (h + 1) / 2, frame.plane(2), frame.stride(2), GL_LUMINANCE, 1);
    } else {
        const QImage rgba = frame.image().convertToFormat(QImage::Format_RGBA8888);
        upload(mTextures[0], w, h, rgba.constBits(), int(rgba.bytesPerLine()), GL_RGBA, 4);
    }
}

void GLVideoOutput::paintGL()
{
    QPainter painter(this);
    painter.beginNativePainting();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const MediaFrame frame = currentFrame();
    if (mReady && !frame.isNull()) {
        _upload(frame);
        const qreal ratio = devicePixelRatioF();
        const QRect target = displayRect(size());
        const QRectF source = regionOfInterest().isEmpty()
            ? QRectF(0, 0, 1, 1)
            : QRectF(double(regionOfInterest().x()) / frame.size().width(),
                     double(regionOfInterest().y()) / frame.size().height(),
                     double(regionOfInterest().width()) / frame.size().width(),
                     double(regionOfInterest().height()) / frame.size().height());
        QPointF tex[4];
        turnedCorners(totalRotation(), source, tex);
        // Display corners in device coordinates (y up), in the same order.
        const float W = float(width()), H = float(height());
        auto nx = [&](double x) { return float(2.0 * x / W - 1.0); };
        auto ny = [&](double y) { return float(1.0 - 2.0 * y / H); };
        // QRect::right() would be one pixel short of the edge, so the far edges are computed from
        // the width and height.
        const double x0 = target.left(), x1 = target.left() + target.width();
        const double y0 = target.top(), y1 = target.top() + target.height();
        // A strip: top left, top right, bottom left, bottom right.
        const GLfloat positions[8] = {nx(x0), ny(y0), nx(x1), ny(y0), nx(x0), ny(y1), nx(x1), ny(y1)};
        // turnedCorners goes round the picture while a strip zigzags, so corner 3 comes before
        // corner 2.
        const GLfloat texCoords[8] = {float(tex[0].x()), float(tex[0].y()), float(tex[1].x()), float(tex[1].y()),
                                      float(tex[3].x()), float(tex[3].y()), float(tex[2].x()), float(tex[2].y())};
        // The viewport is in device pixels: 800 wide at a ratio of 1.5 makes 1200.
        glViewport(0, 0, int(W * ratio), int(H * ratio));
        mProgram->bind();
        for (int i = 0; i < 3; ++i) {
            glActiveTexture(GLenum(GL_TEXTURE0 + i));
            glBindTexture(GL_TEXTURE_2D, mTextures[i]);
        }
        glActiveTexture(GL_TEXTURE0);
        mProgram->setUniformValue("uPlane0", 0);
        mProgram->setUniformValue("uPlane1", 1);
        mProgram->setUniformValue("uPlane2", 2);
        mProgram->setUniformValue("uPlanar", mPlanar ? 1.0f : 0.0f);
        // A converted picture is RGB already, so it gets the identity.
        mProgram->setUniformValue("uToRgb", mPlanar ? yuvToRgb(frame.colorMatrix(), frame.fullRange()) : QMatrix4x4());
        float m[12];
        colorMatrix(m);
        mProgram->setUniformValue("uAdjust", QMatrix4x4(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9],
                                                        m[10], m[11], 0, 0, 0, 1));
        mProgram->enableAttributeArray(0);
        mProgram->enableAttributeArray(1);
        // The arrays are read from client memory when drawing, so they must live until
        // glDrawArrays returns.
        mProgram->setAttributeArray(0, GL_FLOAT, positions, 2);
        mProgram->setAttributeArray(1, GL_FLOAT, texCoords, 2);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        mProgram->disableAttributeArray(0);
        mProgram->disableAttributeArray(1);
        mProgram->release();
        // The painter's own drawing (the overlay) expects the state it left.
        for (int i = 2; i >= 0; --i) {
            // Counting down leaves unit 0 the active one.
            glActiveTexture(GLenum(GL_TEXTURE0 + i));
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    painter.endNativePainting();
    if (overlay())
        overlay()->paint(painter, rect());
}
