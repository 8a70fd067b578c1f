/*
 * Turns the sections of an ini resource into background schemes and converts thumbnail settings to
 * and from variant maps. list() fills a process-wide cache on first use, and reset(), _copyFrom()
 * and the constructors that look up a scheme copy out of it. A choice travels as a scheme id
 * stored per theme; restore() resolves it back to a full scheme through the same list. resetList()
 * empties the cache, but scheme objects already copied keep their values until they are restored
 * again.
 */
#include "StyleResource.h"

#include "CoResource.h"
#include "FS.h"

#include <QRegExp>

namespace StyleResource {

namespace {

const char *const kSchemeFile = ":/res/styles/backgroundstyle.ini";

// Handed out by reference so that list() can fill it and resetList() can empty it; list() itself
// returns a copy, which leaves callers unable to change the cache.
QList<BackgroundStyle> &cache()
{
    static QList<BackgroundStyle> schemes;
    return schemes;
}

// The fallback covers an absent key only. A key that is present with an unreadable value gives an
// invalid colour.
QColor colorOf(const QMap<QString, QString> &keys, const char *key, const char *fallback)
{
    const auto it = keys.constFind(QLatin1String(key));
    return BackgroundStyle::parseColor(it == keys.constEnd() ? QString::fromLatin1(fallback) : it.value());
}

} // namespace

// ---------------------------------------------------------------- IconStyle

IconStyle::IconStyle()
{
    reset();
}

void IconStyle::reset()
{
    frame = false;
    rotate = false;
    fill = false;
    spacing = true;
    filename = false;
    numbering = true;
    gpsbadge = false;
}

// A new field has to be added here under the same key as in restore(), and also in reset() and
// operator==, or it is lost or ignored in comparisons.
QMap<QString, QVariant> IconStyle::save() const
{
    return {{QStringLiteral("frame"), frame},         {QStringLiteral("rotate"), rotate},
            {QStringLiteral("fill"), fill},           {QStringLiteral("spacing"), spacing},
            {QStringLiteral("filename"), filename},   {QStringLiteral("numbering"), numbering},
            {QStringLiteral("gpsbadge"), gpsbadge}};
}

void IconStyle::restore(const QMap<QString, QVariant> &map)
{
    reset();
    const std::pair<const char *, bool *> fields[] = {
        {"frame", &frame},       {"rotate", &rotate},       {"fill", &fill},        {"spacing", &spacing},
        {"filename", &filename}, {"numbering", &numbering}, {"gpsbadge", &gpsbadge}};
    // Keys outside the table are ignored, and a key missing from the map leaves the default set by
    // reset().
    for (const auto &field : fields) {
        const auto it = map.constFind(QLatin1String(field.first));
        if (it != map.constEnd())
            *field.second = it.value().toBool();
    }
}

bool IconStyle::operator==(const IconStyle &other) const
{
    return frame == other.frame && rotate == other.rotate && fill == other.fill && spacing == other.spacing &&
           filename == other.filename && numbering == other.numbering && gpsbadge == other.gpsbadge;
}

// ---------------------------------------------------------------- BackgroundStyle

BackgroundStyle::BackgroundStyle()
{
    reset();
}

BackgroundStyle::BackgroundStyle(const QString &schemeId)
{
    if (!_copyFrom(schemeId))
        reset();
}

// Must not call reset() or list(): list() builds its entries with this constructor while the cache
// is still empty, so a call back would recurse without end.
BackgroundStyle::BackgroundStyle(const QString &schemeId, const QMap<QString, QString> &keys)
    : id(schemeId)
    , css(keys.value(QStringLiteral("css")))
    , color(colorOf(keys, "color", "#000000"))
    , frameColor(colorOf(keys, "frameColor", "#c0c0c0"))
    , selectionFrameColor(colorOf(keys, "selectionFrameColor", "#3875d7"))
    , selectionColor(colorOf(keys, "selectionColor", "#ffffff"))
    , selectionBackgroundColor(colorOf(keys, "selectionBackgroundColor", "#2c59d7"))
    , hoverColor(colorOf(keys, "hoverColor", "#000000"))
    , hoverBackgroundColor(colorOf(keys, "hoverBackgroundColor", "rgba(255, 255, 255, 196)"))
{
}

void BackgroundStyle::reset()
{
    *this = list().first();
}

// Ids are compared exactly, case included. On a miss the object stays untouched, which lets
// callers try another id next.
bool BackgroundStyle::_copyFrom(const QString &schemeId)
{
    for (const BackgroundStyle &scheme : list()) {
        if (scheme.id == schemeId) {
            *this = scheme;
            return true;
        }
    }
    return false;
}

QMap<QString, QVariant> BackgroundStyle::save(QMap<QString, QVariant> &map) const
{
    // The caller's map is changed too; entries of other themes stay, so each theme keeps its own
    // choice.
    map.insert(CoResource::theme(), id);
    return map;
}

void BackgroundStyle::restore(const QString &themeKey, const QMap<QString, QVariant> &map)
{
    const CoResourceThemeEntry theme = CoResource::findTheme(CoResource::theme());
    const QString saved = map.value(theme.name).toString();
    // An id that is no longer in the list counts as not saved and falls through to the theme's
    // default.
    if (!saved.isEmpty() && _copyFrom(saved))
        return;
    const QString themeDefault = theme.properties.value(themeKey);
    if (!themeDefault.isEmpty() && _copyFrom(themeDefault))
        return;
    reset();
}

QColor BackgroundStyle::parseColor(const QString &value)
{
    static const QRegExp rgba(QStringLiteral("rgba *\\( *([0-9]+), *([0-9]+), *([0-9]+), *([0-9]+) *\\)"),
                              Qt::CaseSensitive, QRegExp::RegExp2);
    // Matching stores its captures in the object, so a copy is used and the shared pattern stays
    // as built.
    QRegExp match = rgba;
    // Alpha is a whole number from 0 to 255, so "rgba(255, 255, 255, 196)" gives alpha 196.
    // "rgba(0, 0, 0, 0.5)" does not match the pattern, is no colour name either and ends as an
    // invalid colour.
    if (match.indexIn(value) >= 0) {
        int channels[4];
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            channels[i] = match.cap(i + 1).toInt(&ok);
            // Out of range stays invalid, as QColor would make it (without its warning).
            if (!ok || channels[i] > 255)
                return QColor();
        }
        return QColor(channels[0], channels[1], channels[2], channels[3]);
    }
    if (!QColor::isValidColor(value))
        return QColor();
    return QColor(value);
}

QList<BackgroundStyle> BackgroundStyle::list()
{
    QList<BackgroundStyle> &schemes = cache();
    if (schemes.isEmpty()) {
        bool ok = false;
        const QByteArray bytes = FS::readRegularFile(CoResource::path(QLatin1String(kSchemeFile)), MaxFileBytes, &ok);
        if (ok) {
            for (const auto &section : CoResource::parseIniSections(QString::fromUtf8(bytes), MaxSchemes))
                schemes.append(BackgroundStyle(section.first, section.second));
        }
        // A failed read or a file without sections still yields one scheme, since reset() takes
        // first() unchecked. This stand-by is cached like the others, so the file is not tried
        // again before resetList().
        if (schemes.isEmpty())
            schemes.append(BackgroundStyle(QStringLiteral("white"), QMap<QString, QString>()));
    }
    return schemes;
}

void BackgroundStyle::resetList()
{
    cache().clear();
}

} // namespace StyleResource
