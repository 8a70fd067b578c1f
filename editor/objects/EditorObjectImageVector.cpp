#include "EditorObjectImageVector.h"

#include <QPainter>
#include <QSvgRenderer>

#include <zlib.h>

namespace {

bool imageVectorIsGzip(const QByteArray &data)
{
    return data.size() >= 2 && quint8(data.at(0)) == 0x1F && quint8(data.at(1)) == 0x8B;
}

// Inflates gzip data into *out; false when it is damaged or would pass bound bytes.
// Qt's SVG loader inflates without a limit, so compressed documents pass here first.
bool imageVectorInflate(const QByteArray &data, QByteArray *out, qint64 bound)
{
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    out->clear();
    constexpr int kChunk = 256 * 1024;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        const qint64 used = out->size();
        if (used >= bound) {
            result = Z_MEM_ERROR;
            break;
        }
        const int grow = int(qMin<qint64>(kChunk, bound - used));
        out->resize(int(used + grow));
        stream.next_out = reinterpret_cast<Bytef *>(out->data() + used);
        stream.avail_out = uInt(grow);
        result = inflate(&stream, Z_NO_FLUSH);
        out->resize(int(used + grow - int(stream.avail_out)));
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        // No progress with input left means the stream is cut short.
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            break;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) {
        out->clear();
        return false;
    }
    return true;
}

} // namespace

EditorObjectImageVector::EditorObjectImageVector(QObject *parent)
    : QObject(parent)
    , mRenderer(new QSvgRenderer)
{
}

EditorObjectImageVector::~EditorObjectImageVector()
{
    delete mRenderer;
}

QSizeF EditorObjectImageVector::size() const
{
    if (mKind != Kind::Svg)
        return QSizeF(0, 0);
    return mRenderer->viewBoxF().size();
}

void EditorObjectImageVector::reset()
{
    mKind = Kind::None;
}

QSizeF EditorObjectImageVector::loadSvg(const QByteArray &data, qint64 maxText)
{
    bool ok;
    if (imageVectorIsGzip(data)) {
        QByteArray plain;
        // Inflated data that is gzip again would be inflated by Qt without a bound.
        ok = imageVectorInflate(data, &plain, maxText) && !imageVectorIsGzip(plain) && mRenderer->load(plain);
    } else {
        ok = data.size() <= maxText && mRenderer->load(data);
    }
    if (!ok) {
        mRenderer->load(QByteArray());
        mKind = Kind::None;
        return QSizeF(0, 0);
    }
    mKind = Kind::Svg;
    return size();
}

QSizeF EditorObjectImageVector::loadEmf(const QByteArray &)
{
    mKind = Kind::None;
    return QSizeF(0, 0);
}

void EditorObjectImageVector::render(QPainter *painter, const QRectF &rect) const
{
    if (mKind != Kind::Svg)
        return;
    // Qt's render without bounds stretches the document over the painter's whole
    // viewport; without a rectangle of its own the content keeps its view box.
    if (rect.width() > 0 && rect.height() > 0)
        mRenderer->render(painter, rect);
    else
        mRenderer->render(painter, mRenderer->viewBoxF());
}

bool EditorObjectImageVector::isSvg(const QByteArray &data)
{
    return imageVectorIsGzip(data) || data.contains("<?xml") || data.contains("<svg");
}

bool EditorObjectImageVector::isWmf(const QByteArray &data)
{
    return data.size() >= 4 && quint8(data.at(0)) == 0xD7 && quint8(data.at(1)) == 0xCD && quint8(data.at(2)) == 0xC6
           && quint8(data.at(3)) == 0x9A;
}

bool EditorObjectImageVector::isEmf(const QByteArray &data)
{
    return data.size() >= 4 && data.at(0) == 1 && data.at(1) == 0 && data.at(2) == 0 && data.at(3) == 0;
}

QByteArray EditorObjectImageVector::readWmf(const QString &)
{
    return QByteArray();
}

QByteArray EditorObjectImageVector::readEmf(const QString &)
{
    return QByteArray();
}
