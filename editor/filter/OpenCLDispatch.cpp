/*
 * Runs OpenCL kernels over host images in pieces that fit the device's memory, and copies the
 * results back to host arrays. A run starts with Open, which takes context, queue and program from
 * a process-wide cache guarded by one mutex and holds its own references to them. Host memory is
 * then declared, kernels are created and their arguments recorded in parameter order; the declared
 * sizes add up to a memory estimate. ExecCommandParam turns that estimate into a piece count for
 * the current kernel, and ExecCommand binds, runs, waits for and reads back one piece. Failures
 * come back as false, -1 or 0, and Close or the destructor gives the references back.
 */
#include "OpenCLDispatch.h"

#include "CoConfig.h"
#include "CoResource.h"
#include "CoSettings.h"
#include "OpenCL.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QPair>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace OpenCL {

namespace {

// Upper limit in bytes put on both memory sizes of a device; 0 means no limit. Open reads it once,
// so a change reaches a dispatch at its next Open.
std::atomic<quint64> gMemoryCap{0};
// Counts pieces of all dispatches whose results have been read back, so a piece that failed on the
// way is not in it.
std::atomic<quint64> gCompletedPieces{0};

// ------------------------------------------------------------------ kept between kernel calls

// The context and queue of one device, with what Open asks of the device.
struct DeviceEntry
{
    cl_context context = nullptr;
    cl_command_queue queue = nullptr;
    cl_device_id device = nullptr;
    cl_platform_id platform = nullptr;
    quint64 globalMemSize = 0;
    quint64 maxAllocSize = 0;
    // Largest local size in the second dimension, 0 when unknown; ExecCommandQueue then does no
    // clamping.
    size_t itemSize1 = 0;
};

// Never destroyed: releasing OpenCL objects after the loader has gone would crash,
// so the objects are released by releaseCache at quit and the process exit leaves
// the rest.
struct Cache
{
    QMutex mutex;
    // "testing|platform|device|name" of a selection to its device entry.
    QHash<QString, int> selections;
    // Grows at the end and is emptied together with selections, so the positions stored there stay
    // valid.
    QList<DeviceEntry> devices;
    // A null program: the text does not build for that device.
    QHash<QPair<cl_context, QByteArray>, cl_program> programs;
    // Keeps the quit routine from being registered once per device.
    bool postRoutineAdded = false;
};

Cache &cache()
{
    static Cache *instance = new Cache;
    return *instance;
}

// Without an application object nothing is registered and the flag stays false, so the next new
// device tries again. The caller holds the cache mutex.
void addPostRoutine(Cache &c)
{
    if (c.postRoutineAdded || !QCoreApplication::instance())
        return;
    c.postRoutineAdded = true;
    qAddPostRoutine(&releaseCache);
}

size_t deviceItemSize1(cl_device_id device)
{
    cl_uint dims = 0;
    if (api().GetDeviceInfo(device, CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS, sizeof(dims), &dims, nullptr) != CL_SUCCESS
        || dims < 2)
        return 0;
    // The bound keeps a strange dimension count from asking for a huge array.
    QVector<size_t> sizes(int(qMin<cl_uint>(dims, 64)));
    size_t bytes = 0;
    // The answer must cover at least two entries, as the second one is returned.
    if (api().GetDeviceInfo(device, CL_DEVICE_MAX_WORK_ITEM_SIZES, size_t(sizes.size()) * sizeof(size_t),
                            sizes.data(), &bytes)
            != CL_SUCCESS
        || bytes < 2 * sizeof(size_t))
        return 0;
    return sizes.at(1);
}

// The device entry of a selection (the same order of steps as without the cache:
// context, then the queue on the chosen device); false when there is none.
bool cachedDevice(int platformIndex, int deviceIndex, const QString &name, bool testing, DeviceEntry &out)
{
    // The lock is held across the creation of context and queue, so two threads asking for the
    // same device do not both build an entry. The handles copied to out carry no extra reference;
    // Open retains them for itself.
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    // Testing mode is part of the key because it changes which devices are admitted. The name
    // counts only with a device number: platform 2, device 3 gives "0|2|3|name", the automatic
    // choice "0|-1|-1|". The name is filled in last, so a percent sign in it cannot be taken for a
    // placeholder.
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(int(testing))
                            .arg(platformIndex)
                            .arg(deviceIndex)
                            .arg(deviceIndex >= 0 ? name : QString());
    const auto found = c.selections.constFind(key);
    if (found != c.selections.constEnd()) {
        out = c.devices.at(*found);
        return true;
    }
    cl_platform_id platform = nullptr;
    cl_context context = CreateContext(platformIndex, &platform);
    // A failure is not remembered, so the next Open tries the selection again.
    if (!context)
        return false;
    cl_device_id device = nullptr;
    cl_command_queue queue = CreateCommandQueue(context, platform, &device, deviceIndex, name);
    if (!queue) {
        ReleaseContext(context);
        return false;
    }
    // Two selections can lead to the same device, for example the automatic choice and an explicit
    // number. They share one entry, which also lets them share programs, since those are keyed by
    // context. The new context and queue are dropped in favour of the older ones.
    for (int i = 0; i < c.devices.size(); ++i) {
        if (c.devices.at(i).device == device) {
            api().ReleaseCommandQueue(queue);
            ReleaseContext(context);
            c.selections.insert(key, i);
            out = c.devices.at(i);
            return true;
        }
    }
    DeviceEntry entry;
    entry.context = context;
    entry.queue = queue;
    entry.device = device;
    entry.platform = platform;
    entry.globalMemSize = deviceMemory(device);
    entry.maxAllocSize = deviceMaxAllocSize(device);
    entry.itemSize1 = deviceItemSize1(device);
    c.devices.append(entry);
    c.selections.insert(key, c.devices.size() - 1);
    addPostRoutine(c);
    out = entry;
    return true;
}

// The program built from text for the device, retained for the caller; null when
// it does not build. A text that failed to compile is not compiled again.
cl_program cachedProgram(cl_context context, cl_device_id device, const QByteArray &text)
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    // The context stands for the device here, as the cache keeps one context per device. The key
    // holds the whole program text, so an edited file gives a new program.
    const QPair<cl_context, QByteArray> key(context, text);
    cl_program program = nullptr;
    const auto found = c.programs.constFind(key);
    if (found != c.programs.constEnd()) {
        program = *found;
    } else {
        cl_int buildError = CL_SUCCESS;
        program = CreateProgram(context, device, text.constData(), &buildError);
        // Only a real build failure is stored as null. Other errors, such as a lack of resources,
        // may pass, so the next call compiles again.
        if (program || buildError == CL_BUILD_PROGRAM_FAILURE)
            c.programs.insert(key, program);
    }
    // The cache keeps the first reference and the caller gets a second one, which Dispatch::Close
    // releases.
    if (program)
        api().RetainProgram(program);
    return program;
}

} // namespace

