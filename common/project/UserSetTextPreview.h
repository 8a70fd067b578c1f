#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>

class QGraphicsItem;

// What the saved-items popup needs of a text object to preview a text template on
// it. The text object of the editor registers a factory at start-up; without one
// the popup shows no preview. The graphics item owns the preview: the scene it is
// added to deletes both.
class UserSetTextPreview
{
public:
    virtual ~UserSetTextPreview() = default;

    virtual QGraphicsItem *graphicsItem() = 0;
    // The object's state map; stateType 2 is the project form.
    virtual void restoreState(const QVariantMap &state, int stateType) = 0;
    virtual void setText(const QString &text) = 0;
    // Metadata tag to text, for the tags written in the text.
    virtual void setExifTagMap(const QMap<QString, QString> &tags) = 0;

    using Factory = std::function<UserSetTextPreview *()>;
    static void setFactory(const Factory &factory);
    // A new preview, or null when no factory is registered.
    static UserSetTextPreview *create();
};
