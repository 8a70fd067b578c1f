#pragma once

#include "ActionProperty.h"

#include <QImage>
#include <QVariantMap>

// What the undo history asks of the objects that record its entries (the editor's
// modes and property widgets). The history shows states through the client that
// made them and rebuilds freed snapshots by handing the client its own actions
// again. Not a QObject; the history never owns or deletes a client.
class HistoryAction
{
public:
    // The bitmap the client shows now.
    virtual QImage historyCurrentImage() = 0;
    // Shows image as the current bitmap; direction is the history's move
    // (target index minus previous index), for the canvas's transition.
    virtual void historyImageChanged(const QImage &image, const ActionProperty &property,
                                     const QVariantMap &properties, int direction) = 0;
    // Runs property (marked fromHistory) on image without recording an entry, and
    // answers exactly once through historyActionFinished, later or at once. A run
    // that fails answers a null image.
    virtual void historyAction(const QImage &image, const ActionProperty &property) = 0;
    // Passes the answer on to HistoryManager::actionFinished of the editor's history.
    virtual void historyActionFinished(const QImage &image) = 0;

protected:
    // Not deleted through this interface.
    ~HistoryAction() = default;
};
