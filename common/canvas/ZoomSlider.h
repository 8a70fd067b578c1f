#pragma once

#include <QFrame>
#include <QSize>

class CoIconButton;
class CoSlider;
class GraphicsView;

// A veto over the zoom controls, for an owner that is busy: filterZoomEvent returns
// true to keep a control from acting.
class ZoomSliderEventFilter
{
public:
    enum Control { SliderChanged = 1, PlusButton = 2, MinusButton = 3, FitButton = 4, ZoomButton = 5 };
    virtual bool filterZoomEvent(int control) = 0;

protected:
    ~ZoomSliderEventFilter() = default;
};

// The zoom control of the bottom bars: the percentage (a button that opens a menu of
// zoom steps), a fit button that toggles between fitting the image to the view and
// 100 %, minus and plus, and a slider in units of 1/10000 (10000 = 100 %). The owner
// keeps it and its view in step: updateRange() whenever view or image size changes,
// the range into GraphicsView::setZoomRange, valueChanged into GraphicsView::setZoom,
// the view's zoom back through setValue().
class ZoomSlider : public QFrame
{
    Q_OBJECT

public:
    explicit ZoomSlider(QWidget *parent = nullptr);

    double value() const;
    double minimum() const;
    double maximum() const;
    double fitValue() const;

    void updateRange(const QSize &viewSize, double scaleFactor, const QSize &imageSize);
    // updateRange for a view: the whole widget's size, its screen's scale and its
    // scene rectangle, rounded to whole pixels.
    void updateRangeFor(GraphicsView *view);
    // Whether zoom lies within a tenth of the fit value.
    bool isFit(double zoom) const;
    // The zoom that fits the image into the view with a small margin, at most 2 when
    // enlarging is allowed and 1 otherwise.
    static double smartZoomFor(const QSize &viewSize, const QSize &imageSize, bool enlarge);

    // Not owned: the filter must be removed or outlive the slider.
    void setZoomEventFilter(ZoomSliderEventFilter *filter) { mFilter = filter; }
    void setSliderVisible(bool visible);
    void setPlusMinusVisible(bool visible);

    CoIconButton *zoomButton() const { return mZoomButton; }
    CoIconButton *fitButton() const { return mFitButton; }
    CoIconButton *minusButton() const { return mMinusButton; }
    CoIconButton *plusButton() const { return mPlusButton; }
    CoSlider *slider() const { return mSlider; }

public Q_SLOTS:
    void setValue(double value);
    // Moves the slider without valueChanged; nothing when it stands there already.
    void setValueQuietly(double value);

Q_SIGNALS:
    void sliderPressed();
    void sliderReleased();
    void valueChanged(double value);

protected:
    bool event(QEvent *event) override;

private Q_SLOTS:
    void onSliderChanged(int value);
    void onButtonClicked();

private:
    bool _vetoed(int control) const;
    void _showPercent(int value);
    void _checkFit(int value);
    void _openMenu();

    CoIconButton *mZoomButton;
    CoIconButton *mFitButton;
    CoIconButton *mMinusButton;
    CoIconButton *mPlusButton;
    CoSlider *mSlider;
    int mMinimum = 100;
    int mMaximum = 20000;
    int mOneToOne = 20000;
    int mFit = 20000;
    ZoomSliderEventFilter *mFilter = nullptr;
};
