#pragma once

#include <functional>

class CoIconButton;
class EditorPropertyWidget;
class HistogramFrame;
class QAbstractButton;
class QButtonGroup;
class QLayout;
class QWidget;

// What the curves and levels tools put around their editor: the channel row (RGB,
// red, green and blue check boxes, exclusive, each carrying its channel 0 to 3 as
// "_channel") and the undo and redo buttons of the editor's per-channel history.
namespace EditorToneControls {

// Fills a new exclusive group owned by owner; the row to put below the editor.
QLayout *createChannelRow(QWidget *owner, QButtonGroup **group);
// The histogram shows every colour for RGB (0), else only the chosen one.
void showChannel(HistogramFrame *histogram, int channel);

struct HistoryButtons
{
    CoIconButton *undo = nullptr;
    CoIconButton *redo = nullptr;
};
// "history/undo" and "history/redo", disabled at first; a click while the panel's
// task runs does nothing, since that task's result is still to come.
HistoryButtons createHistoryButtons(EditorPropertyWidget *panel, const std::function<void()> &undo,
                                    const std::function<void()> &redo);
// Follows an editor's state report: undo and redo when there are steps, reset when
// the channel differs from its defaults.
void showHistoryState(const HistoryButtons &buttons, QAbstractButton *reset, int undoCount, int redoCount,
                      bool canReset);

} // namespace EditorToneControls
