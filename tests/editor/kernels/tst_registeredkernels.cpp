/*
 * Runs each kernel in the registry's table on small images, with key values built from that
 * kernel's own declaration, so a newly registered kernel is covered without a new row. The data
 * rows carry just the kernel names; the test looks the entry up again, builds its keys with keysAt
 * or hostileKeys and hands them to run. A kernel is judged by its output size, by agreement
 * between three threads and one, and by the log text added meanwhile. A second test checks the
 * declarations themselves, including the ranges that keysAt draws from.
 */
#include "LvTest.h"

#include "CoSettings.h"
#include "FilterKernelRegistry.h"
#include "KernelHarness.h"

using namespace KernelHarness;

namespace {

// Selects the value of number and Bool keys. Text, Value and Size keys keep their default at all
// three settings.
enum class Extreme { Defaults, Minimum, Maximum };

// The band keys of a kernel's declaration at one extreme. Pointer keys get a
// buffer of their declared size (zero-filled) unless withPointers is false.
QVariantMap keysAt(const FilterParamSpec &spec, Extreme extreme, const QSize &size, bool withPointers,
                   std::vector<std::vector<char>> &buffers)
{
    QVariantMap map;
    for (const FilterParamSpec::Key &k : spec.keys()) {
        switch (k.type) {
        case FilterParamSpec::Type::Int:
        case FilterParamSpec::Type::Real: {
            const double v = extreme == Extreme::Minimum   ? k.minimum
                             : extreme == Extreme::Maximum ? k.maximum
                                                           : k.defaultValue.toDouble();
            // Both number types are chosen as double; an Int key is cut to int only here, so a
            // fractional value would lose its fraction.
            map.insert(k.name, k.type == FilterParamSpec::Type::Int ? QVariant(int(v)) : QVariant(v));
            break;
        }
        case FilterParamSpec::Type::Bool:
            // A Bool has no declared range: Minimum stands for false and Maximum for true.
            map.insert(k.name, extreme == Extreme::Defaults ? k.defaultValue : QVariant(extreme == Extreme::Maximum));
            break;
        case FilterParamSpec::Type::Text:
        case FilterParamSpec::Type::Value:
        case FilterParamSpec::Type::Size:
            map.insert(k.name, k.defaultValue);
            break;
        case FilterParamSpec::Type::Pointer:
            if (withPointers && (k.bytesPerPixel > 0 || k.fixedBytes > 0)) {
                // A key with 4 bytes per pixel and no fixed part gets 33 * 17 * 4 = 2244 bytes at
                // 33 x 17. The map holds a bare address, so the caller must keep buffers alive
                // until the run ends. Growing the outer vector moves the inner ones, which leaves
                // addresses already handed out valid. A pointer key that declares neither size is
                // left out of the map.
                buffers.emplace_back(size_t(k.bytesPerPixel) * size.width() * size.height() + size_t(k.fixedBytes), 0);
                map.insert(k.name, QVariant::fromValue(static_cast<void *>(buffers.back().data())));
            }
            break;
        }
    }
    return map;
}

// Values a damaged preset or project file may hold, under every declared key.
QVariantMap hostileKeys(const FilterParamSpec &spec, int variant)
{
    // The variant indexes this array unchecked, so it must be 0 to 7; the caller's loop bound of 8
    // has to change with the list. Pointer keys receive these values too, so a number, text or
    // list arrives where keysAt would store an address.
    const QVariant values[] = {QVariant(std::numeric_limits<double>::quiet_NaN()),
                               QVariant(std::numeric_limits<double>::infinity()),
                               QVariant(-std::numeric_limits<double>::infinity()), QVariant(1e9), QVariant(-1e9),
                               QVariant("text"), QVariant(QVariantList{1, 2}), QVariant(qulonglong(0xdeadbeef))};
    QVariantMap map;
    for (const FilterParamSpec::Key &k : spec.keys())
        map.insert(k.name, values[variant]);
    return map;
}

// One pixel, a single column, a single row, and an odd-sized image with more than one of both.
const QList<QSize> kSizesRegisteredkernels = {QSize(1, 1), QSize(1, 7), QSize(7, 1), QSize(33, 17)};

} // namespace

