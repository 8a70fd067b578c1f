#pragma once

#include <QString>
#include <QVariantMap>

class ProjectReader;

// A batch recipe kept in a file: a project container with one typed-JSON map entry
// "lvqbat.json" (the recipe panel's saveState). The map read back goes through
// normalized() before anything uses it.
namespace BatchRecipeFile {

constexpr int kCurrentVersion = 2;
extern const char kEntryName[];

// The recipe of any version as the current version, with every value the panel
// restores within its control's range: old recipes (version below 2) are migrated,
// resize fields out of range take their defaults, crop margins are clamped, and the
// film, light and curve parameters lose their internal keys ("_" prefix) and
// pointer values, and the object list keeps at most the entries the object rows
// read. Pure and total: any map gives a usable recipe.
QVariantMap normalized(const QVariantMap &state);

// The normalized recipe of a loaded container; false when it has no recipe entry.
bool read(ProjectReader &reader, QVariantMap &state);

} // namespace BatchRecipeFile
