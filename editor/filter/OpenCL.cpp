/*
 * Describes OpenCL platforms and devices as text or variant maps, and creates contexts, command
 * queues and programs. Driver calls go through the function table returned by api(), which setApi
 * can replace for the whole process. The usual order is CreateContext, which also reports the
 * platform, then CreateCommandQueue, which picks the device, then CreateProgram for that context
 * and device. Failures come back as null, false, zero or empty values, and the caller owns each
 * object returned. Testing mode also admits CPU devices, lists extensions and logs failed builds.
 */
#include "OpenCL.h"

#include "CoSettings.h"

#include <QFile>
#include <QList>
#include <atomic>
#include <cstring>

namespace OpenCL {

// ------------------------------------------------------------------ entry points

const Api &loaderApi()
{
    // The entries are positional and must follow the member order of Api. Neighbours such as the
    // retain and release calls share a signature, so swapping them would still compile.
    static const Api table = {
        &::clGetPlatformIDs,     &::clGetPlatformInfo,      &::clGetDeviceIDs,
        &::clGetDeviceInfo,      &::clCreateContextFromType, &::clGetContextInfo,
        &::clRetainContext,      &::clReleaseContext,       &::clCreateCommandQueue,
        &::clRetainCommandQueue, &::clReleaseCommandQueue,  &::clCreateProgramWithSource,
        &::clBuildProgram,       &::clGetProgramBuildInfo,  &::clRetainProgram,
        &::clReleaseProgram,     &::clCreateKernel,         &::clReleaseKernel,
        &::clGetKernelWorkGroupInfo, &::clSetKernelArg,     &::clCreateBuffer,
        &::clReleaseMemObject,   &::clEnqueueWriteBuffer,   &::clEnqueueReadBuffer,
        &::clEnqueueReadBufferRect, &::clEnqueueNDRangeKernel, &::clWaitForEvents,
        &::clReleaseEvent,
    };
    return table;
}

namespace {
// Null means that no replacement is installed and the linked OpenCL functions are used.
std::atomic<const Api *> gApi{nullptr};
} // namespace

const Api &api()
{
    // Pairs with the release store in setApi: a thread that sees the new pointer also sees the
    // contents of the table behind it.
    const Api *table = gApi.load(std::memory_order_acquire);
    return table ? *table : loaderApi();
}

void setApi(const Api *table)
{
    // Runs before the switch, so that calls made through api() during the release still reach the
    // table that was in use until now. Only the pointer is stored afterwards, so the caller's
    // table must outlive its use; null restores the linked functions.
    releaseCache();
    gApi.store(table, std::memory_order_release);
}

// ------------------------------------------------------------------ device parameters

namespace {

// Tells valueText how to decode the raw bytes of a parameter: Type and MemType become names,
// ItemSizes an array of sizes.
enum class Kind { Text, Number, Type, MemType, ItemSizes };

struct Param
{
    // Used by getDeviceInfoList. displayMap searches for the labels of the device type and name,
    // so a change to those two must be made there as well.
    const char *label;
    // Used by getDeviceInfo and by the name check in CreateCommandQueue.
    const char *standardName;
    cl_device_info param;
    Kind kind;
};

// In the order of the device information list; EXTENSIONS, the last, only in
// testing mode.
const Param kParams[] = {
    {"DEVICE TYPE", "CL_DEVICE_TYPE", CL_DEVICE_TYPE, Kind::Type},
    {"DEVICE NAME", "CL_DEVICE_NAME", CL_DEVICE_NAME, Kind::Text},
    {"DEVICE VENDOR", "CL_DEVICE_VENDOR", CL_DEVICE_VENDOR, Kind::Text},
    {"DRIVER VERSION", "CL_DRIVER_VERSION", CL_DRIVER_VERSION, Kind::Text},
    {"DEVICE PROFILE", "CL_DEVICE_PROFILE", CL_DEVICE_PROFILE, Kind::Text},
    {"DEVICE VERSION", "CL_DEVICE_VERSION", CL_DEVICE_VERSION, Kind::Text},
    {"DEVICE VENDOR ID", "CL_DEVICE_VENDOR_ID", CL_DEVICE_VENDOR_ID, Kind::Number},
    {"MAX COMPUTE UNITS", "CL_DEVICE_MAX_COMPUTE_UNITS", CL_DEVICE_MAX_COMPUTE_UNITS, Kind::Number},
    {"MAX WORK ITEM DIMENSIONS", "CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS", CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS,
     Kind::Number},
    {"MAX WORK ITEM SIZES", "CL_DEVICE_MAX_WORK_ITEM_SIZES", CL_DEVICE_MAX_WORK_ITEM_SIZES, Kind::ItemSizes},
    {"MAX WORK GROUP SIZE", "CL_DEVICE_MAX_WORK_GROUP_SIZE", CL_DEVICE_MAX_WORK_GROUP_SIZE, Kind::Number},
    {"MAX CLOCK FREQUENCY", "CL_DEVICE_MAX_CLOCK_FREQUENCY", CL_DEVICE_MAX_CLOCK_FREQUENCY, Kind::Number},
    {"ADDRESS BITS", "CL_DEVICE_ADDRESS_BITS", CL_DEVICE_ADDRESS_BITS, Kind::Number},
    {"MAX MEM ALLOC SIZE", "CL_DEVICE_MAX_MEM_ALLOC_SIZE", CL_DEVICE_MAX_MEM_ALLOC_SIZE, Kind::Number},
    {"IMAGE SUPPORT", "CL_DEVICE_IMAGE_SUPPORT", CL_DEVICE_IMAGE_SUPPORT, Kind::Number},
    {"MAX READ IMAGE ARGS", "CL_DEVICE_MAX_READ_IMAGE_ARGS", CL_DEVICE_MAX_READ_IMAGE_ARGS, Kind::Number},
    {"MAX WRITE IMAGE ARGS", "CL_DEVICE_MAX_WRITE_IMAGE_ARGS", CL_DEVICE_MAX_WRITE_IMAGE_ARGS, Kind::Number},
    {"IMAGE2D MAX WIDTH", "CL_DEVICE_IMAGE2D_MAX_WIDTH", CL_DEVICE_IMAGE2D_MAX_WIDTH, Kind::Number},
    {"IMAGE2D MAX HEIGHT", "CL_DEVICE_IMAGE2D_MAX_HEIGHT", CL_DEVICE_IMAGE2D_MAX_HEIGHT, Kind::Number},
    {"IMAGE3D MAX WIDTH", "CL_DEVICE_IMAGE3D_MAX_WIDTH", CL_DEVICE_IMAGE3D_MAX_WIDTH, Kind::Number},
    {"IMAGE3D MAX HEIGHT", "CL_DEVICE_IMAGE3D_MAX_HEIGHT", CL_DEVICE_IMAGE3D_MAX_HEIGHT, Kind::Number},
    {"IMAGE3D MAX DEPTH", "CL_DEVICE_IMAGE3D_MAX_DEPTH", CL_DEVICE_IMAGE3D_MAX_DEPTH, Kind::Number},
    {"MAX SAMPLERS", "CL_DEVICE_MAX_SAMPLERS", CL_DEVICE_MAX_SAMPLERS, Kind::Number},
    {"MAX PARAMETER SIZE", "CL_DEVICE_MAX_PARAMETER_SIZE", CL_DEVICE_MAX_PARAMETER_SIZE, Kind::Number},
    {"GLOBAL MEM SIZE", "CL_DEVICE_GLOBAL_MEM_SIZE", CL_DEVICE_GLOBAL_MEM_SIZE, Kind::Number},
    {"MAX CONSTANT BUFFER SIZE", "CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE", CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE,
     Kind::Number},
    {"MAX CONSTANT ARGS", "CL_DEVICE_MAX_CONSTANT_ARGS", CL_DEVICE_MAX_CONSTANT_ARGS, Kind::Number},
    {"LOCAL MEM TYPE", "CL_DEVICE_LOCAL_MEM_TYPE", CL_DEVICE_LOCAL_MEM_TYPE, Kind::MemType},
    {"LOCAL MEM SIZE", "CL_DEVICE_LOCAL_MEM_SIZE", CL_DEVICE_LOCAL_MEM_SIZE, Kind::Number},
    {"OPENCL C VERSION", "CL_DEVICE_OPENCL_C_VERSION", CL_DEVICE_OPENCL_C_VERSION, Kind::Text},
    {"EXTENSIONS", "CL_DEVICE_EXTENSIONS", CL_DEVICE_EXTENSIONS, Kind::Text},
};
constexpr int kParamCount = int(sizeof(kParams) / sizeof(kParams[0]));
// Hides the last row, so EXTENSIONS has to stay at the end. kDumpOrder below refers to rows by
// index and must be adjusted whenever a row is inserted or moved.
constexpr int kListedWithoutTesting = kParamCount - 1;

// getDeviceInfo's order: the numbers first, then the texts.
const int kDumpOrder[] = {0,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                          21, 22, 23, 24, 25, 26, 27, 28, 1,  2,  3,  4,  5,  29, 30};

// The raw value of a device parameter: its size first, then the value.
bool readDeviceParam(cl_device_id device, cl_device_info param, QByteArray &value)
{
    // The first call asks only for the size, as texts and arrays vary in length by device.
    size_t size = 0;
    if (api().GetDeviceInfo(device, param, 0, nullptr, &size) != CL_SUCCESS || size == 0)
        return false;
    value.resize(int(size));
    return api().GetDeviceInfo(device, param, size, value.data(), nullptr) == CL_SUCCESS;
}

bool toNumber(const QByteArray &value, quint64 &number)
{
    // Drivers return 4 or 8 bytes depending on the parameter. The bytes are copied to the start of
    // a zeroed 64-bit number, which relies on little-endian order: 08 00 00 00 reads as 8.
    if (value.isEmpty() || value.size() > int(sizeof(quint64)))
        return false;
    number = 0;
    std::memcpy(&number, value.constData(), size_t(value.size()));
    return true;
}

QByteArray toText(const QByteArray &value)
{
    // OpenCL counts the terminating null in the size of a string, so the text is cut at the first
    // null.
    const int end = value.indexOf('\0');
    return end < 0 ? value : value.left(end);
}

QByteArray bitNames(quint64 bits, const QList<QPair<quint64, const char *>> &names)
{
    QByteArray text;
    for (const auto &name : names) {
        // Bits without a name in the list are dropped, and the result is empty when none matches.
        // CPU and DEFAULT together give "CPU | DEFAULT".
        if (!(bits & name.first))
            continue;
        if (!text.isEmpty())
            text += " | ";
        text += name.second;
    }
    return text;
}

// The value text of one parameter; false when it cannot be read.
bool valueText(cl_device_id device, const Param &p, QByteArray &text)
{
    QByteArray value;
    if (!readDeviceParam(device, p.param, value))
        return false;
    quint64 number = 0;
    switch (p.kind) {
    case Kind::Text:
        text = toText(value);
        return true;
    case Kind::Number:
        if (!toNumber(value, number))
            return false;
        text = QByteArray::number(number);
        return true;
    case Kind::Type:
        if (!toNumber(value, number))
            return false;
        text = bitNames(number, {{CL_DEVICE_TYPE_CPU, "CPU"},
                                 {CL_DEVICE_TYPE_GPU, "GPU"},
                                 {CL_DEVICE_TYPE_ACCELERATOR, "ACCELERATOR"},
                                 {CL_DEVICE_TYPE_DEFAULT, "DEFAULT"}});
        // A type with no known bit counts as unreadable, so entry leaves it out.
        return !text.isEmpty();
    case Kind::MemType:
        if (!toNumber(value, number))
            return false;
        // CL_LOCAL and CL_GLOBAL are 1 and 2, so the bit test also works for this plain
        // enumeration. A device without local memory reports 0 and yields no text.
        text = bitNames(number, {{CL_LOCAL, "CL_LOCAL"}, {CL_GLOBAL, "CL_GLOBAL"}});
        return !text.isEmpty();
    case Kind::ItemSizes: {
        QByteArray dimsValue;
        quint64 dims = 0;
        // The sizes come as a bare array, so the number of dimensions needs a query of its own.
        if (!readDeviceParam(device, CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS, dimsValue) || !toNumber(dimsValue, dims))
            return false;
        const quint64 available = quint64(value.size()) / sizeof(size_t);
        text.clear();
        // Stops at the smaller of the two counts, so a reply shorter than the announced dimensions
        // is not read past its end.
        for (quint64 i = 0; i < dims && i < available; ++i) {
            size_t size = 0;
            // Copied rather than cast, since the byte array need not be aligned for size_t.
            std::memcpy(&size, value.constData() + i * sizeof(size_t), sizeof(size_t));
            text += QByteArray::number(quint64(size)) + ' ';
        }
        return true;
    }
    }
    return false;
}

QByteArray entry(cl_device_id device, const Param &p, const char *label)
{
    QByteArray text;
    if (!valueText(device, p, text))
        return QByteArray();
    // The tab between label and value is a contract: displayMap and CreateCommandQueue split the
    // line there.
    return QByteArray(label) + ":\t" + text + '\n';
}

QList<cl_platform_id> platformList()
{
    cl_uint count = 0;
    if (api().GetPlatformIDs(0, nullptr, &count) != CL_SUCCESS || count == 0)
        return {};
    QVector<cl_platform_id> ids(static_cast<int>(count));
    if (api().GetPlatformIDs(count, ids.data(), nullptr) != CL_SUCCESS)
        return {};
    return QList<cl_platform_id>(ids.begin(), ids.end());
}

// Every device of the platform (all types); false when they cannot be listed.
bool deviceList(cl_platform_id platform, QVector<cl_device_id> &devices)
{
    cl_uint count = 0;
    // All device types are listed, so positions in this list also count CPUs and accelerators. The
    // deviceIndex of CreateCommandQueue is such a position.
    if (api().GetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, 0, nullptr, &count) != CL_SUCCESS || count == 0)
        return false;
    devices.resize(int(count));
    return api().GetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, count, devices.data(), nullptr) == CL_SUCCESS;
}

