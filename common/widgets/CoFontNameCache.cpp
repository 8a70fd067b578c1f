/*
 * Asks fontconfig once, from the constructor, for the installed families with their names and
 * languages, and keeps the name that suits the program's language. The hash is keyed by the first
 * family name and holds just the families for which a suitable name was found; displayName falls
 * back to the family itself for the others.
 */
#include "CoFontNameCache.h"

#include "CoLanguage.h"

#include <QCoreApplication>
#include <fontconfig/fontconfig.h>
#include <memory>

CoFontNameCache *CoFontNameCache::mInstance = nullptr;

namespace {

// These deleters let unique_ptr release the fontconfig objects on the early returns as well.
struct FcObjectSetFree {
    void operator()(FcObjectSet *s) const { FcObjectSetDestroy(s); }
};
struct FcPatternFree {
    void operator()(FcPattern *p) const { FcPatternDestroy(p); }
};
struct FcFontSetFree {
    void operator()(FcFontSet *s) const { FcFontSetDestroy(s); }
};

// Makes zh_CN and zh-cn compare equal, both as zh-cn.
QString normalisedTag(QString tag)
{
    return tag.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

QString primary(const QString &tag)
{
    return tag.section(QLatin1Char('-'), 0, 0);
}

} // namespace

CoFontNameCache *CoFontNameCache::instance()
{
    if (!mInstance)
        mInstance = new CoFontNameCache(QCoreApplication::instance());
    return mInstance;
}

CoFontNameCache::CoFontNameCache(QObject *parent)
    : QObject(parent)
{
    loadFonts();
}

QString CoFontNameCache::displayName(const QString &family) const
{
    const QString name = mNames.value(family);
    return name.isEmpty() ? family : name;
}

QString CoFontNameCache::localizedName(const QStringList &names, const QStringList &langs, const QString &lang)
{
    const QString wanted = normalisedTag(lang);
    // loadFonts stores an empty tag for a name without a language, and an empty wanted tag would
    // match it.
    if (wanted.isEmpty())
        return QString();
    const int n = qMin(names.size(), langs.size());
    // The exact match gets a full pass of its own, so it wins over an earlier relative: for zh_CN
    // among en, zh-tw and zh-cn the third name is taken, and without zh-cn the second.
    for (int i = 0; i < n; ++i)
        if (normalisedTag(langs.at(i)) == wanted)
            return names.at(i);
    for (int i = 0; i < n; ++i)
        if (primary(normalisedTag(langs.at(i))) == primary(wanted))
            return names.at(i);
    return QString();
}

// Qt names a family by fontconfig's first family name; the other names of the
// same pattern are the family's names in other languages.
void CoFontNameCache::loadFonts()
{
    const QString lang = CoLanguage::lang();
    std::unique_ptr<FcPattern, FcPatternFree> pattern(FcPatternCreate());
    std::unique_ptr<FcObjectSet, FcObjectSetFree> objects(FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr));
    if (!pattern || !objects)
        return;
    // An empty pattern matches every font; the null configuration means the current one.
    std::unique_ptr<FcFontSet, FcFontSetFree> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!fonts)
        return;
    for (int i = 0; i < fonts->nfont; ++i) {
        QStringList names;
        QStringList langs;
        FcChar8 *value = nullptr;
        // The strings belong to the pattern, so they are copied into QStrings while the font set
        // is alive.
        for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &value) == FcResultMatch; ++k) {
            names << QString::fromUtf8(reinterpret_cast<const char *>(value));
            FcChar8 *tag = nullptr;
            // A missing tag still adds an entry, which keeps both lists in step by index.
            langs << (FcPatternGetString(fonts->fonts[i], FC_FAMILYLANG, k, &tag) == FcResultMatch
                          ? QString::fromUtf8(reinterpret_cast<const char *>(tag))
                          : QString());
        }
        if (names.isEmpty())
            continue;
        const QString local = localizedName(names, langs, lang);
        if (!local.isEmpty())
            mNames.insert(names.first(), local);
    }
}