// Emptying the tables along with the release means that a later Open creates fresh objects instead
// of finding dead handles. Null programs, the remembered build failures, have nothing to release.
void releaseCache()
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    for (cl_program program : qAsConst(c.programs)) {
        if (program)
            api().ReleaseProgram(program);
    }
    for (const DeviceEntry &entry : qAsConst(c.devices)) {
        api().ReleaseCommandQueue(entry.queue);
        api().ReleaseContext(entry.context);
    }
    c.programs.clear();
    c.devices.clear();
    c.selections.clear();
}

// ------------------------------------------------------------------ setup and kernels

Dispatch::Dispatch() = default;

Dispatch::~Dispatch()
{
    Close();
}

// Must come before the SetDef calls: they use the pixel size and allocation limit set here, and
// the Close at the start frees slots allocated with ExtraAlloc. When it fails after the device was
// found, context and queue stay retained until the next Close, Open or the destructor.
bool Dispatch::Open(const QString &file, int width, int height, quint64 pixelSize)
{
    Close();
    const QString name = CoConfig::stringValue(QStringLiteral("System/GpuSelection.Name"), QString());
    const int number = CoConfig::intValue(QStringLiteral("System/GpuSelection.Index"), -1);
    int platformIndex = -1;
    int deviceIndex = -1;
    // The stored number is split into platform and device, so 203 means platform 2, device 3.
    // Without a number or a name both stay -1 and the device is chosen automatically.
    if (number >= 0 && !name.isEmpty()) {
        platformIndex = number / 100;
        deviceIndex = number % 100;
    }
    mWidth = width;
    mHeight = height;
    mPixelSize = pixelSize;
    const QString path = CoResource::path(QStringLiteral(":/res/shader/") + file);

    DeviceEntry entry;
    if (!cachedDevice(platformIndex, deviceIndex, name, CoSettings::isTesting(), entry))
        return false;
    // Own references keep the objects alive for this dispatch even when releaseCache drops those
    // of the cache.
    api().RetainContext(entry.context);
    mContext = entry.context;
    api().RetainCommandQueue(entry.queue);
    mQueue = entry.queue;
    mDevice = entry.device;
    mPlatform = entry.platform;
    mDeviceItemSize1 = entry.itemSize1;

    QByteArray text;
    if (!readProgramFile(path, text))
        return false;
    mProgram = cachedProgram(mContext, mDevice, text);
    if (!mProgram)
        return false;

    // A size of 0 means unknown and stays 0 under a cap, as the smaller value wins. pieceCount and
    // _account then leave that limit out.
    const quint64 cap = gMemoryCap.load();
    mGlobalMemSize = cap ? qMin(entry.globalMemSize, cap) : entry.globalMemSize;
    mMaxAllocSize = cap ? qMin(entry.maxAllocSize, cap) : entry.maxAllocSize;
    return true;
}

// The new kernel becomes the current one, so the margin and AddArg calls that follow apply to it;
// after a failure the current kernel is unchanged. The type says what _readBack fetches: 0 the
// extra slots marked for reading, 1 the destination buffer, 2 the source buffer, for a kernel that
// works in place.
bool Dispatch::CreateKernel(const char *name, int type)
{
    if (!mProgram)
        return false;
    cl_int error = CL_SUCCESS;
    cl_kernel kernel = api().CreateKernel(mProgram, name, &error);
    if (!kernel || error != CL_SUCCESS) {
        if (kernel)
            api().ReleaseKernel(kernel);
        return false;
    }
    KernelEntry entry;
    entry.kernel = kernel;
    entry.type = type;
    mKernels.append(entry);
    mCurrent = mKernels.size() - 1;
    return true;
}

