/*
 * Collects the outcome of a batch run while it goes on and turns it into text on request. The add
 * methods only store; the text methods read the same count and lists and change nothing, so they
 * can be called at any point of the run.
 */
#include "BatchRunSummary.h"

#include <QObject>
#include <QFileInfo>

void BatchRunSummary::addSaved(const QString &path)
{
    ++mSaved;
    const QString folder = QFileInfo(path).absolutePath();
    // Each folder is kept once, compared as text.
    if (!mFolders.contains(folder))
        mFolders << folder;
}

void BatchRunSummary::addDamaged(const QString &source)
{
    mDamaged << QFileInfo(source).fileName();
}

void BatchRunSummary::addUnread(const QString &source, const QString &reason)
{
    mUnread.addLeftOut(source, reason);
}

QString BatchRunSummary::countLine() const
{
    const int unread = mUnread.refusedCount();
    // Each arg call fills the lowest-numbered marker left, so the calls must follow the numbering
    // in the translations.
    if (unread == 0)
        return QObject::tr("batch/saveddamaged").arg(mSaved).arg(mDamaged.size());
    if (mDamaged.isEmpty())
        return QObject::tr("batch/savednotread").arg(mSaved).arg(unread);
    return QObject::tr("batch/saveddamagednotread")
        .arg(mSaved)
        .arg(mDamaged.size())
        .arg(unread);
}

QString BatchRunSummary::foldersText() const
{
    if (mFolders.isEmpty())
        return QString();
    return QObject::tr("batch/savedin") + QLatin1Char('\n')
           + mFolders.join(QLatin1Char('\n'));
}

QString BatchRunSummary::details() const
{
    QStringList blocks;
    if (!mFolders.isEmpty())
        blocks << foldersText();
    if (!mDamaged.isEmpty())
        blocks << QObject::tr("error/damagedsource") + QLatin1Char('\n')
                      + mDamaged.join(QLatin1Char('\n'));
    if (mUnread.refusedCount() > 0)
        blocks << mUnread.text();
    return blocks.join(QStringLiteral("\n\n"));
}
