#pragma once

#include <complex>
#include <vector>

// A bilateral filter of one plane of doubles whose cost does not depend on the
// spatial sigma: the Gaussian range kernel becomes a truncated cosine series,
// each term two complex Gaussian blurs made by recursive filters (Deriche's
// third-order filter or Young and van Vliet's). Free functions without state.
namespace ShiftableBF {

using complex = std::complex<double>;

// The range kernel's cosine series for a local range T and a range sigma.
struct Series
{
    double L = 0;        // half-width of the range interval
    double omega = 0;    // 2L + 1
    int samples = 0;     // trunc(omega)
    std::vector<double> coefficients;
    bool deriche = false; // L / sigmaR < 3.5 chooses Deriche's filter
};
Series series(double T, double sigmaR, double tol);

// Bilateral filter of in (rows x cols) into out with spatial sigma sigmaS >= 1,
// of planes planes one after the other in both (each filtered on its own, the
// work images made once for all). Returns 0, or -1 (out then holds no result)
// when sigmaS < 1, the planes are empty or the work images cannot be allocated.
// out may be in itself: each plane's result is written after the plane's last
// read (after a -1, in may then hold part of a result). Every work image is
// released on return. The pixels, rows and columns of each step are split over
// threads threads (the caller's among them) in bands; the result does not depend
// on their number.
int shiftableBF(int rows, int cols, int sigmaS, double sigmaR, const double *in, double *out, double tol,
                int threads = 1, int planes = 1);

// The largest (local maximum over a w x w window - value) of the plane, w odd.
double maxfilterfind(const double *f, int w, int rows, int cols, int threads = 1);
// The largest |v[i]|, i < n.
double norm(const double *v, int n);
// Mirrors the interior of a padded image (interior (0, 0) at buf[pad * stride +
// pad]) into its margins, the border pixel repeated; reflections repeat until
// they land inside, so a margin wider than the image is defined too.
void symmetric_padding(int rows, int cols, complex *buf, int pad, int stride);

// Young and van Vliet's recursive Gaussian.
struct YoungCoefficients
{
    double q, b0, b1, b2, b3, B;
};
double youngQ(double sigma);
YoungCoefficients youngCoefficients(double sigma);
void convolve_youngCausal(const complex *in, complex *out, int n, const YoungCoefficients &c);
void convolve_youngAnticausal(const complex *in, complex *out, int n, int stop, const YoungCoefficients &c);
// Causal from data into tmp (n cells), then anticausal from tmp back into data.
void convolve_young1D(complex *data, complex *tmp, int n, int stop, const YoungCoefficients &c);
// In place on a padded image with margin 3 sigma, its rows and then its interior
// columns four at a time, split over threads threads; false when out of memory.
bool convolve_young2D(int rows, int cols, int sigma, complex *buf, int stride, int threads = 1);

// Deriche's third-order recursive Gaussian.
struct DericheCoefficients
{
    double n0, n1, n2, d1, d2, d3, m1, m2, m3, S;
    std::vector<double> gauss; // P + 1 start weights, gauss[i] for distance P - i
};
DericheCoefficients dericheCoefficients(int sigma);
void convolve_dericheCausal(const complex *in, complex *out, int n, const DericheCoefficients &c, int pad);
void convolve_dericheAnticausal(const complex *in, complex *out, int n, const DericheCoefficients &c, int pad);
// tmp holds 2n cells: the causal and the anticausal lines; data gets their sum.
void convolve_deriche1D(complex *data, complex *tmp, int n, const DericheCoefficients &c, int pad);
bool convolve_deriche2D(int rows, int cols, int sigma, complex *buf, int stride, int threads = 1);

} // namespace ShiftableBF