// An index out of range returns -1 and leaves the current kernel as it was.
int Dispatch::SetCurrentKernel(int k)
{
    if (k < 0 || k >= mKernels.size())
        return -1;
    mCurrent = k;
    return k;
}

// A negative k asks for the sum over all kernels, an unknown k gives 0.
int Dispatch::Count(int k) const
{
    if (k >= 0)
        return k < mKernels.size() ? mKernels.at(k).count : 0;
    int sum = 0;
    for (const KernelEntry &entry : mKernels)
        sum += entry.count;
    return sum;
}

// Margins are the extra rows a kernel needs above and below its own rows. Set them before
// ExecCommandParam: the piece count is worked out from them there, while ExecCommand uses them
// again to place each piece.
void Dispatch::SetDefMargin(int top, int bottom)
{
    if (mCurrent < 0)
        return;
    mKernels[mCurrent].marginTop = qMax(0, top);
    mKernels[mCurrent].marginBottom = qMax(0, bottom);
}

void Dispatch::FreeKernels()
{
    for (const KernelEntry &entry : qAsConst(mKernels))
        api().ReleaseKernel(entry.kernel);
    mKernels.clear();
    mCurrent = -1;
}

// Can be called repeatedly, since handles are reset after their release. The events come first, so
// that no kernel is still running on the buffers freed next. Host memory handed in by the caller
// is not freed, and the minimum piece count stays until ResetMemValue.
void Dispatch::Close()
{
    while (!mEvents.isEmpty())
        WaitCommand();
    FreeMemories();
    if (mQueue)
        api().ReleaseCommandQueue(mQueue);
    mQueue = nullptr;
    FreeKernels();
    if (mProgram)
        api().ReleaseProgram(mProgram);
    mProgram = nullptr;
    if (mContext)
        api().ReleaseContext(mContext);
    mContext = nullptr;
    mDevice = nullptr;
    mPlatform = nullptr;
    for (ExtraDef &def : mExtraDefs) {
        if (def.alloc) {
            std::free(def.data);
            def.data = nullptr;
            def.alloc = false;
        }
    }
    mTotalBytes = 0;
}

// ------------------------------------------------------------------ host memory

void Dispatch::_account(quint64 bytes)
{
    mTotalBytes += bytes;
    // One buffer may not exceed the device's allocation limit, so the largest declaration sets a
    // minimum number of pieces. With a limit of 1 GiB, 3 GiB gives 4 pieces, and exactly 1 GiB
    // already gives 2.
    if (mMaxAllocSize)
        mMinPieces = qMax(mMinPieces, int(qMin<quint64>(bytes / mMaxAllocSize, INT_MAX - 1)) + 1);
}

// Keeps the pointer without copying, so the memory must stay valid until the last piece has run.
// Repeated declarations add up in the estimate; ResetMemValue starts it anew.
void Dispatch::SetDefSource(const void *data, int width, int height)
{
    mSourceData = data;
    mSourceWidth = width;
    mSourceHeight = height;
    _account(quint64(qMax(0, width)) * quint64(qMax(0, height)) * mPixelSize);
}

// With upload the old destination content is sent to the device before each piece, for kernels
// that write only part of it. Without it the buffer starts with undefined content.
void Dispatch::SetDefDest(void *data, int width, int height, bool upload)
{
    mDestData = data;
    mDestWidth = width;
    mDestHeight = height;
    mDestUpload = upload;
    _account(quint64(qMax(0, width)) * quint64(qMax(0, height)) * mPixelSize);
}

void Dispatch::SetDef(const void *source, void *dest, int width, int height)
{
    SetDefSource(source, width, height);
    SetDefDest(dest, width, height, false);
}

// For kernels that write their result transposed: _readBack then places a piece as a band of
// columns instead of rows.
void Dispatch::SetDefDestRotate(bool rotate)
{
    mDestRotate = rotate;
}

// Defining a slot again frees the memory it owned. ExtraLocal makes it device-local memory without
// a host side, so the other flags are ignored. ExtraAlloc gives zero-filled memory owned by this
// object; its pointer is null for size 0 or when the allocation fails.
void Dispatch::SetDefExtra(int slot, quint64 size, int flags)
{
    if (!_validSlot(slot))
        return;
    ExtraDef &def = mExtraDefs[slot];
    if (def.alloc)
        std::free(def.data);
    def = ExtraDef();
    def.size = size;
    if (flags & ExtraLocal) {
        def.local = true;
    } else {
        if (flags & ExtraAlloc) {
            def.alloc = true;
            def.data = size > 0 && size <= SIZE_MAX ? std::calloc(size_t(size), 1) : nullptr;
        }
        def.useMargin = flags & ExtraUseMargin;
        def.readonly = flags & ExtraReadOnly;
    }
    _account(size);
}

// An owned slot copies as many bytes as its size says, so data must hold that many. Otherwise only
// the pointer is kept: it must outlive the run, and it must be writable when an argument reads the
// slot back.
void Dispatch::PutExtraData(int slot, const void *data)
{
    if (!_validSlot(slot))
        return;
    ExtraDef &def = mExtraDefs[slot];
    if (def.alloc) {
        if (def.data && data)
            std::memcpy(def.data, data, size_t(def.size));
    } else {
        def.data = const_cast<void *>(data);
    }
}

