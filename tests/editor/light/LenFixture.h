// Light-effect descriptions written by the tests: JSON text read the way the
// description reader reads files, and a file of it in a folder of the test's own.
#pragma once

#include "LensflareEngine.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QVariantMap>

namespace LenFixture {

// Every number of a parsed document as a double, as the description reader keeps them.
inline QVariant asReaderHolds(const QVariant &v)
{
    switch (v.userType()) {
    case QMetaType::QVariantMap: {
        QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            it.value() = asReaderHolds(it.value());
        return m;
    }
    case QMetaType::QVariantList: {
        QVariantList l = v.toList();
        for (QVariant &e : l)
            e = asReaderHolds(e);
        return l;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return v.toDouble();
    default:
        return v;
    }
}

// A JSON object as the reader holds it in memory.
inline QVariantMap json(const char *text)
{
    return asReaderHolds(QJsonDocument::fromJson(QByteArray(text)).toVariant()).toMap();
}

inline QVariantList jsonList(const char *text)
{
    return asReaderHolds(QJsonDocument::fromJson(QByteArray(text)).toVariant()).toList();
}

// Writes bytes to "<name>.len" in the folder and reads the file back.
inline QVariantMap readThroughFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name + QStringLiteral(".len"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QVariantMap();
    file.close();
    return LensflareEngine::readLenFile(path);
}

} // namespace LenFixture
