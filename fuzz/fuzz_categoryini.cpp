// "category.ini" files come from the bundle, an external resource folder or a
// content pack. Whatever their text, every category read must have an id and at
// least one folder or prefix, ids must be unique, and every folder must stay
// below the file's folder.
#include "FuzzSupport.h"

#include "CategoryInfo.h"

#include <QRegularExpression>
#include <QSet>
#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > size_t(CategoryInfo::kMaxFileSize))
        return 0;
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const QString folder = QStringLiteral("/content/stickers");
    QList<CategoryInfo> list;
    CategoryInfo::readCategoryText(text, folder, list);
    // Read twice into the same list: every section extends what is there.
    const int first = list.size();
    CategoryInfo::readCategoryText(text, folder, list);
    if (list.size() != first)
        abort();

    QSet<QString> ids;
    for (const CategoryInfo &category : list) {
        if (category.id.isEmpty() || ids.contains(category.id) || category.path != folder)
            abort();
        ids.insert(category.id);
        if (category.folders.isEmpty() && category.prefixes.isEmpty())
            abort();
        for (const QString &entry : category.folders) {
            if (!entry.startsWith(folder + QLatin1Char('/')))
                abort();
            const QStringList parts = entry.mid(folder.size() + 1).split(QRegularExpression(QStringLiteral("[/\\\\]")));
            if (parts.contains(QStringLiteral("..")) || parts.first().isEmpty())
                abort();
        }
    }
    return 0;
}
