#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// How a thumbnail grid looks: what each cell shows, and the colour scheme of its
// background, read from ":/res/styles/backgroundstyle.ini". GUI thread only.
namespace StyleResource {

// What a thumbnail cell shows. Saved as a map of seven bools under their names.
class IconStyle
{
public:
    IconStyle();
    void reset();
    QMap<QString, QVariant> save() const;
    // Defaults first, then every key the map holds.
    void restore(const QMap<QString, QVariant> &map);

    bool operator==(const IconStyle &other) const;
    bool operator!=(const IconStyle &other) const { return !(*this == other); }

    bool frame;     // "frame": a border around the thumbnail
    bool rotate;    // "rotate": thumbnails slightly tilted
    bool fill;      // "fill": the thumbnail covers its cell, cropped
    bool spacing;   // "spacing": gaps between cells
    bool filename;  // "filename": the file name under the thumbnail
    bool numbering; // "numbering": the item's number in its corner
    bool gpsbadge;  // "gpsbadge": a badge on files with a GPS position
};

// One background scheme: the list view's background declarations and the colours
// of texts, frames, selection and hover drawn over it.
class BackgroundStyle
{
public:
    // Limits of a scheme file, which may come from the user's resource folder.
    static constexpr qint64 MaxFileBytes = 256 * 1024;
    static constexpr int MaxSchemes = 256;

    // The first scheme.
    BackgroundStyle();
    // The first scheme of that id, else the first scheme.
    explicit BackgroundStyle(const QString &id);
    // A scheme from the keys of its section; absent keys take their defaults.
    BackgroundStyle(const QString &id, const QMap<QString, QString> &keys);

    void reset();
    // Remembers the id under the current theme; returns a copy of the map.
    QMap<QString, QVariant> save(QMap<QString, QVariant> &map) const;
    // The choice saved for the current theme, else the theme's default under
    // themeKey ("gridBackgroundStyle", "fullBackgroundStyle", "loupeBackgroundStyle"),
    // else the first scheme.
    void restore(const QString &themeKey, const QMap<QString, QVariant> &map);

    // The schemes of the file, read on first use; never empty.
    static QList<BackgroundStyle> list();
    // Forgets the list, so that the next list() reads the file again.
    static void resetList();

    // "rgba(r, g, b, a)" anywhere in the value, else a colour name or "#..."; an
    // invalid colour when neither reads.
    static QColor parseColor(const QString &value);

    QString id;
    QString css;
    QColor color;
    QColor frameColor;
    QColor selectionFrameColor;
    QColor selectionColor;
    QColor selectionBackgroundColor;
    QColor hoverColor;
    QColor hoverBackgroundColor;

private:
    // Takes every field of the first scheme of the list whose id matches; false
    // when there is none.
    bool _copyFrom(const QString &schemeId);
};

} // namespace StyleResource

Q_DECLARE_METATYPE(StyleResource::BackgroundStyle)
Q_DECLARE_METATYPE(StyleResource::IconStyle)
