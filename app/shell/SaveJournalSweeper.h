#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Sweeps, on a thread of its own, the journals that processes of the program killed
// during a save left (FS::sweepSaveJournals): a folder on a slow or gone volume
// holds nothing up. It ends its thread once it has reported.
class SaveJournalSweeper : public QObject
{
    Q_OBJECT

public:
    explicit SaveJournalSweeper(const QString &folder);

public Q_SLOTS:
    void run();

Q_SIGNALS:
    // The files it could not put back, and beside each where its old content is.
    void swept(const QStringList &files, const QStringList &oldContents);

private:
    QString mFolder;
};