// The whole slot is copied, so out needs room for the size given to SetDefExtra.
void Dispatch::GetExtraData(int slot, void *out) const
{
    if (!_validSlot(slot) || !out || !mExtraDefs[slot].data)
        return;
    std::memcpy(out, mExtraDefs[slot].data, size_t(mExtraDefs[slot].size));
}

void *Dispatch::GetExtraBuf(int slot) const
{
    return _validSlot(slot) ? mExtraDefs[slot].data : nullptr;
}

void Dispatch::ResetMemValue()
{
    mTotalBytes = 0;
    mMinPieces = 0;
}

namespace {
// Column i of the input becomes row i of the output. With width 3 and height 2, the element at
// x=1, y=0 moves from index 1 to index 1*2+0 = 2. Source and destination must not overlap.
template<typename T> void transpose(const void *src, void *dst, int width, int height)
{
    const T *in = static_cast<const T *>(src);
    T *out = static_cast<T *>(dst);
    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < height; ++j)
            out[qint64(i) * height + j] = in[qint64(j) * width + i];
    }
}
} // namespace

void Dispatch::SetExtraTransform(int src, int dst, int width, int height, int elementSize)
{
    if (!_validSlot(src) || !_validSlot(dst) || width <= 0 || height <= 0)
        return;
    const ExtraDef &in = mExtraDefs[src];
    const ExtraDef &out = mExtraDefs[dst];
    const quint64 bytes = quint64(width) * quint64(height) * quint64(qMax(0, elementSize));
    // Slots of local memory, or without data yet, have a null pointer and end here, as do slots
    // too small for the image.
    if (!in.data || !out.data || in.size < bytes || out.size < bytes)
        return;
    switch (elementSize) {
    case 4: transpose<quint32>(in.data, out.data, width, height); break;
    case 2: transpose<quint16>(in.data, out.data, width, height); break;
    case 1: transpose<quint8>(in.data, out.data, width, height); break;
    default: break;
    }
}

// ------------------------------------------------------------------ arguments

namespace {
// The returned index is also the argument's position in the kernel, because ExecCommand binds the
// list in order. The AddArg calls must therefore follow the kernel's parameter list.
int append(QList<Dispatch::KernelEntry> &kernels, int current, const Dispatch::Arg &arg)
{
    if (current < 0)
        return -1;
    kernels[current].args.append(arg);
    return kernels[current].args.size() - 1;
}

Dispatch::Arg argOf(Dispatch::Arg::Kind kind)
{
    Dispatch::Arg arg;
    arg.kind = kind;
    return arg;
}
} // namespace

int Dispatch::AddArgSource()
{
    return append(mKernels, mCurrent, argOf(Arg::Source));
}

int Dispatch::AddArgDest()
{
    return append(mKernels, mCurrent, argOf(Arg::Dest));
}

// This and the next two arguments carry no value yet; _applyArg fills them from the geometry of
// the piece being run.
int Dispatch::AddArgRealOffset()
{
    return append(mKernels, mCurrent, argOf(Arg::RealOffset));
}

int Dispatch::AddArgOffset()
{
    return append(mKernels, mCurrent, argOf(Arg::Offset));
}

int Dispatch::AddArgOffsetTotal()
{
    return append(mKernels, mCurrent, argOf(Arg::OffsetTotal));
}

int Dispatch::AddArgLocal(quint64 size)
{
    Arg arg = argOf(Arg::Local);
    arg.size = size;
    return append(mKernels, mCurrent, arg);
}

// piece is the number of bytes per pixel, or 0 to pass the whole slot with every piece. A nonzero
// width marks an image of its own size, width by height, whose rows are scaled to the split
// length. read makes the buffer writable and lets a kernel of type 0 copy it back.
int Dispatch::AddArgExtra(int slot, bool read, int piece, int width, int height)
{
    Arg arg = argOf(Arg::Extra);
    arg.extraIndex = slot;
    arg.read = read;
    arg.piece = piece;
    arg.width = width;
    arg.height = height;
    return append(mKernels, mCurrent, arg);
}

int Dispatch::AddArg(int value)
{
    const cl_int v = value;
    return AddArg(sizeof(v), &v);
}

int Dispatch::AddArg(float value)
{
    const cl_float v = value;
    return AddArg(sizeof(v), &v);
}

// The bytes are copied, so the caller's variable may go out of scope. Unusable input still takes
// its position but with an empty value, which SetKernelArg refuses when the piece is run.
int Dispatch::AddArg(size_t size, const void *data)
{
    Arg arg = argOf(Arg::Value);
    if (data && size > 0 && size <= size_t(INT_MAX))
        arg.value = QByteArray(static_cast<const char *>(data), int(size));
    return append(mKernels, mCurrent, arg);
}

// Passes factor times the piece's own length: with factor 4 and 500 own rows the kernel receives
// 2000.
int Dispatch::AddArgPiece(int factor)
{
    Arg arg = argOf(Arg::Value);
    arg.piece = factor;
    return append(mKernels, mCurrent, arg);
}

// ------------------------------------------------------------------ arithmetic

