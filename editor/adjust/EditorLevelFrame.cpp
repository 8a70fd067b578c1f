/*
 * Edits a Level's four channels through two tracks of draggable handles and a matching set of spin
 * boxes. Sliders and boxes work on one shared channel object: each slider holds a plain pointer to
 * it, so both are pointed anew when the current channel or the level's storage changes. A drag
 * writes the channel and signals the frame, which refreshes the boxes; a box whose number changes
 * writes it back, moves the histogram lines and emits levelChanged(). The release then records a
 * history step. Undo, redo and reset change the channel in place and refresh the boxes the same
 * way.
 */
#include "EditorLevelFrame.h"

#include "CoHeldButtons.h"
#include "Histogram.h"
#include "HistogramFrame.h"
#include "WheelEventEater.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The track is drawn 8 pixels in from the left and 2 down; 256 pixels span 0..255.
constexpr int kLevelTrackLeft = 8;
constexpr int kLevelTrackTop = 2;
constexpr float kLevelTrackWidth = 256.0f;

// These numbers are what activeHandle() reports. A negative value means no handle is held, so none
// of them may be negative.
enum LevelHandle { kLevelInputLow = 0, kLevelGamma, kLevelInputHigh, kLevelOutputLow, kLevelOutputHigh };

// Gamma is read in its linear form, a position on the same 0 to 255 scale as the other handles;
// the spin box shows gamma() instead.
float levelHandleValue(const Level::Channel &channel, int handle)
{
    switch (handle) {
    case kLevelInputLow:
        return channel.inputLow();
    case kLevelGamma:
        return channel.gammaLinear();
    case kLevelInputHigh:
        return channel.inputHigh();
    case kLevelOutputLow:
        return channel.outputLow();
    default:
        return channel.outputHigh();
    }
}

// Maps a level to pixels from the track's left edge: 0 gives 0, 127.5 gives 128 and 255 gives 256.
// dragHandle() applies the inverse.
float levelTrackPosition(float value)
{
    return value / 255.0f * kLevelTrackWidth;
}

// A copy of level with exactly four channels: the ones it has, defaults for the rest.
Level fourLevelChannels(const Level &level)
{
    // The frame relies on the four channels: setChannel() admits 0 to 3, and _current() then
    // dereferences the channel without a check.
    Level full;
    for (int c = 0; c < 4 && c < level.channelCount(); ++c)
        *full.channel(c) = *level.channel(c);
    return full;
}

QSpinBox *levelSpinBox(QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setRange(0, 255);
    return box;
}

} // namespace

EditorLevelFrame_Slider::EditorLevelFrame_Slider(bool input, QWidget *parent) : QWidget(parent), mInput(input)
{
    // The 256 pixel track plus 8 pixels on either side, the half-width of a handle, so a handle at
    // 0 or 255 can still be grabbed over its full width.
    setFixedSize(272, 20);
    // A drag still held when the photo is closed or the program quits ends as its
    // release would, its step recorded.
    new CoHeldButtons(this);
}

void EditorLevelFrame_Slider::setChannel(Level::Channel *channel)
{
    mChannel = channel;
    update();
}

// Expects a painter already moved to the track's origin. The triangle's tip marks the value and
// its base reaches 8 pixels to each side, the same width mousePressEvent() tests.
void EditorLevelFrame_Slider::drawHandle(QPainter *painter, float value, const QColor &color)
{
    const float x = levelTrackPosition(value);
    const QPointF triangle[3] = {QPointF(x, 3), QPointF(x - 8, 15), QPointF(x + 8, 15)};
    painter->setPen(QPen(QColor(128, 128, 128), 1));
    painter->setBrush(color);
    painter->drawPolygon(triangle, 3);
}

void EditorLevelFrame_Slider::dragHandle(QMouseEvent *event)
{
    if (!mChannel || mActive < 0)
        return;
    // Widget x 40 is 32 pixels into the track and gives 32 * 255 / 256 = 31.875. A pointer outside
    // the track gives a value below 0 or above 255, which goes to the setter as it is.
    const float value = float(event->pos().x() - kLevelTrackLeft) * 255.0f / kLevelTrackWidth;
    switch (mActive) {
    case kLevelInputLow:
        mChannel->setInputLow(value);
        break;
    case kLevelGamma:
        mChannel->setGammaLinear(value);
        break;
    case kLevelInputHigh:
        mChannel->setInputHigh(value);
        break;
    case kLevelOutputLow:
        mChannel->setOutputLow(value);
        break;
    default:
        mChannel->setOutputHigh(value);
        break;
    }
    update();
    // The frame answers this at once by refreshing the spin boxes, which may round the value just
    // written to the channel down to a whole level.
    emit valueChanged();
}

