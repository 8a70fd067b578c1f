#pragma once

#include <QList>
#include <QSizeF>
#include <QString>

class QByteArray;

// One paper-photo size of the Print tab's cell size list: the name shown as it
// stands and the size in millimetres, width first.
struct PrintSizePreset
{
    QString name;
    QSizeF size;

    // The bounds of the list file, which an external resource folder may replace:
    // longer lines are skipped, a file gives at most kMaxPresets entries, and each
    // side must be finite, above 0 and at most kMaxSide millimetres.
    static constexpr int kMaxLineLength = 1000;
    static constexpr int kMaxPresets = 500;
    static constexpr double kMaxSide = 1000.0;

    // The entries of a list file's text (UTF-8), one a line "width,height=name";
    // blank lines, comments ("#", ";") and lines without a valid size are skipped.
    static QList<PrintSizePreset> parse(const QByteArray &text);
    // The entries of the file at path; none when it cannot be read.
    static QList<PrintSizePreset> load(const QString &path);
};
