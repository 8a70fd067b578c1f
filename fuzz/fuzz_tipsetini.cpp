// Tip settings files as an external resource folder can bring them: the bytes
// (long lines, NUL bytes, invalid UTF-8 included) are a tip set's ini file read by
// loadConfig and chosen in a scatter brush's tip list, whose selection reads the
// ranges, sizes, scale and jitter keys; the engine's settings must come out
// bounded, and the jitter must parse and give a bounded pad.
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "BrushDrawEngine.h"
#include "BrushDrawRandom.h"
#include "EditorBrushDraw.h"
#include "JitterVariable.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static QApplication *app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 2 * 1024 * 1024)
        return 0;
    static QTemporaryDir dir;
    static EditorBrushDraw *brush = [] {
        auto *b = new EditorBrushDraw(EditorBrushDraw::Scatter);
        static QWidget parent;
        b->createControlWidget(&parent);
        return b;
    }();
    const QString path = dir.path() + QStringLiteral("/set.ini");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QVariantMap settings;
    if (!EditorBrushDraw::loadConfig(path, settings))
        abort();
    brush->tipList()->setData({CoImageListGroup(QString(), {CoImageListItem(QStringLiteral("set"), QStringLiteral("Set"), path, QColor(),
                                                                             QVariantMap{{QStringLiteral("defpath"), dir.path() + QStringLiteral("/set")}})})});
    brush->tipList()->setFilePath(path);
    emit brush->tipList()->fileSelected(path, false);
    const QVariantMap v = brush->engine()->getVariable();
    const int spacing = v.value(QStringLiteral("spacing")).toInt();
    const double spaceMin = v.value(QStringLiteral("spaceMin")).toDouble();
    const double spaceMax = v.value(QStringLiteral("spaceMax")).toDouble();
    const int amountMin = v.value(QStringLiteral("amountMin")).toInt();
    const int amountMax = v.value(QStringLiteral("amountMax")).toInt();
    if (spacing < 1 || spacing > 100 || !(spaceMin >= 0.01 && spaceMin <= spaceMax && spaceMax <= 10)
        || amountMin < 0 || amountMin > amountMax || amountMax > 100)
        abort();
    const double scale = brush->preview()->previewScale();
    if (!(scale >= 0.1 && scale <= 5))
        abort();
    BrushDrawRandom random;
    JitterVariable jitter(&random);
    jitter.setJitterParams(brush->engine()->jitterParams());
    const int pad = jitter.calcPad(4096);
    if (pad < 0 || pad > 4096 * 10 + 4096 * 10 + 1)
        abort();
    for (int i = 0; i < 4; ++i)
        jitter.getJitterColor(Qt::white);
    return 0;
}
