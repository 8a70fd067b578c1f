#pragma once

#include "FilterWorker.h"

#include <QString>

// Runs one registered band kernel over row bands of the whole image, the action's
// parameters passed to every band unchanged. Many tools are one kernel and
// nothing else; each constructs one of these with its kernel's name.
class FilterSimpleWorker : public FilterWorker
{
public:
    explicit FilterSimpleWorker(const QString &kernelName);

    QString kernelName() const { return mKernelName; }

    // A premultiplied ARGB32 result of the image's size. A kernel name nobody
    // registered fails the run (a null image) and is logged.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // The source's size.
    QSize resultSize(const QSize &source) const override { return source; }
    // The keys the kernel declares.
    FilterParamSpec parameterSpec() const override;

private:
    QString mKernelName;
};