// "GPU", and in testing mode also "CPU": the device types the GPU path may use.
bool isAdmittedType(const QString &typeText)
{
    // An exact comparison with the text that bitNames builds for the device type.
    return typeText == QLatin1String("GPU") || (CoSettings::isTesting() && typeText == QLatin1String("CPU"));
}

} // namespace

QByteArray getPlatformInfo(cl_platform_id platform, cl_platform_info param, const QByteArray &label)
{
    size_t size = 0;
    if (api().GetPlatformInfo(platform, param, 0, nullptr, &size) != CL_SUCCESS || size == 0)
        return QByteArray();
    QByteArray value(int(size), '\0');
    if (api().GetPlatformInfo(platform, param, size, value.data(), nullptr) != CL_SUCCESS)
        return QByteArray();
    const QByteArray text = toText(value);
    // Without a label the bare value is returned, which is the form displayMap stores.
    return label.isEmpty() ? text : label + " : " + text;
}

QVariantList getDeviceInfoList(cl_device_id device)
{
    QVariantList list;
    const int count = CoSettings::isTesting() ? kParamCount : kListedWithoutTesting;
    // An unreadable parameter still adds an empty string, so each parameter keeps its place in the
    // list.
    for (int i = 0; i < count; ++i)
        list.append(QString::fromUtf8(entry(device, kParams[i], kParams[i].label)));
    return list;
}

