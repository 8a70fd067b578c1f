#pragma once

#include "ColorUtil.h"
#include "FilterWorker.h"

#include <QImage>
#include <QMutex>

// Scan enhancement of photographed or scanned pages, by "type":
// - 0 colour document, 1 black-and-white document: the paper estimate (the
//   negative, grey-eroded by a window of ("amount" + 10) / 10 pixels) dodges the
//   page to white; the luma moves "strength" percent of the way to that result,
//   mixed with "shadow" percent of it and the rest of the vivid-light blend, the
//   chroma kept; type 1 then turns grey;
// - 2 text: white everywhere but where a pixel of the inverted grey is brighter
//   than its 12 x 12 mean plus 7, which keeps its source colour;
// - 3 the greyscale source; any other type the source unchanged.
// "preimage", a void pointer to a PreparedImage, is the caller's cache of the
// paper estimate: a document run reuses it while it holds one of the source's
// size and fills it otherwise. The document types read the estimate, the dodge and
// the vivid light only through their red channels, so a run keeps the estimate as
// one byte per pixel and makes each enhanced pixel from it and the source at once;
// the text type likewise thresholds its inverted grey as one byte per pixel.
class FilterEnhanceScansWorker : public FilterWorker
{
public:
    // The paper estimate of one source and radius, shared between the panel on the
    // GUI thread and runs on the controller thread. Every access goes through the
    // lock; a clear also retires the estimate a run is computing meanwhile, so that
    // an estimate made for an earlier source or radius never lands in the cache.
    class PreparedImage
    {
    public:
        void clear();
        // The cached estimate (null when none) and the clear count it belongs to.
        QImage image(quint64 *generation = nullptr) const;
        // Stores image unless a clear came after generation; answers whether it did.
        bool fill(const QImage &image, quint64 generation);
        bool isNull() const { return image().isNull(); }

    private:
        mutable QMutex mLock;
        QImage mImage;
        quint64 mGeneration = 0;
    };

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // The paper estimate of source: negative, then grey erosion.
    QImage prepareImage(const QImage &source, const QVariantMap &parameters, int progressStart, int progressEnd);
    QImage negateImage(const QImage &image, const QVariantMap &parameters, int progressStart, int progressEnd);
    // image blended with pattern (of image's size) by mode at full opacity.
    QImage blendImage(const QImage &image, const QImage &pattern, const QVariantMap &parameters, int progressStart,
                      int progressEnd, ColorUtil::BlendMode mode);
    QImage enhanceDarkenImage(const QImage &image, const QImage &pattern, const QVariantMap &parameters,
                              int progressStart, int progressEnd);
    QImage enhanceBrightenImage(const QImage &image, const QImage &pattern, const QVariantMap &parameters,
                                int progressStart, int progressEnd);

private:
    // The paper estimate as one byte per pixel (the red channel of
    // prepareImage's, whose alpha is the source's).
    QImage _paper(const QImage &source, const QVariantMap &parameters, int progressStart, int progressEnd);
    QImage _document(const QImage &source, const QVariantMap &parameters, int type, int start, int end);
    QImage _text(const QImage &source, const QVariantMap &parameters, int start, int end);
    QImage _grey(const QImage &image, int start, int end);
};
