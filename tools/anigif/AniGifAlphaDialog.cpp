/*
 * Shows a modal dialog that turns graded transparency into on/off transparency and previews source
 * and result side by side. exec() stores the source, computes the result with makeImage() and runs
 * the dialog; slider changes go through onChanged(), which recomputes from the untouched source,
 * so repeated changes do not accumulate. The caller learns the choice from the dialog code and
 * from threshold().
 */
#include "AniGifAlphaDialog.h"

#include "CoSliderBox.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QSizeF kCell(320, 240);
} // namespace

AniGifAlphaPreviewItem::AniGifAlphaPreviewItem(QGraphicsItem *parent)
    : QGraphicsItem(parent)
{
}

void AniGifAlphaPreviewItem::setImage(const QImage &image)
{
    // The bounding rectangle is the fixed cell whatever the image size, so a repaint is enough and
    // no geometry change has to be announced.
    mImage = image;
    update();
}

QRectF AniGifAlphaPreviewItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), kCell);
}

void AniGifAlphaPreviewItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // Also keeps the divisions below from dividing by a zero width or height.
    if (mImage.isNull())
        return;
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The smaller ratio fits the whole image into the cell, enlarging small ones too: 100 x 100
    // gets 2.4, becomes 240 x 240 and is centred at x = 40. Smoothing is off so that single pixels
    // keep hard edges.
    const float s = qMin(float(kCell.width() / mImage.width()), float(kCell.height() / mImage.height()));
    const QSizeF size(mImage.width() * s, mImage.height() * s);
    const QRectF target(QPointF((kCell.width() - size.width()) / 2, (kCell.height() - size.height()) / 2), size);
    painter->drawImage(target, mImage, QRectF(mImage.rect()));
}

AniGifAlphaDialog::AniGifAlphaDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("transparency"));

    mView = new GraphicsView(this);
    mView->setObjectName(QStringLiteral("alphaPreview"));
    mView->setFixedSize(680, 260);
    mView->setDragScrollingEnabled(false);
    // Two 320 wide cells, at -330 and 10, leave a 20 unit gap around the centre. The scene takes
    // ownership of the items added below.
    mView->graphicsScene()->setSceneRect(-330, -120, 660, 240);
    mView->setSceneRect(-330, -120, 660, 240);
    mSourceItem = new AniGifAlphaPreviewItem;
    mSourceItem->setPos(-330, -120);
    mResultItem = new AniGifAlphaPreviewItem;
    mResultItem->setPos(10, -120);
    mView->graphicsScene()->addItem(mSourceItem);
    mView->graphicsScene()->addItem(mResultItem);

    mThresholdBox = new CoSliderBox(CoSliderBox::Integer, this);
    mThresholdBox->setObjectName(QStringLiteral("thresholdBox"));
    mThresholdBox->setPrefix(tr("threshold"));
    mThresholdBox->setRange(0, 255);
    mThresholdBox->setValue(128);

    mCancelButton = new QPushButton(tr("cancel"), this);
    mCancelButton->setObjectName(QStringLiteral("cancelButton"));
    mApplyAllButton = new QPushButton(tr("applyall"), this);
    mApplyAllButton->setObjectName(QStringLiteral("applyAllButton"));
    mApplyButton = new QPushButton(tr("apply"), this);
    mApplyButton->setObjectName(QStringLiteral("applyButton"));
    mApplyButton->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mView);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(mThresholdBox, 1);
    row->addWidget(mCancelButton);
    row->addWidget(mApplyAllButton);
    row->addWidget(mApplyButton);
    layout->addLayout(row);

    connect(mThresholdBox, &CoSliderBox::valueChanged, this, &AniGifAlphaDialog::onChanged);
    for (QPushButton *button : {mCancelButton, mApplyAllButton, mApplyButton})
        connect(button, &QPushButton::clicked, this, &AniGifAlphaDialog::onButtonClicked);
}

void AniGifAlphaDialog::setAlpha(int threshold)
{
    // Blocking the signal keeps onChanged() from running; exec() reads the value when it builds
    // the result.
    const bool blocked = mThresholdBox->blockSignals(true);
    mThresholdBox->setValue(threshold);
    mThresholdBox->blockSignals(blocked);
}

int AniGifAlphaDialog::exec(const QImage &image)
{
    mSource = image;
    mResult = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    makeImage(mSource, int(mThresholdBox->value()), mResult);
    mSourceItem->setImage(mSource);
    mResultItem->setImage(mResult);
    return QDialog::exec();
}

int AniGifAlphaDialog::threshold() const
{
    // The slider range is 0 to 255, so -1 cannot be mistaken for a threshold; it means the value
    // was not chosen for all images.
    return mApplyToAll ? int(mThresholdBox->value()) : -1;
}

void AniGifAlphaDialog::makeImage(const QImage &source, int threshold, QImage &result)
{
    // Both images must have equal size and 32 bits per pixel, because the rows are accessed as
    // QRgb; otherwise the result is left untouched.
    if (source.size() != result.size() || source.depth() != 32 || result.depth() != 32)
        return;
    const int w = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        // With threshold 128, alpha 127 becomes fully transparent and 128 fully opaque; threshold
        // 0 makes each pixel opaque. Zero and full alpha are both valid in the premultiplied
        // result format.
        for (int x = 0; x < w; ++x)
            out[x] = int(qAlpha(in[x])) < threshold ? 0u : (in[x] | 0xff000000u);
    }
}

void AniGifAlphaDialog::onChanged()
{
    // Before the first exec() there is no source to convert.
    if (mSource.isNull())
        return;
    makeImage(mSource, int(mThresholdBox->value()), mResult);
    // The item holds an implicitly shared copy, and writing to mResult detaches from it, so the
    // new image must be handed over again.
    mResultItem->setImage(mResult);
}

void AniGifAlphaDialog::onButtonClicked()
{
    // sender() is valid only while the slot is called through a signal, so this must not be called
    // directly.
    QObject *source = sender();
    if (source == mCancelButton) {
        reject();
    } else if (source == mApplyAllButton) {
        // Must be set before accept() ends the dialog, so that threshold() returns the slider
        // value to the caller.
        mApplyToAll = true;
        accept();
    } else if (source == mApplyButton) {
        accept();
    }
}
