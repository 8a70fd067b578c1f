#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// One SQLite file used from any thread. Qt lets a connection serve only the thread
// that opened it, so every thread gets a connection of its own: opened on its first
// use under the name given ("name" on the application's thread, "name@<thread id>"
// on any other), set up with the given statements (pragmas, which hold for one
// connection only), and closed when the thread ends. The owner serialises all use
// of the file, so one thread at a time works in it. The file and its journals are
// readable by their owner alone: what they hold is private to the user.
class CoSqlConnection
{
public:
    CoSqlConnection(const QString &name, const QString &path, const QStringList &setup = QStringList());
    // Closes the calling thread's connection; connections of other threads close
    // when their threads end (or reopen for a newer object of the same name).
    ~CoSqlConnection();

    CoSqlConnection(const CoSqlConnection &) = delete;
    CoSqlConnection &operator=(const CoSqlConnection &) = delete;

    // The calling thread's connection, opened on first use; not open when the file
    // cannot be opened (the next call tries again after close()).
    QSqlDatabase database();
    // Closes the calling thread's connection; the next database() opens a new one.
    void close();

    // The statement prepared once on the calling thread's connection and kept with
    // it (forward only): bind with bindValue() by position, exec(), and finish() a
    // query whose rows were not all read, so that it holds no read lock.
    QSqlQuery &prepared(const QString &statement);

    const QString &name() const { return mName; }
    const QString &path() const { return mPath; }

private:
    // Before a connection opens the file: made 0600 when missing, it and its
    // journals kept to their owner otherwise.
    void _makeFilePrivate() const;

    QString mName;
    QString mPath;
    QStringList mSetup;
    quint64 mSerial;
};
