#pragma once

#include "OpenCLApi.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The OpenCL platform outside a kernel run: the device lists of the GPU dialogs, the
// question whether a GPU can be used at all, the creation of the context, queue and
// program that OpenCL::Dispatch uses, small device queries and error texts.
//
// The functions keep no state, take no lock, throw nothing and log nothing (a failed
// build's log goes to the log in developer testing mode); a failure is an empty
// result, a null handle, false or 0. Every call goes through OpenCL::api().
//
// GPU devices only: while developer testing mode is on (CoSettings::isTesting), CPU
// devices are admitted wherever a GPU is asked for, so that the OpenCL path runs on
// machines without a GPU.
//
// A device is numbered platform index x 100 + its position among all devices of
// that platform; the settings "System/GpuSelection.Index" and
// "System/GpuSelection.Name" hold the chosen device's number and name.
namespace OpenCL {

// "label : value", or the value alone for an empty label; empty on failure.
QByteArray getPlatformInfo(cl_platform_id platform, cl_platform_info param, const QByteArray &label);

// The device information list: texts "<LABEL>:\t<value>\n" ("DEVICE TYPE",
// "DEVICE NAME", ..., "OPENCL C VERSION", and "EXTENSIONS" in testing mode), an
// empty text for a value that cannot be read.
QVariantList getDeviceInfoList(cl_device_id device);
// The same values with the standard's parameter names (CL_DEVICE_TYPE, ...), all 31
// entries in one text.
QByteArray getDeviceInfo(cl_device_id device);
// Text dump of every platform and its devices.
QByteArray displayInfo();

// The device information map of the GPU dialogs:
//   "num"       uint, number of platforms (absent when there is none)
//   "usedevnum" int, position of the first GPU device over all listed devices (0: none)
//   "platform"  list of {"profile", "version", "vendor", "device": list of
//               {"info": getDeviceInfoList, "devno": uint, "isgpu": true (GPU
//               devices only), "devname": text}}
// A platform whose devices cannot be counted is left out.
QVariantMap displayMap();

// Text of an OpenCL error code; "Unknown" for codes without one.
QByteArray reportOCLError(int code);

// A context on the GPU devices of platform platformIndex, or of the first platform
// that has any when platformIndex < 0; null when there is none.
cl_context CreateContext(int platformIndex, cl_platform_id *platformOut = nullptr);
void ReleaseContext(cl_context context);
// True when a GPU context can be created on some platform.
bool existOpenCL();

// A queue on the context's first device (deviceIndex < 0), or on device deviceIndex
// of the platform when that device still has the given name; null otherwise.
cl_command_queue CreateCommandQueue(cl_context context, cl_platform_id platform, cl_device_id *deviceOut,
                                    int deviceIndex, const QString &name);

// Program files larger than this are not read.
constexpr qint64 kMaxProgramFileSize = 1024 * 1024;
// The text of a program file (line ends as "\n"); false when it cannot be read or
// is too large.
bool readProgramFile(const QString &path, QByteArray &text);
// A program built for the device from the file or from a zero-terminated source;
// null when the file cannot be read or the program does not build.
cl_program CreateProgramFromFile(cl_context context, cl_device_id device, const QString &path);
// buildError, when given, receives the build's error code (CL_SUCCESS when the
// build was not reached).
cl_program CreateProgram(cl_context context, cl_device_id device, const char *source,
                         cl_int *buildError = nullptr);

bool checkImageSupport(cl_device_id device);
// size rounded up to a multiple of group.
int RoundUp(int group, int size);
// Global memory and largest allocation of the device in bytes; 0 when unknown.
quint64 deviceMemory(cl_device_id device);
quint64 deviceMaxAllocSize(cl_device_id device);

// Releases the contexts, queues and built programs that OpenCL::Dispatch keeps
// between kernel calls. Called at quit, before the loader unloads; a dispatch that
// is still open keeps its own references.
void releaseCache();

} // namespace OpenCL