// Every registered kernel runs on small images at its declared extremes, with and
// without its pointer keys and with hostile values, without failing.
class TstRegisteredKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyKernelAtItsExtremes_data()
    {
        QTest::addColumn<QString>("kernel");
        const FilterThreadWorker::Table table = FilterKernelRegistry::table();
        QStringList names = table.keys();
        names.sort();
        // Fails if the table is empty or lacks this kernel, instead of passing with no rows to
        // run.
        QVERIFY(names.contains("ColorMatrix"));
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyKernelAtItsExtremes()
    {
        QFETCH(QString, kernel);
        const FilterThreadWorker::WorkerFunction entry = FilterKernelRegistry::table().value(kernel);
        const FilterParamSpec spec = entry.spec;
        FilterWorkerController controller(3);
        // The last check reads only the log text beyond this length, so messages from earlier rows
        // do not count against this kernel.
        const QString logBefore = CoSettings::getLogs();
        quint32 seed = 1;
        for (const QSize &size : kSizesRegisteredkernels) {
            const QImage src = spec.pixelBytes() == 1 ? randomBytes(size.width(), size.height(), seed)
                                                      : randomPremultiplied(size.width(), size.height(), seed);
            ++seed;
            for (Extreme extreme : {Extreme::Defaults, Extreme::Minimum, Extreme::Maximum}) {
                for (bool withPointers : {true, false}) {
                    // Fresh for each combination and declared before keys, so the storage is
                    // zeroed again and outlives the run that uses it.
                    std::vector<std::vector<char>> buffers;
                    const QVariantMap keys = keysAt(spec, extreme, size, withPointers, buffers);
                    const QImage a = run(controller, kernel, spec.bands(), src, keys);
                    QCOMPARE(a.size(), src.size());
                    // The same input gives the same output on another thread count.
                    if (withPointers && extreme != Extreme::Defaults && !spec.isRandom()) {
                        FilterWorkerController single(1);
                        // Separate buffers keep the second run from seeing anything the first may
                        // have written into its own.
                        std::vector<std::vector<char>> buffers1;
                        const QImage b = run(single, kernel, spec.bands(), src,
                                             keysAt(spec, extreme, size, true, buffers1));
                        QVERIFY2(firstDifference(a, b).isEmpty(), qPrintable(firstDifference(a, b)));
                    }
                }
            }
            // The images returned here are dropped, since no particular result is expected from
            // such values; a failure shows only through the log check below.
            for (int variant = 0; variant < 8; ++variant)
                run(controller, kernel, spec.bands(), src, hostileKeys(spec, variant));
        }
        // No kernel failed (an exception would have been logged).
        QVERIFY(!CoSettings::getLogs().mid(logBefore.size()).contains("failed"));
    }

    void declarationsAreUsable()
    {
        const FilterThreadWorker::Table table = FilterKernelRegistry::table();
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            const FilterParamSpec &spec = it->spec;
            QVERIFY2(it->function, qPrintable(it.key()));
            // The test above makes a byte image for 1 and a premultiplied 32-bit image for any
            // other value, so another pixel size would be run on the wrong kind of image.
            QVERIFY2(spec.pixelBytes() == 1 || spec.pixelBytes() == 4, qPrintable(it.key()));
            for (const FilterParamSpec::Key &k : spec.keys()) {
                if (k.type == FilterParamSpec::Type::Int || k.type == FilterParamSpec::Type::Real)
                    QVERIFY2(k.minimum <= k.maximum, qPrintable(it.key() + "/" + k.name));
            }
        }
    }
};

LV_TEST_CLASS(TstRegisteredKernels)
#include "tst_registeredkernels.moc"
