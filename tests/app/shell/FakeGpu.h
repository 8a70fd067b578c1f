// A stand-in for the machine's OpenCL platforms: one platform whose GPU context
// can be made (so OpenCL::existOpenCL is true) but on which no queue, program or
// kernel ever runs, or no platform at all. A kernel dispatched on it fails, as a
// broken driver would. Installed for the life of the object.
#pragma once

#include "OpenCL.h"
#include "OpenCLApi.h"

namespace FakeGpuDetail {
inline bool &present()
{
    static bool value = false;
    return value;
}
inline cl_platform_id platform()
{
    return reinterpret_cast<cl_platform_id>(quintptr(0x5100));
}
inline cl_context context()
{
    return reinterpret_cast<cl_context>(quintptr(0x5200));
}
} // namespace FakeGpuDetail

class FakeGpu
{
public:
    explicit FakeGpu(bool present)
        : mApi(OpenCL::loaderApi())
    {
        FakeGpuDetail::present() = present;
        mApi.GetPlatformIDs = [](cl_uint entries, cl_platform_id *platforms, cl_uint *count) -> cl_int {
            if (!FakeGpuDetail::present()) {
                if (count)
                    *count = 0;
                return CL_INVALID_VALUE;
            }
            if (count)
                *count = 1;
            if (platforms && entries > 0)
                platforms[0] = FakeGpuDetail::platform();
            return CL_SUCCESS;
        };
        mApi.CreateContextFromType = [](const cl_context_properties *, cl_device_type type,
                                        void(CL_CALLBACK *)(const char *, const void *, size_t, void *), void *,
                                        cl_int *error) -> cl_context {
            const bool gpu = type == CL_DEVICE_TYPE_GPU;
            if (error)
                *error = gpu ? CL_SUCCESS : CL_DEVICE_NOT_FOUND;
            return gpu ? FakeGpuDetail::context() : nullptr;
        };
        mApi.RetainContext = [](cl_context) -> cl_int { return CL_SUCCESS; };
        mApi.ReleaseContext = [](cl_context) -> cl_int { return CL_SUCCESS; };
        // The context has no device to put a queue on.
        mApi.GetContextInfo = [](cl_context, cl_context_info, size_t, void *, size_t *) -> cl_int {
            return CL_INVALID_CONTEXT;
        };
        mApi.CreateCommandQueue = [](cl_context, cl_device_id, cl_command_queue_properties,
                                     cl_int *error) -> cl_command_queue {
            if (error)
                *error = CL_INVALID_CONTEXT;
            return nullptr;
        };
        OpenCL::setApi(&mApi);
    }
    ~FakeGpu() { OpenCL::setApi(nullptr); }
    FakeGpu(const FakeGpu &) = delete;
    FakeGpu &operator=(const FakeGpu &) = delete;

private:
    OpenCL::Api mApi;
};