int Dispatch::pieceCount(int length, quint64 totalBytes, quint64 globalMemSize, int minPieces, int marginTop,
                         int marginBottom, int maxPixels, qint64 imagePixels, int *pieceLen)
{
    // INT_MAX - 1 at most, so that the count with its rest piece stays an int.
    const quint64 most = INT_MAX - 1;
    // Starts from the number of times the declared bytes exceed the device memory, plus one; an
    // unknown memory size counts as enough.
    int n = globalMemSize == 0 ? 1 : int(qMin(totalBytes / globalMemSize + 1, most));
    // Margins take room in each piece, so the rows left for own work decide the count. For length
    // 1000, n = 4 and margins of 50 + 50, g is 250 - 100 = 150 and n becomes 1000 / 150 = 6.
    // Margins that fill the whole piece leave n alone.
    const int g = length / n - marginTop - marginBottom;
    if (g > 0)
        n = length / g;
    n = qMax(n, minPieces);
    // Limits the pixels per piece: a 4000 x 3000 image with maxPixels 1000000 has q = 12 and so
    // gets n = 13.
    if (maxPixels != 0) {
        const qint64 q = imagePixels / maxPixels;
        if (q >= n)
            n = int(qMin<qint64>(q + 1, qint64(most)));
    }
    n = int(qBound<qint64>(1, n, qint64(most)));
    const int len = length / n;
    if (pieceLen)
        *pieceLen = len;
    // A remainder becomes one more, shorter piece. Length 1000 with n = 6 gives six pieces of 166
    // and a seventh of 4.
    return n + (length % n != 0 ? 1 : 0);
}

// Works out the rows of piece i: o and own are the rows it produces, realoffset the first row it
// is given, offset the position of its own rows inside those, offsettotal the number given. For
// length 1000, pieces of 500 and margins of 10, piece 1 has o = 500, realoffset = 490 and offset =
// 10; its 520 rows would pass the end, so offsettotal is 510.
Dispatch::Piece Dispatch::piece(int i, int count, int length, int pieceLen, int marginTop, int marginBottom)
{
    Piece p;
    p.o = int(qBound<qint64>(INT_MIN, qint64(i) * pieceLen, INT_MAX));
    p.own = i == count - 1 ? length - p.o : pieceLen;
    p.realoffset = p.o - marginTop;
    p.offset = marginTop;
    // Near the top there are fewer rows than the margin asks for, so offset shrinks to those that
    // exist, which is 0 for the first piece.
    if (p.realoffset < 0) {
        p.realoffset = 0;
        p.offset = p.o;
    }
    const int rows = p.offset + p.own + marginBottom;
    p.offsettotal = p.realoffset + rows > length ? length - p.realoffset : rows;
    return p;
}

// Splits the work-group size into two factors whose product does not exceed it: 8 gives 8 x 1, 100
// gives 16 x 6, 256 gives 16 x 16, 512 gives 32 x 16 and 2048 gives 64 x 32. Zero is treated as 1.
void Dispatch::localWorkSize(size_t workGroupSize, size_t out[2])
{
    const size_t wg = workGroupSize;
    if (wg < 16) {
        out[0] = qMax<size_t>(wg, 1);
        out[1] = 1;
    } else if (wg <= 256) {
        out[0] = 16;
        out[1] = wg / 16;
    } else if (wg <= 1024) {
        out[0] = wg / 16;
        out[1] = 16;
    } else {
        out[0] = wg / 32;
        out[1] = 32;
    }
}

// ------------------------------------------------------------------ execution

int Dispatch::ExecCommandParam(int dims, int width, int height, int rowWidth, int maxPixels)
{
    if (mCurrent < 0)
        return 0;
    KernelEntry &entry = mKernels[mCurrent];
    const int length = dims == 1 ? width : height;
    int pieceLen = 0;
    const int count = pieceCount(length, mTotalBytes, mGlobalMemSize, mMinPieces, entry.marginTop,
                                 entry.marginBottom, maxPixels, qint64(mWidth) * mHeight, &pieceLen);
    entry.count = count;
    entry.length = length;
    entry.pieceLen = pieceLen;
    entry.dims = dims;
    entry.rowWidth = rowWidth;
    return count;
}

// Pieces run one at a time, as they share the same buffers: the results must be read back before
// the next piece overwrites them. When it returns false, the results of earlier pieces are already
// in host memory.
bool Dispatch::ExecCommand(int i)
{
    if (mCurrent < 0)
        return false;
    const KernelEntry &entry = mKernels.at(mCurrent);
    if (i < 0 || i >= entry.count)
        return false;
    const int w = entry.rowWidth ? entry.rowWidth : mWidth;
    const Piece p = piece(i, entry.count, entry.length, entry.pieceLen, entry.marginTop, entry.marginBottom);
    // A length shorter than the number of pieces gives a piece size of 0, and such a piece is
    // refused here.
    if (p.own <= 0 || w <= 0)
        return false;
    for (int k = 0; k < entry.args.size(); ++k) {
        if (!_applyArg(k, entry.args.at(k), p, w))
            return false;
    }
    const bool queued = entry.dims == 1 ? ExecCommandQueue(1, p.own, 0) : ExecCommandQueue(2, w, p.own);
    if (!queued)
        return false;
    WaitCommand();
    if (!_readBack(i, p, w))
        return false;
    ++gCompletedPieces;
    return true;
}

