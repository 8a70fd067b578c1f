#pragma once

#include <functional>

class FilterWorkerController;

// Spreads a pixel brush's rows over the filter threads of the job that runs it, so
// one block is filtered on every core. Without a controller (a call outside a
// job) the rows run on the calling thread.
namespace PixelBrushRows {

// Rows first .. last - 1.
using RowRange = std::function<void(int first, int last)>;

void run(FilterWorkerController *controller, int rows, int progressStart, int progressEnd, const RowRange &range);

} // namespace PixelBrushRows
