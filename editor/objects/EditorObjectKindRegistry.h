#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

class EditorObjectItem;

namespace IMG
{
class Holder;
}

// The kinds of objects that projects, batch recipes, collages and the object
// clipboard can name: a fixed table of the "objectType" id, the graphics item type
// and whether the kind samples the picture under the layer (and so needs its image
// holder). Each kind's own file enters the constructor of its objects; a kind
// without one is known (its type is reported) but makes no object. GUI thread only.
class EditorObjectKindRegistry
{
public:
    // A new, unparented object for a project entry map; the layer applies the map
    // to it afterwards. holder is null for kinds that do not need it.
    using Constructor = std::function<EditorObjectItem *(const QVariantMap &entry, IMG::Holder *holder)>;

    struct Kind {
        const char *id;
        int itemType;
        bool needsHolder;
    };

    // The table in the order entries are matched: text, image, shape, smart,
    // filter, glass.
    static const Kind *kinds(int *count);
    // The kind of an "objectType" id (exact, case-sensitive) or of an item type;
    // null for anything else.
    static const Kind *kindOfId(const QString &id);
    static const Kind *kindOfItemType(int itemType);

    // Enters the constructor of a kind of the table (null removes it) and answers
    // the one it replaces; an id outside the table is ignored (answers null).
    static Constructor setConstructor(const QString &id, Constructor constructor);
    // Whether the kind of an id has its constructor entered (its objects can be made).
    static bool hasConstructor(const QString &id);

    // The object an entry map names, or null. type (may be null) receives the item
    // type of a known kind also when no object is made (no constructor, or no
    // holder for a kind that needs one), and 0 for a missing or unknown id.
    static EditorObjectItem *create(const QVariantMap &entry, IMG::Holder *holder, int *type);
};
