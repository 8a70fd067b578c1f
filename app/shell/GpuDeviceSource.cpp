/*
 * Supplies the GPU dialogs with the device description and the stored choice of device. The
 * description comes from a replaceable function kept in one static, with OpenCL::displayMap() as
 * the fallback, and is flattened from platforms to a plain device list.
 */
#include "GpuDeviceSource.h"

#include "CoConfig.h"
#include "OpenCL.h"

namespace {
GpuDeviceSource::Source &source()
{
    static GpuDeviceSource::Source current;
    return current;
}
} // namespace

QVariantMap GpuDeviceSource::description()
{
    const Source &current = source();
    return current ? current() : OpenCL::displayMap();
}

void GpuDeviceSource::setSource(Source replacement)
{
    source() = std::move(replacement);
}

QVariantList GpuDeviceSource::devices(const QVariantMap &description)
{
    QVariantList all;
    const QVariantList platforms = description.value(QStringLiteral("platform")).toList();
    for (const QVariant &platform : platforms)
        all += platform.toMap().value(QStringLiteral("device")).toList();
    return all;
}

bool GpuDeviceSource::isSelection(const QVariantMap &device, const QString &name, int index)
{
    // ok tells a missing or non-numeric "devno" from a real 0: toInt() returns 0 for both, which
    // would otherwise match a stored index of 0.
    bool ok = false;
    const int number = device.value(QStringLiteral("devno")).toInt(&ok);
    return ok && number == index && device.value(QStringLiteral("devname")).toString() == name;
}

bool GpuDeviceSource::isGpu(const QVariantMap &device)
{
    return device.value(QStringLiteral("isgpu")).toBool();
}

QString GpuDeviceSource::configName()
{
    return CoConfig::stringValue(QStringLiteral("System/GpuSelection.Name"), QString());
}

int GpuDeviceSource::configIndex()
{
    return CoConfig::intValue(QStringLiteral("System/GpuSelection.Index"), -1);
}
