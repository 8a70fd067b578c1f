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
class QGraphicsItem;

namespace IMG {
class Exif;
}

// Where the editing context finds the layers of the objects and brushes areas and
// the metadata tag mapper of text objects, which those areas register at start-up.
// Without a factory the context has no such layer. GUI thread only.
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

    // A null factory removes the current one.
    static void setObjectLayerFactory(ObjectLayerFactory factory);
    static void setBrushLayerFactory(BrushLayerFactory factory);
    static void setTagMapper(TagMapper mapper);

    static EditorObjectLayer *createObjectLayer(GraphicsView *view, QGraphicsItem *parent);
    static EditorBrushLayer *createBrushLayer(EditorArea *area, GraphicsView *view, EditorImageItem *imageItem,
                                              QGraphicsItem *parent);
    static bool hasTagMapper();
    // Empty without a mapper.
    static QMap<QString, QString> mapTags(const IMG::Exif &exif, const QString &fileName,
                                          const QDateTime &fallbackTime);
};