void EditorLevelFrame_Slider::mousePressEvent(QMouseEvent *event)
{
    if (!mChannel)
        return;
    const QPointF p(event->pos().x() - kLevelTrackLeft, event->pos().y() - kLevelTrackTop);
    // The handles drawn last lie on top and take the press first.
    const int order[] = {kLevelInputHigh, kLevelGamma, kLevelInputLow, kLevelOutputHigh, kLevelOutputLow};
    // The first three entries belong to the input track and the last two to the output track, so a
    // slider never grabs a handle it doesn't draw.
    for (int i = mInput ? 0 : 3; i < (mInput ? 3 : 5); ++i) {
        const float x = levelTrackPosition(levelHandleValue(*mChannel, order[i]));
        if (QRectF(x - 8, 0, 16, 20).contains(p)) {
            // A press on a handle only takes hold of it. The value stays until the pointer moves,
            // so a press slightly off the tip doesn't make the handle jump.
            mActive = order[i];
            return;
        }
    }
    // On the output track a press beside the handles does nothing; only the input track is split
    // into regions.
    if (!mInput || p.x() < 0 || p.x() > 255)
        return;
    const float low = levelTrackPosition(mChannel->inputLow());
    const float high = levelTrackPosition(mChannel->inputHigh());
    // With low at 50 and high at 200, a press at 20 takes the low handle, one at 230 the high
    // handle and one between them gamma. dragHandle() then moves it under the pointer.
    if (p.x() < low)
        mActive = kLevelInputLow;
    else if (p.x() > high)
        mActive = kLevelInputHigh;
    else if (p.x() > low && p.x() < high)
        mActive = kLevelGamma;
    else
        return;
    dragHandle(event);
}

void EditorLevelFrame_Slider::mouseReleaseEvent(QMouseEvent *)
{
    if (mActive < 0)
        return;
    // Let go before the signal, so a slot that asks activeHandle() already sees -1.
    mActive = -1;
    emit commit();
}

void EditorLevelFrame_Slider::mouseMoveEvent(QMouseEvent *event)
{
    if (mActive >= 0)
        dragHandle(event);
}

void EditorLevelFrame_Slider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(QColor(102, 102, 102), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(7, 1, 258, 18);
    if (!mChannel)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(kLevelTrackLeft, kLevelTrackTop);
    // Cuts the handles at the track's ends: one at value 0 shows only its right half.
    painter.setClipRect(QRectF(0, 0, kLevelTrackWidth, 16));
    if (mInput) {
        drawHandle(&painter, mChannel->inputLow(), Qt::black);
        drawHandle(&painter, mChannel->gammaLinear(), QColor(128, 128, 128));
        drawHandle(&painter, mChannel->inputHigh(), Qt::white);
    } else {
        drawHandle(&painter, mChannel->outputLow(), Qt::black);
        drawHandle(&painter, mChannel->outputHigh(), Qt::white);
    }
}

