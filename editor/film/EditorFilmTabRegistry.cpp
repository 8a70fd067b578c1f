/*
 * Keeps one list of tab entries in the order they were added, and leaves filtering and sorting to
 * entries(), which builds a fresh list on each call.
 */
#include "EditorFilmTabRegistry.h"

#include <algorithm>

namespace {

QList<EditorFilmTabRegistry::Entry> &filmTabEntries()
{
    // Built on first use, so static initialisers in other source files can add entries whatever
    // order those files are initialised in.
    static QList<EditorFilmTabRegistry::Entry> table;
    return table;
}

} // namespace

bool EditorFilmTabRegistry::add(const Entry &entry)
{
    remove(entry.kind, entry.position);
    // An entry without constructor is not stored, so adding one just empties its place.
    if (entry.create)
        filmTabEntries().append(entry);
    return true;
}

void EditorFilmTabRegistry::remove(int kind, int position)
{
    QList<Entry> &table = filmTabEntries();
    table.erase(std::remove_if(table.begin(), table.end(),
                               [&](const Entry &e) { return e.kind == kind && e.position == position; }),
                table.end());
}

EditorFilmTabRegistry::Entry EditorFilmTabRegistry::entry(int kind, int position)
{
    for (const Entry &e : qAsConst(filmTabEntries())) {
        if (e.kind == kind && e.position == position)
            return e;
    }
    return Entry();
}

QList<EditorFilmTabRegistry::Entry> EditorFilmTabRegistry::entries(int kind, int flags)
{
    QList<Entry> out;
    for (const Entry &e : qAsConst(filmTabEntries())) {
        // The availability test runs on each call, so the answer may differ from one panel to the
        // next.
        if (e.kind != kind || (e.needsFlags && flags == 0) || (e.available && !e.available()))
            continue;
        out.append(e);
    }
    std::stable_sort(out.begin(), out.end(), [](const Entry &a, const Entry &b) { return a.position < b.position; });
    return out;
}
