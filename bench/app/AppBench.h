// The start of the application's benchmarks: the offscreen platform, a settings
// store of their own away from the user's, the program's resource bundle and its
// English texts, then the benchmarks named on the command line.
#pragma once

#include "CoLanguage.h"
#include "CoResource.h"
#include "LvBench.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

inline int runAppBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QApplication qapp(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("LumivandraX"));
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath())) {
        std::fprintf(stderr, "no resource bundle at %s\n", qPrintable(CoResource::defaultBundlePath()));
        return 1;
    }
    CoLanguage::setResourcePath(CoResource::path(QStringLiteral(":/res")));
    CoLanguage::load(QStringLiteral("en"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
