// A photo shared with another user through its access list, with an extended
// attribute and a group of its own, as the tests of saves in place set it up: what
// the file has is given and read back through the system's own tools (setfattr,
// setfacl, getfacl, getfattr), never through the code under test.
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// What shareFile answers where the file system takes no extended attributes.
#define LVTEST_NO_EXTENDED_ATTRIBUTES "the file system takes no extended attributes"

// shareFile in a test function: the test fails where it cannot share the file, and
// skips where the file system takes no extended attributes.
#define LVTEST_SHARE_FILE(path, shared)                                                                            \
    do {                                                                                                           \
        const QString lvWhyNot = LvTest::shareFile(path, shared);                                                  \
        if (lvWhyNot == QLatin1String(LVTEST_NO_EXTENDED_ATTRIBUTES))                                              \
            QSKIP(LVTEST_NO_EXTENDED_ATTRIBUTES);                                                                  \
        QVERIFY2(lvWhyNot.isEmpty(), qPrintable(lvWhyNot));                                                        \
    } while (false)

namespace LvTest {

struct SharedFile
{
    QByteArray acl;    // getfacl's entries, numeric
    QByteArray origin; // the value of "user.xdg.origin.url"
    long group = -1;   // the group given, -1 when the test can name no other
};

namespace shared_file_detail {

inline bool run(const QString &tool, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

inline QByteArray acl(const QString &path)
{
    QByteArray out;
    return run(QStringLiteral("getfacl"), {QStringLiteral("--omit-header"), QStringLiteral("--numeric"), path}, &out)
               ? out
               : QByteArray();
}

} // namespace shared_file_detail

// Gives the file at path mode 0640, the attribute "user.xdg.origin.url", an access
// list that lets another user (12345) read it while its own group may not, and a
// group other than its folder's and this process's, where the test may give one
// (any for the superuser; else one of its other groups). Empty when done; otherwise
// why not: a file system that takes no extended attributes, for the caller to skip.
inline QString shareFile(const QString &path, SharedFile *shared)
{
    using namespace shared_file_detail;
    const QByteArray name = QFile::encodeName(path);
    if (::setxattr(name.constData(), "user.lvprobe", "1", 1, 0) != 0)
        return errno == ENOTSUP ? QStringLiteral(LVTEST_NO_EXTENDED_ATTRIBUTES)
                                : QStringLiteral("setxattr: %1").arg(errno);
    ::removexattr(name.constData(), "user.lvprobe");
    struct stat folder;
    struct stat file;
    if (::stat(QFile::encodeName(path.left(path.lastIndexOf('/'))).constData(), &folder) != 0
        || ::chmod(name.constData(), 0640) != 0 || ::stat(name.constData(), &file) != 0)
        return QStringLiteral("cannot set up %1").arg(path);
    shared->group = -1;
    if (::geteuid() == 0) {
        shared->group = 54321;
    } else {
        gid_t groups[256];
        const int count = ::getgroups(256, groups);
        for (int i = 0; i < count && shared->group < 0; ++i)
            if (groups[i] != ::getegid() && groups[i] != folder.st_gid)
                shared->group = long(groups[i]);
    }
    if (shared->group >= 0 && ::chown(name.constData(), uid_t(-1), gid_t(shared->group)) != 0)
        return QStringLiteral("chown: %1").arg(errno);
    shared->origin = "https://example.org/album/a.jpg";
    if (!run(QStringLiteral("setfattr"),
             {QStringLiteral("-n"), QStringLiteral("user.xdg.origin.url"), QStringLiteral("-v"),
              QString::fromLatin1(shared->origin), path})
        || !run(QStringLiteral("setfacl"), {QStringLiteral("-m"), QStringLiteral("u:12345:r,g::-"), path}))
        return QStringLiteral("setfattr or setfacl failed");
    shared->acl = acl(path);
    if (!shared->acl.contains("user:12345:r--") || !shared->acl.contains("group::---"))
        return QStringLiteral("the access list did not hold: %1").arg(QString::fromLatin1(shared->acl));
    return QString();
}

// What the file at path no longer has of what shareFile gave it; empty when it has
// all of it.
inline QString lostOf(const QString &path, const SharedFile &shared)
{
    using namespace shared_file_detail;
    QStringList lost;
    const QByteArray list = acl(path);
    if (list != shared.acl)
        lost << QStringLiteral("access list now:\n%1").arg(QString::fromLatin1(list));
    QByteArray origin;
    if (!run(QStringLiteral("getfattr"), {QStringLiteral("--only-values"), QStringLiteral("-n"),
                                          QStringLiteral("user.xdg.origin.url"), path},
             &origin)
        || origin != shared.origin)
        lost << QStringLiteral("origin attribute now \"%1\"").arg(QString::fromLatin1(origin));
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        lost << QStringLiteral("the file");
    else if (shared.group >= 0 && long(st.st_gid) != shared.group)
        lost << QStringLiteral("group now %1, was %2").arg(st.st_gid).arg(shared.group);
    return lost.join(QLatin1Char('\n'));
}

} // namespace LvTest
