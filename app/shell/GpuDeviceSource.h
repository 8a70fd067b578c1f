#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

// The OpenCL device description that the GPU dialogs read: OpenCL::displayMap()
// ("platform" -> "device" -> "info", "devno", "devname", "isgpu"), or the map of
// a source put in its place, so that the dialogs can be shown any set of devices.
class GpuDeviceSource
{
public:
    using Source = std::function<QVariantMap()>;

    // The description, taken from the source now.
    static QVariantMap description();
    // An empty source restores OpenCL::displayMap().
    static void setSource(Source source);

    // Every device map of the description, in platform order and then device order.
    static QVariantList devices(const QVariantMap &description);
    // True when the device is the stored selection: both its number and its name
    // match, so a device that changed either no longer counts.
    static bool isSelection(const QVariantMap &device, const QString &name, int index);
    static bool isGpu(const QVariantMap &device);

    // The stored selection ("System/GpuSelection.Name" and ".Index").
    static QString configName();
    static int configIndex();
};
