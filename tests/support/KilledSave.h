// The two sides of the tests that kill the program while it saves a file: the
// child stops its save at the worst moment and waits to be killed (LvTest::killChildAt
// kills it there), the parent then asks what the kills left beside the file.
#pragma once

#include "FS.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>

namespace LvTest {

// Stops every save of the file at path for good once its new content is complete
// beside it, right before it goes to the disk and takes the file's name: the process
// prints "syncing" there and waits to be killed.
inline void stopBeforeSyncOf(const QString &path)
{
    const QByteArray temporary = QFile::encodeName(path) + ".lvtmp-";
    FS::setSyncHandlerForTesting([temporary](const QByteArray &name) {
        if (name.startsWith(temporary)) {
            std::printf("syncing\n");
            std::fflush(stdout);
            for (;;)
                QThread::sleep(60);
        }
        return true;
    });
}

// Whether name is what a killed save of the file named fileName leaves beside it, the
// kind the next save of the file removes once it is old: the file's name, ".lvtmp-"
// and six letters or digits.
inline bool isSweptTemporary(const QString &fileName, const QString &name)
{
    const QRegularExpression pattern(QStringLiteral("^%1\\.lvtmp-[A-Za-z0-9]{6}$")
                                         .arg(QRegularExpression::escape(fileName)));
    return pattern.match(name).hasMatch();
}

} // namespace LvTest