bool Dispatch::_applyArg(int position, const Arg &arg, const Piece &p, int w)
{
    const KernelEntry &entry = mKernels.at(mCurrent);
    const quint64 rowBytes = quint64(w) * mPixelSize;
    switch (arg.kind) {
    case Arg::Source: {
        // The rows including margins must lie inside the declared host image, or the upload would
        // read past its end.
        const quint64 end = quint64(p.realoffset + p.offsettotal) * rowBytes;
        if (!mSourceData || end > quint64(qMax(0, mSourceWidth)) * quint64(qMax(0, mSourceHeight)) * mPixelSize)
            return false;
        // Type 2 writes its result into the source buffer, which therefore has to be writable.
        const cl_mem_flags flags = CL_MEM_COPY_HOST_PTR | (entry.type == 2 ? CL_MEM_READ_WRITE : CL_MEM_READ_ONLY);
        if (!AllocMemory(mSourceBuffer, static_cast<const char *>(mSourceData) + quint64(p.realoffset) * rowBytes,
                         size_t(quint64(p.offsettotal) * rowBytes), flags))
            return false;
        return SetKernelArg(position, sizeof(cl_mem), &mSourceBuffer.mem);
    }
    case Arg::Dest: {
        const void *host = nullptr;
        if (mDestUpload) {
            const quint64 end = quint64(p.realoffset + p.offsettotal) * rowBytes;
            if (!mDestData || end > quint64(qMax(0, mDestWidth)) * quint64(qMax(0, mDestHeight)) * mPixelSize)
                return false;
            host = static_cast<const char *>(mDestData) + quint64(p.realoffset) * rowBytes;
        }
        if (!SetDestImage(host, w, p.offsettotal))
            return false;
        return SetKernelArg(position, sizeof(cl_mem), &mDestBuffer.mem);
    }
    case Arg::RealOffset: {
        const cl_int v = p.realoffset;
        return SetKernelArg(position, sizeof(v), &v);
    }
    case Arg::Offset: {
        const cl_int v = p.offset;
        return SetKernelArg(position, sizeof(v), &v);
    }
    case Arg::OffsetTotal: {
        const cl_int v = p.offsettotal;
        return SetKernelArg(position, sizeof(v), &v);
    }
    case Arg::Local:
        // Local memory is passed as a size with a null pointer.
        return SetKernelArg(position, size_t(arg.size), nullptr);
    case Arg::Extra: {
        const int e = arg.extraIndex;
        if (!_validSlot(e))
            return false;
        const ExtraDef &def = mExtraDefs[e];
        if (def.local)
            return SetKernelArg(position, size_t(def.size), nullptr);
        // A readonly slot is not uploaded: its buffer is created without host data, although
        // _readBack can still copy from it.
        const char *host = def.readonly ? nullptr : static_cast<const char *>(def.data);
        quint64 start = 0;
        qint64 size = 0;
        const qint64 pieceBytes = arg.piece;
        if (arg.piece == 0) {
            size = qint64(def.size);
        } else if (arg.width != 0) {
            // Scales the piece to the slot's own height. With height 250 and length 1000, s is
            // 0.25; a first piece of 500 rows gets int(125 + 1.5) = 126 rows, one beyond its
            // share. The second starts at row 125 and is cut to the 125 rows left.
            const double s = double(arg.height) / entry.length;
            const qint64 first = qint64(s * p.o);
            const qint64 rows = qMin(qint64(s * p.own + 1.5), qint64(arg.height) - first);
            start = quint64(first * pieceBytes * arg.width);
            size = rows * pieceBytes * arg.width;
        } else if (def.useMargin) {
            start = quint64(qint64(p.realoffset) * pieceBytes * w);
            size = qint64(p.offsettotal) * pieceBytes * w;
        } else {
            start = quint64(qint64(p.o) * pieceBytes * w);
            size = qint64(p.own) * pieceBytes * w;
        }
        if (size <= 0 || (host && start + quint64(size) > def.size))
            return false;
        const cl_mem_flags flags =
            (arg.read ? CL_MEM_READ_WRITE : CL_MEM_READ_ONLY) | (host ? CL_MEM_COPY_HOST_PTR : 0);
        if (!AllocMemory(mExtraBuffers[e], host ? host + start : nullptr, size_t(size), flags))
            return false;
        return SetKernelArg(position, sizeof(cl_mem), &mExtraBuffers[e].mem);
    }
    case Arg::Value:
        if (arg.piece != 0) {
            const cl_int v = cl_int(qint64(arg.piece) * p.own);
            return SetKernelArg(position, sizeof(v), &v);
        }
        return SetKernelArg(position, size_t(arg.value.size()), arg.value.constData());
    }
    return false;
}

