// The history client of the editor tab benchmarks: their edits are inversions of
// the photo, and a replay inverts again. Put in the basic slot while it lives.
#pragma once

#include "EditorModeFrame.h"
#include "EditorTopFrame.h"

namespace CanvasBench {

class InvertMode : public EditorModeFrame
{
public:
    using EditorModeFrame::EditorModeFrame;
    QString name() const override { return QStringLiteral("Bench"); }
    void historyAction(const QImage &image, const ActionProperty &) override
    {
        QImage inverted = image.copy();
        inverted.invertPixels();
        historyActionFinished(inverted);
    }
};

// Makes the tabs built while it lives take InvertMode as their basic mode.
struct InvertModeSlot
{
    InvertModeSlot()
    {
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, [](EditorArea *area, QWidget *parent) {
            return new InvertMode(area, parent);
        });
    }
    ~InvertModeSlot() { EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr); }
};

} // namespace CanvasBench
