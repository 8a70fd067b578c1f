#include "ImageZoomViewReducer.h"

#include "ScaledImageHolder.h"

void ImageZoomViewReducer::reduce(int slot, quint64 id, QImage image, QSize size)
{
    if (slot < 0 || slot >= kSlots || id != mLatest[slot].load(std::memory_order_acquire))
        return;
    const QImage copy = ScaledImageHolder::reduce(image, size);
    image = QImage(); // the full image is let go before the result travels
    if (!copy.isNull())
        Q_EMIT reduced(slot, id, copy);
}
