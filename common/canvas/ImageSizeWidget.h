#pragma once

#include <QList>
#include <QSize>
#include <QWidget>

class CoIconButton;
class DpiComboBox;
class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QIntValidator;
class QLabel;
class QStackedWidget;

// A target image size in pixels, inches or centimetres, the three kept in step
// through a resolution: the pixel values are the size, the physical ones are
// derived from them and every change in a physical unit is turned back into whole
// pixels at once. Height can follow width by an aspect ratio, and what the user
// types is limited to a maximum.
class ImageSizeWidget : public QWidget
{
    Q_OBJECT

public:
    enum Unit { Pixels = 0, Inches = 1, Centimetres = 2 };

    explicit ImageSizeWidget(QWidget *parent = nullptr);

    // The preset pixel sizes the width and height boxes list.
    static QList<int> sizeList();

    // 0 pixels, 1 inches, 2 centimetres.
    int type() const;
    void setType(int type);

    // The integer values of the pixel texts (0 for a text that is no number).
    QSize sizePx() const;
    // Shows the size in all three units, without checking it against the maxima,
    // then reports it.
    void setSizePx(int width, int height);
    int dpi() const;
    void setDpi(int dpi);
    // Until set, the pixel boxes accept only 1; a maximum below 1 counts as 1.
    void setMaxSizePx(int width, int height);
    // Couples height to width (both above 0) and recomputes the height from the
    // width; anything else uncouples them. Reports nothing.
    void setAspectRatio(int width, int height);
    void updateHeightByAspectRatio(int width);
    void updateWidthByAspectRatio(int height);

Q_SIGNALS:
    // The pixel size after every change by the user, after setSizePx and after a
    // resolution change.
    void sizeChanged(int width, int height);

private Q_SLOTS:
    void onStackCurrentChanged(int index);
    void onComboBoxTextChanged(const QString &text);
    void onDpiChanged(int dpi);
    void onSpinBoxValueChanged(double value);

private:
    enum Source { AllViews = -1, PixelView = 0, InchView = 1, CentimetreView = 2 };

    void updateWidthValues(int px, double inches, double cm, int source);
    void updateHeightValues(int px, double inches, double cm, int source);
    void emitSizeChanged();
    void updateMaxSize();
    bool _hasRatio() const { return mRatioWidth > 0 && mRatioHeight > 0; }
    double _dpi() const;
    // Writes all three views of a side from its pixel value.
    void _writeWidth(int px, int source);
    void _writeHeight(int px, int source);

    QButtonGroup *mUnitGroup;
    CoIconButton *mPixelButton;
    CoIconButton *mInchButton;
    CoIconButton *mCentimetreButton;
    QStackedWidget *mPages;
    QComboBox *mWidthCombo;
    QComboBox *mHeightCombo;
    QIntValidator *mWidthValidator;
    QIntValidator *mHeightValidator;
    QDoubleSpinBox *mInchWidth;
    QDoubleSpinBox *mInchHeight;
    QDoubleSpinBox *mCmWidth;
    QDoubleSpinBox *mCmHeight;
    QLabel *mResolutionLabel;
    DpiComboBox *mDpiCombo;
    int mMaxWidth = -1;
    int mMaxHeight = -1;
    int mRatioWidth = -1;
    int mRatioHeight = -1;
};