EditorLevelFrame::EditorLevelFrame(QWidget *parent) : QFrame(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    mHistogram = new HistogramFrame(this);
    mHistogram->setHiddenChannelAlpha(48);
    mHistogram->setChannelSelectorEnabled(false);
    mHistogram->setMinimizeEnabled(false);
    mHistogram->setMode(true);
    layout->addWidget(mHistogram, 0, Qt::AlignHCenter);

    layout->addWidget(new QLabel(tr("levels/inputlevels"), this), 0, Qt::AlignLeft);
    mInputSlider = new EditorLevelFrame_Slider(true, this);
    layout->addWidget(mInputSlider);
    auto *inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(0, 0, 0, 0);
    mInputLowSpin = levelSpinBox(this);
    mGammaSpin = new QDoubleSpinBox(this);
    mGammaSpin->setRange(0.1, 10.0);
    mGammaSpin->setSingleStep(0.01);
    mGammaSpin->setDecimals(2);
    mInputHighSpin = levelSpinBox(this);
    inputRow->addSpacing(8);
    inputRow->addWidget(mInputLowSpin);
    inputRow->addStretch();
    inputRow->addWidget(mGammaSpin);
    inputRow->addStretch();
    inputRow->addWidget(mInputHighSpin);
    inputRow->addSpacing(8);
    layout->addLayout(inputRow);

    layout->addWidget(new QLabel(tr("levels/outputlevels"), this), 0, Qt::AlignLeft);
    mOutputSlider = new EditorLevelFrame_Slider(false, this);
    layout->addWidget(mOutputSlider);
    auto *outputRow = new QHBoxLayout;
    outputRow->setContentsMargins(0, 0, 0, 0);
    mOutputLowSpin = levelSpinBox(this);
    mOutputHighSpin = levelSpinBox(this);
    outputRow->addSpacing(8);
    outputRow->addWidget(mOutputLowSpin);
    outputRow->addStretch();
    outputRow->addWidget(mOutputHighSpin);
    outputRow->addSpacing(8);
    layout->addLayout(outputRow);

    for (EditorLevelFrame_Slider *slider : {mInputSlider, mOutputSlider}) {
        connect(slider, &EditorLevelFrame_Slider::valueChanged, this, &EditorLevelFrame::onLevelValueChanged);
        connect(slider, &EditorLevelFrame_Slider::commit, this, &EditorLevelFrame::onLevelCommit);
    }
    // The boxes show the defaults before they start writing back.
    _showCurrentChannel();
    for (QSpinBox *box : {mInputLowSpin, mInputHighSpin, mOutputLowSpin, mOutputHighSpin})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &EditorLevelFrame::onSpinBoxValueChanged);
    connect(mGammaSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &EditorLevelFrame::onSpinBoxValueChanged);
    for (QAbstractSpinBox *box : std::initializer_list<QAbstractSpinBox *>{mInputLowSpin, mGammaSpin, mInputHighSpin,
                                                                           mOutputLowSpin, mOutputHighSpin})
        WheelEventEater::instance()->addSpinBox(box);
}

EditorLevelFrame::~EditorLevelFrame() = default;

// The reference points into mLevel and is valid only until mLevel is replaced, as setLevel() does.
// Fetch it again after that.
Level::Channel &EditorLevelFrame::_current()
{
    return *mLevel.channel(mChannel);
}

// The sliders take the channel before the boxes are filled, because a box that changes repaints a
// slider and writes to the channel.
void EditorLevelFrame::_showCurrentChannel()
{
    mInputSlider->setChannel(&_current());
    mOutputSlider->setChannel(&_current());
    updateSpinBox();
}

void EditorLevelFrame::setChannel(int channel)
{
    if (channel < 0 || channel > 3)
        return;
    // Must change before the boxes are refilled. They write back through _current(), so with the
    // old index the new channel's numbers would land in the old channel. If the numbers differ,
    // the switch also emits levelChanged().
    mChannel = channel;
    _showCurrentChannel();
    emitStateChanged();
}

void EditorLevelFrame::updateSpinBox()
{
    // Taken before the first box moves: a box that changes writes its value back
    // into the channel at once, and a range change can move a box's value.
    const Level::Channel shown = _current();
    // The limits move before the values because a spin box clamps setValue() to its range. Going
    // from high 100 to low 150 and high 200, the low box would stop at 100 if its maximum weren't
    // raised first.
    mInputLowSpin->setMaximum(int(shown.inputHigh()));
    mInputHighSpin->setMinimum(int(shown.inputLow()));
    // The conversion drops the fraction: a dragged 31.875 shows as 31. If the box showed 30
    // before, it changes and writes 31 into the channel; if it already showed 31, nothing is
    // signalled and the channel keeps 31.875.
    mInputLowSpin->setValue(int(shown.inputLow()));
    mGammaSpin->setValue(double(shown.gamma()));
    mInputHighSpin->setValue(int(shown.inputHigh()));
    mOutputLowSpin->setValue(int(shown.outputLow()));
    mOutputHighSpin->setValue(int(shown.outputHigh()));
}

// The counts and the reset flag describe the current channel only, so the host needs this after a
// channel switch as well as after a step.
void EditorLevelFrame::emitStateChanged()
{
    const EditorChannelHistory<Level::Channel> &h = mHistory[mChannel];
    emit levelStateChanged(mChannel, h.undoCount(), h.redoCount(), !_current().isIdentity());
}

