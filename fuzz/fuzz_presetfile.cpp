// Preset files as the preset tool opens them: ProjectManager::load of the input,
// the chain checked as the tool checks it, then the chain run entry by entry by
// FilterPresetWorker on an 8 x 8 photo, once as read (a start index in the file
// included) and once with a stage image for every entry.
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "FilterPresetWorker.h"
#include "FilterWorkerController.h"
#include "ProjectManager.h"

#include <QFile>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const QString path = LvFuzz::writeInputFile(bytes, "json");
    if (path.isEmpty())
        return 0;
    ProjectManager manager;
    int version = 0;
    QVariantMap parameters;
    const bool loaded = manager.load(path, QStringLiteral("PRESET"), version, parameters);
    QFile::remove(path);
    QVariantList chain;
    if (!loaded || !FilterPresetWorker::boundedChain(parameters.value(QStringLiteral("filterList")).toList(), chain))
        return 0;

    static FilterWorkerController *controller = new FilterWorkerController(2);
    static FilterPresetWorker *worker = [] {
        auto *w = new FilterPresetWorker;
        w->setController(controller);
        return w;
    }();
    QImage photo(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            photo.setPixel(x, y, qRgba(x * 32, y * 32, (x ^ y) * 32, 255 - x * 16));
    }
    worker->processImage(photo, parameters, 0, 100);

    parameters.insert(QStringLiteral("filterList"), chain);
    QVector<QImage> stages(chain.size(), photo);
    QVariantList pointers;
    for (QImage &stage : stages)
        pointers << QVariant::fromValue(static_cast<void *>(&stage));
    parameters.insert(QStringLiteral("_presetImagePtrList"), pointers);
    worker->processImage(photo, parameters, 0, 100);
    return 0;
}
