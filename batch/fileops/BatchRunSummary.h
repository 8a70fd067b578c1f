#pragma once

#include "IMGLoadReport.h"

#include <QString>
#include <QStringList>

// What the end of a batch run tells when it met sources it did not take as they
// were: how many results were saved, how many sources decoded damaged and how many
// could not be read; where the results went; the damaged sources by name; and each
// source that could not be read, with why in the viewer's and editor's words.
// The batch processor logs it, the batch editor shows it.
class BatchRunSummary
{
public:
    // A result written as path.
    void addSaved(const QString &path);
    // A source that decoded damaged, whether its result was written or not.
    void addDamaged(const QString &source);
    // A source that gave no picture; reason is why (IMG::readFailureText).
    void addUnread(const QString &source, const QString &reason);

    int savedCount() const { return mSaved; }
    // The folders the results went to, in the order of their first result.
    QStringList folders() const { return mFolders; }
    // Damaged or unread sources were met: the run is no plain success.
    bool hasProblems() const { return !mDamaged.isEmpty() || mUnread.refusedCount() > 0; }

    // "12 saved, 1 damaged sources, 2 not read", the parts without sources left out.
    QString countLine() const;
    // "They are in:" and the folders, one a line; empty before a result was saved.
    QString foldersText() const;
    // The folders, the damaged sources under the damage's message, then how many
    // sources were left out and each with why; blocks apart by an empty line.
    QString details() const;

private:
    int mSaved = 0;
    QStringList mFolders;
    QStringList mDamaged;
    IMG::LoadReport mUnread;
};
