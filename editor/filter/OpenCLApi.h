#pragma once

#ifndef CL_TARGET_OPENCL_VERSION
#define CL_TARGET_OPENCL_VERSION 120
#endif
#include <CL/cl.h>

namespace OpenCL {

// Every OpenCL call of the program goes through this table. By default it holds the
// ICD loader's entry points; tests put a fake device walk in its place. Without any
// driver installed the loader reports no platform, so every GPU run fails and the
// CPU path runs.
struct Api
{
    decltype(&::clGetPlatformIDs) GetPlatformIDs;
    decltype(&::clGetPlatformInfo) GetPlatformInfo;
    decltype(&::clGetDeviceIDs) GetDeviceIDs;
    decltype(&::clGetDeviceInfo) GetDeviceInfo;
    decltype(&::clCreateContextFromType) CreateContextFromType;
    decltype(&::clGetContextInfo) GetContextInfo;
    decltype(&::clRetainContext) RetainContext;
    decltype(&::clReleaseContext) ReleaseContext;
    decltype(&::clCreateCommandQueue) CreateCommandQueue;
    decltype(&::clRetainCommandQueue) RetainCommandQueue;
    decltype(&::clReleaseCommandQueue) ReleaseCommandQueue;
    decltype(&::clCreateProgramWithSource) CreateProgramWithSource;
    decltype(&::clBuildProgram) BuildProgram;
    decltype(&::clGetProgramBuildInfo) GetProgramBuildInfo;
    decltype(&::clRetainProgram) RetainProgram;
    decltype(&::clReleaseProgram) ReleaseProgram;
    decltype(&::clCreateKernel) CreateKernel;
    decltype(&::clReleaseKernel) ReleaseKernel;
    decltype(&::clGetKernelWorkGroupInfo) GetKernelWorkGroupInfo;
    decltype(&::clSetKernelArg) SetKernelArg;
    decltype(&::clCreateBuffer) CreateBuffer;
    decltype(&::clReleaseMemObject) ReleaseMemObject;
    decltype(&::clEnqueueWriteBuffer) EnqueueWriteBuffer;
    decltype(&::clEnqueueReadBuffer) EnqueueReadBuffer;
    decltype(&::clEnqueueReadBufferRect) EnqueueReadBufferRect;
    decltype(&::clEnqueueNDRangeKernel) EnqueueNDRangeKernel;
    decltype(&::clWaitForEvents) WaitForEvents;
    decltype(&::clReleaseEvent) ReleaseEvent;
};

// The table in use.
const Api &api();
// The ICD loader's entry points.
const Api &loaderApi();
// Replaces the table (null restores the loader's). The objects kept between kernel
// calls belong to the old table and are released through it first. Tests only:
// nothing may be talking to OpenCL at the time.
void setApi(const Api *table);

} // namespace OpenCL
