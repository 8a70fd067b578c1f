/*
 * Draws a smoothed three-channel histogram with a grid and two level lines, inside a frame that
 * adds a minimize button and channel check boxes. The frame forwards its calls to the inner
 * widget, whose setters change the shared Data and request a repaint. Incoming histograms are
 * copied, smoothed and given a scale once; painting then only reads them, through barFraction().
 * The first histogram also becomes the reference, and setMode() chooses which of the two is shown.
 */
#include "HistogramFrame.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "Histogram.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kRadius = 8;
constexpr int kTaps = 2 * kRadius + 1;

// The 17 weights of a Gaussian with sigma = radius / 3, each in single precision,
// normalised by their sum.
const std::array<float, kTaps> &gaussianWeights()
{
    static const std::array<float, kTaps> weights = [] {
        std::array<float, kTaps> w{};
        const double sigma = kRadius / 3.0;
        const double norm = sigma * std::sqrt(2.0 * M_PI);
        float sum = 0;
        for (int k = -kRadius; k <= kRadius; ++k) {
            w[size_t(k + kRadius)] = float(std::exp(-double(k * k) / (2.0 * sigma * sigma)) / norm);
            sum += w[size_t(k + kRadius)];
        }
        // Cutting the curve off at 17 taps leaves the sum a little off 1. Dividing by it makes
        // flat stretches of a histogram keep their level.
        for (float &v : w)
            v /= sum;
        return w;
    }();
    return weights;
}

QPen dashedPen(const QColor &color)
{
    QPen pen(color);
    pen.setCapStyle(Qt::FlatCap);
    // Dash lengths count in pen widths. The flat cap matters, as the default square cap would
    // lengthen each dash and narrow the gaps.
    pen.setDashPattern({3, 2});
    return pen;
}

} // namespace

struct HistogramFrame_Widget::Data
{
    quint32 referenceTotal = 0;
    quint32 currentTotal = 0;
    // The scale is the bin count that fills the full height, derived from the total in
    // setHistogram().
    quint32 referenceScale = 0;
    quint32 currentScale = 0;
    Histogram reference;
    Histogram current;
    int showCurrent = 1;
    bool hasReference = false;
    bool channelEnabled[3] = {true, true, true};
    // Opacity of the bars of disabled channels; at 0 they are not drawn at all.
    int hiddenChannelAlpha = 0;
    int lowLevelLine = 0;
    int highLevelLine = 255;

    const Histogram &shown() const { return showCurrent ? current : reference; }
    // The shown histogram's scale, or 0 when it has no pixels or fewer than 32 and
    // nothing is drawn.
    quint32 shownScale() const
    {
        const qint32 total = qint32(showCurrent ? currentTotal : referenceTotal);
        return total > 0 ? (showCurrent ? currentScale : referenceScale) : 0;
    }
};

HistogramFrame_Widget::HistogramFrame_Widget(QWidget *parent)
    : QWidget(parent)
    , d(new Data)
{
    // 256 bins at one pixel each, plus one pixel on either side.
    setFixedWidth(258);
    setMinimumHeight(102);
}

HistogramFrame_Widget::~HistogramFrame_Widget() = default;

// Convolves 256 bins in place with the Gaussian weights.
void HistogramFrame_Widget::smoothChannel(unsigned int *bins)
{
    const std::array<float, kTaps> &w = gaussianWeights();
    // The sums need the unsmoothed neighbours, which writing to bins would already have
    // overwritten.
    unsigned int source[256];
    std::copy(bins, bins + 256, source);
    for (int i = 0; i < 256; ++i) {
        double s = 0;
        // Past either end the edge bin is repeated: for bin 0, the nine taps from -8 to 0 all read
        // source[0].
        for (int k = -kRadius; k <= kRadius; ++k)
            s += double(w[size_t(k + kRadius)]) * double(source[std::clamp(i + k, 0, 255)]);
        // The fraction is cut off. The largest weight is about 0.15, so a lone bin of 100 becomes
        // 14, and a lone count of 1 vanishes.
        bins[i] = static_cast<unsigned int>(s);
    }
}