QByteArray getDeviceInfo(cl_device_id device)
{
    QByteArray text;
    // Does not depend on testing mode: the extensions are part of this dump in either case.
    for (int i : kDumpOrder)
        text += entry(device, kParams[i], kParams[i].standardName);
    return text;
}

QByteArray displayInfo()
{
    QByteArray text;
    for (cl_platform_id platform : platformList()) {
        text += getPlatformInfo(platform, CL_PLATFORM_PROFILE, "CL_PLATFORM_PROFILE") + "\n";
        text += getPlatformInfo(platform, CL_PLATFORM_VERSION, "CL_PLATFORM_VERSION") + "\n";
        text += getPlatformInfo(platform, CL_PLATFORM_VENDOR, "CL_PLATFORM_VENDOR") + "\n";
        QVector<cl_device_id> devices;
        // The dump ends at the first platform whose devices cannot be listed and returns the text
        // gathered up to there.
        if (!deviceList(platform, devices))
            return text;
        for (cl_device_id device : qAsConst(devices))
            text += "\n\n" + getDeviceInfo(device);
    }
    return text;
}

QVariantMap displayMap()
{
    QVariantMap map;
    cl_uint count = 0;
    if (api().GetPlatformIDs(0, nullptr, &count) != CL_SUCCESS || count == 0)
        return map;
    // Counts every platform reported, including those skipped below for having no devices. If the
    // next call fails, this is the only key in the map.
    map.insert(QStringLiteral("num"), uint(count));
    QVector<cl_platform_id> platforms(static_cast<int>(count));
    if (api().GetPlatformIDs(count, platforms.data(), nullptr) != CL_SUCCESS)
        return map;

    QVariantList platformMaps;
    // Numbers the listed devices across all platforms, while devno encodes platform and device.
    // With two devices on platform 0, the first device of platform 1 has position 2 and devno 100.
    int position = 0;
    int firstGpu = -1;
    for (int i = 0; i < platforms.size(); ++i) {
        const cl_platform_id platform = platforms.at(i);
        const auto text = [platform](cl_platform_info param) {
            return QString::fromUtf8(getPlatformInfo(platform, param, {}));
        };
        QVariantMap platformMap;
        platformMap.insert(QStringLiteral("profile"), text(CL_PLATFORM_PROFILE));
        platformMap.insert(QStringLiteral("version"), text(CL_PLATFORM_VERSION));
        platformMap.insert(QStringLiteral("vendor"), text(CL_PLATFORM_VENDOR));
        cl_uint deviceCount = 0;
        // A platform without devices adds no entry and does not advance position, but it still
        // uses up an index, so devno keeps referring to the driver's own platform order.
        if (api().GetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, 0, nullptr, &deviceCount) != CL_SUCCESS
            || deviceCount == 0)
            continue;
        QVector<cl_device_id> devices(static_cast<int>(deviceCount));
        // The devices were counted but cannot be fetched: everything gathered so far is dropped
        // and only the platform count is returned.
        if (api().GetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, deviceCount, devices.data(), nullptr) != CL_SUCCESS) {
            QVariantMap numOnly;
            numOnly.insert(QStringLiteral("num"), uint(count));
            return numOnly;
        }
        QVariantList deviceMaps;
        for (int j = 0; j < devices.size(); ++j, ++position) {
            QVariantMap deviceMap;
            const QVariantList info = getDeviceInfoList(devices.at(j));
            deviceMap.insert(QStringLiteral("info"), info);
            // Platform 1, device 2 gives 102; the number is unique as long as a platform has fewer
            // than 100 devices.
            deviceMap.insert(QStringLiteral("devno"), uint(i * 100 + j));
            for (const QVariant &v : info) {
                // Trimming removes the line end added by entry. Unreadable parameters are empty
                // strings, yield a single part and are skipped.
                const QStringList parts = v.toString().trimmed().split(QLatin1Char('\t'));
                if (parts.size() < 2)
                    continue;
                if (parts.at(0) == QLatin1String("DEVICE TYPE:") && isAdmittedType(parts.at(1).trimmed())) {
                    deviceMap.insert(QStringLiteral("isgpu"), true);
                    // Only the first admitted device is kept, so later ones do not change
                    // usedevnum.
                    if (firstGpu < 0)
                        firstGpu = position;
                } else if (parts.at(0) == QLatin1String("DEVICE NAME:")) {
                    deviceMap.insert(QStringLiteral("devname"), parts.at(1));
                }
            }
            deviceMaps.append(deviceMap);
        }
        platformMap.insert(QStringLiteral("device"), deviceMaps);
        platformMaps.append(platformMap);
    }
    // Falls back to 0 when no device is admitted, so 0 alone does not show that a usable device
    // exists; the isgpu key does.
    map.insert(QStringLiteral("usedevnum"), firstGpu < 0 ? 0 : firstGpu);
    map.insert(QStringLiteral("platform"), platformMaps);
    return map;
}

