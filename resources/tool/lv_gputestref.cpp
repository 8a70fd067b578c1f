// Writes the GPU check's two reference crops into a folder (by default the
// bundle's res/img/): the check's own chain in its save mode, with the filter
// framework on the CPU path, so that the references never come from the OpenCL
// path they are to certify.
//
//   cmake --build build --target lv_gputestref && build/resources/lv_gputestref resources/res/img
#include "FilterWorkerControllerHolder.h"
#include "GputestDialog.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/res/img");
    if (!QDir(folder).exists()) {
        std::fprintf(stderr, "no such folder: %s\n", qPrintable(folder));
        return 2;
    }
    FilterWorkerControllerHolder *holder = FilterWorkerControllerHolder::instance();
    holder->setOpenClEnabled(false);
    holder->setOpenClFallbackEnabled(true);

    GputestDialog dialog;
    dialog.setSavePath(folder);
    QObject::connect(&dialog, &QDialog::finished, &app, &QCoreApplication::exit);
    QTimer::singleShot(0, &dialog, &GputestDialog::run);
    const int result = app.exec();
    if (result != QDialog::Accepted) {
        std::fprintf(stderr, "the crops could not be written into %s\n", qPrintable(folder));
        return 1;
    }
    std::printf("%s/%s and %s written\n", qPrintable(folder), qPrintable(GputestDialog::leftTopName()),
                qPrintable(GputestDialog::rightBottomName()));
    return 0;
}
