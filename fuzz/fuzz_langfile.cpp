// Language files come from the bundle, an external resource folder, or a file a
// user drops on the language dialog. Whatever the text, reading it with the
// platform tags and references resolved must end, keep every listed key readable,
// let references add no more than their allowance, and give an export that reads
// again.
#include "FuzzSupport.h"

#include "CoLanguage.h"

#include <QSet>
#include <cstdlib>

namespace {
// Characters of the texts of the listed keys, each key once.
qint64 textSize(const CoLanguage::LangMap &map)
{
    QSet<QString> seen;
    qint64 total = 0;
    for (const auto &entry : map.toList()) {
        if (!seen.contains(entry.first.toLower())) {
            seen.insert(entry.first.toLower());
            total += map.value(entry.first).size();
        }
    }
    return total;
}
} // namespace

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray text;
    if (!LvFuzz::splitInput(data, size, size_t(CoLanguage::kMaxFileSize), &control, &text))
        return 0;

    CoLanguage::LangMap map;
    // The first byte picks a file read from scratch or merged over English-like keys.
    if (control & 1)
        map.loadText("[language]\ntitle = Language\nauto = Automatic\n[menu]\nabout = About\n", false);
    map.loadText(text, control & 1);
    map.processPlatformTag();
    const qint64 before = textSize(map);
    map.processDefinedValue();
    if (textSize(map) > before + CoLanguage::kMaxReferenceGrowth)
        abort();
    if (control & 2)
        map.processComment();

    const auto entries = map.toList();
    for (const auto &entry : entries) {
        if (map.value(entry.first).isNull())
            abort();
    }
    CoLanguage::LangMap again;
    again.loadText(map.toIni().toUtf8(), false);
    again.processDefinedValue();
    return 0;
}
