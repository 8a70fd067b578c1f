/*
 * Turns a recipe map of any version into one with a fixed set of keys. read() fetches the map from
 * the container and passes it to normalized(), which first sends maps below the current version
 * through recipeMigrated() and then rebuilds the sections one by one into a fresh map. Top-level
 * keys it does not know are therefore dropped, and missing ones get a default. The helpers share
 * no state, and bad input is replaced or clamped instead of reported.
 */
#include "BatchRecipeFile.h"

#include "BatchControlObjectListFrame.h"

#include "ProjectReader.h"

#include <QSize>
#include <QStringList>
#include <QVariantList>

namespace BatchRecipeFile {

const char kEntryName[] = "lvqbat.json";

namespace {

// The film and light lists have six slots.
constexpr int kRecipeSlotCount = 6;
constexpr int kRecipeSideMax = 32767;
constexpr int kRecipeMarginMax = 65535;

QString recipeKey(const char *key)
{
    return QLatin1String(key);
}

// An old value times a factor, computed wide and kept within the slider's range.
int recipeScaled(const QVariantMap &old, const char *key, qint64 multiply, qint64 divide, int low, int high)
{
    // Bounded first, so that the product cannot overflow.
    const qint64 stored = qBound<qint64>(-(qint64(1) << 40), old.value(recipeKey(key)).toLongLong(), qint64(1) << 40);
    // Stored values stay within 2^40 and the largest factor used is 2000, so the product is about
    // 2.2e15 at most, well inside 64 bits. The division truncates toward zero. A missing key
    // counts as 0.
    const qint64 value = stored * multiply / divide;
    return int(qBound<qint64>(low, value, high));
}

// Parameters handed to editors and workers: keys beginning with "_" are theirs
// (masks, source pointers), and pointer values never come from a file.
QVariantMap recipeCleanParameters(const QVariantMap &parameters, int depth = 0)
{
    QVariantMap clean;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        if (it.key().startsWith(QLatin1Char('_')))
            continue;
        // userType() also reports types registered at run time, so the flag test below can catch
        // pointers to QObject subclasses and gadgets, which have no fixed type number to compare
        // with.
        const int type = it.value().userType();
        if (type == QMetaType::VoidStar || type == QMetaType::QObjectStar ||
            (QMetaType::typeFlags(type) & (QMetaType::PointerToQObject | QMetaType::PointerToGadget)))
            continue;
        if (type == QMetaType::QVariantMap && depth < 8)
            clean.insert(it.key(), recipeCleanParameters(it.value().toMap(), depth + 1));
        else
            clean.insert(it.key(), it.value());
    }
    return clean;
}

QVariantList recipeSlots(const QVariant &value)
{
    // A value that is not a list gives no slots. The result can be shorter than six; it is not
    // padded.
    const QVariantList list = value.type() == QVariant::List ? value.toList() : QVariantList();
    QVariantList slotList;
    for (int i = 0; i < list.size() && i < kRecipeSlotCount; ++i) {
        // An element that is not a map still yields a slot, with empty names and switched off, so
        // the slots after it keep their positions.
        const QVariantMap entry = list[i].toMap();
        QVariantMap slot;
        slot.insert(recipeKey("action"), entry.value(recipeKey("action")).toString());
        slot.insert(recipeKey("actionName"), entry.value(recipeKey("actionName")).toString());
        slot.insert(recipeKey("parameters"), recipeCleanParameters(entry.value(recipeKey("parameters")).toMap()));
        slot.insert(recipeKey("enabled"), entry.value(recipeKey("enabled")).toBool());
        slotList << slot;
    }
    return slotList;
}

QVariantMap recipeMigrated(const QVariantMap &old)
{
    // Starting from a copy lets crop, resize, curve, object and decoration pass through unchanged.
    // Only color, filter, film and light are replaced below, and they are read from old, not from
    // the copy being changed.
    QVariantMap state = old;
    // The old filter map mixes tone values with effects. The tone values move into the new color
    // section, the effects stay in filter.
    const QVariantMap f = old.value(recipeKey("filter")).toMap();
    const QStringList l = old.value(recipeKey("color")).toStringList();

    QVariantMap color;
    QString colorFilter;
    // The new form holds one colour filter, so the first name in this order wins: an old list with
    // both Sepia and GrayScale becomes GrayScale. Negative is kept apart and can go with any of
    // them.
    for (const char *name : {"BlackAndWhite", "GrayScale", "Sepia", "Bandicoot"}) {
        if (l.contains(QLatin1String(name))) {
            colorFilter = QLatin1String(name);
            break;
        }
    }
    color.insert(recipeKey("colorFilter"), colorFilter);
    color.insert(recipeKey("negative"), l.contains(QStringLiteral("Negative")));
    color.insert(recipeKey("autoLevel"), qBound(0, f.value(recipeKey("AutoLevel")).toInt(), 3));
    color.insert(recipeKey("autoContrast"), qBound(0, f.value(recipeKey("AutoContrast")).toInt(), 3));
    // The old values are small steps stretched to a 0 to 100 range: Brighten 3 becomes 60, and 6
    // would be 120 and is held at 100. The factor differs by control, so Shadow reaches 100 at 4
    // and Clarity at 10.
    color.insert(recipeKey("screen"), recipeScaled(f, "Brighten", 20, 1, 0, 100));
    color.insert(recipeKey("multiply"), recipeScaled(f, "Darken", 20, 1, 0, 100));
    color.insert(recipeKey("overlay"), recipeScaled(f, "Deepen", 20, 1, 0, 100));
    color.insert(recipeKey("vibrance"), recipeScaled(f, "Vibrance", 10, 1, 0, 100));
    color.insert(recipeKey("clarity"), recipeScaled(f, "Clarity", 10, 1, 0, 100));
    color.insert(recipeKey("shadow"), recipeScaled(f, "Shadow", 25, 1, 0, 100));
    color.insert(recipeKey("highlight"), recipeScaled(f, "Highlight", 25, 1, 0, 100));
    // The sign turns round, as more Decolor means less saturation: 10 gives -20000 / 255 = -78,
    // and from 13 upward the result is held at -100.
    color.insert(recipeKey("saturation"), recipeScaled(f, "Decolor", -2000, 255, -100, 100));
    QVariantMap colorCategory;
    // The old list of names has no place for a switch, so the category is turned on.
    colorCategory.insert(recipeKey("enabled"), true);
    colorCategory.insert(recipeKey("Color"), color);
    state.insert(recipeKey("color"), colorCategory);

    QVariantMap filter;
    for (const char *name : {"Sharpen", "Bloom", "Vignette", "FilmGrain"}) {
        // An effect the old recipe lacks gets no record at all. A present one is wrapped in a map,
        // because recipeCategory turns each setting into a map and a bare number would come out
        // empty.
        if (f.contains(QLatin1String(name))) {
            QVariantMap record;
            record.insert(recipeKey("amount"), f.value(QLatin1String(name)).toInt());
            filter.insert(QLatin1String(name), record);
        }
    }
    // Without an old switch the category comes out off.
    filter.insert(recipeKey("enabled"), f.value(recipeKey("enabled")));
    state.insert(recipeKey("filter"), filter);

    // Light leaks were film effects before they had a list of their own.
    QVariantList film;
    QVariantList light;
    const QVariantList oldFilm = old.value(recipeKey("film")).toList();
    for (const QVariant &element : oldFilm) {
        const bool leak = element.toMap().value(recipeKey("parameters")).toMap().value(recipeKey("mode")) ==
                          QVariant(QStringLiteral("LightLeak"));
        QVariantList &target = leak ? light : film;
        // Each list has its own limit, so leaks do not use up film slots: eight leaks followed by
        // two other effects give six light entries and two film entries.
        if (target.size() < kRecipeSlotCount)
            target << element;
        // Nothing more can be stored once both lists are full, so the rest of a long list is not
        // walked.
        if (film.size() >= kRecipeSlotCount && light.size() >= kRecipeSlotCount)
            break;
    }
    state.insert(recipeKey("film"), film);
    state.insert(recipeKey("light"), light);
    return state;
}

int recipeSide(const QVariant &value, int maximum, int fallback)
{
    bool ok = false;
    // Read as 64 bits, so a huge number fails the range test instead of wrapping into it. Values
    // out of range take the fallback and are not clamped: with a maximum of 32767, both 0 and
    // 40000 give the fallback.
    const qint64 v = value.toLongLong(&ok);
    return ok && v >= 1 && v <= maximum ? int(v) : fallback;
}

QVariantMap recipeCategory(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    QVariantMap category;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key() != QLatin1String("enabled"))
            category.insert(it.key(), it.value().toMap());
    }
    // Written after the loop, which skips this key because it would turn the switch into an empty
    // map. A category without a switch counts as on.
    category.insert(recipeKey("enabled"), map.contains(recipeKey("enabled")) ? map.value(recipeKey("enabled")).toBool()
                                                                            : true);
    return category;
}

} // namespace

