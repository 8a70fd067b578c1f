/*
 * Keeps one process-wide set of callbacks and forwards the editor's creation and tag calls to
 * whichever of them are registered. Setters move a new callback into its slot; the calls test the
 * slot first and fall back to null, an empty map or an empty string, so callers must expect those
 * results. All state sits behind factories(), which has no locking.
 */
#include "EditorLayerRegistry.h"

namespace {
struct Factories
{
    EditorLayerRegistry::ObjectLayerFactory objectLayer;
    EditorLayerRegistry::BrushLayerFactory brushLayer;
    EditorLayerRegistry::TagMapper tagMapper;
    EditorLayerRegistry::TagMenuFactory tagMenu;
    EditorLayerRegistry::TagReader tagReader;
};

// The function-local static is built on the first call, so a callback may be registered during
// static initialisation of another source file, whatever the order of those files.
Factories &factories()
{
    static Factories stored;
    return stored;
}
} // namespace

EditorLayerRegistry::ObjectLayerFactory EditorLayerRegistry::setObjectLayerFactory(ObjectLayerFactory factory)
{
    // A moved-from std::function has an unspecified value, so the slot must be assigned again
    // right after this line.
    ObjectLayerFactory previous = std::move(factories().objectLayer);
    factories().objectLayer = std::move(factory);
    return previous;
}

EditorLayerRegistry::BrushLayerFactory EditorLayerRegistry::setBrushLayerFactory(BrushLayerFactory factory)
{
    BrushLayerFactory previous = std::move(factories().brushLayer);
    factories().brushLayer = std::move(factory);
    return previous;
}

void EditorLayerRegistry::setTagMapper(TagMapper mapper)
{
    factories().tagMapper = std::move(mapper);
}

void EditorLayerRegistry::setTagMenuFactory(TagMenuFactory factory, TagReader reader)
{
    // The two are stored separately: hasTagMenu() looks at the factory alone, while
    // tagFromAction() needs the reader alone.
    factories().tagMenu = std::move(factory);
    factories().tagReader = std::move(reader);
}

EditorObjectLayer *EditorLayerRegistry::createObjectLayer(GraphicsView *view, QGraphicsItem *parent)
{
    return factories().objectLayer ? factories().objectLayer(view, parent) : nullptr;
}

EditorBrushLayer *EditorLayerRegistry::createBrushLayer(EditorArea *area, GraphicsView *view,
                                                        EditorImageItem *imageItem, QGraphicsItem *parent)
{
    return factories().brushLayer ? factories().brushLayer(area, view, imageItem, parent) : nullptr;
}

bool EditorLayerRegistry::hasTagMapper()
{
    return bool(factories().tagMapper);
}

QMap<QString, QString> EditorLayerRegistry::mapTags(const IMG::Exif &exif, const QString &fileName,
                                                    const QDateTime &fallbackTime)
{
    return factories().tagMapper ? factories().tagMapper(exif, fileName, fallbackTime) : QMap<QString, QString>();
}

bool EditorLayerRegistry::hasTagMenu()
{
    return bool(factories().tagMenu);
}

QMenu *EditorLayerRegistry::createTagMenu(QWidget *parent, const char *propertyName, const QVariant &value)
{
    return factories().tagMenu ? factories().tagMenu(parent, propertyName, value) : nullptr;
}

QString EditorLayerRegistry::tagFromAction(QAction *action)
{
    return action && factories().tagReader ? factories().tagReader(action) : QString();
}
