#pragma once

#include "FilterWorker.h"

// Corrects the colour fringes of a lens: "redcyan" and "blueyellow" (-100..100,
// read as integers) each move one fringe radially against the other channels
// through the "ColorAberration" kernel, red-cyan first and blue-yellow on its
// result. Both 0 leave a copy of the source.
class FilterChromaticAberrationWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &source, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // One "ColorAberration" pass of key = value from source into a new image of its
    // size over the progress range; null when its memory cannot be had. The
    // lens-correction worker runs the same passes.
    static QImage aberrationPass(FilterWorker *worker, const QImage &source, const QString &key, int value,
                                 int progressStart, int progressEnd);
    // The integer amount at key: the value held to -100..100 and truncated; 0 when
    // it is not a finite number (a stored 0.7 is 0, as the slider never sends it).
    static int aberrationAmount(const QVariantMap &parameters, const char *key);
};
