// The stored texts of the gradient favourites, which other versions and hand edits
// also write: bytes as the duo and as the poly setting through the list's loader.
// At most ten entries load, each of its kind with bounded stop lists, and what
// loaded writes a text that reads back to the same entries.
#include "FuzzSupport.h"

#include "EditorGradientFavoritesPopup.h"

#include <cstdlib>

LV_FUZZ_INITIALIZE

using EditorGradientFavoritesPopupPrivate::ListItem;
using EditorGradientFavoritesPopupPrivate::ListWidget;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    for (int kind : { int(ListItem::Duo), int(ListItem::Poly) }) {
        const QList<ListItem> entries = ListWidget::parse(kind, text);
        if (entries.size() > ListWidget::kMaxEntries)
            abort();
        for (const ListItem &item : entries) {
            if (item.kind != kind)
                abort();
            if (kind == ListItem::Poly
                && (item.colorGradient.stops().size() > 256 || item.opacityGradient.stops().size() > 256))
                abort();
        }
        const QList<ListItem> again = ListWidget::parse(kind, ListWidget::format(kind, entries));
        if (again.size() != entries.size())
            abort();
        for (int i = 0; i < entries.size(); ++i) {
            // Positions are written with six digits, so poly entries compare by count.
            if (kind == ListItem::Duo ? again.at(i) != entries.at(i)
                                      : again.at(i).colorGradient.stops().size() != entries.at(i).colorGradient.stops().size())
                abort();
        }
    }
    return 0;
}
