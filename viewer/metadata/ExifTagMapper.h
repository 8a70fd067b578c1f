#pragma once

#include <QMap>
#include <QString>

class QAction;
class QDateTime;
class QMenu;
class QVariant;
class QWidget;

namespace IMG {
class Exif;
}

// The metadata tags a text object can hold, written "[NAME]" in its text: the text
// of every tag for one photo, and the menu from which the user picks one. No state;
// GUI thread.
class ExifTagMapper
{
public:
    // Tag name to text, always the same keys; a tag whose source is missing maps to
    // an empty text. The date and time tags render the capture time, or fallback
    // when the metadata holds none, in fixed locales whatever the user's language.
    static QMap<QString, QString> mapping(const IMG::Exif &exif, const QString &fileName,
                                          const QDateTime &fallback);

    // A new menu tree of every tag, owned by the caller (its Qt parent is parent).
    // With a non-empty propertyName each tag entry carries that dynamic property set
    // to propertyValue, so that a caller mixing it into its own menu can tell the
    // tag entries apart. Each entry's data is its tag name.
    static QMenu *createMenu(QWidget *parent, const char *propertyName, const QVariant &propertyValue);

    // "[NAME]" for a chosen tag entry; empty for null (nothing chosen) or an entry
    // without a tag.
    static QString tagFromAction(QAction *action);
};