QByteArray reportOCLError(int code)
{
    // The cases follow the standard OpenCL error numbers. Codes in the gap from -13 to -29, below
    // -62, and 0 or above give "Unknown".
    switch (code) {
    case -1: return "Device not found.";
    case -2: return "Device not available";
    case -3: return "Compiler not available";
    case -4: return "Memory object allocation failure";
    case -5: return "Out of resources";
    case -6: return "Out of host memory";
    case -7: return "Profiling information not available";
    case -8: return "Memory copy overlap";
    case -9: return "Image format mismatch";
    case -10: return "Image format not supported";
    case -11: return "Program build failure";
    case -12: return "Map failure";
    case -30: return "Invalid value";
    case -31: return "Invalid device type";
    case -32: return "Invalid platform";
    case -33: return "Invalid device";
    case -34: return "Invalid context";
    case -35: return "Invalid queue properties";
    case -36: return "Invalid command queue";
    case -37: return "Invalid host pointer";
    case -38: return "Invalid memory object";
    case -39: return "Invalid image format descriptor";
    case -40: return "Invalid image size";
    case -41: return "Invalid sampler";
    case -42: return "Invalid binary";
    case -43: return "Invalid build options";
    case -44: return "Invalid program";
    case -45: return "Invalid program executable";
    case -46: return "Invalid kernel name";
    case -47: return "Invalid kernel definition";
    case -48: return "Invalid kernel";
    case -49: return "Invalid argument index";
    case -50: return "Invalid argument value";
    case -51: return "Invalid argument size";
    case -52: return "Invalid kernel arguments";
    case -53: return "Invalid work dimension";
    case -54: return "Invalid work group size";
    case -55: return "Invalid work item size";
    case -56: return "Invalid global offset";
    case -57: return "Invalid event wait list";
    case -58: return "Invalid event";
    case -59: return "Invalid operation";
    case -60: return "Invalid OpenGL object";
    case -61: return "Invalid buffer size";
    case -62: return "Invalid mip-map level";
    default: return "Unknown";
    }
}

