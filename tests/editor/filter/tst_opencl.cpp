#include "LvTest.h"

#include "CoConfig.h"
#include "CoResource.h"
#include "CoSettings.h"
#include "OpenCL.h"
#include "OpenCLDispatch.h"

#include <cstring>

// The device walk, the device choice and the dispatch's arithmetic against a fake
// set of entry points: platform 0 cannot list its devices; platform 1 has a CPU
// device "Gamma", a GPU|DEFAULT device "Alpha" and a GPU device "Beta" with three
// work-item dimensions. The fake counts every object it hands out, so that the
// test can see them all released again.
namespace {

struct FakeDevice
{
    const char *name;
    cl_device_type type;
    cl_uint dims;
    size_t sizes[3];
};

struct FakeWorld
{
    FakeDevice devices[3] = {{"Gamma", CL_DEVICE_TYPE_CPU, 3, {4096, 4096, 4096}},
                             {"Alpha", CL_DEVICE_TYPE_GPU | CL_DEVICE_TYPE_DEFAULT, 2, {256, 256, 0}},
                             {"Beta", CL_DEVICE_TYPE_GPU, 3, {1024, 1024, 64}}};
    int platformTags[2] = {0, 1};
    size_t workGroupSize = 256;
    cl_device_id lastQueueDevice = nullptr;
    cl_uint lastDims = 0;
    size_t lastGlobal[2] = {};
    size_t lastLocal[2] = {};
    int setArgCalls = 0;
    int builds = 0;
    // Objects handed out, with their reference counts.
    QMap<void *, int> live;
    QMap<void *, QVector<cl_device_id>> contextDevices;
};
FakeWorld *gWorld = nullptr;

cl_platform_id platformAt(int i)
{
    return reinterpret_cast<cl_platform_id>(&gWorld->platformTags[i]);
}
cl_device_id deviceAt(int i)
{
    return reinterpret_cast<cl_device_id>(&gWorld->devices[i]);
}
const FakeDevice *fakeDevice(cl_device_id id)
{
    for (const FakeDevice &d : gWorld->devices) {
        if (reinterpret_cast<cl_device_id>(const_cast<FakeDevice *>(&d)) == id)
            return &d;
    }
    return nullptr;
}

template<typename T> T newObject()
{
    void *object = new char;
    gWorld->live.insert(object, 1);
    return reinterpret_cast<T>(object);
}
cl_int retain(void *object)
{
    if (!gWorld->live.contains(object))
        return CL_INVALID_VALUE;
    ++gWorld->live[object];
    return CL_SUCCESS;
}
cl_int release(void *object)
{
    if (!gWorld->live.contains(object))
        return CL_INVALID_VALUE;
    if (--gWorld->live[object] == 0) {
        gWorld->live.remove(object);
        gWorld->contextDevices.remove(object);
        delete static_cast<char *>(object);
    }
    return CL_SUCCESS;
}

cl_int answer(const void *data, size_t bytes, size_t size, void *value, size_t *sizeRet)
{
    if (sizeRet)
        *sizeRet = bytes;
    if (value) {
        if (size < bytes)
            return CL_INVALID_VALUE;
        std::memcpy(value, data, bytes);
    }
    return CL_SUCCESS;
}
cl_int answerText(const char *text, size_t size, void *value, size_t *sizeRet)
{
    return answer(text, std::strlen(text) + 1, size, value, sizeRet);
}

OpenCL::Api fakeApi()
{
    OpenCL::Api a;
    a.GetPlatformIDs = [](cl_uint n, cl_platform_id *ids, cl_uint *count) -> cl_int {
        if (count)
            *count = 2;
        for (cl_uint i = 0; ids && i < n && i < 2; ++i)
            ids[i] = platformAt(int(i));
        return CL_SUCCESS;
    };
    a.GetPlatformInfo = [](cl_platform_id p, cl_platform_info param, size_t size, void *value,
                           size_t *sizeRet) -> cl_int {
        const int tag = *reinterpret_cast<int *>(p);
        const QByteArray text = param == CL_PLATFORM_PROFILE   ? QByteArray("FULL_PROFILE")
                                : param == CL_PLATFORM_VERSION ? "OpenCL 1.2 fake" + QByteArray::number(tag)
                                : param == CL_PLATFORM_VENDOR  ? "Vendor" + QByteArray::number(tag)
                                                               : QByteArray();
        if (text.isEmpty())
            return CL_INVALID_VALUE;
        return answerText(text.constData(), size, value, sizeRet);
    };
    a.GetDeviceIDs = [](cl_platform_id p, cl_device_type type, cl_uint n, cl_device_id *ids,
                        cl_uint *count) -> cl_int {
        if (p == platformAt(0))
            return CL_INVALID_PLATFORM;
        cl_uint found = 0;
        for (int i = 0; i < 3; ++i) {
            if (!(gWorld->devices[i].type & type))
                continue;
            if (ids && found < n)
                ids[found] = deviceAt(i);
            ++found;
        }
        if (count)
            *count = found;
        return found ? CL_SUCCESS : CL_DEVICE_NOT_FOUND;
    };
    a.GetDeviceInfo = [](cl_device_id id, cl_device_info param, size_t size, void *value,
                         size_t *sizeRet) -> cl_int {
        const FakeDevice *d = fakeDevice(id);
        if (!d)
            return CL_INVALID_DEVICE;
        const cl_ulong globalMem = 1 << 30;
        const cl_ulong maxAlloc = 1 << 28;
        const cl_uint units = 8;
        const cl_uint localType = CL_LOCAL;
        switch (param) {
        case CL_DEVICE_TYPE: return answer(&d->type, sizeof(d->type), size, value, sizeRet);
        case CL_DEVICE_NAME: return answerText(d->name, size, value, sizeRet);
        case CL_DEVICE_VENDOR: return answerText("Fake vendor", size, value, sizeRet);
        case CL_DEVICE_EXTENSIONS: return answerText("cl_khr_fp64", size, value, sizeRet);
        case CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS: return answer(&d->dims, sizeof(d->dims), size, value, sizeRet);
        case CL_DEVICE_MAX_WORK_ITEM_SIZES: return answer(d->sizes, d->dims * sizeof(size_t), size, value, sizeRet);
        case CL_DEVICE_MAX_COMPUTE_UNITS: return answer(&units, sizeof(units), size, value, sizeRet);
        case CL_DEVICE_GLOBAL_MEM_SIZE: return answer(&globalMem, sizeof(globalMem), size, value, sizeRet);
        case CL_DEVICE_MAX_MEM_ALLOC_SIZE: return answer(&maxAlloc, sizeof(maxAlloc), size, value, sizeRet);
        case CL_DEVICE_LOCAL_MEM_TYPE: return answer(&localType, sizeof(localType), size, value, sizeRet);
        default: return CL_INVALID_VALUE;
        }
    };
    a.CreateContextFromType = [](const cl_context_properties *props, cl_device_type type,
                                 void(CL_CALLBACK *)(const char *, const void *, size_t, void *), void *,
                                 cl_int *error) -> cl_context {
        const auto p = reinterpret_cast<cl_platform_id>(props[1]);
        QVector<cl_device_id> devices;
        for (int i = 0; p == platformAt(1) && i < 3; ++i) {
            if (gWorld->devices[i].type & type)
                devices.append(deviceAt(i));
        }
        if (devices.isEmpty()) {
            *error = CL_DEVICE_NOT_FOUND;
            return nullptr;
        }
        *error = CL_SUCCESS;
        auto context = newObject<cl_context>();
        gWorld->contextDevices.insert(context, devices);
        return context;
    };
    a.GetContextInfo = [](cl_context c, cl_context_info param, size_t size, void *value,
                          size_t *sizeRet) -> cl_int {
        if (param != CL_CONTEXT_DEVICES || !gWorld->contextDevices.contains(c))
            return CL_INVALID_VALUE;
        const QVector<cl_device_id> &devices = gWorld->contextDevices[c];
        return answer(devices.constData(), size_t(devices.size()) * sizeof(cl_device_id), size, value, sizeRet);
    };
    a.RetainContext = [](cl_context c) { return retain(c); };
    a.ReleaseContext = [](cl_context c) { return release(c); };
    a.CreateCommandQueue = [](cl_context c, cl_device_id d, cl_command_queue_properties,
                              cl_int *error) -> cl_command_queue {
        if (!gWorld->contextDevices.value(c).contains(d)) {
            *error = CL_INVALID_DEVICE;
            return nullptr;
        }
        *error = CL_SUCCESS;
        gWorld->lastQueueDevice = d;
        return newObject<cl_command_queue>();
    };
    a.RetainCommandQueue = [](cl_command_queue q) { return retain(q); };
    a.ReleaseCommandQueue = [](cl_command_queue q) { return release(q); };
    a.CreateProgramWithSource = [](cl_context, cl_uint, const char **, const size_t *, cl_int *error) {
        *error = CL_SUCCESS;
        return newObject<cl_program>();
    };
    a.BuildProgram = [](cl_program, cl_uint, const cl_device_id *, const char *,
                        void(CL_CALLBACK *)(cl_program, void *), void *) -> cl_int {
        ++gWorld->builds;
        return CL_SUCCESS;
    };
    a.GetProgramBuildInfo = [](cl_program, cl_device_id, cl_program_build_info, size_t, void *, size_t *) -> cl_int {
        return CL_INVALID_VALUE;
    };
    a.RetainProgram = [](cl_program p) { return retain(p); };
    a.ReleaseProgram = [](cl_program p) { return release(p); };
    a.CreateKernel = [](cl_program, const char *name, cl_int *error) -> cl_kernel {
        if (std::strcmp(name, "missing") == 0) {
            *error = CL_INVALID_KERNEL_NAME;
            return nullptr;
        }
        *error = CL_SUCCESS;
        return newObject<cl_kernel>();
    };
    a.ReleaseKernel = [](cl_kernel k) { return release(k); };
    a.GetKernelWorkGroupInfo = [](cl_kernel, cl_device_id, cl_kernel_work_group_info, size_t size, void *value,
                                  size_t *sizeRet) -> cl_int {
        return answer(&gWorld->workGroupSize, sizeof(size_t), size, value, sizeRet);
    };
    a.SetKernelArg = [](cl_kernel, cl_uint, size_t, const void *) -> cl_int {
        ++gWorld->setArgCalls;
        return CL_SUCCESS;
    };
    a.CreateBuffer = [](cl_context, cl_mem_flags, size_t, void *, cl_int *error) {
        *error = CL_SUCCESS;
        return newObject<cl_mem>();
    };
    a.ReleaseMemObject = [](cl_mem m) { return release(m); };
    a.EnqueueWriteBuffer = [](cl_command_queue, cl_mem, cl_bool, size_t, size_t, const void *, cl_uint,
                              const cl_event *, cl_event *) -> cl_int { return CL_SUCCESS; };
    a.EnqueueReadBuffer = [](cl_command_queue, cl_mem, cl_bool, size_t, size_t, void *, cl_uint, const cl_event *,
                             cl_event *) -> cl_int { return CL_SUCCESS; };
    a.EnqueueReadBufferRect = [](cl_command_queue, cl_mem, cl_bool, const size_t *, const size_t *, const size_t *,
                                 size_t, size_t, size_t, size_t, void *, cl_uint, const cl_event *,
                                 cl_event *) -> cl_int { return CL_SUCCESS; };
    a.EnqueueNDRangeKernel = [](cl_command_queue, cl_kernel, cl_uint dims, const size_t *, const size_t *global,
                                const size_t *local, cl_uint, const cl_event *, cl_event *event) -> cl_int {
        gWorld->lastDims = dims;
        for (cl_uint i = 0; i < 2; ++i) {
            gWorld->lastGlobal[i] = i < dims ? global[i] : 0;
            gWorld->lastLocal[i] = i < dims ? local[i] : 0;
        }
        *event = newObject<cl_event>();
        return CL_SUCCESS;
    };
    a.WaitForEvents = [](cl_uint, const cl_event *) -> cl_int { return CL_SUCCESS; };
    a.ReleaseEvent = [](cl_event e) { return release(e); };
    return a;
}

// The device info entry with the label, from a device map's "info" list.
QString infoEntry(const QVariantMap &device, const QString &label)
{
    for (const QVariant &v : device.value("info").toList()) {
        if (v.toString().startsWith(label + ":\t"))
            return v.toString();
    }
    return QString();
}

void selectDevice(int index, const QString &name)
{
    CoConfig::setValue("System/GpuSelection.Index", index);
    CoConfig::setValue("System/GpuSelection.Name", name);
}

} // namespace

