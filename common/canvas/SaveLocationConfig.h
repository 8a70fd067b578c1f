#pragma once

#include "SaveConfig.h"

#include <QMetaType>

// Where a screen writes its results: next to each source file, into a subfolder
// of the source's folder, or into one chosen folder. Stored under the owner's key
// followed by ".SaveLocation".
class SaveLocationConfig : public SaveConfig
{
public:
    enum Type { Original = 0, Subfolder = 1, CustomFolder = 2 };

    SaveLocationConfig();

    Type type = Original;
    QString subfolder;
    // An absolute folder; the user's pictures folder until one is chosen.
    QString customFolder;
    // False when results must not go next to the sources; not stored.
    bool sourceFolderAllowed = true;
    // Put in for a blank subfolder; not stored.
    QString defaultSubfolder;

    // Forbidding the source folder turns an original or subfolder choice into the
    // custom folder; allowing it changes no type.
    void setOriginalEnabled(bool enabled);

    // Whether the name names a folder below the source folder: not blank, "." or "..".
    static bool isSubfolderName(const QString &name);

    // The output folder for a source file in folder. Neither creates nor checks it.
    QString apply(const QString &folder) const;

    void saveConfig(QVariantMap &map) const override;
    void restoreConfig(const QVariantMap &map) override;
};

Q_DECLARE_METATYPE(SaveLocationConfig)