// ------------------------------------------------------------------ context, queue, program

cl_context CreateContext(int platformIndex, cl_platform_id *platformOut)
{
    const QList<cl_platform_id> platforms = platformList();
    // An index past the end fails here; a negative one means that the platforms are tried in turn.
    if (platforms.isEmpty() || platformIndex >= platforms.size())
        return nullptr;
    // The types are tried per platform, GPU first. In testing mode a CPU on the first platform
    // therefore wins over a GPU on the second.
    QList<cl_device_type> types{CL_DEVICE_TYPE_GPU};
    if (CoSettings::isTesting())
        types.append(CL_DEVICE_TYPE_CPU);
    const int first = platformIndex < 0 ? 0 : platformIndex;
    const int last = platformIndex < 0 ? platforms.size() - 1 : platformIndex;
    for (int i = first; i <= last; ++i) {
        // A list of name and value pairs that ends with 0, as OpenCL requires.
        const cl_context_properties properties[] = {CL_CONTEXT_PLATFORM,
                                                    reinterpret_cast<cl_context_properties>(platforms.at(i)), 0};
        for (cl_device_type type : qAsConst(types)) {
            cl_int error = CL_SUCCESS;
            cl_context context = api().CreateContextFromType(properties, type, nullptr, nullptr, &error);
            if (context && error == CL_SUCCESS) {
                // Written only on success. The caller needs this platform when it asks
                // CreateCommandQueue for a device by index.
                if (platformOut)
                    *platformOut = platforms.at(i);
                return context;
            }
            // A context returned together with an error is released before the next attempt, so it
            // does not leak.
            if (context)
                api().ReleaseContext(context);
        }
    }
    return nullptr;
}

