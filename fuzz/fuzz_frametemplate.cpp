// Frame templates (".frt") with a companion drawing, written into a resource folder
// of the process's own: the parser and the four layouts must give finite geometry
// and never make an image above the render cap. Input: a control byte, then the
// template text, a NUL byte and the drawing. The control byte picks the drawing's
// form (bits 0-1: none, SVG, PNG, SVG with the same bytes as its mask), whether a
// background drawing lies beside it (bit 2).
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "CoResource.h"
#include "EditorFrameEngine.h"
#include "EditorImageItem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

QString &framesFolder()
{
    static QString folder;
    return folder;
}

bool finiteRect(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    LvFuzz::init(argc, argv);
    static QTemporaryDir root;
    CoResource::setResourcePath(root.path());
    framesFolder() = root.path() + QStringLiteral("/res/frames/free");
    QDir().mkpath(framesFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray rest;
    if (!LvFuzz::splitInput(data, size, 256 * 1024, &control, &rest))
        return 0;
    const int cut = rest.indexOf('\0');
    const QByteArray text = cut < 0 ? rest : rest.left(cut);
    const QByteArray drawing = cut < 0 ? QByteArray() : rest.mid(cut + 1);

    const QString stem = framesFolder() + QStringLiteral("/f");
    for (const char *suffix : {".svg", ".png", "-m.svg", "-b.svg", "-m.png"})
        QFile::remove(stem + QLatin1String(suffix));
    const QString name = stem + QStringLiteral(".frt");
    if (!LvFuzz::writeFile(name, text))
        return 0;
    switch (control & 3) {
    case 1:
        LvFuzz::writeFile(stem + QStringLiteral(".svg"), drawing);
        break;
    case 2:
        LvFuzz::writeFile(stem + QStringLiteral(".png"), drawing);
        break;
    case 3:
        LvFuzz::writeFile(stem + QStringLiteral(".svg"), drawing);
        LvFuzz::writeFile(stem + QStringLiteral("-m.svg"), drawing);
        break;
    default:
        break;
    }
    if (control & 4)
        LvFuzz::writeFile(stem + QStringLiteral("-b.svg"), drawing);
    // A new modification time each run, so the engine's cache reads the file again.
    static qint64 tick = 0;
    QFile stamp(name);
    if (stamp.open(QIODevice::ReadWrite))
        stamp.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000 + ++tick), QFileDevice::FileModificationTime);
    stamp.close();

    // The direct parse also bounds the drawing's scale for the renders tried below.
    const EditorFrameTemplate t = EditorFrameEngine::parseTemplate(name);
    if (t.valid && (t.imageRect.isEmpty() || t.innerRect.isEmpty()))
        abort();
    const double shortest = std::max(1, std::min({t.innerRect.width(), t.innerRect.height(),
                                                  t.referenceSize > 0 ? t.referenceSize : 720}));
    const double drawingPixels = double(std::max(0, t.imageRect.width())) * std::max(0, t.imageRect.height());

    EditorFrameEngine *engine = EditorFrameEngine::instance();
    for (const QRectF &target : {QRectF(0, 0, 64, 48), QRectF(-30.5, -20.25, 61, 40.5), QRectF(0, 0, 1, 300),
                                 QRectF(0, 0, 0, 10)}) {
        QVariantMap geometry;
        if (!engine->image(name, target, false, geometry).isNull())
            abort();
        const QRectF frame = geometry.value(QStringLiteral("frameRect")).toRectF();
        const QRectF crop = geometry.value(QStringLiteral("cropRect")).toRectF();
        if (!finiteRect(frame) || !finiteRect(crop) || !geometry.contains(QStringLiteral("zOrder"))
            || !geometry.contains(QStringLiteral("backgroundFile")))
            abort();
        // Rendering is tried where the frame and the scaled drawing stay small enough
        // to be quick.
        const double scale = std::max(target.width(), target.height()) / shortest;
        if (frame.width() * frame.height() > 4.0e6 || std::abs(frame.width()) > 1e5 || std::abs(frame.height()) > 1e5
            || drawingPixels * scale * scale > 4.0e6)
            continue;
        QVariantMap rendered;
        const QImage image = engine->image(name, target, true, rendered);
        if (rendered != geometry)
            abort();
        if (!image.isNull() && qint64(image.width()) * image.height() > EditorImageItem::kMaxRenderPixels)
            abort();
    }
    engine->isBackgroundEnabled(name);
    return 0;
}
