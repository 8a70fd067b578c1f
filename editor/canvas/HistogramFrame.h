#pragma once

#include <QFrame>
#include <QWidget>

#include <memory>

class CoIconButton;
class Histogram;
class QCheckBox;

// The drawing of a red, green and blue histogram: three smoothed channel curves
// over a dashed grid, with optional level marker lines. It keeps the last histogram
// given and a reference one (the first given, or one set explicitly) that the
// compare key shows instead. Every setter repaints.
class HistogramFrame_Widget : public QWidget
{
    Q_OBJECT

public:
    explicit HistogramFrame_Widget(QWidget *parent = nullptr);
    ~HistogramFrame_Widget() override;

    // Takes a copy of histogram, smoothed; it also becomes the reference when there
    // is none yet or setReference is true.
    void setHistogram(const Histogram &histogram, bool setReference);
    // True draws the reference histogram.
    void setMode(bool showReference);
    void setChannelEnabled(int channel, bool enabled);
    // Alpha of disabled channels; 0 leaves them out.
    void setHiddenChannelAlpha(int alpha);
    // Each clamped to 0..255; 0 and 255 draw no line.
    void setLevelLines(int low, int high);

    bool isChannelEnabled(int channel) const;
    int lowLevelLine() const;
    int highLevelLine() const;
    // The drawn height of a bin of the shown histogram as a fraction of the full
    // height, 0..1; 0 when nothing is drawn.
    float barFraction(int channel, int bin) const;

    // The Gaussian smoothing of one channel's 256 bins (radius 8), in place; the
    // ends repeat the first and last bin.
    static void smoothChannel(unsigned int *bins);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// The histogram panel of the editing screens: the drawing, an optional channel
// selector (R, G, B check boxes) and a minimize toggle. The drawing operations
// forward to the drawing widget.
class HistogramFrame : public QFrame
{
    Q_OBJECT

public:
    explicit HistogramFrame(QWidget *parent = nullptr);
    ~HistogramFrame() override;

    void setHistogram(const Histogram &histogram, bool setReference);
    void setMode(bool showReference);
    void setChannelEnabled(int channel, bool enabled);
    void setHiddenChannelAlpha(int alpha);
    void setLevelLines(int low, int high);

    // Shows the selector exactly when enabled (also while minimized).
    void setChannelSelectorEnabled(bool enabled);
    bool isChannelSelectorEnabled() const { return mChannelSelectorEnabled; }
    void setMinimizeEnabled(bool enabled);
    // Sets the toggle and applies the state; a change emits stateChanged twice,
    // once from the toggle and once from the call.
    void setMinimized(bool minimized);
    bool isMinimized() const;
    // Selector off and hidden, every channel enabled, hidden-channel alpha 0; the
    // histograms, the mode, the level lines and the check boxes stay.
    void reset();

    HistogramFrame_Widget *histogramWidget() const { return mWidget; }

Q_SIGNALS:
    void stateChanged(bool minimized);

private Q_SLOTS:
    void onCheckButtonClicked();
    void onMinimizeButtonToggled(bool checked);

private:
    CoIconButton *mMinimizeButton = nullptr;
    HistogramFrame_Widget *mWidget = nullptr;
    QWidget *mChannelSelector = nullptr;
    bool mChannelSelectorEnabled = false;
};
