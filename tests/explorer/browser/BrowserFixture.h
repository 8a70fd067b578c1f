// Helpers shared by the tests of the copy dialog, the drag-and-drop handler and
// the views.
#pragma once

#include "CoLanguage.h"
#include "CoResource.h"

#include <QDir>
#include <QString>
#include <QStringList>

namespace BrowserFixture {

// The program's resource bundle and its English texts, so that a translation key
// without a text shows as the key.
inline bool loadEnglishTexts()
{
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath()))
        return false;
    CoLanguage::setResourcePath(CoResource::path(QStringLiteral(":/res")));
    CoLanguage::load(QStringLiteral("en"));
    return true;
}

// The names in the folder, hidden and temporary files included, sorted.
inline QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace BrowserFixture