QVariantMap normalized(const QVariantMap &input)
{
    // A missing or unreadable version reads as 0 and is migrated. A version above the current one
    // is taken as it stands.
    const QVariantMap state = input.value(recipeKey("version")).toInt() < kCurrentVersion ? recipeMigrated(input)
                                                                                           : input;
    QVariantMap result;
    // Stamping the current version keeps a normalized map from being migrated a second time, which
    // would read the new color section as a list of names and lose it.
    result.insert(recipeKey("version"), kCurrentVersion);

    const QVariantMap oldCrop = state.value(recipeKey("crop")).toMap();
    QVariantMap crop;
    crop.insert(recipeKey("enabled"),
                oldCrop.contains(recipeKey("enabled")) ? oldCrop.value(recipeKey("enabled")).toBool() : true);
    // Margins are clamped where resize fields fall back: -5 becomes 0 and 70000 becomes 65535. The
    // bounding happens in 64 bits, before the cast to int.
    for (const char *side : {"left", "top", "right", "bottom"})
        crop.insert(QLatin1String(side),
                    int(qBound<qint64>(0, oldCrop.value(QLatin1String(side)).toLongLong(), kRecipeMarginMax)));
    result.insert(recipeKey("crop"), crop);

    const QVariantMap oldResize = state.value(recipeKey("resize")).toMap();
    QVariantMap resize;
    static const QStringList axes = {QStringLiteral("width"),  QStringLiteral("height"),  QStringLiteral("ratio"),
                                     QStringLiteral("longer"), QStringLiteral("shorter"), QStringLiteral("size")};
    const QString axis = oldResize.value(recipeKey("axis")).toString();
    // The list leaves out "original" because every unlisted name, a missing one included, ends
    // there anyway.
    resize.insert(recipeKey("axis"), axes.contains(axis) ? axis : QStringLiteral("original"));
    resize.insert(recipeKey("width"), recipeSide(oldResize.value(recipeKey("width")), kRecipeSideMax, 1280));
    resize.insert(recipeKey("height"), recipeSide(oldResize.value(recipeKey("height")), kRecipeSideMax, 800));
    resize.insert(recipeKey("ratio"), recipeSide(oldResize.value(recipeKey("ratio")), 100, 100));
    resize.insert(recipeKey("longer"), recipeSide(oldResize.value(recipeKey("longer")), kRecipeSideMax, 640));
    resize.insert(recipeKey("shorter"), recipeSide(oldResize.value(recipeKey("shorter")), kRecipeSideMax, 640));
    const QVariant size = oldResize.value(recipeKey("size"));
    // Only a real QSize counts. Otherwise the box is QSize(), whose sides are -1, and both take
    // their defaults. The sides are checked separately, so 0 x 600 becomes 1280 x 600.
    const QSize box = size.userType() == QMetaType::QSize ? size.toSize() : QSize();
    resize.insert(recipeKey("size"), QSize(recipeSide(box.width(), kRecipeSideMax, 1280),
                                           recipeSide(box.height(), kRecipeSideMax, 800)));
    resize.insert(recipeKey("noenlargement"), oldResize.value(recipeKey("noenlargement")).toBool());
    const QString interpolation = oldResize.value(recipeKey("interpolation")).toString();
    resize.insert(recipeKey("interpolation"),
                  interpolation == QLatin1String("sharper") || interpolation == QLatin1String("fast") ? interpolation
                                                                                                      : QString());
    result.insert(recipeKey("resize"), resize);

    result.insert(recipeKey("color"), recipeCategory(state.value(recipeKey("color"))));
    result.insert(recipeKey("filter"), recipeCategory(state.value(recipeKey("filter"))));

    const QVariantMap oldCurve = state.value(recipeKey("curve")).toMap();
    QVariantMap curve;
    // A missing switch means off here and for the decoration, unlike crop and the color and filter
    // categories, which default to on.
    curve.insert(recipeKey("enabled"), oldCurve.value(recipeKey("enabled")).toBool());
    curve.insert(recipeKey("parameters"), recipeCleanParameters(oldCurve.value(recipeKey("parameters")).toMap()));
    result.insert(recipeKey("curve"), curve);

    result.insert(recipeKey("film"), recipeSlots(state.value(recipeKey("film"))));
    result.insert(recipeKey("light"), recipeSlots(state.value(recipeKey("light"))));

    // The objects' rows and states are checked as the object list restores them.
    const QVariant objects = state.value(recipeKey("object"));
    result.insert(recipeKey("object"), objects.userType() == QMetaType::QVariantList
                                           ? objects.toList().mid(0, BatchControlObjectListFrame::kMaxRestoredEntries)
                                           : QVariantList());

    const QVariantMap oldDecoration = state.value(recipeKey("decoration")).toMap();
    QVariantMap decoration;
    decoration.insert(recipeKey("enabled"), oldDecoration.value(recipeKey("enabled")).toBool());
    decoration.insert(recipeKey("state"), oldDecoration.value(recipeKey("state")));
    result.insert(recipeKey("decoration"), decoration);
    return result;
}

bool read(ProjectReader &reader, QVariantMap &state)
{
    QVariantMap map;
    // On failure the caller's state is left untouched; it is written only after the entry has been
    // read.
    if (!reader.get(QLatin1String(kEntryName), map))
        return false;
    state = normalized(map);
    return true;
}

} // namespace BatchRecipeFile