bool Dispatch::_readBack(int i, const Piece &p, int w)
{
    const KernelEntry &entry = mKernels.at(mCurrent);
    if (entry.type == 1 || entry.type == 2) {
        // Selects the buffer in the numbering of _imageBuffer: 0 source, 1 destination.
        const int which = entry.type == 1 ? 1 : 0;
        const quint64 hostBytes = quint64(qMax(0, mDestWidth)) * quint64(qMax(0, mDestHeight)) * mPixelSize;
        const quint64 rowBytes = quint64(w) * mPixelSize;
        if (!mDestData)
            return false;
        if (!mDestRotate) {
            if (quint64(p.o + p.own) * rowBytes > hostBytes)
                return false;
            // Skips the margin rows at the top of the buffer and copies just the piece's own rows,
            // so neighbouring pieces do not overwrite each other.
            return ReadImage(static_cast<char *>(mDestData) + quint64(p.o) * rowBytes, w, p.own,
                             size_t(quint64(p.offset) * rowBytes), which);
        }
        if (quint64(entry.length) * rowBytes > hostBytes)
            return false;
        // The transposed piece consists of w rows with own pixels each, and lands at column o of
        // host rows that are length pixels long.
        return ReadRotateImage(mDestData, w, p.own, p.o, entry.length, which);
    }
    if (entry.type != 0)
        return true;
    for (const Arg &arg : entry.args) {
        if (arg.kind != Arg::Extra || !arg.read || !_validSlot(arg.extraIndex))
            continue;
        const ExtraDef &def = mExtraDefs[arg.extraIndex];
        const Buffer &buffer = mExtraBuffers[arg.extraIndex];
        if (def.local || !buffer.mem || !def.data)
            continue;
        const qint64 pieceBytes = arg.piece;
        quint64 offset = 0;
        qint64 size = 0;
        if (arg.piece == 0) {
            size = qint64(def.size);
        } else if (arg.width == 0) {
            offset = quint64(qint64(p.o) * pieceBytes * w);
            size = qint64(p.own) * pieceBytes * w;
        } else {
            const double s = double(arg.height) / entry.length;
            offset = quint64(qint64(i) * qint64(s * entry.pieceLen) * pieceBytes * arg.width);
            size = qint64(s * p.own) * pieceBytes * arg.width;
        }
        if (size <= 0)
            continue;
        // Checks both sides of the copy, the device buffer and the host slot.
        if (quint64(size) > buffer.size || offset + quint64(size) > def.size)
            return false;
        if (!ReadExtra(arg.extraIndex, static_cast<char *>(def.data) + offset, size_t(size)))
            return false;
    }
    return true;
}

void Dispatch::getLocalWorkSize(size_t out[2]) const
{
    size_t wg = 0;
    if (mCurrent < 0
        || api().GetKernelWorkGroupInfo(mKernels.at(mCurrent).kernel, mDevice, CL_KERNEL_WORK_GROUP_SIZE, sizeof(wg),
                                        &wg, nullptr)
               != CL_SUCCESS)
        wg = 1;
    localWorkSize(wg, out);
}

bool Dispatch::ExecCommandQueue(int dims, int x, int y)
{
    if (mCurrent < 0 || !mQueue)
        return false;
    size_t local[2];
    getLocalWorkSize(local);
    if (mDeviceItemSize1 > 0 && local[1] > mDeviceItemSize1)
        local[1] = mDeviceItemSize1;
    size_t global[2] = {0, 0};
    if (dims == 2) {
        if (x <= 0 || y <= 0)
            return false;
        // The global size must be a multiple of the local size, so it can exceed the piece: 1000
        // pixels with a local size of 16 run as 1008. The kernel therefore sees ids beyond the
        // edge.
        global[0] = size_t(RoundUp(int(local[0]), x));
        global[1] = size_t(RoundUp(int(local[1]), y));
    } else {
        if (x <= 0)
            return false;
        global[0] = size_t(RoundUp(int(local[0]), x));
    }
    cl_event event = nullptr;
    const cl_int error = api().EnqueueNDRangeKernel(mQueue, mKernels.at(mCurrent).kernel, dims == 2 ? 2 : 1,
                                                    nullptr, global, local, 0, nullptr, &event);
    if (error != CL_SUCCESS) {
        if (event)
            api().ReleaseEvent(event);
        return false;
    }
    if (event)
        mEvents.append(event);
    return true;
}

// Waits for the oldest event, releases it and returns how many are left; Close calls it until the
// list is empty.
int Dispatch::WaitCommand()
{
    if (mEvents.isEmpty())
        return 0;
    cl_event event = mEvents.takeFirst();
    api().WaitForEvents(1, &event);
    api().ReleaseEvent(event);
    return mEvents.size();
}

// ------------------------------------------------------------------ buffers

void Dispatch::_releaseBuffer(Buffer &buffer)
{
    if (buffer.mem)
        api().ReleaseMemObject(buffer.mem);
    buffer = Buffer();
}

Dispatch::Buffer *Dispatch::_imageBuffer(int which)
{
    return which == 0 ? &mSourceBuffer : which == 1 ? &mDestBuffer : nullptr;
}

bool Dispatch::AllocMemory(Buffer &slot, const void *data, size_t size, cl_mem_flags flags)
{
    if (!mContext || !mQueue)
        return false;
    // A buffer that is large enough is reused, which spares an allocation per piece; it keeps its
    // original size and flags. The write blocks, so the host memory is free again on return.
    if (slot.mem && slot.size >= size) {
        if (!data)
            return true;
        return api().EnqueueWriteBuffer(mQueue, slot.mem, CL_TRUE, 0, size, data, 0, nullptr, nullptr)
               == CL_SUCCESS;
    }
    // The old buffer goes before the new one is created, so both never take device memory
    // together. After a failure the slot is empty.
    _releaseBuffer(slot);
    // OpenCL rejects the copy flag together with a null host pointer.
    if (!data)
        flags &= ~cl_mem_flags(CL_MEM_COPY_HOST_PTR);
    if (size == 0)
        return false;
    cl_int error = CL_SUCCESS;
    cl_mem mem = api().CreateBuffer(mContext, flags, size, const_cast<void *>(data), &error);
    if (!mem || error != CL_SUCCESS) {
        if (mem)
            api().ReleaseMemObject(mem);
        return false;
    }
    slot.mem = mem;
    slot.size = size;
    return true;
}

