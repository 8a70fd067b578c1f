// Smart-object descriptions on untrusted bytes: a ".len" file in a content folder
// of the process's own is loaded by a smart-object engine, and the parameters it
// gives (the description's defaults, whatever they hold) are drawn by the two
// painter renderers on 64 x 64. The numbers of a description (sides, softness, ring
// sizes) are bounded by the renderers, so time and memory stay bounded.
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "CoResource.h"
#include "EditorObjectSmartEngine.h"
#include "FilterObjectSmartWorker.h"

#include <QDir>

namespace
{

QString smartContentFolder()
{
    static QTemporaryDir root;
    static const bool made = QDir().mkpath(root.path() + QStringLiteral("/res/object/smart/free"));
    (void)made;
    CoResource::setResourcePath(root.path());
    return root.path() + QStringLiteral("/res/object/smart/free");
}

} // namespace

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString path = smartContentFolder() + QStringLiteral("/input.len");
    if (!LvFuzz::writeFile(path, QByteArray(reinterpret_cast<const char *>(data), int(size))))
        return 0;
    // Made once: each worker makes an offscreen surface.
    static FilterObjectSmartWorker *worker = new FilterObjectSmartWorker;
    static EditorObjectSmartEngine *engine = new EditorObjectSmartEngine;
    engine->load({ { QStringLiteral("path"), path } });
    QVariantMap parameters = engine->parameters();
    for (const char *name : { "singlepoly", "rainbowring" }) {
        parameters.insert(QStringLiteral("name"), QLatin1String(name));
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        worker->render(image, parameters);
    }
    const QImage title = engine->titleImage(QSize(16, 16));
    volatile int keep = title.width() + int(engine->defaultSize().height());
    (void)keep;
    return 0;
}
