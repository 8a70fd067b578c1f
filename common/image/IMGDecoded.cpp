#include "IMGDecoded.h"

#include "IMGImage.h"
#include "IMGJpeg.h"

#include <algorithm>

namespace IMG
{

static_assert(ReadRequest::kMaxReducedPixels == 4 * Jpeg::kMaxPixels, "a reduced read walks four times the bound");

ReadRequest ReadRequest::whole(DecodeBudget *budget)
{
    ReadRequest request;
    request.budget = budget;
    return request;
}

ReadRequest ReadRequest::at(const QSize &size, DecodeBudget *budget)
{
    ReadRequest request;
    request.box = size;
    request.budget = budget;
    request.exact = true;
    return request;
}

QSize ReadRequest::size(const QSize &picture) const
{
    return exact ? box : Image::targetSize(picture, box, maxPixels);
}

QSize ReadRequest::target(const QSize &picture) const
{
    if (!picture.isValid() || picture.isEmpty())
        return QSize();
    const QSize size = this->size(picture);
    if (size.width() < 1 || size.height() < 1 || size.width() > picture.width() || size.height() > picture.height())
        return QSize();
    // Our readers walk every row of a reduced read: a header stating more pixels than
    // this (a few bytes of runs can) is not read at all.
    const qint64 pixels = qint64(picture.width()) * picture.height();
    if (pixels > (size == picture ? Jpeg::kMaxPixels : kMaxReducedPixels))
        return QSize();
    return size;
}

qint64 ReadRequest::allowance(const QSize &picture, const QSize &target) const
{
    if (budget)
        return budget->capacity();
    const qint64 result = qint64(target.width()) * target.height() * 4;
    const qint64 work = target == picture
        ? std::min(std::max(kReducedWorkBytes, kWholeWorkFactor * result), Image::pixelBound() * 8)
        : kReducedWorkBytes;
    return result + work + kLibraryBytes;
}

DecodeBudget::Hold ReadRequest::hold(const QSize &picture, const QSize &target, qint64 bytes) const
{
    // Compared before it is added to: bytes may be the most a count can say.
    if (bytes < 0 || bytes > allowance(picture, target) - kLibraryBytes)
        return DecodeBudget::Hold::refused();
    // The libraries' share is room in the hold: those that allocate through it (libpng)
    // take from it, the others keep within it by their own bounds.
    return DecodeBudget::Hold(budget, bytes + kLibraryBytes);
}

} // namespace IMG
