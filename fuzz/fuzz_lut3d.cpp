// The 3D lookup-table readers on a file of any content, under each of the six
// extensions they know, followed by what a caller does with a table it got:
// lookups, resampling to the full 68 points and a cube write. The lookups also run
// on the tables of failed reads, so that a partly read table is safe as well.
#include "FuzzSupport.h"

#include "Lut3D.h"

#include <QFile>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    static const char *const extensions[] = {"cube", "3dl", "dat", "m3d", "mga", "look"};
    static const uint32_t pixels[] = {0xff000000u, 0xffffffffu, 0xff7f3f1fu, 0x80402010u, 0x00000000u,
                                      0xfe0a8bfeu, 0xff010203u, 0x7f7f007fu};
    for (const char *extension : extensions) {
        const QString path = LvFuzz::writeInputFile(bytes, extension);
        if (path.isEmpty())
            return 0;
        Lut3D lut;
        const bool loaded = lut.load(path);
        QFile::remove(path);
        uint32_t out[8];
        lut.getValues(pixels, out, 8);
        for (uint32_t p : pixels)
            out[0] ^= lut.getValue(p) ^ lut.getLinearValue(p) ^ lut.getNearestValue(p);
        if (!loaded)
            continue;
        lut.resize(68);
        lut.getValues(pixels, out, 8);
        lut.writeCube(path + QStringLiteral(".out.cube"), 5);
        QFile::remove(path + QStringLiteral(".out.cube"));
    }
    return 0;
}
