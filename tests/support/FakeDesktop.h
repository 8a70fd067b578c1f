#pragma once

// A desktop of a test's own for the real xdg-email and xdg-open.
#include "LvTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

// The far end of the desktop helpers: a desktop of its own whose default program for
// mail links, folders and web links is a fake that writes its arguments, one a line,
// to a file, and adds them as one line to the list of its runs.
// The real xdg-email and xdg-open find it through the XDG folders they read; a client
// named like Thunderbird gets its arguments in that program's own form, any other
// the mailto: link. A failing client exits with 1; without a client nothing is set.
class FakeDesktop
{
public:
    enum Client { Generic, Thunderbird, Failing, None };

    explicit FakeDesktop(Client client)
    {
        const QString root = mDir.path();
        mRecord = root + QStringLiteral("/args.txt");
        mRuns = root + QStringLiteral("/runs.txt");
        QDir().mkpath(root + QStringLiteral("/bin"));
        QDir().mkpath(root + QStringLiteral("/data/applications"));
        QDir().mkpath(root + QStringLiteral("/config"));
        const QString program =
            root + QStringLiteral("/bin/") + (client == Thunderbird ? QStringLiteral("thunderbird") : QStringLiteral("mailer"));
        LvTest::writeFile(program, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"%1.part\"\n"
                                                  "mv \"%1.part\" \"%1\"\nprintf '%s\\n' \"$*\" >> \"%3\"\nexit %2\n")
                                       .arg(mRecord)
                                       .arg(client == Failing ? 1 : 0)
                                       .arg(mRuns)
                                       .toUtf8());
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (client != None) {
            LvTest::writeFile(root + QStringLiteral("/data/applications/lvtest-client.desktop"),
                              QStringLiteral("[Desktop Entry]\nType=Application\nName=Client\nExec=%1 %u\n"
                                             "MimeType=x-scheme-handler/mailto;inode/directory;x-scheme-handler/http;"
                                             "x-scheme-handler/https;\n")
                                  .arg(program)
                                  .toUtf8());
            LvTest::writeFile(root + QStringLiteral("/config/mimeapps.list"),
                              "[Default Applications]\nx-scheme-handler/mailto=lvtest-client.desktop\n"
                              "inode/directory=lvtest-client.desktop\nx-scheme-handler/http=lvtest-client.desktop\n"
                              "x-scheme-handler/https=lvtest-client.desktop\n");
        }
        set("XDG_DATA_HOME", root + QStringLiteral("/data"));
        set("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
        set("XDG_DATA_DIRS", root + QStringLiteral("/none"));
        set("XDG_CONFIG_DIRS", root + QStringLiteral("/none"));
        // A display for the helpers' desktop lookups, no browser to fall back on, and
        // no desktop of a known kind.
        set("DISPLAY", QStringLiteral(":lvtest"));
        set("BROWSER", QStringLiteral("false"));
        for (const char *name : {"XDG_CURRENT_DESKTOP", "MAILER", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                 "MATE_DESKTOP_SESSION_ID", "DESKTOP_SESSION", "LXQT_SESSION_CONFIG"})
            set(name, QString());
    }
    ~FakeDesktop()
    {
        for (auto it = mSaved.cbegin(); it != mSaved.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
    }

    // The client's arguments, once it ran; empty after 5 s without it.
    QStringList arguments() const
    {
        if (!LvTest::waitFor([this] { return QFileInfo::exists(mRecord); }, 5000))
            return {};
        QStringList lines = QString::fromUtf8(LvTest::readFile(mRecord)).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    bool ran() const { return QFileInfo::exists(mRecord); }

    // The arguments of every run so far, one run a line, once there are at least
    // count runs; what there is after 5 s without them.
    QStringList runs(int count = 1) const
    {
        auto lines = [this] {
            QStringList list = QString::fromUtf8(LvTest::readFile(mRuns)).split(QLatin1Char('\n'));
            list.removeAll(QString());
            return list;
        };
        LvTest::waitFor([&] { return lines().size() >= count; }, 5000);
        return lines();
    }
    // The runs before the one with the arguments last, once that one has come and
    // every helper this process started has ended (what there is after 30 s without
    // that). The helpers run side by side, so last may be written before a run
    // started earlier; only the end of them all shows that every run is in.
    QStringList runsBefore(const QString &last) const
    {
        QStringList lines;
        LvTest::waitFor([&] {
            lines = QString::fromUtf8(LvTest::readFile(mRuns)).split(QLatin1Char('\n'));
            return lines.contains(last) && !hasChildProcesses();
        }, 30000);
        lines = QString::fromUtf8(LvTest::readFile(mRuns)).split(QLatin1Char('\n'));
        lines.removeAll(QString());
        lines.removeAll(last);
        return lines;
    }

    // Whether a process this one started is still running (or not yet reaped).
    static bool hasChildProcesses()
    {
        const QString self = QString::number(QCoreApplication::applicationPid());
        const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &pid : pids) {
            if (pid.isEmpty() || !pid.at(0).isDigit())
                continue;
            // "pid (name) state ppid ...": the name may hold spaces, the ")" ends it.
            const QByteArray stat = LvTest::readFile(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
            const int close = stat.lastIndexOf(')');
            if (close < 0)
                continue;
            const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
            if (fields.size() > 1 && fields.at(1) == self.toLatin1())
                return true;
        }
        return false;
    }

    // The files the client was given, read as the client reads them: the
    // comma-separated list of Thunderbird's "attachment='...'", or the link's
    // "attach" fields.
    QStringList attachments() const
    {
        const QStringList args = arguments();
        QStringList files;
        if (args.size() == 2 && args.first() == QLatin1String("-compose")) {
            const QString spec = args.at(1);
            const QString key = QStringLiteral("attachment='");
            const int start = spec.indexOf(key);
            if (start < 0 || !spec.endsWith(QLatin1Char('\'')))
                return {};
            const int from = start + key.size();
            return spec.mid(from, spec.size() - 1 - from).split(QLatin1Char(','));
        }
        if (args.size() == 1 && args.first().startsWith(QLatin1String("mailto:")))
            return QUrlQuery(QUrl(args.first())).allQueryItemValues(QStringLiteral("attach"), QUrl::FullyDecoded);
        return files;
    }

private:
    void set(const char *name, const QString &value)
    {
        if (!mSaved.contains(name))
            mSaved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }

    QTemporaryDir mDir;
    QString mRecord;
    QString mRuns;
    QMap<QByteArray, QByteArray> mSaved;
};
