#pragma once

#include "EditorChannelHistory.h"
#include "Level.h"
#include "Lut.h"

#include <QFrame>
#include <QWidget>

class HistogramFrame;
class QDoubleSpinBox;
class QSpinBox;

// One levels track, 272 x 20: the input track with the black point, gamma and white
// point handles, or the output track with the output black and white handles. A
// press on a handle grabs it; on the input track a press beside the handles grabs
// the one whose region it falls in and moves it there at once. A drag writes the
// position through the channel's setters, which keep the handles in order.
class EditorLevelFrame_Slider : public QWidget
{
    Q_OBJECT

public:
    EditorLevelFrame_Slider(bool input, QWidget *parent = nullptr);

    // The channel shown and edited, owned by the level frame; null shows none.
    void setChannel(Level::Channel *channel);
    Level::Channel *channel() const { return mChannel; }
    bool isInput() const { return mInput; }
    // -1 none, 0 input low, 1 gamma, 2 input high, 3 output low, 4 output high.
    int activeHandle() const { return mActive; }

    void drawHandle(QPainter *painter, float value, const QColor &color);
    void dragHandle(QMouseEvent *event);

Q_SIGNALS:
    void valueChanged();
    // A drag ended.
    void commit();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Level::Channel *mChannel = nullptr;
    bool mInput;
    int mActive = -1;
};

// The levels editor: the source histogram over an input track (black point, gamma,
// white point) and an output track (output black and white), each with spin boxes.
// It edits a Level of four channels and keeps one undo history per channel (no
// length limit); a slider release or reset() records a step. The spin boxes show the
// current channel in whole levels: a drag that changes a shown number writes that
// number back into the channel, and that write is what emits levelChanged().
//
// The host owns the channel and history buttons: it calls setChannel, undo, redo,
// reset and clear, gives the histogram through histogramFrame(), reads level() on
// levelChanged() and enables its buttons from levelStateChanged().
class EditorLevelFrame : public QFrame
{
    Q_OBJECT

public:
    explicit EditorLevelFrame(QWidget *parent = nullptr);
    ~EditorLevelFrame() override;

    HistogramFrame *histogramFrame() const { return mHistogram; }
    EditorLevelFrame_Slider *inputSlider() const { return mInputSlider; }
    EditorLevelFrame_Slider *outputSlider() const { return mOutputSlider; }
    QSpinBox *inputLowSpinBox() const { return mInputLowSpin; }
    QDoubleSpinBox *gammaSpinBox() const { return mGammaSpin; }
    QSpinBox *inputHighSpinBox() const { return mInputHighSpin; }
    QSpinBox *outputLowSpinBox() const { return mOutputLowSpin; }
    QSpinBox *outputHighSpinBox() const { return mOutputHighSpin; }

    int channel() const { return mChannel; }
    // Makes channel 0 to 3 current and shows it on the sliders and spin boxes.
    void setChannel(int channel);
    void updateSpinBox();
    void emitStateChanged();
    // The current channel back to the defaults, as one history step.
    void reset();
    void addHistory();
    void undo();
    void redo();

    Level level() const;
    // Replaces the level and shows its current channel on the sliders; the spin
    // boxes follow at the next setChannel. No history step, no signal.
    void setLevel(const Level &level);
    Lut lut() const;
    // Whether any channel differs from the defaults.
    bool isModified() const;
    // Everything back to the constructed state with an empty histogram; emits
    // levelStateChanged only.
    void clear();

Q_SIGNALS:
    void levelChanged();
    void levelStateChanged(int channel, int undoCount, int redoCount, bool canReset);

private Q_SLOTS:
    void onLevelValueChanged();
    void onLevelCommit();
    void onSpinBoxValueChanged();

private:
    Level::Channel &_current();
    void _showCurrentChannel();
    void _step(int delta);

    HistogramFrame *mHistogram;
    EditorLevelFrame_Slider *mInputSlider;
    QSpinBox *mInputLowSpin;
    QDoubleSpinBox *mGammaSpin;
    QSpinBox *mInputHighSpin;
    EditorLevelFrame_Slider *mOutputSlider;
    QSpinBox *mOutputLowSpin;
    QSpinBox *mOutputHighSpin;
    Level mLevel;
    int mChannel = 0;
    EditorChannelHistory<Level::Channel> mHistory[4];
};
