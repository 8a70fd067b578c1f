#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

// The rules by which smart objects read outside data: their parameter maps come
// from projects and the clipboard, so the files they name and the numbers they
// hold are checked here before anything is opened or allocated.
namespace SmartObjectContent
{

// The content folder of the descriptions, as the resource layer maps it.
QString rootFolder();
// The path when it names a ".len" file below the content folder (after mapping
// and cleaning); empty otherwise.
QString acceptedDescription(const QString &path);
// folder + "/" + name when name is a plain file name (no separator, not "." or
// "..") and the file stays below the content folder with every symbolic link
// resolved (CoResource::fileBelow); empty otherwise, which the readers take as a
// missing file.
QString fileInFolder(const QString &folder, const QString &name);

// A colour of a parameter map: a QColor as it is, any other value as a number
// whose low 24 bits are red, green and blue, made opaque.
QColor colorValue(const QVariant &value);
// A real of a parameter map; fallback when it is absent or not finite.
double realValue(const QVariant &value, double fallback);
// An integer of a parameter map, truncated and held to low .. high; fallback
// (also held) when it is absent or not finite.
int intValue(const QVariant &value, int fallback, int low, int high);

} // namespace SmartObjectContent
