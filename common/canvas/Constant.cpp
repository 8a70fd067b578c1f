/*
 * Builds the list from six fields, each ascending and then descending, so that index 0, the
 * default in the header, is "name.asc".
 */
#include "Constant.h"

QStringList Constant::imageSortList()
{
    return {QStringLiteral("name.asc"),      QStringLiteral("name.desc"),      QStringLiteral("type.asc"),
            QStringLiteral("type.desc"),     QStringLiteral("imagesize.asc"),  QStringLiteral("imagesize.desc"),
            QStringLiteral("size.asc"),      QStringLiteral("size.desc"),      QStringLiteral("mtime.asc"),
            QStringLiteral("mtime.desc"),    QStringLiteral("takentime.asc"),  QStringLiteral("takentime.desc")};
}
