/*
 * Keeps a value and a handle position side by side as integers, with posFromValue and valueFromPos
 * converting between the two along the stops and their ratios. CoSliderBox drives the widget: it
 * sets range and value in whole numbers and listens for valueChanged, sliderPressed and
 * sliderReleased. The look comes from Qt properties, which a style sheet can set as well as code,
 * and from a second set of custom colours switched by its own flag.
 */
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QGradient>
#include <QVector>

class QPainter;

// The program's own horizontal slider. It holds an integer value and maps value to
// handle position piecewise-linearly through optional interior stops, so that one
// half of the track can cover a small part of the range; during a drag the handle
// sticks at an interior stop for a short distance after the pointer crosses it.
class CoSlider : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int handleWidth READ handleWidth WRITE setHandleWidth)
    Q_PROPERTY(QColor handleColor READ handleColor WRITE setHandleColor)
    Q_PROPERTY(QColor handleHoverColor READ handleHoverColor WRITE setHandleHoverColor)
    Q_PROPERTY(QColor handlePressedColor READ handlePressedColor WRITE setHandlePressedColor)
    Q_PROPERTY(QColor handleDisabledColor READ handleDisabledColor WRITE setHandleDisabledColor)
    Q_PROPERTY(int grooveHeight READ grooveHeight WRITE setGrooveHeight)
    Q_PROPERTY(QBrush grooveBackground READ grooveBackground WRITE setGrooveBackground)
    Q_PROPERTY(QBrush grooveBackgroundDisabled READ grooveBackgroundDisabled WRITE setGrooveBackgroundDisabled)
    Q_PROPERTY(QBrush grooveLowBackground READ grooveLowBackground WRITE setGrooveLowBackground)
    Q_PROPERTY(QBrush grooveHighBackground READ grooveHighBackground WRITE setGrooveHighBackground)
    Q_PROPERTY(int textSize READ textSize WRITE setTextSize)
    Q_PROPERTY(int textSpacing READ textSpacing WRITE setTextSpacing)
    Q_PROPERTY(QColor textLowColor READ textLowColor WRITE setTextLowColor)
    Q_PROPERTY(QColor textHighColor READ textHighColor WRITE setTextHighColor)
    Q_PROPERTY(QColor textDisabledColor READ textDisabledColor WRITE setTextDisabledColor)

public:
    // CoSliderBox reads this type when a prefix or suffix is set: with Bar it shows no labels of
    // its own.
    enum SliderType { Normal = 0, Bar = 1 };
    Q_ENUM(SliderType)

    explicit CoSlider(QWidget *parent = nullptr);

    int minimum() const { return mMinimum; }
    int maximum() const { return mMaximum; }
    // Integer even when the user sees decimals: in a box with two decimals, 2.50 is held here as
    // 250.
    int value() const { return mValue; }
    // Handle position in position units (the same integer span as the values).
    int position() const { return mPosition; }
    QVector<int> stops() const { return mStops; }
    QVector<double> ratios() const { return mRatios; }

    void setRange(int min, int max);
    void setRange(int min, int stop, int max);
    // CoSliderBox passes interior stops here, and an empty list when the range has none. All three
    // arguments are already scaled to integers.
    void setRange(int min, const QVector<int> &stops, int max);

    double snapAmount() const { return mSnapAmount; }
    // Stores the number as given, with no range check and no repaint.
    void setSnapAmount(double amount) { mSnapAmount = amount; }

    QString prefix() const { return mPrefix; }
    void setPrefix(const QString &text);
    QString suffix() const { return mSuffix; }
    void setSuffix(const QString &text);

    bool hasTracking() const { return mTracking; }
    // CoSliderBox has a tracking flag of its own and does not pass it on, so a slider inside a box
    // keeps the default true unless it is changed through sliderWidget().
    void setTracking(bool tracking) { mTracking = tracking; }

    SliderType sliderType() const { return mSliderType; }
    void setSliderType(SliderType type);

    void setCustomStyle(const QColor &start, const QColor &end, const QColor &textLow, const QColor &textHigh);
    void setCustomStyle(const QGradient &gradient, const QColor &textLow, const QColor &textHigh);
    void clearCustomStyle();
    bool hasCustomStyle() const { return mCustomStyle; }

    // Converting there and back need not return the same number. If the stop 10 in a range of 0 to
    // 100 sits at half the track, positions 0 to 50 share the values 0 to 10, about five positions
    // to a value, while positions 50 to 100 have to cover 90 values.
    int posFromValue(int value) const;
    int valueFromPos(int pos) const;
    // Being const, it cannot update mSnapIndex, so a caller that wants to remember the stop has to
    // store the index itself.
    int findSnapIndex(int position, int *direction, int *stopPosition) const;
    void updateMouseOnHandle(const QPoint &point);
    void drawText(QPainter *painter, const QRectF &rect, bool enabled);
    bool isHandleHovered() const { return mHandleHovered; }

    // The accessors from here on are named in the Q_PROPERTY lines above, so renaming one means
    // changing its property line too.
    int handleWidth() const { return mHandleWidth; }
    void setHandleWidth(int width);
    QColor handleColor() const { return mHandleColor; }
    void setHandleColor(const QColor &color);
    QColor handleHoverColor() const { return mHandleHoverColor; }
    void setHandleHoverColor(const QColor &color);
    QColor handlePressedColor() const { return mHandlePressedColor; }
    void setHandlePressedColor(const QColor &color);
    QColor handleDisabledColor() const { return mHandleDisabledColor; }
    void setHandleDisabledColor(const QColor &color);
    int grooveHeight() const { return mGrooveHeight; }
    void setGrooveHeight(int height);
    // A QBrush can carry a gradient as well as a flat colour, which a QColor property could not.
    QBrush grooveBackground() const { return mGrooveBackground; }
    void setGrooveBackground(const QBrush &brush);
    QBrush grooveBackgroundDisabled() const { return mGrooveBackgroundDisabled; }
    void setGrooveBackgroundDisabled(const QBrush &brush);
    QBrush grooveLowBackground() const { return mGrooveLowBackground; }
    void setGrooveLowBackground(const QBrush &brush);
    QBrush grooveHighBackground() const { return mGrooveHighBackground; }
    void setGrooveHighBackground(const QBrush &brush);
    int textSize() const { return mTextSize; }
    void setTextSize(int size);
    int textSpacing() const { return mTextSpacing; }
    void setTextSpacing(int spacing);
    QColor textLowColor() const { return mTextLowColor; }
    void setTextLowColor(const QColor &color);
    QColor textHighColor() const { return mTextHighColor; }
    void setTextHighColor(const QColor &color);
    QColor textDisabledColor() const { return mTextDisabledColor; }
    void setTextDisabledColor(const QColor &color);

    QSize sizeHint() const override;

