// The photos and helpers of the stepping benchmarks (bench_zoomstep, bench_loupestep):
// twelve JPEGs (the photo fixture) and four DNGs (the tests' DNG writer) of each
// size, made once into LV_BENCH_FOLDER (default: the build tree's
// bench-data/zoomstep) so that bench/viewer/zoomstep.sh can time its peer tools on
// the same files; LV_BENCH_SIZES ("24 45 100" unless set) names the megapixel
// sizes made and run.
#pragma once

#include "MediaFixture.h"
#include "PhotoFixture.h"
#include "LvBench.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSize>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <vector>

namespace StepBench {

enum Kind { Jpeg = 0, Dng = 1 };

inline QSize sizeOf(int megapixels)
{
    switch (megapixels) {
    case 24:
        return QSize(6000, 4000);
    case 45:
        return QSize(8256, 5504);
    default:
        return QSize(12288, 8192);
    }
}

inline QList<int> megapixelList()
{
    QList<int> sizes;
    const QString given = qEnvironmentVariable("LV_BENCH_SIZES", QStringLiteral("24 45 100"));
    for (const QString &word : given.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int mp = word.toInt();
        if (mp == 24 || mp == 45 || mp == 100)
            sizes << mp;
    }
    return sizes;
}

inline int countOf(Kind kind)
{
    return kind == Jpeg ? 12 : 4;
}

inline QString folder()
{
    const QString given = qEnvironmentVariable("LV_BENCH_FOLDER");
    if (!given.isEmpty())
        return given;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-data/zoomstep");
}

inline QString fileName(Kind kind, int megapixels, int index)
{
    return QStringLiteral("%1-%2mp-%3.%4")
        .arg(kind == Jpeg ? QStringLiteral("jpeg") : QStringLiteral("dng"))
        .arg(megapixels)
        .arg(index, 2, 10, QLatin1Char('0'))
        .arg(kind == Jpeg ? QStringLiteral("jpg") : QStringLiteral("dng"));
}

inline QString pathOf(Kind kind, int megapixels, int index)
{
    return folder() + QLatin1Char('/') + fileName(kind, megapixels, index);
}

// Writes the files that are missing; an existing non-empty file is kept.
inline bool makeFixtures()
{
    QDir().mkpath(folder());
    for (int megapixels : megapixelList()) {
        for (int i = 0; i < countOf(Jpeg); ++i) {
            if (!PhotoFixture::makeJpeg(pathOf(Jpeg, megapixels, i), quint32(100 * megapixels + i), sizeOf(megapixels)))
                return false;
        }
        for (int i = 0; i < countOf(Dng); ++i) {
            const QString path = pathOf(Dng, megapixels, i);
            if (QFileInfo(path).size() > 0)
                continue;
            MediaFixture::DngOptions options;
            options.size = sizeOf(megapixels);
            if (!MediaFixture::writeDng(path + QStringLiteral(".part"), options))
                return false;
            QFile::remove(path);
            if (!QFile::rename(path + QStringLiteral(".part"), path))
                return false;
        }
    }
    return true;
}

inline double peakRssMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

inline void resetPeakRss()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

inline double imageMiB(int megapixels)
{
    return double(sizeOf(megapixels).width()) * sizeOf(megapixels).height() * 4 / 1048576.0;
}

// Runs the event loop for a while without spinning.
inline void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done() holds, sleeping while there is nothing to do (a
// busy GUI thread would take a core from the decoders).
inline void spinUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Without a display, runs the program again under a 1920 x 1080 xvfb-run and does
// not return; with one, chooses the X platform. Call before the application object.
inline void needDisplay(int argc, char **argv, const char *program)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("LV_BENCH_XVFB")) {
        setenv("LV_BENCH_XVFB", "1", 1);
        std::vector<char *> args{const_cast<char *>("xvfb-run"), const_cast<char *>("-a"),
                                 const_cast<char *>("-s"), const_cast<char *>("-screen 0 1920x1080x24")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::fprintf(stderr, "%s: no display and no xvfb-run\n", program);
        std::exit(1);
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
}

// The main() of a stepping benchmark: a display, the application object, the
// photos, then the benchmarks that registerAll enters.
inline int runMain(int argc, char **argv, const char *program, void (*registerAll)())
{
    needDisplay(argc, argv, program);
    QApplication app(argc, argv);
    if (!makeFixtures()) {
        std::fprintf(stderr, "%s: cannot write the photos into %s\n", program, qPrintable(folder()));
        return 1;
    }
    std::printf("photos in %s\n", qPrintable(QDir(folder()).absolutePath()));
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

} // namespace StepBench
