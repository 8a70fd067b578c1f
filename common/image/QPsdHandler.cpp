/*
 * Answers Qt's image reader for PSD and PSB documents from their header and leaves the decoding to
 * IMG::Psd. The probes and the size query only peek, so the device stays at the document's start
 * for read(), which checks the header itself and needs no earlier canRead().
 */
#include "QPsdHandler.h"

#include "IMGPsd.h"

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QVariant>
#include <QtEndian>

namespace {

constexpr int kPsdHeaderSize = 26;

} // namespace

bool QPsdHandler::canRead(QIODevice *device)
{
    return device && IMG::Psd::isPsd(device->peek(4));
}

bool QPsdHandler::canRead() const
{
    if (!canRead(device()))
        return false;
    const QByteArray head = device()->peek(6);
    if (head.size() < 6)
        return false;
    // The version follows the four signature bytes, big-endian: 00 01 gives psd, 00 02 psb.
    const quint16 version = qFromBigEndian<quint16>(head.constData() + 4);
    if (version == 2)
        setFormat("psb");
    else if (version == 1)
        setFormat("psd");
    else
        return false;
    return true;
}

bool QPsdHandler::read(QImage *image)
{
    QIODevice *dev = device();
    if (!dev || !image)
        return false;
    const IMG::Psd::Header header = IMG::Psd::readHeader(dev);
    if (!header.size.isValid())
        return false;
    const QByteArray wanted = header.large ? "psb" : "psd";
    // The plug-in passes on whatever format its caller named, perhaps none, so the header decides.
    if (format() != wanted)
        setFormat(wanted);
    // The whole picture, through the same reader as every reduced read of it.
    const IMG::Decoded decoded = IMG::Psd::read(dev, IMG::ReadRequest::whole());
    // On failure the caller's image stays untouched.
    if (decoded.image.isNull())
        return false;
    *image = decoded.image;
    return true;
}

QVariant QPsdHandler::option(ImageOption option) const
{
    if (option != Size || !device())
        return QVariant();
    const QByteArray head = device()->peek(kPsdHeaderSize);
    if (head.size() < kPsdHeaderSize || !head.startsWith("8BPS"))
        return QVariant();
    const auto *h = reinterpret_cast<const uchar *>(head.constData());
    const quint16 version = qFromBigEndian<quint16>(h + 4);
    if (version != 1 && version != 2)
        return QVariant();
    // The header holds the height (offset 14) before the width (offset 18), while QSize takes the
    // width first.
    return QSize(qFromBigEndian<qint32>(h + 18), qFromBigEndian<qint32>(h + 14));
}

bool QPsdHandler::supportsOption(ImageOption option) const
{
    return option == Size;
}
