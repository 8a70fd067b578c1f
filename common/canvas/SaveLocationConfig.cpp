/*
 * Decides the output folder for a source file and keeps that choice in the settings. The type
 * selects which of the two stored folder texts apply uses, and sourceFolderAllowed overrides the
 * type both when it is set and when settings are restored.
 */
#include "SaveLocationConfig.h"

#include "CoStandardPaths.h"

namespace {

// Exists for its initialiser, which registers the type with Qt at program start.
[[maybe_unused]] const int locationTypeId = qRegisterMetaType<SaveLocationConfig>("SaveLocationConfig");

const QString TypeKey = QStringLiteral("type");
const QString SubfolderKey = QStringLiteral("subfolder");
const QString CustomFolderKey = QStringLiteral("customfolder");

} // namespace

SaveLocationConfig::SaveLocationConfig()
    : SaveConfig(QStringLiteral(".SaveLocation"))
    , subfolder(QStringLiteral("output"))
    , customFolder(CoStandardPaths::pictures())
    , defaultSubfolder(QStringLiteral("output"))
{
}

void SaveLocationConfig::setOriginalEnabled(bool enabled)
{
    sourceFolderAllowed = enabled;
    if (!enabled && (type == Original || type == Subfolder))
        type = CustomFolder;
}

bool SaveLocationConfig::isSubfolderName(const QString &name)
{
    // Trimming first also refuses " .. ".
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && trimmed != QLatin1String(".") && trimmed != QLatin1String("..");
}

QString SaveLocationConfig::apply(const QString &folder) const
{
    switch (type) {
    case CustomFolder:
        return customFolder;
    case Subfolder:
        // Folder "/photos/may" with subfolder "output" gives "/photos/may/output".
        return folder + QLatin1Char('/') + subfolder;
    case Original:
        break;
    }
    return folder;
}

void SaveLocationConfig::saveConfig(QVariantMap &map) const
{
    // Stored as a word, so the settings do not depend on the enum's numbers.
    QString typeText = QStringLiteral("original");
    if (type == Subfolder)
        typeText = QStringLiteral("subfolder");
    else if (type == CustomFolder)
        typeText = QStringLiteral("customfolder");
    map.insert(TypeKey, typeText);
    map.insert(SubfolderKey, subfolder);
    map.insert(CustomFolderKey, customFolder);
}

void SaveLocationConfig::restoreConfig(const QVariantMap &map)
{
    // A missing or unknown word means Original.
    const QString typeText = map.value(TypeKey).toString();
    if (typeText == QLatin1String("subfolder"))
        type = Subfolder;
    else if (typeText == QLatin1String("customfolder"))
        type = CustomFolder;
    else
        type = Original;
    // Applied after the type is read, so a stored choice cannot undo the ban.
    if (!sourceFolderAllowed)
        type = CustomFolder;

    // Stored by whatever version wrote the settings: the subfolder must stay one
    // folder name below the source folder.
    subfolder = nameText(map.value(SubfolderKey).toString());
    // nameText turns "a/b" into "ab" but leaves ".." alone, which is caught here and replaced by
    // the default.
    if (!isSubfolderName(subfolder))
        subfolder = defaultSubfolder;
    customFolder = map.value(CustomFolderKey).toString();
    if (customFolder.isEmpty())
        customFolder = CoStandardPaths::pictures();
}
