#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

struct lfDatabase;

// The lens-profile database and the Lanczos sampling of the lens-correction and
// scaling kernels.
//
// Database: one process-wide lensfun database, loaded on first use from the XML
// files of ":/res/filter/lensfun" (through CoResource::path, so an external
// resource folder replaces the bundle's) and kept until the process ends. The
// first call is made on the GUI thread (the lens-profile panel lists the makers
// before it starts a correction); a once-only initialisation keeps a second
// thread from loading it twice. Afterwards every thread only reads it. Names are
// lensfun's default names (the bytes up to the first zero, as UTF-8); the lists
// are naturally sorted (SortStringItemLessThan) unless said otherwise. An absent
// folder or unreadable files give an empty database: every query answers empty.
//
// Sampling: a window of three taps per axis (the pixel at or below the position,
// its left and right neighbours) weighted by the Lanczos-2 kernel from the nearest
// entry of a table at 1/256-pixel steps, normalised by the weights' sum. Taps beyond a border reflect
// about the edge pixel (-1 reads 1, W reads W - 2), so an integer position inside
// the image returns its pixel exactly. InitInterpolation fills the table once (any
// thread may call it, any number of times); it must have run before either sampler
// is used. The samplers only read, so any number of filter threads may call them
// at once; they never read outside the buffer, also for positions far outside the
// image or that are not numbers (the value there is only defined to be in range).
class FilterLensfunEngine
{
public:
    // ---- lens database ----
    // Never null; loads the database on the first call.
    static lfDatabase *getDatabases();
    // Distinct maker names of all cameras; names differing in case are kept apart.
    static QStringList getCameraMakers();
    static QStringList getCameraModels(const QString &maker);
    // The lenses that fit the camera's mount or one compatible with it.
    static QStringList getLensModels(const QString &maker, const QString &model);
    // The lenses of a mount (byte-equal mount names, or one of the mount's
    // compatible mounts), in plain code-unit order; firstOnly stops at the first.
    // (Two string literals would pick this form: give the camera form QStrings.)
    static QStringList getLensModels(char *mount, bool firstOnly);
    // The database's names of the best camera match for model (the maker text takes
    // no part in the search); false, and both unchanged, when nothing matches.
    static bool dbCameraNames(QString &maker, QString &model);
    // The database's model name of the best lens match; false and unchanged when
    // nothing matches.
    static bool dbLensModelNames(QString &lens);
    // "useVignetting", "useTCA", "useDistortion" (present only when true),
    // "apertureList" (the aperture table's values within the lens's range, in table
    // order), "minAperture" (90 when none), "maxAperture" (0 when none), "minFocal"
    // and "maxFocal"; empty for an unknown lens.
    static QVariantMap getLensInfo(const QString &lensModel);
    // "ƒ/", which every aperture text begins with ("ƒ/2.8").
    static const QString &getAperturePrefix();
    // Half away from zero.
    static int roundfloat2int(float v);
    // Natural, case-insensitive order (numbers by value).
    static bool SortStringItemLessThan(const QString &a, const QString &b);

    // ---- sampling ----
    static void InitInterpolation();
    // One 8-bit channel of an interleaved buffer (rows of width x bytesPerPixel
    // bytes): 0 .. 255.
    static int InterpolateLanczos(const unsigned char *data, int width, int height, int bytesPerPixel, float x,
                                  float y, int channel);
    // All four channels of a 32-bit pixel buffer (rows of width pixels) as one
    // 0xAARRGGBB pixel, each channel rounded half up within 0 .. 255.
    static unsigned int InterpolateLanczos(const unsigned int *pixels, int width, int height, float x, float y);

    // Entry k is the Lanczos-2 weight at distance (k - 512) / 256; 1024 is unused.
    static float LanczosLUT[1025];

    // The one database of the process, deleted at exit.
    class _LensfunInit
    {
    public:
        ~_LensfunInit();
        lfDatabase *databases();

    private:
        lfDatabase *database = nullptr;
    };
};