void HistogramFrame_Widget::setHistogram(const Histogram &histogram, bool setReference)
{
    d->current = histogram;
    // The total is read before smoothing, so the rounding down there cannot affect it.
    d->currentTotal = d->current.count(0);
    for (int c = 0; c < 3; ++c)
        smoothChannel(d->current.bins(c));
    // A bin holding 1/32 of the total reaches full height. With 1,000,000 the scale is 31,250, and
    // a bin of 15,625 fills half.
    d->currentScale = d->currentTotal >> 5;
    // The reference is copied after smoothing and scaling, so both histograms are drawn alike and
    // switching between them needs no recomputation.
    if (!d->hasReference || setReference) {
        d->reference = d->current;
        d->referenceTotal = d->currentTotal;
        d->referenceScale = d->currentScale;
        d->hasReference = true;
    }
    update();
}

void HistogramFrame_Widget::setMode(bool showReference)
{
    d->showCurrent = showReference ? 0 : 1;
    update();
}

void HistogramFrame_Widget::setChannelEnabled(int channel, bool enabled)
{
    if (channel < 0 || channel > 2)
        return;
    d->channelEnabled[channel] = enabled;
    update();
}

void HistogramFrame_Widget::setHiddenChannelAlpha(int alpha)
{
    d->hiddenChannelAlpha = alpha;
    update();
}

void HistogramFrame_Widget::setLevelLines(int low, int high)
{
    // Clamped to the bin range, because paintEvent() uses the values directly as x positions.
    d->lowLevelLine = std::clamp(low, 0, 255);
    d->highLevelLine = std::clamp(high, 0, 255);
    update();
}

bool HistogramFrame_Widget::isChannelEnabled(int channel) const
{
    return channel >= 0 && channel < 3 && d->channelEnabled[channel];
}

int HistogramFrame_Widget::lowLevelLine() const
{
    return d->lowLevelLine;
}

int HistogramFrame_Widget::highLevelLine() const
{
    return d->highLevelLine;
}

// Height of a bar from 0 to 1, clipped at 1 for bins above the scale. The check for a zero scale
// also guards the division.
float HistogramFrame_Widget::barFraction(int channel, int bin) const
{
    const quint32 scale = d->shownScale();
    if (scale == 0 || channel < 0 || channel > 2 || bin < 0 || bin > 255)
        return 0;
    const float f = float(d->shown().bins(channel)[bin]) / float(scale);
    return std::min(1.0f, f);
}

void HistogramFrame_Widget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    const int w = width();
    const int h = height() - 2;
    const int x0 = (w - 256) / 2;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(128, 128, 128, 64));
    painter.drawRect(QRect(QPoint(x0, 1), QPoint(x0 + 255, height() - 2)));
    // From here x is the bin number and y runs from 0 at the top to h at the baseline.
    painter.translate(x0, 1);

    painter.setPen(dashedPen(QColor(170, 170, 170, 128)));
    for (int x : {64, 128, 192})
        painter.drawLine(x, 0, x, h);
    // At the minimum height of 102, h is 100 and the lines lie at 25, 50 and 75.
    for (int y : {h / 4, h / 2, 3 * h / 4})
        painter.drawLine(0, y, 256, y);

    // No curves and no level lines without a shown histogram.
    if (d->shownScale() == 0)
        return;

    // Disabled channels go first so that enabled ones are painted over them. Each channel enters
    // through at most one of the loops, so no more than three entries are used.
    int order[6];
    int count = 0;
    if (d->hiddenChannelAlpha > 0) {
        for (int c = 0; c < 3; ++c)
            if (!d->channelEnabled[c])
                order[count++] = c;
    }
    for (int c = 0; c < 3; ++c)
        if (d->channelEnabled[c])
            order[count++] = c;

    painter.setRenderHint(QPainter::Antialiasing, true);
    static const QColor colors[3] = {QColor(255, 0, 0, 128), QColor(0, 255, 0, 128), QColor(0, 0, 255, 128)};
    for (int i = 0; i < count; ++i) {
        const int c = order[i];
        QColor color = colors[c];
        if (!d->channelEnabled[c])
            color.setAlpha(d->hiddenChannelAlpha);
        painter.setPen(color);
        for (int j = 0; j < 256; ++j) {
            // With h = 100 and a fraction of 0.25, y is 75 and the bar runs from 100 up to 75.
            const float y = (1.0f - barFraction(c, j)) * float(h);
            // An empty bin gives exactly h and is skipped, since a zero-length line could still
            // leave a dot. Any other bar is at least one pixel long, as int() rounds y towards the
            // top.
            if (y != float(h))
                painter.drawLine(QLineF(j, h, j, int(y)));
        }
    }

    painter.setPen(dashedPen(QColor(128, 128, 128, 255)));
    // A line at its end of the range, 0 or 255, cuts nothing off and is left out.
    if (d->lowLevelLine != 0)
        painter.drawLine(d->lowLevelLine, 0, d->lowLevelLine, h);
    if (d->highLevelLine != 255)
        painter.drawLine(d->highLevelLine, 0, d->highLevelLine, h);
}

