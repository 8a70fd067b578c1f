#pragma once

#include <QDialog>
#include <QGraphicsItem>
#include <QImage>

class CoSliderBox;
class GraphicsView;
class QPushButton;

// One picture of the transparency question, drawn whole into a 320 x 240 cell,
// centred and scaled without smoothing (small pictures grow, pixelated).
class AniGifAlphaPreviewItem : public QGraphicsItem
{
public:
    explicit AniGifAlphaPreviewItem(QGraphicsItem *parent = nullptr);

    void setImage(const QImage &image);
    QImage image() const { return mImage; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QImage mImage;
};

// The question asked when a picture with soft transparency becomes a GIF frame,
// which keeps a pixel either fully transparent or fully opaque: the picture and
// its thresholded form side by side, the threshold, and whether it applies to this
// picture only or to the rest of the load as well. GUI thread only.
class AniGifAlphaDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AniGifAlphaDialog(QWidget *parent = nullptr);

    // Presets the threshold without recomputing anything.
    void setAlpha(int threshold);
    using QDialog::exec;
    // Runs the dialog on a straight-alpha picture; 1 when accepted, 0 when cancelled.
    int exec(const QImage &image);
    // The threshold when it applies to all remaining pictures, else -1.
    int threshold() const;
    QImage resultImage() const { return mResult; }

    CoSliderBox *thresholdBox() const { return mThresholdBox; }
    AniGifAlphaPreviewItem *sourceItem() const { return mSourceItem; }
    AniGifAlphaPreviewItem *resultItem() const { return mResultItem; }
    GraphicsView *previewView() const { return mView; }

    // Writes into result (32-bit, as large as source): a pixel whose alpha is below
    // threshold becomes transparent black, every other one opaque with its colour
    // bits as stored.
    static void makeImage(const QImage &source, int threshold, QImage &result);

private Q_SLOTS:
    void onChanged();
    void onButtonClicked();

private:
    QImage mSource;
    QImage mResult;
    GraphicsView *mView;
    AniGifAlphaPreviewItem *mSourceItem;
    AniGifAlphaPreviewItem *mResultItem;
    CoSliderBox *mThresholdBox;
    QPushButton *mCancelButton;
    QPushButton *mApplyAllButton;
    QPushButton *mApplyButton;
    bool mApplyToAll = false;
};
