// Drops and pastes from other programs: the input's bytes become a URL list (as
// "text/uri-list", parsed by Qt), the name payload of our own type and a text,
// separated by 0x1e bytes; the first byte says whether image data comes along.
// Whatever arrives, a pasted image's name must be a plain file name.
#include "FuzzSupport.h"

#include "FSPathInfo.h"
#include "MimeUtils.h"

#include <QMimeData>
#include <cstdlib>

LV_FUZZ_INITIALIZE

namespace {

bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.toUtf8().size() > MimeUtils::kMaxFileNameBytes)
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray rest;
    if (!LvFuzz::splitInput(data, size, 64 * 1024, &control, &rest))
        return 0;
    const QList<QByteArray> parts = rest.split('\x1e');

    QMimeData mime;
    if (!parts.value(0).isEmpty())
        mime.setData(QStringLiteral("text/uri-list"), parts.value(0));
    if (parts.size() > 1)
        mime.setData(MimeUtils::FilenameMimeType, parts.at(1));
    if (parts.size() > 2)
        mime.setText(QString::fromUtf8(parts.at(2)));
    if (control & 1) {
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(Qt::green);
        mime.setImageData(image);
    }

    QStringList paths;
    QImage image;
    QString name;
    MimeUtils::getMimeData(&mime, paths, image, name);
    if (!image.isNull() && !isPlainName(name))
        abort();
    if (image.isNull() && !name.isNull())
        abort();
    if (!image.isNull() && !paths.isEmpty())
        abort();

    (void)MimeUtils::hasImageMimeData(&mime, control & 2);
    (void)MimeUtils::getPathInfoList(&mime);

    const QString direct = MimeUtils::plainFileName(QString::fromUtf8(parts.value(1)));
    if (!direct.isEmpty() && !isPlainName(direct))
        abort();
    return 0;
}
