// "backgroundstyle.ini" may come from the user's resource folder. Whatever its text,
// the schemes read have names and keys, there are at most 256 of them, and every
// colour is either valid or invalid without a crash; a reader of the whole file
// through the scheme list always ends with at least one scheme.
#include "FuzzSupport.h"

#include "CoResource.h"
#include "StyleResource.h"

#include <QDir>
#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using StyleResource::BackgroundStyle;
    uint8_t control = 0;
    QByteArray bytes;
    if (!LvFuzz::splitInput(data, size, size_t(BackgroundStyle::MaxFileBytes) + 1, &control, &bytes))
        return 0;
    const QString text = QString::fromUtf8(bytes);
    const CoResourceIniSections sections = CoResource::parseIniSections(text, BackgroundStyle::MaxSchemes);
    if (sections.size() > BackgroundStyle::MaxSchemes)
        abort();
    for (const auto &section : sections) {
        if (section.first.isEmpty() || section.first != section.first.trimmed() || section.second.isEmpty())
            abort();
        for (auto it = section.second.cbegin(); it != section.second.cend(); ++it) {
            if (it.key().isEmpty() || it.key().contains(QLatin1Char('\n')) || it.value().contains(QLatin1Char('\n')))
                abort();
        }
        const BackgroundStyle style(section.first, section.second);
        if (style.id != section.first)
            abort();
        // A valid colour keeps its channels in range.
        if (style.color.isValid() && (style.color.alpha() < 0 || style.color.alpha() > 255))
            abort();
    }
    // The whole file through the list, now and then (it touches the disk).
    if (control % 16 == 0) {
        static QTemporaryDir root;
        QDir().mkpath(root.path() + QStringLiteral("/res/styles"));
        QFile file(root.path() + QStringLiteral("/res/styles/backgroundstyle.ini"));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 0;
        file.close();
        CoResource::setResourcePath(root.path());
        BackgroundStyle::resetList();
        const QList<BackgroundStyle> list = BackgroundStyle::list();
        if (list.isEmpty() || list.size() > BackgroundStyle::MaxSchemes)
            abort();
        if (int(sections.size()) != (sections.isEmpty() ? 0 : list.size()))
            abort();
    }
    return 0;
}
