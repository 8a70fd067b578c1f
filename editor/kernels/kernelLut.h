#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// The "Lut" kernel: each pixel of the band's rows through an optional grey step,
// the RGB table "lutRgb" and the HSL tables "lutHsl" (identity tables are
// skipped), stored with the premultiplied clamp. Another kernel may call it
// directly with a request of its own ("Blend" does); with that request's useOpenCL
// set it processes the whole image through the program "lut" and reports a
// failure with setOpenClError(1).
void kernelLut(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner);
