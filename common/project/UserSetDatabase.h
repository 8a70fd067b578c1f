#pragma once

#include "CoSqlConnection.h"

#include <QDebug>
#include <QMutex>
#include <QObject>
#include <QString>

// One saved item as the database returns it.
struct UserSetItem
{
    qint64 id = -1;
    int type = 0;
    QString name;
    QString value;
    qint64 seq = 0;
    qint64 createTime = 0; // ms since the epoch, UTC
};

QDebug operator<<(QDebug debug, const UserSetItem &item);

// The user's saved items ("userset.sqlite" in the data folder): one table for all
// kinds, told apart by a type code, each kind in the order the user chose (SEQ).
// Type 1 is the text template. Every operation runs under one mutex; a database
// that failed to open makes every operation fail quietly.
class UserSetDatabase : public QObject
{
    Q_OBJECT

public:
    enum Type { TextTemplate = 1 };

    static UserSetDatabase *instance();
    ~UserSetDatabase() override;

    bool isValid() const;
    // Ordered by SEQ ascending.
    QList<UserSetItem> list(int type);
    // Appends after the last item of the type; the new ID or -1.
    qint64 addItem(int type, const QString &name, const QString &value);
    // With item given, the row is read back into it (false when there is none).
    bool renameItem(int type, qint64 id, const QString &name, UserSetItem *item);
    // Gives the item position seq and moves every item of the type at or after it
    // one step back.
    bool moveItem(int type, qint64 id, qint64 seq);
    bool removeItem(qint64 id);

private:
    UserSetDatabase(const QString &folder, const QString &connectionName);
    bool _exec(const QString &statement);

    QString mFolder;
    // Readable by its owner alone, with a connection for each thread that uses it.
    mutable CoSqlConnection mDatabase;
    mutable QMutex mMutex;
};
