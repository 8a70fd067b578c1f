#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

// Fills placeholders "@KEY@" of a text from a map: a key is made of letters,
// digits, ".", "-" and "_"; a key the map does not hold leaves its placeholder as
// it stands. Used for pages shipped as templates (the animated GIF preview page,
// the map picker page).
class TextTemplate
{
public:
    static QString loadText(const QString &text, const QMap<QString, QVariant> &values);
    // The file (also a ":/" resource) read as UTF-8 and filled; empty when it
    // cannot be opened.
    static QString loadFile(const QString &path, const QMap<QString, QVariant> &values);
};
