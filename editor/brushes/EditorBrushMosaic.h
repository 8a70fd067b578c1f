#pragma once

#include "EditorBrush.h"

#include <QPointer>

#include <vector>

class CoSliderBox;

// Pixelates the stroked pixels into square cells on a grid anchored at the
// picture's origin, each cell the mean of its pixels, so a cell crossing a block
// border gets one colour in both blocks. The strength scales the cell size with
// the picture.
class EditorBrushMosaic : public EditorBrush
{
    Q_OBJECT

public:
    EditorBrushMosaic();

    QString name() const override;
    QString iconName() const override { return QStringLiteral("editor_mosaic"); }
    QString configName() const override { return QStringLiteral("Mosaic"); }
    void onSaveConfig(QVariantMap &map) const override;
    void onRestoreConfig(const QVariantMap &map) override;
    QSize blockSize(const QSize &imageSize) const override;
    QWidget *createControlWidget(QWidget *parent) override;
    QVariantMap parameters() const override;
    QImage processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // The cell colours belong to the picture that goes.
    void release() override { mCells = CellColours(); }

    int strength() const { return mStrength; }
    // The side of a cell in pixels for a picture of size at strength.
    static int cellSize(const QSize &size, int strength);

private Q_SLOTS:
    void onSliderChanged(double value);

private:
    // The colours of the cells averaged so far for one source picture and cell size.
    // The blocks of a stroke are filtered one after another and a cell crosses up to
    // four of them: each cell is averaged once and kept for the next blocks.
    struct CellColours
    {
        qint64 key = 0;
        QSize size;
        int cell = 0;
        int columns = 0;
        std::vector<QRgb> colour;
        std::vector<uchar> known;
    };

    int mStrength = 100;
    CellColours mCells;
    QPointer<CoSliderBox> mSlider;
};
