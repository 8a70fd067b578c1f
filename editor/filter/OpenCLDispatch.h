#pragma once

#include "OpenCLApi.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace OpenCL {

// One band kernel's GPU run. The kernel makes a dispatch on its stack, opens it on a
// program file, creates the program's kernels, describes its host memory (source,
// destination and up to eight extra slots), records the kernel arguments in order,
// lets the dispatch cut the rows into pieces that fit the device and runs them one
// after another: every piece uploads its rows (with margin rows above and below),
// sets the arguments anew, runs, is waited for and has its own rows read back.
//
//     OpenCL::Dispatch d;
//     if (!d.Open("colormatrix.cl", w, h, 4) || !d.CreateKernel("colormatrix", 1))
//         -> failure
//     d.SetDef(src, dst, w, h);
//     d.AddArgSource(); d.AddArgDest(); d.AddArg(w); d.AddArgPiece(1);
//     const int n = d.ExecCommandParam(2, w, h, 0, 0);
//     for (int i = 0; i < n; ++i)
//         if (!d.ExecCommand(i)) -> failure
//
// Every operation that can fail returns false (or -1) and throws nothing; the kernel
// then reports FilterThreadWorker::setOpenClError(1) and the controller reruns the
// operation on the CPU.
//
// Open reads the settings and the program file at every call; the context and queue
// of each device and the program built from each text for it are kept between
// kernel calls (released by OpenCL::releaseCache at quit). Kernels and buffers
// belong to the dispatch.
//
// Work items: in two dimensions item (x, y) handles pixel x of the piece's own row
// y, which is row y + offset of the uploaded block, and writes the same position of
// the destination (or, for type 2, source) buffer; in one dimension item y handles
// that whole row. Items beyond the piece (the global size is rounded up to the local
// size) do nothing. A read-back extra buffer holds the piece's own rows from its
// start.
class Dispatch
{
public:
    // Extra slot flags of SetDefExtra.
    enum ExtraFlag {
        ExtraAlloc = 0x1,     // the dispatch owns a zero-filled host block of the slot's size
        ExtraUseMargin = 0x2, // per-row slices include the margin rows
        ExtraReadOnly = 0x4,  // the host data is never uploaded
        ExtraLocal = 0x10,    // local memory of the slot's size; other bits ignored
    };

    // A device buffer with its size.
    struct Buffer
    {
        cl_mem mem = nullptr;
        size_t size = 0;
    };

    // One recorded kernel argument.
    struct Arg
    {
        enum Kind { Source, Dest, RealOffset, Offset, OffsetTotal, Local, Extra, Value };
        Kind kind = Value;
        quint64 size = 0;  // Local: bytes
        int extraIndex = 0; // Extra: the slot
        bool read = false;  // Extra: read back after the piece
        int piece = 0;      // Extra: bytes per element (0: whole buffer); Value: factor of the own rows
        int width = 0;      // Extra: elements per row of its own (0: image rows)
        int height = 0;     // Extra: its own row count
        QByteArray value;   // Value: the bytes
    };

    struct KernelEntry
    {
        cl_kernel kernel = nullptr;
        QList<Arg> args;
        int count = 0;
        int length = 0;
        int pieceLen = 0;
        int dims = 0;
        int type = 0; // 0 writes extra buffers, 1 the destination, 2 the source in place
        int rowWidth = 0;
        int marginTop = 0;
        int marginBottom = 0;
    };

    // Rows of one piece: its own rows start at o (own of them); the uploaded block
    // starts at realoffset and holds offsettotal rows, the own rows at offset.
    struct Piece
    {
        int o = 0;
        int own = 0;
        int realoffset = 0;
        int offset = 0;
        int offsettotal = 0;
    };

    Dispatch();
    ~Dispatch();
    Dispatch(const Dispatch &) = delete;
    Dispatch &operator=(const Dispatch &) = delete;

    // ------------------------------------------------------------ setup and kernels
    // Chooses the device from "System/GpuSelection.Name" and ".Index", takes its
    // context and queue and the program ":/res/shader/" + file built for it.
    bool Open(const QString &file, int width, int height, quint64 pixelSize);
    bool CreateKernel(const char *name, int type);
    // Makes entry k current; -1 when there is no such entry.
    int SetCurrentKernel(int k);
    int KernelCount() const { return mKernels.size(); }
    // Pieces of entry k; for k < 0 the sum over all entries.
    int Count(int k) const;
    void SetDefMargin(int top, int bottom);
    void FreeKernels();
    void Close();

    // ------------------------------------------------------------ host memory
    void SetDefSource(const void *data, int width, int height);
    void SetDefDest(void *data, int width, int height, bool upload);
    void SetDef(const void *source, void *dest, int width, int height);
    void SetDefDestRotate(bool rotate);
    void SetDefExtra(int slot, quint64 size, int flags);
    void PutExtraData(int slot, const void *data);
    void GetExtraData(int slot, void *out) const;
    void *GetExtraBuf(int slot) const;
    void ResetMemValue();
    void SetExtraTransform(int src, int dst, int width, int height, int elementSize);