void ReleaseContext(cl_context context)
{
    if (context)
        api().ReleaseContext(context);
}

bool existOpenCL()
{
    // Creates a real context and drops it again, so a true result means that a driver accepted a
    // device, not merely that a platform is listed.
    cl_context context = CreateContext(-1, nullptr);
    if (!context)
        return false;
    ReleaseContext(context);
    return true;
}

cl_command_queue CreateCommandQueue(cl_context context, cl_platform_id platform, cl_device_id *deviceOut,
                                    int deviceIndex, const QString &name)
{
    if (!context)
        return nullptr;
    size_t bytes = 0;
    // Requiring room for at least one device keeps the vector below from being empty when its
    // first element is taken.
    if (api().GetContextInfo(context, CL_CONTEXT_DEVICES, 0, nullptr, &bytes) != CL_SUCCESS
        || bytes < sizeof(cl_device_id))
        return nullptr;
    cl_device_id device = nullptr;
    // A negative index takes the context's first device and ignores both platform and name.
    if (deviceIndex < 0) {
        QVector<cl_device_id> devices(int(bytes / sizeof(cl_device_id)));
        if (api().GetContextInfo(context, CL_CONTEXT_DEVICES, size_t(devices.size()) * sizeof(cl_device_id),
                                 devices.data(), nullptr)
            != CL_SUCCESS)
            return nullptr;
        device = devices.first();
    } else {
        QVector<cl_device_id> devices;
        // The index counts all devices of the platform, while the context was created for one
        // device type. A device outside the context is refused by the queue creation below, which
        // then returns null.
        if (!deviceList(platform, devices) || deviceIndex >= devices.size())
            return nullptr;
        const Param nameParam = {"", "CL_DEVICE_NAME", CL_DEVICE_NAME, Kind::Text};
        const QString nameEntry = QString::fromUtf8(entry(devices.at(deviceIndex), nameParam, nameParam.standardName));
        const QStringList parts = nameEntry.split(QLatin1Char('\t'));
        // The index counts only if the device there carries the expected name, so a remembered
        // index that now points to another device gives null. The device's name is trimmed first,
        // so name must have no outer spaces.
        if (parts.size() < 2 || parts.at(1).trimmed() != name)
            return nullptr;
        device = devices.at(deviceIndex);
    }
    cl_int error = CL_SUCCESS;
    // Properties of 0 give an in-order queue without profiling.
    cl_command_queue queue = api().CreateCommandQueue(context, device, 0, &error);
    if (!queue || error != CL_SUCCESS) {
        if (queue)
            api().ReleaseCommandQueue(queue);
        return nullptr;
    }
    // Set only once the queue exists; the program has to be built for this same device.
    if (deviceOut)
        *deviceOut = device;
    return queue;
}

