/*
 * Keeps a process-wide table of brush types and builds one object for each available entry. Brush
 * files fill the table through registerBrush while static objects are initialised, so it must be
 * complete before a factory is constructed; later entries reach only factories made afterwards.
 * The constructor copies the table, makes the brushes in rank order, then adopts them and relays
 * their signals.
 */
#include "EditorBrushFactory.h"

#include "EditorBrush.h"

#include <QMutex>

#include <algorithm>

namespace {

// Mutex and table are function-local statics, so they exist on first use whichever file's
// registration runs first.
QMutex &brushRegistryMutex()
{
    static QMutex mutex;
    return mutex;
}

QMap<int, EditorBrushFactory::Entry> &brushRegistry()
{
    static QMap<int, EditorBrushFactory::Entry> entries;
    return entries;
}

// Where a type comes in the construction order: the brushes read their settings
// in their constructors, in this order.
int brushConstructionRank(int type)
{
    static const int order[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 4, 18};
    const int *end = order + sizeof(order) / sizeof(order[0]);
    const int *at = std::find(order, end, type);
    // A listed type ranks by its position: 5 gives 3, 4 gives 16 and 18 gives 17. An unlisted type
    // ranks past the list by its own number, so 19 gives 18 + 19 = 37 and comes after 18.
    return at == end ? int(at - order) + type : int(at - order);
}

} // namespace

bool EditorBrushFactory::registerBrush(int type, Constructor constructor, Availability available)
{
    QMutexLocker lock(&brushRegistryMutex());
    if (type < 1 || !constructor || brushRegistry().contains(type))
        return false;
    brushRegistry().insert(type, Entry{std::move(constructor), std::move(available)});
    return true;
}

EditorBrushFactory::Entry EditorBrushFactory::unregisterBrush(int type)
{
    QMutexLocker lock(&brushRegistryMutex());
    return brushRegistry().take(type);
}

EditorBrushFactory::EditorBrushFactory(QObject *parent) : QObject(parent)
{
    QList<int> types;
    QMap<int, Entry> entries;
    {
        // The lock covers only the copy: the mutex is not recursive, so a brush constructor that
        // registered a type under it would deadlock.
        QMutexLocker lock(&brushRegistryMutex());
        entries = brushRegistry();
    }
    types = entries.keys();
    std::stable_sort(types.begin(), types.end(),
                     [](int a, int b) { return brushConstructionRank(a) < brushConstructionRank(b); });
    for (int type : types) {
        const Entry &entry = entries[type];
        if (entry.available && !entry.available())
            continue;
        // A constructor may return null; that type is then left out and brushOfType gives null for
        // it.
        if (EditorBrush *brush = entry.constructor())
            mBrushes.insert(type, brush);
    }
    // Types and connections come after all constructors have run, so a brush cannot rely on its
    // type in its constructor, and signals emitted there are not relayed.
    for (auto it = mBrushes.cbegin(); it != mBrushes.cend(); ++it) {
        EditorBrush *brush = it.value();
        brush->setParent(this);
        brush->setType(it.key());
        connect(brush, &EditorBrush::parameterChanged, this, &EditorBrushFactory::parameterChanged);
        connect(brush, &EditorBrush::rectUpdated, this, &EditorBrushFactory::rectUpdated);
        connect(brush, &EditorBrush::brushSizeChanged, this, &EditorBrushFactory::brushSizeChanged);
        connect(brush, &EditorBrush::workerProcessRequested, this, &EditorBrushFactory::workerProcessRequested);
        connect(brush, &EditorBrush::workFinished, this, &EditorBrushFactory::workFinished);
    }
}

EditorBrushFactory::~EditorBrushFactory() = default;

bool EditorBrushFactory::contains(const EditorBrush *brush) const
{
    for (EditorBrush *own : mBrushes)
        if (own == brush)
            return true;
    return false;
}
