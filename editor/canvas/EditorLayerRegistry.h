#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <functional>

class EditorArea;
class EditorBrushLayer;
class EditorImageItem;
class EditorObjectLayer;
class GraphicsView;
class QAction;
class QGraphicsItem;
class QMenu;
class QVariant;
class QWidget;

namespace IMG {
class Exif;
}

// Where the editing context finds the layers of the objects and brushes areas, and
// where text objects find the metadata tag mapper and the menu of tags, which those
// areas and the metadata tags register at start-up. Without a factory the context
// has no such layer and no tag menu. GUI thread only.
class EditorLayerRegistry
{
public:
    using ObjectLayerFactory = std::function<EditorObjectLayer *(GraphicsView *view, QGraphicsItem *parent)>;
    using BrushLayerFactory = std::function<EditorBrushLayer *(EditorArea *area, GraphicsView *view,
                                                               EditorImageItem *imageItem, QGraphicsItem *parent)>;
    // Tag name to text for every metadata tag, the file name and the date tags;
    // fallbackTime stands in when the metadata holds no date.
    using TagMapper = std::function<QMap<QString, QString>(const IMG::Exif &exif, const QString &fileName,
                                                           const QDateTime &fallbackTime)>;
    // A new menu of the metadata tags, owned by the caller; its tag entries carry
    // the dynamic property propertyName (when not empty) set to value.
    using TagMenuFactory = std::function<QMenu *(QWidget *parent, const char *propertyName, const QVariant &value)>;
    // The tag text ("[NAME]") of an entry of that menu; empty for anything else.
    using TagReader = std::function<QString(QAction *action)>;

    // A null factory removes the current one. Answers the factory it replaces, so a
    // caller that stands in for the objects area for a while can put it back.
    static ObjectLayerFactory setObjectLayerFactory(ObjectLayerFactory factory);
    // Answers the factory it replaces.
    static BrushLayerFactory setBrushLayerFactory(BrushLayerFactory factory);
    static void setTagMapper(TagMapper mapper);
    static void setTagMenuFactory(TagMenuFactory factory, TagReader reader);

    static EditorObjectLayer *createObjectLayer(GraphicsView *view, QGraphicsItem *parent);
    static EditorBrushLayer *createBrushLayer(EditorArea *area, GraphicsView *view, EditorImageItem *imageItem,
                                              QGraphicsItem *parent);
    static bool hasTagMapper();
    // Empty without a mapper.
    static QMap<QString, QString> mapTags(const IMG::Exif &exif, const QString &fileName,
                                          const QDateTime &fallbackTime);
    static bool hasTagMenu();
    // Null without a factory.
    static QMenu *createTagMenu(QWidget *parent, const char *propertyName, const QVariant &value);
    // Empty without a reader or for a null action.
    static QString tagFromAction(QAction *action);
};