bool readProgramFile(const QString &path, QByteArray &text)
{
    QFile file(path);
    // Refuses a file whose reported size exceeds the limit before any of it is read.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > kMaxProgramFileSize)
        return false;
    // Reads one byte beyond the limit, so that a file which grew after the size check, or reports
    // a smaller size than it has, is still caught below. The text may be filled even when the
    // result is false.
    text = file.read(kMaxProgramFileSize + 1);
    return text.size() <= kMaxProgramFileSize && file.error() == QFileDevice::NoError;
}

cl_program CreateProgramFromFile(cl_context context, cl_device_id device, const QString &path)
{
    QByteArray text;
    if (!readProgramFile(path, text))
        return nullptr;
    // The source is passed as a null-terminated string, so a null byte inside the file would end
    // it early.
    return CreateProgram(context, device, text.constData());
}

cl_program CreateProgram(cl_context context, cl_device_id device, const char *source, cl_int *buildError)
{
    cl_int ignored = CL_SUCCESS;
    // Pointing to a local lets the rest write the code without testing for null. A null result
    // with CL_SUCCESS in buildError means that the build was never reached.
    if (!buildError)
        buildError = &ignored;
    *buildError = CL_SUCCESS;
    if (!context || !device || !source)
        return nullptr;
    cl_int error = CL_SUCCESS;
    // The null lengths argument makes OpenCL read the source up to its terminating null.
    cl_program program = api().CreateProgramWithSource(context, 1, &source, nullptr, &error);
    if (!program || error != CL_SUCCESS) {
        if (program)
            api().ReleaseProgram(program);
        return nullptr;
    }
    *buildError = api().BuildProgram(program, 1, &device, nullptr, nullptr, nullptr);
    if (*buildError == CL_SUCCESS)
        return program;
    // The log belongs to the program, so it has to be fetched before the release at the end.
    if (CoSettings::isTesting()) {
        size_t size = 0;
        QByteArray log;
        if (api().GetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size) == CL_SUCCESS
            && size > 0) {
            // Capped at 1 << 20 bytes, which also keeps the conversion to int in range.
            log.resize(int(qMin<size_t>(size, 1 << 20)));
            if (api().GetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, size_t(log.size()), log.data(),
                                          nullptr)
                != CL_SUCCESS)
                log.clear();
        }
        // Both values go into one arg call, so a percent sign followed by a digit in the reason or
        // the log is not taken for a placeholder.
        CoSettings::addLog(QStringLiteral("OpenCL"),
                           QStringLiteral("program does not build (%1): %2")
                               .arg(QString::fromLatin1(reportOCLError(*buildError)),
                                    QString::fromUtf8(toText(log)).trimmed()));
    }
    api().ReleaseProgram(program);
    return nullptr;
}

