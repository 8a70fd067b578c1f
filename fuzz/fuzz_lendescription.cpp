// Light-effect descriptions on untrusted bytes: the file read, the layout, and for
// every element the control references, groups, variables, seeds and every range
// draw of every instance. Instances are bounded by the reader, so time and memory
// stay bounded whatever "number" says. Control values come from the description's
// own controls (their "default"), as a panel would first fill them.
#include "FuzzSupport.h"

#include "LensflareEngine.h"

#include <cmath>
#include <cstdlib>

// Each input goes through a temporary "len" file, because readLenFile() takes a path, and comes
// back as one map of controls, groups, defines and objects. The layout is loaded once, before the
// objects, since every element's load() is given it. Each object then has its control and group
// references replaced, is loaded, and draws its ranges instance by instance. The run aborts if an
// element has more than kMaxInstances instances or a seed count that does not match its number.
LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString path = LvFuzz::writeInputFile(QByteArray(reinterpret_cast<const char *>(data), int(size)), "len");
    if (path.isEmpty())
        return 0;
    using namespace LensflareEngine;
    const QVariantMap description = readLenFile(path);
    const QVariantList controls = description.value(QStringLiteral("controls")).toList();
    QVariantMap values;
    for (const QVariant &c : controls) {
        const QVariantMap control = c.toMap();
        // Of two controls with the same name the later default wins, and a control without a
        // default stores an invalid QVariant.
        values.insert(control.value(QStringLiteral("name")).toString(), control.value(QStringLiteral("default")));
    }
    const QVariantMap groups = description.value(QStringLiteral("groups")).toMap();
    const QVariantMap defines = description.value(QStringLiteral("defines")).toMap();
    const QVariantMap parameters{{QStringLiteral("pointparameters"),
                                  QVariantMap{{QStringLiteral("headerpos"), QPointF(0.1, 1.2)},
                                              {QStringLiteral("centerpos"), QPointF(0.5, 0.5)}}}};
    LensflareVar layout;
    layout.load(QSize(640, 480), description, parameters);
    const QVariantList objects = description.value(QStringLiteral("objects")).toList();
    LensflareObjVar source;
    source.initSeed(7, objects.size());
    double sink = 0;
    int i = 0;
    for (const QVariant &entry : objects) {
        const QVariantMap element = makeGroupParams(makeControlParams(entry.toMap(), controls, values), groups);
        LensflareObjVar var;
        // The index advances before load() can refuse the element, so a skipped object still uses
        // up its seed: if object 0 is refused, object 1 still gets seed 1.
        const unsigned int seed = source.getSeed(i++);
        if (!var.load(element, defines, layout))
            continue;
        if (var.number > kMaxInstances)
            std::abort();
        var.initSeed(seed, 0);
        // A negative number must give no seeds: -3 expects 0, and the instance loop below then
        // does not run.
        if (var.seedCount() != qMax(0, var.number))
            std::abort();
        if (var.typeResource())
            sink += prepareResource(var.file, description, values).size();
        const LensflareRange *ranges[] = {&var.scaleRange,  &var.opacityRange,   &var.posRange,
                                          &var.posxRange,   &var.posyRange,      &var.posangleRange,
                                          &var.hueRange,    &var.saturationRange, &var.lightnessRange,
                                          &var.rotateRange, &var.offsetxRange,   &var.offsetyRange};
        // The member itself is the counter, as seqRate() and opacity() are passed no index.
        for (var.index = 0; var.index < var.number; ++var.index) {
            seedRandom(var.getSeed(var.index));
            for (const LensflareRange *r : ranges)
                sink += r->getRange(var.seqRate(), 0);
            sink += var.opacity();
        }
        sink += getDrawDouble(QStringLiteral("size"), element, 0) + getDrawInt(QStringLiteral("number"), element, 0)
            + getDrawBool(QStringLiteral("view"), element, true);
    }
    // The volatile store uses the sum, so the compiler cannot drop the additions as dead code.
    volatile double keep = sink;
    (void)keep;
    return 0;
}
