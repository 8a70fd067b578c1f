// Helpers of the thumbnail engine tests: pictures written at test time and plain
// SQL on the media database, past the class under test.
#pragma once

#include "CoStandardPaths.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

namespace ThumbnailFixture {

inline QString databasePath()
{
    return CoStandardPaths::data() + QStringLiteral("/media.sqlite");
}

// Runs one statement on a connection of its own and returns its rows; ok (when
// given) tells whether it ran.
inline QList<QVariantList> sql(const QString &statement, const QVariantList &values = {}, bool *ok = nullptr)
{
    static int serial = 0;
    const QString name = QStringLiteral("fixture-%1").arg(++serial);
    QList<QVariantList> rows;
    bool ran = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databasePath());
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(statement);
            for (const QVariant &value : values)
                query.addBindValue(value);
            ran = query.exec();
            while (ran && query.next()) {
                QVariantList row;
                for (int i = 0; i < query.record().count(); ++i)
                    row.append(query.value(i));
                rows.append(row);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (ok)
        *ok = ran;
    return rows;
}

// A picture of the size in one colour with a bright corner, so that scaled copies
// can be told apart from flat fills.
inline QImage picture(const QSize &size, const QColor &color, bool alpha = false)
{
    QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(alpha ? QColor(color.red(), color.green(), color.blue(), 128) : color);
    for (int y = 0; y < qMin(4, size.height()); ++y)
        for (int x = 0; x < qMin(4, size.width()); ++x)
            image.setPixel(x, y, qRgba(255, 255, 255, 255));
    return image;
}

// Writes the picture in the format its suffix names; the path.
inline QString writePicture(const QString &path, const QSize &size, const QColor &color = Qt::darkCyan,
                            bool alpha = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!picture(size, color, alpha).save(path))
        return QString();
    return path;
}

// Moves the file's modification time by seconds, so that a rewrite in the same
// millisecond still shows.
inline bool shiftTime(const QString &path, int seconds)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QDateTime modified = QFileInfo(path).lastModified();
    return file.setFileTime(modified.addSecs(seconds), QFileDevice::FileModificationTime);
}

// Runs one test function of this executable in a child process with the given
// home folder and the variable probe set; its exit code and its whole output.
struct ChildRun
{
    int exitCode = -1;
    bool crashed = true;
    QString output;
};

inline ChildRun runChild(const QString &testClass, const QString &function, const QString &home, const char *probe)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LV_TEST_HOME"), home);
    env.insert(QString::fromLatin1(probe), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {testClass, function});
    ChildRun run;
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
    } else {
        run.crashed = child.exitStatus() != QProcess::NormalExit;
        run.exitCode = child.exitCode();
    }
    run.output = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
    return run;
}

} // namespace ThumbnailFixture
