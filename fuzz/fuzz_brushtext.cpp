// The text form of fills, which comes from settings and project files, and the
// colour text that the colour popup reads from the clipboard.
#include "FuzzSupport.h"

#include "CoBrush.h"
#include "CoColorButtonPages.h"

#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    CoBrush brush;
    brush.restore(text);
    // Whatever was read writes a text that reads back to the same fill.
    const QString saved = brush.save();
    CoBrush again;
    again.restore(saved);
    if (again.save() != saved)
        abort();
    QColor color;
    bool eight = false;
    if (CoColorButtonPrivate::readColorText(text, &color, &eight)) {
        const QString back = eight ? CoColorButtonPrivate::colorText8(color) : CoColorButtonPrivate::colorText6(color);
        if (text.right(back.size()).compare(back, Qt::CaseInsensitive) != 0)
            abort();
    }
    return 0;
}
