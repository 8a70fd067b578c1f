#pragma once

#include <QImage>
#include <QObject>
#include <QSize>

#include <atomic>

// Makes the smooth reduced copies that a zoom view draws far below full size, on
// the view's own worker thread (the reduction is spread in bands over the cores).
// Requests come per slot (one per image the view holds); a request that is no
// longer the slot's latest when its turn comes is skipped.
class ImageZoomViewReducer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSlots = 3;

    using QObject::QObject;

    // Called on the view's thread before a request is queued; 0 withdraws the
    // slot's requests.
    void setLatest(int slot, quint64 id) { mLatest[slot].store(id, std::memory_order_release); }

public Q_SLOTS:
    void reduce(int slot, quint64 id, QImage image, QSize size);

Q_SIGNALS:
    void reduced(int slot, quint64 id, QImage copy);

private:
    std::atomic<quint64> mLatest[kSlots] = {};
};
