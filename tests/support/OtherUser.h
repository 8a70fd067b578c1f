// Tests of what one user may do to another's files. CI runs the tests as the
// superuser, who may write anything: such a test makes its files as the superuser,
// gives them to "daemon" (or whoever it names), and runs a slot of its own program
// as "nobody" through runuser, the way another user would work on them.
#pragma once

#include "FS.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace LvTest {

// The ids of a user and of a group by name; -1 where there is none.
inline long userId(const char *name)
{
    const passwd *entry = ::getpwnam(name);
    return entry ? long(entry->pw_uid) : -1;
}
inline long groupId(const char *name)
{
    const group *entry = ::getgrnam(name);
    return entry ? long(entry->gr_gid) : -1;
}

// Empty where this process may act as other users (it is the superuser, and the
// users nobody and daemon and the group nogroup are there); otherwise why not.
inline QString whyNoOtherUser()
{
    if (::geteuid() != 0)
        return QStringLiteral("acting as another user needs the superuser, as CI runs the tests");
    if (userId("nobody") < 0 || userId("daemon") < 0 || groupId("nogroup") < 0)
        return QStringLiteral("the users nobody and daemon and the group nogroup are needed");
    if (QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty()
        && !QFile::exists(QStringLiteral("/usr/sbin/runuser")))
        return QStringLiteral("runuser is missing");
    return QString();
}

// Makes the item at path owned by user:group with the mode (set-id and sticky bits
// among it); false when that fails.
inline bool giveTo(const QString &path, long user, long group, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), uid_t(user), gid_t(group)) == 0 && ::chmod(name.constData(), mode) == 0;
}

// A folder below the system's temporary folder (or below base) that every user may
// enter (the test's own home is its alone), removed with the holder, with two
// folders of daemon's in it that every user may write into: "open", and "sticky"
// with the sticky bit, as the system's temporary folder has it. Its path, or empty.
inline QString sharedFolders(std::unique_ptr<QTemporaryDir> &holder, const QString &base = QStringLiteral("/tmp"))
{
    holder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/lv-users-XXXXXX"));
    if (!holder->isValid() || ::chmod(QFile::encodeName(holder->path()).constData(), 0755) != 0)
        return QString();
    for (const char *folder : {"open", "sticky"}) {
        const QString path = holder->path() + QLatin1Char('/') + QLatin1String(folder);
        if (!QDir().mkpath(path)
            || !giveTo(path, userId("daemon"), groupId("daemon"), QLatin1String(folder) == "sticky" ? 01777 : 0777))
            return QString();
    }
    return holder->path();
}

// In a test function: skips where the test cannot act as another user
// (whyNoOtherUser), else makes the shared folders at root (sharedFolders), kept
// while holder lives; the test fails where they cannot be made.
#define LVTEST_SHARED_FOLDERS(root, holder)                                                                        \
    std::unique_ptr<QTemporaryDir> holder;                                                                         \
    const QString root = LvTest::whyNoOtherUser().isEmpty() ? LvTest::sharedFolders(holder) : QString();           \
    do {                                                                                                           \
        const QString lvWhyNot = LvTest::whyNoOtherUser();                                                         \
        if (!lvWhyNot.isEmpty())                                                                                   \
            QSKIP(qPrintable(lvWhyNot));                                                                           \
        QVERIFY2(!root.isEmpty(), "the shared folders cannot be made");                                            \
    } while (false)

// The names in the folders that do not match expected (hidden ones too): what a
// save left beside the files it was meant for.
inline QStringList strangersIn(const QStringList &folders, const QRegularExpression &expected)
{
    QStringList strangers;
    for (const QString &folder : folders)
        for (const QString &name :
             QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (!expected.match(name).hasMatch())
                strangers << name;
    return strangers;
}

// Runs act in a process of the user's, a child of this one with that user's ids and
// no other groups, as that user's own program would do it; true when act returned
// true. act runs after a fork of a process with threads: it may only call the
// system, on names made before.
inline bool asUser(const char *user, const std::function<bool()> &act)
{
    const passwd *entry = ::getpwnam(user);
    if (!entry)
        return false;
    const uid_t uid = entry->pw_uid;
    const gid_t gid = entry->pw_gid;
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0 && act() ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// In the child of runAsUser with an answer: each step of the file layer's writes
// (FS::setStepHandlerForTesting) of the files whose names begin with only (of every
// file where only is empty) printed as "step <step> <file>", the write held there
// until the parent answers, so that the parent can act as another user at that step.
inline void holdStepsForParent(const QByteArray &only = QByteArray())
{
    FS::setStepHandlerForTesting([only](const char *step, const QByteArray &target) {
        if (!target.startsWith(only))
            return;
        std::printf("step %s %s\n", step, target.constData());
        std::fflush(stdout);
        char answer[16];
        if (!std::fgets(answer, sizeof answer, stdin))
            std::abort();
    });
}

// Runs the slot of this test program's class testClass as the user, in a child
// process with a home of its own and the variables of added, its working folder
// the root; *output receives what it printed (both channels). With answer, each
// line it prints is given to answer as it comes, and what answer returns (when not
// empty) is written to its input: the child may wait there for the parent to act.
// True when it ended within timeoutMs with exit code 0.
inline bool runAsUser(const char *user, const QString &testClass, const QString &slot,
                      const QProcessEnvironment &added, QByteArray *output, int timeoutMs = 120000,
                      const std::function<QByteArray(const QByteArray &line)> &answer = {})
{
    // runuser keeps only part of the environment: what the child needs is handed to
    // it through env. The parent's home and temporary folder are its own, so the
    // child makes its home in the system's temporary folder.
    QStringList arguments{QStringLiteral("-u"), QString::fromLatin1(user), QStringLiteral("--"),
                          QStringLiteral("/usr/bin/env"), QStringLiteral("-u"), QStringLiteral("LV_TEST_HOME"),
                          QStringLiteral("TMPDIR=/tmp")};
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const char *kept : {"QT_QPA_PLATFORM", "LANG", "LC_ALL", "LV_SOURCE_DIR", "LV_BINARY_DIR", "DISPLAY"})
        if (system.contains(QLatin1String(kept)))
            arguments << QStringLiteral("%1=%2").arg(QLatin1String(kept), system.value(QLatin1String(kept)));
    for (const QString &key : added.keys())
        arguments << key + QLatin1Char('=') + added.value(key);
    arguments << QCoreApplication::applicationFilePath() << testClass << slot;
    QProcess child;
    child.setWorkingDirectory(QStringLiteral("/"));
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("runuser"), arguments);
    output->clear();
    bool ended = false;
    if (answer) {
        QElapsedTimer timer;
        timer.start();
        QByteArray pending;
        for (;;) {
            const bool running = child.state() != QProcess::NotRunning;
            child.waitForReadyRead(50);
            const QByteArray got = child.readAll();
            *output += got;
            pending += got;
            for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                const QByteArray reply = answer(pending.left(end));
                pending.remove(0, end + 1);
                if (!reply.isEmpty())
                    child.write(reply);
            }
            if (!running || timer.elapsed() > timeoutMs)
                break;
        }
        ended = child.waitForFinished(0) || child.state() == QProcess::NotRunning;
    } else {
        ended = child.waitForFinished(timeoutMs);
    }
    *output += child.readAll();
    if (!ended) {
        child.kill();
        child.waitForFinished(10000);
        output->prepend("the child did not end in time:\n");
        return false;
    }
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

} // namespace LvTest