class TstOpenCL : public QObject
{
    Q_OBJECT

    OpenCL::Api mApi;
    QTemporaryDir mRoot;

private Q_SLOTS:
    void initTestCase()
    {
        // A program file for Open; the fake builds anything.
        QVERIFY(LvTest::writeFile(mRoot.path() + "/res/shader/fake.cl", "__kernel void k() {}\n"));
        CoResource::setResourcePath(mRoot.path());
    }
    void init()
    {
        gWorld = new FakeWorld;
        mApi = fakeApi();
        OpenCL::setApi(&mApi);
        CoSettings::setTesting(false);
        selectDevice(-1, QString());
    }
    void cleanup()
    {
        OpenCL::setApi(nullptr);
        OpenCL::Dispatch::setDeviceMemoryCapForTesting(0);
        CoSettings::setTesting(false);
        delete gWorld;
        gWorld = nullptr;
    }

    void roundUp_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("result");
        QTest::newRow("1000 by 16") << 16 << 1000 << 1008;
        QTest::newRow("1024 by 16") << 16 << 1024 << 1024;
        QTest::newRow("37 by 16") << 16 << 37 << 48;
        QTest::newRow("1 by 32") << 32 << 1 << 32;
    }
    void roundUp()
    {
        QFETCH(int, group);
        QFETCH(int, size);
        QFETCH(int, result);
        QCOMPARE(OpenCL::RoundUp(group, size), result);
    }

    void errorTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("-1") << -1 << QByteArray("Device not found.");
        QTest::newRow("-11") << -11 << QByteArray("Program build failure");
        QTest::newRow("-12") << -12 << QByteArray("Map failure");
        QTest::newRow("-30") << -30 << QByteArray("Invalid value");
        QTest::newRow("-62") << -62 << QByteArray("Invalid mip-map level");
        QTest::newRow("-13") << -13 << QByteArray("Unknown");
        QTest::newRow("-20") << -20 << QByteArray("Unknown");
        QTest::newRow("0") << 0 << QByteArray("Unknown");
        QTest::newRow("-63") << -63 << QByteArray("Unknown");
        QTest::newRow("positive") << 5 << QByteArray("Unknown");
    }
    void errorTexts()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, text);
        QCOMPARE(OpenCL::reportOCLError(code), text);
    }

    void deviceMapSkipsAPlatformThatCannotListItsDevices()
    {
        const QVariantMap map = OpenCL::displayMap();
        QCOMPARE(map.value("num").toUInt(), 2u);
        const QVariantList platforms = map.value("platform").toList();
        QCOMPARE(platforms.size(), 1);
        const QVariantMap platform = platforms.at(0).toMap();
        QCOMPARE(platform.value("vendor").toString(), QString("Vendor1"));
        QCOMPARE(platform.value("version").toString(), QString("OpenCL 1.2 fake1"));
        const QVariantList devices = platform.value("device").toList();
        QCOMPARE(devices.size(), 3);
        QStringList names;
        QList<uint> numbers;
        QList<bool> gpus;
        for (const QVariant &v : devices) {
            const QVariantMap d = v.toMap();
            names << d.value("devname").toString();
            numbers << d.value("devno").toUInt();
            gpus << d.contains("isgpu");
            QCOMPARE(d.value("info").toList().size(), 30); // no EXTENSIONS outside testing mode
        }
        QCOMPARE(names, QStringList({"Gamma", "Alpha", "Beta"}));
        QCOMPARE(numbers, QList<uint>({100, 101, 102}));
        // GPU|DEFAULT is not a GPU; the CPU device is none either.
        QCOMPARE(gpus, QList<bool>({false, false, true}));
        QCOMPARE(map.value("usedevnum").toInt(), 2);

        const QVariantMap alpha = devices.at(1).toMap();
        const QVariantMap beta = devices.at(2).toMap();
        QCOMPARE(infoEntry(alpha, "DEVICE TYPE"), QString("DEVICE TYPE:\tGPU | DEFAULT\n"));
        QCOMPARE(infoEntry(beta, "MAX WORK ITEM SIZES"), QString("MAX WORK ITEM SIZES:\t1024 1024 64 \n"));
        QCOMPARE(infoEntry(beta, "LOCAL MEM TYPE"), QString("LOCAL MEM TYPE:\tCL_LOCAL\n"));
        QCOMPARE(infoEntry(beta, "GLOBAL MEM SIZE"), QString("GLOBAL MEM SIZE:\t1073741824\n"));
        // A value the device does not answer is an empty entry in its place.
        QCOMPARE(beta.value("info").toList().at(3).toString(), QString());
    }

    void testingModeAdmitsCpuDevices()
    {
        // Without a GPU only testing mode finds a device to run on.
        gWorld->devices[1].type = CL_DEVICE_TYPE_ACCELERATOR;
        gWorld->devices[2].type = CL_DEVICE_TYPE_ACCELERATOR;
        QVERIFY(!OpenCL::existOpenCL());
        const auto firstDevice = [] {
            const QVariantMap platform = OpenCL::displayMap().value("platform").toList().value(0).toMap();
            return platform.value("device").toList().value(0).toMap();
        };
        QVERIFY(!firstDevice().contains("isgpu"));

        CoSettings::setTesting(true);
        QVERIFY(OpenCL::existOpenCL());
        QVERIFY(gWorld->live.isEmpty()); // the test context was released
        QVERIFY(firstDevice().value("isgpu").toBool());
        QCOMPARE(OpenCL::displayMap().value("usedevnum").toInt(), 0);
        const QVariantList info = firstDevice().value("info").toList();
        QCOMPARE(info.size(), 31);
        QCOMPARE(info.last().toString(), QString("EXTENSIONS:\tcl_khr_fp64\n"));
    }

    void deviceDump()
    {
        // The dump stops at the platform whose devices cannot be listed.
        QCOMPARE(OpenCL::displayInfo(), QByteArray("CL_PLATFORM_PROFILE : FULL_PROFILE\n"
                                                   "CL_PLATFORM_VERSION : OpenCL 1.2 fake0\n"
                                                   "CL_PLATFORM_VENDOR : Vendor0\n"));
        const QByteArray beta = OpenCL::getDeviceInfo(deviceAt(2));
        QVERIFY(beta.startsWith("CL_DEVICE_TYPE:\tGPU\nCL_DEVICE_MAX_COMPUTE_UNITS:\t8\n"
                                "CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS:\t3\n"
                                "CL_DEVICE_MAX_WORK_ITEM_SIZES:\t1024 1024 64 \n"));
        QVERIFY(beta.endsWith("CL_DEVICE_NAME:\tBeta\nCL_DEVICE_VENDOR:\tFake vendor\n"
                              "CL_DEVICE_EXTENSIONS:\tcl_khr_fp64\n"));
    }

    void queueBySavedNumberAndName_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("device"); // -1: Open fails
        QTest::newRow("nothing saved: first device of the GPU context") << -1 << "" << 1;
        QTest::newRow("number without a name counts as nothing saved") << 102 << "" << 1;
        QTest::newRow("platform 1, device 2, same name") << 102 << "Beta" << 2;
        QTest::newRow("GPU|DEFAULT device chosen by number") << 101 << "Alpha" << 1;
        QTest::newRow("saved name no longer matches") << 102 << "Old card" << -1;
        QTest::newRow("device number beyond the platform") << 105 << "Beta" << -1;
        QTest::newRow("CPU device outside the GPU context") << 100 << "Gamma" << -1;
        QTest::newRow("platform without devices") << 2 << "Beta" << -1;
        QTest::newRow("platform beyond the list") << 502 << "Beta" << -1;
    }
    void queueBySavedNumberAndName()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(int, device);
        selectDevice(index, name);
        OpenCL::Dispatch dispatch;
        QCOMPARE(dispatch.Open("fake.cl", 8, 8, 4), device >= 0);
        if (device >= 0)
            QCOMPARE(gWorld->lastQueueDevice, deviceAt(device));
    }

    void openKeepsDeviceAndProgramBetweenCalls()
    {
        for (int i = 0; i < 3; ++i) {
            OpenCL::Dispatch dispatch;
            QVERIFY(dispatch.Open("fake.cl", 8, 8, 4));
        }
        QCOMPARE(gWorld->builds, 1);
        // A changed program file is built anew.
        QVERIFY(LvTest::writeFile(mRoot.path() + "/res/shader/fake.cl", "__kernel void k2() {}\n"));
        {
            OpenCL::Dispatch dispatch;
            QVERIFY(dispatch.Open("fake.cl", 8, 8, 4));
        }
        QCOMPARE(gWorld->builds, 2);
        // Every object is released once the dispatches are gone and the cache is.
        QVERIFY(!gWorld->live.isEmpty());
        OpenCL::releaseCache();
        QVERIFY(gWorld->live.isEmpty());
    }

    void tooLargeOrMissingProgramFileFailsOpen()
    {
        QVERIFY(LvTest::writeFile(mRoot.path() + "/res/shader/huge.cl",
                                  QByteArray(int(OpenCL::kMaxProgramFileSize) + 1, ' ')));
        QVERIFY(LvTest::writeFile(mRoot.path() + "/res/shader/limit.cl",
                                  QByteArray(int(OpenCL::kMaxProgramFileSize), ' ')));
        OpenCL::Dispatch dispatch;
        QVERIFY(!dispatch.Open("huge.cl", 8, 8, 4));
        QVERIFY(!dispatch.Open("absent.cl", 8, 8, 4));
        QVERIFY(dispatch.Open("limit.cl", 8, 8, 4));
        dispatch.Close();
        OpenCL::releaseCache();
        QVERIFY(gWorld->live.isEmpty());
    }

    void pieceArithmetic_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<qint64>("totalBytes");
        QTest::addColumn<qint64>("globalMem");
        QTest::addColumn<int>("minPieces");
        QTest::addColumn<int>("marginTop");
        QTest::addColumn<int>("marginBottom");
        QTest::addColumn<int>("maxPixels");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pieceLen");
        QTest::newRow("nothing defined: one piece") << 1000 << 0LL << 0LL << 0 << 0 << 0 << 0 << 1 << 1000;
        QTest::newRow("fits the device: one piece") << 1000 << 4000LL << 8000LL << 0 << 0 << 0 << 0 << 1 << 1000;
        QTest::newRow("L 10 with margins 3 and 3") << 10 << 0LL << 0LL << 0 << 3 << 3 << 0 << 2 << 5;
        QTest::newRow("L 1000 in 3 pieces") << 1000 << 0LL << 0LL << 3 << 0 << 0 << 0 << 4 << 333;
        QTest::newRow("memory: 2.5 devices") << 900 << 2500LL << 1000LL << 0 << 0 << 0 << 0 << 3 << 300;
        QTest::newRow("margins shrink the share") << 1000 << 1500LL << 1000LL << 0 << 100 << 100 << 0 << 4 << 333;
        QTest::newRow("pixel limit") << 900 << 0LL << 0LL << 0 << 0 << 0 << 400000 << 3 << 300;
        QTest::newRow("more pieces than rows") << 5 << 0LL << 0LL << 8 << 0 << 0 << 0 << 9 << 0;
    }
    void pieceArithmetic()
    {
        QFETCH(int, length);
        QFETCH(qint64, totalBytes);
        QFETCH(qint64, globalMem);
        QFETCH(int, minPieces);
        QFETCH(int, marginTop);
        QFETCH(int, marginBottom);
        QFETCH(int, maxPixels);
        QFETCH(int, count);
        QFETCH(int, pieceLen);
        int len = -1;
        // The image of the pixel limit is 1000 x 1000.
        QCOMPARE(OpenCL::Dispatch::pieceCount(length, quint64(totalBytes), quint64(globalMem), minPieces, marginTop,
                                              marginBottom, maxPixels, 1000000, &len),
                 count);
        QCOMPARE(len, pieceLen);
    }

    void pieceGeometry_data()
    {
        QTest::addColumn<int>("i");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("pieceLen");
        QTest::addColumn<int>("marginTop");
        QTest::addColumn<int>("marginBottom");
        QTest::addColumn<QList<int>>("expected"); // o, own, realoffset, offset, offsettotal
        QTest::newRow("first piece, margin 5") << 0 << 4 << 100 << 25 << 5 << 5 << QList<int>{0, 25, 0, 0, 30};
        QTest::newRow("second piece at row 3, margin 5") << 1 << 4 << 12 << 3 << 5 << 0 << QList<int>{3, 3, 0, 3, 6};
        QTest::newRow("middle piece") << 2 << 4 << 100 << 25 << 5 << 5 << QList<int>{50, 25, 45, 5, 35};
        QTest::newRow("last piece cut at the bottom") << 3 << 4 << 100 << 25 << 5 << 5 << QList<int>{75, 25, 70, 5, 30};
        QTest::newRow("last piece takes the rest") << 3 << 4 << 1000 << 333 << 0 << 0 << QList<int>{999, 1, 999, 0, 1};
        QTest::newRow("no own rows") << 0 << 9 << 5 << 0 << 0 << 0 << QList<int>{0, 0, 0, 0, 0};
    }
    void pieceGeometry()
    {
        QFETCH(int, i);
        QFETCH(int, count);
        QFETCH(int, length);
        QFETCH(int, pieceLen);
        QFETCH(int, marginTop);
        QFETCH(int, marginBottom);
        QFETCH(QList<int>, expected);
        const OpenCL::Dispatch::Piece p = OpenCL::Dispatch::piece(i, count, length, pieceLen, marginTop, marginBottom);
        QCOMPARE((QList<int>{p.o, p.own, p.realoffset, p.offset, p.offsettotal}), expected);
    }

    void workSizes_data()
    {
        QTest::addColumn<int>("workGroup");
        QTest::addColumn<int>("itemSize1");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("expected"); // local 0, local 1, global 0, global 1
        QTest::newRow("256") << 256 << 1024 << 1000 << 37 << QList<int>{16, 16, 1008, 48};
        QTest::newRow("512") << 512 << 1024 << 1000 << 37 << QList<int>{32, 16, 1024, 48};
        QTest::newRow("2048") << 2048 << 1024 << 1000 << 37 << QList<int>{64, 32, 1024, 64};
        QTest::newRow("below 16") << 8 << 1024 << 5 << 3 << QList<int>{8, 1, 8, 3};
        QTest::newRow("device limit in dimension 1") << 256 << 8 << 1000 << 37 << QList<int>{16, 8, 1008, 40};
    }
    void workSizes()
    {
        QFETCH(int, workGroup);
        QFETCH(int, itemSize1);
        QFETCH(int, width);
        QFETCH(int, rows);
        QFETCH(QList<int>, expected);
        gWorld->workGroupSize = size_t(workGroup);
        gWorld->devices[1].sizes[1] = size_t(itemSize1);
        OpenCL::Dispatch dispatch;
        QVERIFY(dispatch.Open("fake.cl", width, rows, 4));
        QVERIFY(dispatch.CreateKernel("k", 1));
        QVERIFY(dispatch.ExecCommandQueue(2, width, rows));
        QCOMPARE(gWorld->lastDims, 2u);
        QCOMPARE((QList<int>{int(gWorld->lastLocal[0]), int(gWorld->lastLocal[1]), int(gWorld->lastGlobal[0]),
                             int(gWorld->lastGlobal[1])}),
                 expected);
        QCOMPARE(dispatch.eventNum(), 1);
        QCOMPARE(dispatch.WaitCommand(), 0);
        QVERIFY(!dispatch.ExecCommandQueue(2, width, 0));
    }

    void dispatchBookkeeping()
    {
        OpenCL::Dispatch dispatch;
        QVERIFY(dispatch.Open("fake.cl", 100, 40, 4));
        QVERIFY(!dispatch.CreateKernel("missing", 1));
        QCOMPARE(dispatch.KernelCount(), 0);
        QCOMPARE(dispatch.AddArgSource(), -1); // no kernel to record it for

        QVector<quint32> src(100 * 40), dst(100 * 40);
        QVERIFY(dispatch.CreateKernel("first", 1));
        dispatch.SetDef(src.constData(), dst.data(), 100, 40);
        QCOMPARE(dispatch.AddArgSource(), 0);
        QCOMPARE(dispatch.AddArgDest(), 1);
        QCOMPARE(dispatch.AddArgPiece(1), 2);
        QCOMPARE(dispatch.ExecCommandParam(2, 100, 40, 0, 1000), 5); // 4000 pixels, at most 1000 each
        QVERIFY(dispatch.CreateKernel("second", 0));
        dispatch.AddArgPiece(0);
        QCOMPARE(dispatch.ExecCommandParam(1, 40, 0, 0, 0), 1);
        QCOMPARE(dispatch.Count(-1), 6);
        QCOMPARE(dispatch.Count(0), 5);
        QCOMPARE(dispatch.SetCurrentKernel(2), -1);

        // AddArgPiece(0) records a value without bytes: every piece of that kernel fails.
        const int callsBefore = gWorld->setArgCalls;
        QVERIFY(!dispatch.ExecCommand(0));
        QCOMPARE(gWorld->setArgCalls, callsBefore);
        QCOMPARE(dispatch.SetCurrentKernel(0), 0);
        QVERIFY(dispatch.ExecCommand(4));
        QVERIFY(!dispatch.ExecCommand(5));

        // A slot without a device buffer reads as done; an extra slot outside 0..7 fails.
        quint32 out = 7;
        QVERIFY(dispatch.ReadExtra(3, &out, sizeof(out)));
        QCOMPARE(out, 7u);
        QVERIFY(!dispatch.ReadExtra(8, &out, sizeof(out)));
        QCOMPARE(dispatch.AllocExtraMemory(8, nullptr, 4, CL_MEM_READ_WRITE), -1);
    }

    void accountingAndTheMemoryCap()
    {
        OpenCL::Dispatch::setDeviceMemoryCapForTesting(1000);
        OpenCL::Dispatch dispatch;
        QVERIFY(dispatch.Open("fake.cl", 10, 10, 4));
        QCOMPARE(dispatch.globalMemSize(), quint64(1000));
        dispatch.SetDefExtra(0, 2500, OpenCL::Dispatch::ExtraAlloc);
        QCOMPARE(dispatch.totalBytes(), quint64(2500));
        QCOMPARE(dispatch.minPieces(), 3);
        dispatch.ResetMemValue();
        QCOMPARE(dispatch.totalBytes(), quint64(0));
        QCOMPARE(dispatch.minPieces(), 0);

        // An owned block copies what is put in; a lent one is used as it is.
        const quint32 values[4] = {1, 2, 3, 4};
        dispatch.SetDefExtra(1, sizeof(values), OpenCL::Dispatch::ExtraAlloc);
        dispatch.PutExtraData(1, values);
        QVERIFY(dispatch.GetExtraBuf(1) != values);
        dispatch.SetDefExtra(2, sizeof(values), 0);
        dispatch.PutExtraData(2, values);
        QCOMPARE(dispatch.GetExtraBuf(2), static_cast<void *>(const_cast<quint32 *>(values)));
        // 2 x 2 transposed.
        dispatch.SetDefExtra(3, sizeof(values), OpenCL::Dispatch::ExtraAlloc);
        dispatch.SetExtraTransform(1, 3, 2, 2, 4);
        quint32 out[4] = {};
        dispatch.GetExtraData(3, out);
        QCOMPARE((QList<quint32>{out[0], out[1], out[2], out[3]}), (QList<quint32>{1, 3, 2, 4}));

        // More pieces than rows: the first piece has no rows and fails.
        OpenCL::Dispatch::setDeviceMemoryCapForTesting(1);
        OpenCL::Dispatch tiny;
        QVERIFY(tiny.Open("fake.cl", 10, 10, 4));
        QVector<quint32> src(100), dst(100);
        QVERIFY(tiny.CreateKernel("k", 1));
        tiny.SetDef(src.constData(), dst.data(), 10, 10);
        tiny.AddArgSource();
        tiny.AddArgDest();
        QVERIFY(tiny.ExecCommandParam(2, 10, 10, 0, 0) > 10);
        QVERIFY(!tiny.ExecCommand(0));
    }

    // Runs itself again with the loader pointed at an empty vendor folder: the loader
    // reads that setting once per process.
    void noPlatformAtAll()
    {
        if (qEnvironmentVariable("LV_OPENCL_NO_PLATFORM") != QLatin1String("1")) {
            QTemporaryDir vendors;
            QProcessEnvironment env;
            env.insert("OCL_ICD_VENDORS", vendors.path());
            env.insert("LV_OPENCL_NO_PLATFORM", "1");
            QVERIFY(LvTest::passesInChild("opencl", "noPlatformAtAll", env));
            return;
        }
        OpenCL::setApi(nullptr);
        for (bool testing : {false, true}) {
            CoSettings::setTesting(testing);
            QVERIFY(OpenCL::displayMap().isEmpty());
            QVERIFY(!OpenCL::existOpenCL());
            QVERIFY(OpenCL::displayInfo().isEmpty());
            OpenCL::Dispatch dispatch;
            QVERIFY(!dispatch.Open("fake.cl", 8, 8, 4));
        }
    }
};

LV_TEST_CLASS(TstOpenCL)
#include "tst_opencl.moc"