void EditorLevelFrame::reset()
{
    _current().reset();
    addHistory();
    updateSpinBox();
    // Repainted here because a box repaints its slider only when its own number changes.
    mInputSlider->update();
    mOutputSlider->update();
}

void EditorLevelFrame::addHistory()
{
    // The host is told only when record() reports true; otherwise its buttons keep their state.
    if (mHistory[mChannel].record(_current()))
        emitStateChanged();
}

void EditorLevelFrame::undo()
{
    _step(-1);
}

void EditorLevelFrame::redo()
{
    _step(1);
}

void EditorLevelFrame::_step(int delta)
{
    // step() is handed the channel itself to change in place, so the sliders' pointers stay valid.
    // When it returns false there is nothing to refresh.
    if (!mHistory[mChannel].step(delta, _current()))
        return;
    updateSpinBox();
    mInputSlider->update();
    mOutputSlider->update();
    emitStateChanged();
}

Level EditorLevelFrame::level() const
{
    Level copy = mLevel;
    // The copy takes storage of its own: the sliders point into this frame's
    // channels, which must never be shared with a value handed out.
    copy.channel(0);
    return copy;
}

void EditorLevelFrame::setLevel(const Level &level)
{
    // A fresh value with storage of its own; the sliders move onto it before any
    // repaint, as the channels they pointed at go with the old value.
    mLevel = fourLevelChannels(level);
    mInputSlider->setChannel(&_current());
    mOutputSlider->setChannel(&_current());
    update();
}

Lut EditorLevelFrame::lut() const
{
    return mLevel.toLut();
}

bool EditorLevelFrame::isModified() const
{
    return !mLevel.isIdentity();
}

void EditorLevelFrame::clear()
{
    mLevel.reset();
    for (EditorChannelHistory<Level::Channel> &h : mHistory)
        h.clear();
    mHistogram->setHistogram(Histogram(), true);
    mChannel = 0;
    // Every channel is at its whole-number defaults: nothing to write back.
    const QList<QAbstractSpinBox *> boxes{mInputLowSpin, mGammaSpin, mInputHighSpin, mOutputLowSpin, mOutputHighSpin};
    // Blocked so that refilling the boxes emits no levelChanged(). updateSpinBox() sets both
    // coupled limits itself, so it doesn't depend on the silenced slot for them.
    for (QAbstractSpinBox *box : boxes)
        box->blockSignals(true);
    _showCurrentChannel();
    for (QAbstractSpinBox *box : boxes)
        box->blockSignals(false);
    // The slot that normally moves these lines was blocked above, so they are set by hand.
    mHistogram->setLevelLines(int(_current().inputLow()), int(_current().inputHigh()));
    emitStateChanged();
}

void EditorLevelFrame::onLevelValueChanged()
{
    updateSpinBox();
}

void EditorLevelFrame::onLevelCommit()
{
    addHistory();
}

// Writes only the field of the box that changed. The other boxes show rounded numbers, and writing
// them all would cut fractions the channel still holds. With several boxes changing in one
// refresh, as after an undo, this runs and emits for each of them.
void EditorLevelFrame::onSpinBoxValueChanged()
{
    const QObject *source = sender();
    Level::Channel &channel = _current();
    if (source == mInputLowSpin) {
        channel.setInputLow(float(mInputLowSpin->value()));
        mInputSlider->update();
        // Keeps the two input boxes from crossing: with low at 60, the high box can't go below 60.
        // The high box limits the low one in the same way.
        mInputHighSpin->setMinimum(int(channel.inputLow()));
    } else if (source == mGammaSpin) {
        channel.setGamma(float(mGammaSpin->value()));
        mInputSlider->update();
    } else if (source == mInputHighSpin) {
        channel.setInputHigh(float(mInputHighSpin->value()));
        mInputSlider->update();
        mInputLowSpin->setMaximum(int(channel.inputHigh()));
    } else if (source == mOutputLowSpin) {
        channel.setOutputLow(float(mOutputLowSpin->value()));
        mOutputSlider->update();
    } else if (source == mOutputHighSpin) {
        channel.setOutputHigh(float(mOutputHighSpin->value()));
        mOutputSlider->update();
    }
    mHistogram->setLevelLines(int(channel.inputLow()), int(channel.inputHigh()));
    emit levelChanged();
}
