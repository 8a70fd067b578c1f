#include "IMGDecoded.h"

#include "IMGImage.h"
#include "IMGJpeg.h"

#include <algorithm>

namespace IMG
{

static_assert(ReadRequest::kMaxReducedPixels == 4 * Jpeg::kMaxPixels, "a reduced read walks four times the bound");
static_assert(ReadRequest::kWholeBytes - ReadRequest::kReducedWorkBytes - ReadRequest::kLibraryBytes
                  == 4 * Jpeg::kMaxPixels,
              "a whole read holds the picture of the pixel bound");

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
    const qint64 result = qint64(target.width()) * target.height() * 4;
    // What the picture may need beside its result, whatever the read: a tile or
    // strip far larger than the picture is too large for a preview as for the whole.
    const qint64 work = std::max(kReducedWorkBytes, kWholeWorkFactor * qint64(picture.width()) * picture.height() * 4);
    if (budget)
        return std::min(budget->capacity(), result + work + kLibraryBytes);
    if (target == picture || scaledWhole)
        return std::min(result + std::min(work, Image::pixelBound() * 8) + kLibraryBytes, kWholeBytes);
    return result + kReducedWorkBytes + kLibraryBytes;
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
