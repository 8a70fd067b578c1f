#pragma once

#include <QString>

// A parallel loop body of the image-stacking code, run by the "ImageStacksFunc"
// kernel one item at a time: for each item of its band the kernel makes a copy of
// the body (copyBody), runs the copy on the one-item range [i, i + 1) on its
// filter thread and destroys it. The band map names the body's class ("func"); a
// body whose bodyName() differs (exactly, letter case included) is not run.
//
// Copies share what the body refers to (matrices, output lists); a body writes
// only the outputs of its own items or guards shared ones itself, and catches its
// own exceptions (a filter thread has no caller to hand them to).
class ImageStacksBody
{
public:
    virtual ~ImageStacksBody() = default;
    // The class name without its namespace.
    virtual QString bodyName() const = 0;
    virtual ImageStacksBody *copyBody() const = 0;
    virtual void runRange(int start, int end) = 0;
};
