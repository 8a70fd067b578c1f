/*
 * Collects the leftovers into two parallel lists, where equal indexes mean the same file, reports
 * them once even when empty, then quits its thread.
 */
#include "SaveJournalSweeper.h"

#include "FSSaveJournal.h"

#include <QThread>

SaveJournalSweeper::SaveJournalSweeper(const QString &folder)
    : mFolder(folder)
{
}

void SaveJournalSweeper::run()
{
    QStringList files;
    QStringList oldContents;
    for (const FS::UnrestoredFile &left : FS::sweepSaveJournals(mFolder)) {
        files << left.file;
        oldContents << left.oldContent;
    }
    Q_EMIT swept(files, oldContents);
    QThread::currentThread()->quit();
}