// A width or height of 0 stands for the one given to Open.
bool Dispatch::SetSourceImage(const void *data, int width, int height, bool readWrite)
{
    const quint64 bytes = quint64(width ? width : mWidth) * quint64(height ? height : mHeight) * mPixelSize;
    return AllocMemory(mSourceBuffer, data, size_t(bytes),
                       CL_MEM_COPY_HOST_PTR | (readWrite ? CL_MEM_READ_WRITE : CL_MEM_READ_ONLY));
}

bool Dispatch::SetDestImage(const void *data, int width, int height)
{
    const quint64 bytes = quint64(width ? width : mWidth) * quint64(height ? height : mHeight) * mPixelSize;
    return AllocMemory(mDestBuffer, data, size_t(bytes), CL_MEM_READ_WRITE | (data ? CL_MEM_COPY_HOST_PTR : 0));
}

// Returns the slot on success and -1 on failure; slot 0 is a success, so test the result for a
// negative value.
int Dispatch::AllocExtraMemory(int slot, const void *data, size_t size, cl_mem_flags flags)
{
    if (!_validSlot(slot))
        return -1;
    return AllocMemory(mExtraBuffers[slot], data, size, flags) ? slot : -1;
}

void Dispatch::FreeExtraMemory(int slot)
{
    if (_validSlot(slot))
        _releaseBuffer(mExtraBuffers[slot]);
}

void Dispatch::FreeMemories()
{
    _releaseBuffer(mSourceBuffer);
    _releaseBuffer(mDestBuffer);
    for (Buffer &buffer : mExtraBuffers)
        _releaseBuffer(buffer);
}

bool Dispatch::SetKernelArg(int position, size_t size, const void *value)
{
    // No argument is ever set without bytes: local memory needs a size and every
    // other kind its value.
    if (mCurrent < 0 || size == 0 || position < 0)
        return false;
    return api().SetKernelArg(mKernels.at(mCurrent).kernel, cl_uint(position), size, value) == CL_SUCCESS;
}

bool Dispatch::ReadImage(void *data, int width, int height, size_t offset, int which)
{
    const Buffer *buffer = _imageBuffer(which);
    if (!buffer || !buffer->mem || !data || !mQueue)
        return false;
    // The offset is in bytes, while width and height are in pixels and fall back to the size given
    // to Open when 0.
    const quint64 bytes = quint64(width ? width : mWidth) * quint64(height ? height : mHeight) * mPixelSize;
    if (offset + bytes > buffer->size)
        return false;
    return api().EnqueueReadBuffer(mQueue, buffer->mem, CL_TRUE, offset, size_t(bytes), data, 0, nullptr, nullptr)
           == CL_SUCCESS;
}

bool Dispatch::ReadRotateImage(void *data, int rows, int rowPixels, int column, int hostRowPixels, int which)
{
    const Buffer *buffer = _imageBuffer(which);
    if (!buffer || !buffer->mem || !data || !mQueue)
        return false;
    rows = rows ? rows : mHeight;
    const size_t rowBytes = size_t(rowPixels) * size_t(mPixelSize);
    const size_t bufferOrigin[3] = {0, 0, 0};
    // Only the host side is shifted. With 4-byte pixels, 500 own pixels, column 500 and host rows
    // of 1000 pixels, each 2000-byte buffer row goes to byte 2000 of a 4000-byte host row.
    const size_t hostOrigin[3] = {size_t(column) * size_t(mPixelSize), 0, 0};
    const size_t region[3] = {rowBytes, size_t(rows), 1};
    return api().EnqueueReadBufferRect(mQueue, buffer->mem, CL_TRUE, bufferOrigin, hostOrigin, region, rowBytes, 0,
                                       size_t(hostRowPixels) * size_t(mPixelSize), 0, data, 0, nullptr, nullptr)
           == CL_SUCCESS;
}

bool Dispatch::ReadExtra(int slot, void *data, size_t size)
{
    if (!_validSlot(slot))
        return false;
    const Buffer &buffer = mExtraBuffers[slot];
    // A slot without a device buffer has nothing to copy and counts as success.
    if (!buffer.mem)
        return true;
    if (!data || !mQueue || size > buffer.size)
        return false;
    return api().EnqueueReadBuffer(mQueue, buffer.mem, CL_TRUE, 0, size, data, 0, nullptr, nullptr) == CL_SUCCESS;
}

// ------------------------------------------------------------------ tests

void Dispatch::setDeviceMemoryCapForTesting(quint64 bytes)
{
    gMemoryCap = bytes;
}

quint64 Dispatch::completedPiecesForTesting()
{
    return gCompletedPieces.load();
}

} // namespace OpenCL