HistogramFrame::HistogramFrame(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(0);
    // Created without a parent, like the widgets below; adding them to the layouts gives them to
    // this frame.
    mMinimizeButton = new CoIconButton(QStringLiteral("common_navigation_toggle_right"));
    mMinimizeButton->setObjectName(QStringLiteral("minimizeButton"));
    mMinimizeButton->setCheckable(true);
    mMinimizeButton->setProperty("_style", QStringLiteral("minIcon"));
    mMinimizeButton->setCursor(Qt::ArrowCursor);

    mWidget = new HistogramFrame_Widget;

    mChannelSelector = new QWidget;
    mChannelSelector->setObjectName(QStringLiteral("channelSelector"));
    auto *selectorLayout = new QVBoxLayout(mChannelSelector);
    selectorLayout->setContentsMargins(0, 0, 0, 0);
    const char *const names[3] = {"R", "G", "B"};
    for (int c = 0; c < 3; ++c) {
        auto *box = new QCheckBox(QLatin1String(names[c]));
        box->setProperty("_channel", c);
        box->setChecked(true);
        box->setCursor(Qt::ArrowCursor);
        // clicked reports user clicks only, so setChecked() in code does not reach the slot.
        connect(box, &QCheckBox::clicked, this, &HistogramFrame::onCheckButtonClicked);
        selectorLayout->addWidget(box);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Ties the frame to its size hint, so it shrinks and grows by itself as its children are
    // hidden and shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(mMinimizeButton, 0, Qt::AlignRight);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(mWidget);
    row->addWidget(mChannelSelector);
    layout->addLayout(row);
    mChannelSelector->hide();

    connect(mMinimizeButton, &CoIconButton::toggled, this, &HistogramFrame::onMinimizeButtonToggled);
}

HistogramFrame::~HistogramFrame() = default;

void HistogramFrame::setHistogram(const Histogram &histogram, bool setReference)
{
    mWidget->setHistogram(histogram, setReference);
}

void HistogramFrame::setMode(bool showReference)
{
    mWidget->setMode(showReference);
}

void HistogramFrame::setChannelEnabled(int channel, bool enabled)
{
    mWidget->setChannelEnabled(channel, enabled);
}

void HistogramFrame::setHiddenChannelAlpha(int alpha)
{
    mWidget->setHiddenChannelAlpha(alpha);
}

void HistogramFrame::setLevelLines(int low, int high)
{
    mWidget->setLevelLines(low, high);
}

void HistogramFrame::setChannelSelectorEnabled(bool enabled)
{
    mChannelSelectorEnabled = enabled;
    mChannelSelector->setVisible(enabled);
}

void HistogramFrame::setMinimizeEnabled(bool enabled)
{
    mMinimizeButton->setVisible(enabled);
}

void HistogramFrame::setMinimized(bool minimized)
{
    mMinimizeButton->setChecked(minimized);
    // Called directly too, so that visibility is applied and stateChanged emitted even when the
    // button was already in this state.
    onMinimizeButtonToggled(minimized);
}

bool HistogramFrame::isMinimized() const
{
    return mMinimizeButton->isChecked();
}

// Restores the channel display only; the histograms, the mode, the level lines and the minimized
// state stay as they are.
void HistogramFrame::reset()
{
    setChannelSelectorEnabled(false);
    for (int c = 0; c < 3; ++c)
        mWidget->setChannelEnabled(c, true);
    mWidget->setHiddenChannelAlpha(0);
}

void HistogramFrame::onCheckButtonClicked()
{
    // sender() is null unless a signal invoked this slot, so a direct call does nothing.
    auto *box = qobject_cast<QCheckBox *>(sender());
    if (!box)
        return;
    mWidget->setChannelEnabled(box->property("_channel").toInt(), box->isChecked());
}

void HistogramFrame::onMinimizeButtonToggled(bool checked)
{
    CoFix::fixHover(mMinimizeButton);
    mWidget->setVisible(!checked);
    // The selector comes back on expanding only if it was enabled, which the flag remembers while
    // the frame is minimized.
    mChannelSelector->setVisible(!checked && mChannelSelectorEnabled);
    emit stateChanged(checked);
}
