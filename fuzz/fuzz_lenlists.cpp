// The light-effect lists on untrusted folders: a "category.ini" text and up to
// eight description texts (separated by a zero byte) written to a folder below a
// resource root of the target's own, listed both ways, and every description's
// "anchor-pos" read through its thumbnail path. Every listed entry must name a
// description of the folder and its thumbnail; anchors are finite or (-1, -1).
#include "FuzzSupport.h"

#include "CoResource.h"
#include "LensflareLists.h"

#include <QDir>

#include <cmath>
#include <cstdlib>

LV_FUZZ_INITIALIZE

namespace {

QTemporaryDir &fuzzRoot()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    static const bool ready = [] {
        CoResource::setResourcePath(fuzzRoot().path());
        return fuzzRoot().isValid();
    }();
    if (!ready)
        return 0;
    const QString folder = fuzzRoot().path() + QStringLiteral("/res/filter/fuzz");
    QDir(folder).removeRecursively();
    for (const char *sub : {"/free", "/pro", "/test"})
        QDir().mkpath(folder + QLatin1String(sub));
    const QList<QByteArray> parts = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)).split('\0');
    LvFuzz::writeFile(folder + QStringLiteral("/category.ini"), parts.value(0));
    const char *subs[] = {"/free/", "/pro/", "/test/"};
    QStringList thumbs;
    for (int i = 1; i < parts.size() && i <= 8; ++i) {
        // Names follow the prefixes the category text is likely to hold.
        const QString name = QStringLiteral("%1%2-%3").arg(QLatin1String(subs[i % 3])).arg(i % 2 ? "a" : "b").arg(i);
        LvFuzz::writeFile(folder + name + QStringLiteral(".len"), parts.at(i));
        thumbs << folder + name + QStringLiteral("-t.png");
    }
    for (bool testing : {false, true}) {
        for (const CoImageListGroup &group : LensflareEngine::loadLenList(QStringLiteral(":/res/filter/fuzz"), testing)) {
            for (const CoImageListItem &item : group.items) {
                const QString len = item.userData.toMap().value(QStringLiteral("lenpath")).toString();
                if (!len.startsWith(folder) || LensflareEngine::makeLenPath(item.filePath) != len)
                    std::abort();
            }
        }
    }
    for (const QString &thumb : thumbs) {
        const QPointF anchor = LensflareEngine::getAnchor(thumb);
        if (!std::isfinite(anchor.x()) || !std::isfinite(anchor.y()))
            std::abort();
    }
    return 0;
}
