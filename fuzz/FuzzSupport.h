// Shared set-up of the fuzz targets: a headless GUI application (Qt's image
// readers and the SVG renderer want one) and quiet Qt logging. Decoder warnings
// on stderr are silenced by the runner (scripts/fuzz passes -close_fd_mask=2).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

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

// An input whose first byte picks the way a target takes and whose other bytes are
// the data (shared, not copied). False when it is empty or above maxSize bytes.
inline bool splitInput(const uint8_t *data, size_t size, size_t maxSize, uint8_t *control, QByteArray *rest)
{
    if (size < 1 || size > maxSize)
        return false;
    *control = data[0];
    *rest = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), int(size - 1));
    return true;
}

// Replaces the file at path by bytes; false when it cannot be written whole.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Writes an input to "input.<extension>" in a folder of the process's own, for the
// readers that take a path; the path, or empty when it cannot be written.
inline QString writeInputFile(const QByteArray &bytes, const char *extension)
{
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/input.") + QLatin1String(extension);
    return writeFile(path, bytes) ? path : QString();
}

} // namespace LvFuzz

// The start-up hook of a target that needs nothing beyond LvFuzz::init.
#define LV_FUZZ_INITIALIZE                                                                                         \
    extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)                                                   \
    {                                                                                                              \
        LvFuzz::init(argc, argv);                                                                                  \
        return 0;                                                                                                  \
    }
