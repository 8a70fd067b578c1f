/*
 * Turns a file's information into three text lines laid over an image. setFile fills the labels,
 * with cameraLine composing the last one, and then calls updateSize, which shrinks the frame to
 * its text and emits geometryChanged for the owner to place it again.
 */
#include "FullScreenInfoView.h"

#include "DateTimeUtil.h"
#include "FS.h"
#include "IMGInfoHolder.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// These numbers are passed to IMG::Exif as tag keys and must stay in step with its numbering.
enum Key { KeyExposureTime = 19, KeyFNumber = 12, KeyIso = 32, KeyFocalLength = 15, KeyExposureBias = 25 };

QLabel *newLine(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setStyleSheet(QStringLiteral("color: white;"));
    // With no offset the black blur surrounds the letters evenly, which keeps white text readable
    // on bright parts of an image. The label takes ownership of the effect.
    auto *shadow = new QGraphicsDropShadowEffect(label);
    shadow->setBlurRadius(4);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 255));
    label->setGraphicsEffect(shadow);
    return label;
}

} // namespace

FullScreenInfoView::FullScreenInfoView(QWidget *parent) : QFrame(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(4);
    mNameLabel = newLine(this);
    mSizeLabel = newLine(this);
    mCameraLabel = newLine(this);
    layout->addWidget(mNameLabel);
    layout->addWidget(mSizeLabel);
    layout->addWidget(mCameraLabel);
}

QString FullScreenInfoView::cameraLine(const IMG::InfoHolder &info)
{
    const IMG::Exif &exif = info.exif();
    if (exif.empty())
        return QString();
    QStringList pieces;
    pieces << exif.model() << exif.displayValue(KeyExposureTime) << exif.displayValue(KeyFNumber);
    // Checked before the prefix is added; otherwise an empty value would leave a bare "ISO " that
    // the filter below could not drop.
    if (exif.hasTag(KeyIso) && !exif.displayValue(KeyIso).isEmpty())
        pieces << QStringLiteral("ISO ") + exif.displayValue(KeyIso);
    pieces << exif.displayValue(KeyFocalLength) << exif.displayValue(KeyExposureBias);
    const int dateKey = IMG::Exif::TagDateTimeOriginal;
    if (exif.hasTag(dateKey) && !exif.displayValue(dateKey).isEmpty()) {
        const QDateTime taken = exif.dateTime(dateKey);
        // A date that cannot be parsed is shown as the raw text from the metadata.
        pieces << (taken.isValid() ? DateTimeUtil::toDateTimeString(taken) : exif.displayValue(dateKey));
    }
    QString line;
    for (const QString &piece : qAsConst(pieces)) {
        // Each piece brings its own blanks, so neighbours are two blanks apart: "Model" and "1/60"
        // give " Model  1/60 ". Empty pieces add nothing.
        if (!piece.isEmpty())
            line += QLatin1Char(' ') + piece + QLatin1Char(' ');
    }
    return line;
}

void FullScreenInfoView::setFile(const IMG::InfoHolder &info)
{
    const QSize size = info.imageSize();
    if (size.width() < 1 || size.height() < 1) {
        // A missing file is still named; a present one without pixels says nothing.
        mNameLabel->setText(info.exist() ? QString() : FS::displayText(info.fileName()));
        mSizeLabel->clear();
    } else {
        mNameLabel->setText(FS::displayText(info.fileName()));
        mSizeLabel->setText(info.imageSizeString() + QLatin1String("  ") + info.fileSizeString(false) +
                            QLatin1String("  ") + info.modifiedTimeString());
    }
    mCameraLabel->setText(cameraLine(info));
    updateSize();
}

void FullScreenInfoView::updateSize()
{
    updateGeometry();
    resize(sizeHint());
    emit geometryChanged();
}

int FullScreenInfoView::smartFitAmount() const
{
    // One text line of this widget's font plus 9 pixels: a font height of 17 reserves 26.
    return fontMetrics().height() + 9;
}

QString FullScreenInfoView::nameText() const
{
    return mNameLabel->text();
}

QString FullScreenInfoView::sizeText() const
{
    return mSizeLabel->text();
}

QString FullScreenInfoView::cameraText() const
{
    return mCameraLabel->text();
}