bool checkImageSupport(cl_device_id device)
{
    cl_bool support = CL_FALSE;
    // A failed query counts as no image support.
    return api().GetDeviceInfo(device, CL_DEVICE_IMAGE_SUPPORT, sizeof(support), &support, nullptr) == CL_SUCCESS
           && support == CL_TRUE;
}

int RoundUp(int group, int size)
{
    // A group of zero or less leaves the size unchanged and avoids a division by zero.
    if (group <= 0)
        return size;
    const int rest = size % group;
    // Rounds up to a multiple of the group: size 100 with group 64 leaves 36 and gives 64 + 100 -
    // 36 = 128, while 128 stays 128.
    return rest == 0 ? size : group + size - rest;
}

quint64 deviceMemory(cl_device_id device)
{
    cl_ulong value = 0;
    // 0 stands for a failed query, so callers must not take it as a measured size.
    return api().GetDeviceInfo(device, CL_DEVICE_GLOBAL_MEM_SIZE, sizeof(value), &value, nullptr) == CL_SUCCESS
               ? value
               : 0;
}

quint64 deviceMaxAllocSize(cl_device_id device)
{
    cl_ulong value = 0;
    // The limit for a single buffer, which may be well below deviceMemory, so a buffer has to fit
    // both. 0 again means that the query failed.
    return api().GetDeviceInfo(device, CL_DEVICE_MAX_MEM_ALLOC_SIZE, sizeof(value), &value, nullptr) == CL_SUCCESS
               ? value
               : 0;
}

} // namespace OpenCL
