// Shared set-up of the fuzz targets: a headless GUI application (Qt's image
// readers and the SVG renderer want one) and quiet Qt logging. Decoder warnings
// on stderr are silenced by the runner (scripts/fuzz passes -close_fd_mask=2).
#pragma once

#include <QGuiApplication>
#include <QtGlobal>


namespace LvFuzz {

inline void init(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // Never destroyed: it lives as long as the process, and the platform plug-in
    // keeps objects that would otherwise be reported as leaks at exit.
    static QGuiApplication *app = new QGuiApplication(*argc, *argv);
    (void)app;
}

} // namespace LvFuzz
