#pragma once

#include <QList>

#include <functional>

class EditorFilmPanel;
class EditorFilmWidget;

// The tabs of the film and light panels: each tab's own source file enters its
// place (the panel kind, 0 film or 1 light, and its position in that kind's row)
// when the library loads, and a panel builds the available tabs of its kind in
// position order. A tab that needs flags appears only in a panel constructed with
// non-zero flags (the editor's own panels); a tab with an availability test only
// while the test says yes. GUI thread only.
class EditorFilmTabRegistry
{
public:
    struct Entry
    {
        int kind = 0;
        int position = 0;
        bool needsFlags = false;
        // Empty: always available.
        std::function<bool()> available;
        // A new tab without parent; the panel's stack adopts it.
        std::function<EditorFilmWidget *(EditorFilmPanel *panel)> create;
    };

    // Enters the entry; a second one at the same kind and position replaces the
    // first. Returns true so that it can initialise a static.
    static bool add(const Entry &entry);
    static void remove(int kind, int position);
    // The entry at kind and position; one without constructor when there is none.
    static Entry entry(int kind, int position);
    // The entries a panel of kind made with flags shows, in position order.
    static QList<Entry> entries(int kind, int flags);
};