public Q_SLOTS:
    // CoSliderBox blocks this widget's signals around its calls, so that a value coming from the
    // spin box is not sent back to it.
    void setValue(int value);

Q_SIGNALS:
    void sliderPressed();
    // With tracking off, CoSliderBox reports its final value on this signal, so the last
    // valueChanged of a drag has to be emitted before it.
    void sliderReleased();
    void valueChanged(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Measurements passed by const reference to the helpers below, so that one event can work from
    // one set of figures. They are not kept in a member, so a resize leaves nothing stale behind.
    struct Geometry {
        QRect r;
        int track = 0;
        int left = 0;
        double cx = 0;
        double cy = 0;
    };
    Geometry _geometry() const;
    double _handleOffset(const Geometry &g) const;
    int _positionAt(double x, const Geometry &g) const;
    int _segmentWidth() const;
    int _snapStop(int position) const;
    QColor _textColor(bool enabled, const QColor &custom, const QColor &plain) const;
    // T is deduced from both arguments, so field and value must have exactly the same type: an int
    // field with a double value does not compile.
    template<typename T> void _set(T &field, const T &value);

    int mMinimum = 0;
    int mMaximum = 100;
    int mValue = 0;
    int mPosition = 0;
    // The default lists both ends of the range, unlike the interior stops a caller passes to
    // setRange. Two entries bound one segment, which is why there is one ratio, 1.0, for the full
    // track.
    QVector<int> mStops{0, 100};
    QVector<double> mRatios{1.0};
    double mSnapAmount = 0.05;
    // Valid indexes start at 0, so -1 cannot name a stop.
    int mSnapIndex = -1;
    int mLastDragPosition = 0;
    QString mPrefix;
    QString mSuffix;
    bool mTracking = true;
    SliderType mSliderType = Normal;
    int mHandleWidth = 8;
    QColor mHandleColor = Qt::white;
    QColor mHandleHoverColor = Qt::red;
    QColor mHandlePressedColor = Qt::blue;
    QColor mHandleDisabledColor = Qt::gray;
    int mGrooveHeight = 2;
    QBrush mGrooveBackground = QBrush(Qt::red);
    QBrush mGrooveBackgroundDisabled = QBrush(Qt::gray);
    QBrush mGrooveLowBackground = QBrush(Qt::transparent);
    QBrush mGrooveHighBackground = QBrush(Qt::transparent);
    int mTextSize = 11;
    int mTextSpacing = 2;
    QColor mTextLowColor = Qt::black;
    QColor mTextHighColor = Qt::black;
    QColor mTextDisabledColor = Qt::black;
    QFont mFont;
    bool mCustomStyle = false;
    QGradient mCustomGradient;
    // Kept apart from the styled text colours, so setting one pair need not overwrite the other.
    QColor mCustomTextLowColor = Qt::black;
    QColor mCustomTextHighColor = Qt::black;
    bool mMouseInside = false;
    bool mPressed = false;
    bool mHandleHovered = false;
    double mGrabOffset = 0;
    int mValueAtPress = 0;
};
