// Vector figures as figure files, compound figures and state texts bring them: the
// bytes as a plain figure file, as a ".csvg" file with two pieces beside it, or as
// the text form of a shape object's state; then the outline fitted into small and
// degenerate rectangles, flipped, and saved and restored. Sizes are never negative,
// and the text form reads back to itself.
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "CoResource.h"
#include "EditorObjectShapeVector.h"

#include <QDir>

#include <cmath>
#include <cstdlib>

namespace {

QString &fuzzShapeFolder()
{
    static QString folder;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    LvFuzz::init(argc, argv);
    // A resource root of the target's own, with the pieces a compound input names.
    static QTemporaryDir root;
    CoResource::setResourcePath(root.path());
    fuzzShapeFolder() = root.path() + QStringLiteral("/res/fuzz");
    QDir().mkpath(fuzzShapeFolder());
    LvFuzz::writeFile(fuzzShapeFolder() + QStringLiteral("/a.svg"),
        "<svg><path d=\"M0 0 C10 0 10 10 0 10 A5 5 0 0 1 0 0z\"/></svg>");
    LvFuzz::writeFile(fuzzShapeFolder() + QStringLiteral("/b.svg"), "<svg><rect width=\"4\" height=\"9\" rx=\"1\"/></svg>");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray rest;
    if (!LvFuzz::splitInput(data, size, 256 * 1024, &control, &rest))
        return 0;

    EditorObjectShapeVector vector;
    switch (control % 3) {
    case 0: {
        const QString path = fuzzShapeFolder() + QStringLiteral("/input.svg");
        if (!LvFuzz::writeFile(path, rest))
            return 0;
        vector.setFilePath(path);
        break;
    }
    case 1: {
        const QString path = fuzzShapeFolder() + QStringLiteral("/input.csvg");
        if (!LvFuzz::writeFile(path, rest))
            return 0;
        vector.setFilePath(path);
        break;
    }
    default:
        vector.restore(QString::fromUtf8(rest));
        break;
    }

    const QSizeF natural = vector.size();
    if (!(natural.width() >= 0) || !(natural.height() >= 0))
        abort();
    for (const QRectF &rect : { QRectF(0, 0, 16, 16), QRectF(-5, -5, 40, 3), QRectF(0, 0, 1, 0), QRectF() })
        (void)vector.path(rect);

    if (control & 4)
        vector.transform(QTransform::fromScale(-1, 1));
    const QString saved = vector.save();
    EditorObjectShapeVector again;
    again.restore(saved);
    if (again.save() != saved)
        abort();
    (void)again.path(QRectF(0, 0, 8, 64));
    return 0;
}