    // ------------------------------------------------------------ arguments
    // Each returns the argument's position.
    int AddArgSource();
    int AddArgDest();
    int AddArgRealOffset();
    int AddArgOffset();
    int AddArgOffsetTotal();
    int AddArgLocal(quint64 size);
    int AddArgExtra(int slot, bool read, int piece, int width, int height);
    int AddArg(int value);
    int AddArg(float value);
    int AddArg(size_t size, const void *data);
    // The own row count of each piece times factor (0 records a value without bytes,
    // which fails).
    int AddArgPiece(int factor);

    // ------------------------------------------------------------ execution
    int ExecCommandParam(int dims, int width, int height, int rowWidth, int maxPixels);
    bool ExecCommand(int i);
    void getLocalWorkSize(size_t out[2]) const;
    bool ExecCommandQueue(int dims, int x, int y);
    int WaitCommand();
    int eventNum() const { return mEvents.size(); }

    // ------------------------------------------------------------ buffers
    bool AllocMemory(Buffer &slot, const void *data, size_t size, cl_mem_flags flags);
    bool SetSourceImage(const void *data, int width, int height, bool readWrite);
    bool SetDestImage(const void *data, int width, int height);
    int AllocExtraMemory(int slot, const void *data, size_t size, cl_mem_flags flags);
    void FreeExtraMemory(int slot);
    void FreeMemories();
    bool SetKernelArg(int position, size_t size, const void *value);
    // which: 0 the source buffer, 1 the destination buffer.
    bool ReadImage(void *data, int width, int height, size_t offset, int which);
    bool ReadRotateImage(void *data, int rows, int rowPixels, int column, int hostRowPixels, int which);
    bool ReadExtra(int slot, void *data, size_t size);

    quint64 globalMemSize() const { return mGlobalMemSize; }
    quint64 maxAllocSize() const { return mMaxAllocSize; }
    quint64 totalBytes() const { return mTotalBytes; }
    int minPieces() const { return mMinPieces; }

    // ------------------------------------------------------------ arithmetic
    // The number of pieces for length rows and the rows per piece.
    static int pieceCount(int length, quint64 totalBytes, quint64 globalMemSize, int minPieces, int marginTop,
                          int marginBottom, int maxPixels, qint64 imagePixels, int *pieceLen);
    static Piece piece(int i, int count, int length, int pieceLen, int marginTop, int marginBottom);
    // Local sizes for a kernel work-group size.
    static void localWorkSize(size_t workGroupSize, size_t out[2]);

    // ------------------------------------------------------------ tests
    // Caps the device memory every later Open believes in (0: no cap), so that small
    // images are cut into several pieces.
    static void setDeviceMemoryCapForTesting(quint64 bytes);
    // The cap for the life of the object.
    struct MemoryCapForTesting
    {
        explicit MemoryCapForTesting(quint64 bytes) { setDeviceMemoryCapForTesting(bytes); }
        ~MemoryCapForTesting() { setDeviceMemoryCapForTesting(0); }
    };
    // Pieces run and read back successfully since the process started.
    static quint64 completedPiecesForTesting();

private:
    struct ExtraDef
    {
        quint64 size = 0;
        void *data = nullptr;
        bool alloc = false;
        bool local = false;
        bool useMargin = false;
        bool readonly = false;
    };

    void _account(quint64 bytes);
    bool _applyArg(int position, const Arg &arg, const Piece &p, int w);
    bool _readBack(int i, const Piece &p, int w);
    void _releaseBuffer(Buffer &buffer);
    Buffer *_imageBuffer(int which);
    static bool _validSlot(int slot) { return slot >= 0 && slot < 8; }

    cl_context mContext = nullptr;
    cl_command_queue mQueue = nullptr;
    cl_device_id mDevice = nullptr;
    cl_platform_id mPlatform = nullptr;
    cl_program mProgram = nullptr;
    QList<KernelEntry> mKernels;
    int mCurrent = -1;
    int mWidth = 0;
    int mHeight = 0;
    quint64 mPixelSize = 4;
    size_t mDeviceItemSize1 = 0; // largest work-item size in dimension 1; 0 when unknown

    Buffer mSourceBuffer;
    Buffer mDestBuffer;
    Buffer mExtraBuffers[8];

    const void *mSourceData = nullptr;
    int mSourceWidth = 0;
    int mSourceHeight = 0;
    void *mDestData = nullptr;
    int mDestWidth = 0;
    int mDestHeight = 0;
    bool mDestUpload = false;
    bool mDestRotate = false;
    ExtraDef mExtraDefs[8];

    QList<cl_event> mEvents;
    quint64 mTotalBytes = 0;
    int mMinPieces = 0;
    quint64 mGlobalMemSize = 0;
    quint64 mMaxAllocSize = 0;
};

} // namespace OpenCL
