/*
 * Draws and runs the popup's pages and converts colours to and from hex text. A drawing widget
 * turns a mouse position into a colour or value and emits it; its page drops repeats and passes it
 * on as a trial or final colour. In the other direction a page's setColor() drops the alpha and
 * writes the colour into its fields and sliders with their signals blocked, so a colour coming
 * from the popup is not reported back as a user change. The preset page instead builds buttons
 * from a palette file and previews them on hover.
 */
#include "CoColorButtonPages.h"

#include "CoResource.h"
#include "CoSlider.h"

#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTextStream>
#include <QtMath>

namespace CoColorButtonPrivate {

namespace {

// Pads to two digits, so 5 becomes 05 and the joined texts have a fixed length.
QString hex2(int v)
{
    return QStringLiteral("%1").arg(v & 255, 2, 16, QLatin1Char('0'));
}

// Qt reports hue -1 for greys; it becomes 0 here, so that the result can serve as a slider
// position.
int hueOf(const QColor &c)
{
    return qBound(0, qMax(0, c.hue()), 360);
}

} // namespace

// Alpha comes first, the order QColor::fromRgba() expects, so readColorText() can read the text
// back. Red at alpha 128 gives 80ff0000.
QString colorText8(const QColor &c)
{
    return hex2(c.alpha()) + hex2(c.red()) + hex2(c.green()) + hex2(c.blue());
}

QString colorText6(const QColor &c)
{
    return hex2(c.red()) + hex2(c.green()) + hex2(c.blue());
}

// Accepts six or eight hex digits with at most one leading #. On failure it returns false and
// leaves both outputs untouched; either output may be null.
bool readColorText(const QString &text, QColor *color, bool *eightDigits)
{
    QString t = text;
    if (t.startsWith(QLatin1Char('#')))
        t.remove(0, 1);
    if (t.size() != 8 && t.size() != 6)
        return false;
    // Checked digit by digit because toUInt() with base 16 would also take a prefix: 0x12ab has
    // six characters but is no colour. Characters beyond ASCII are replaced by x, which fails the
    // test and keeps isxdigit() within its valid range.
    for (const QChar ch : t)
        if (!isxdigit(ch.unicode() < 128 ? ch.toLatin1() : 'x'))
            return false;
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok)
        return false;
    const bool eight = t.size() == 8;
    // Eight digits carry their own alpha in the top byte; six digits give an opaque colour.
    if (color)
        *color = eight ? QColor::fromRgba(v) : QColor::fromRgb(v | 0xff000000u);
    if (eightDigits)
        *eightDigits = eight;
    return true;
}

// ---------------------------------------------------------------- fields

ColorField::ColorField(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(255, 255);
}

// Common to press and drag: the subclass maps the point to a colour, and only a real change
// repaints and emits, so moving within the same colour stays silent.
void ColorField::_take(const QPoint &p)
{
    const QColor c = pointToColor(p);
    if (c != mColor) {
        mColor = c;
        update();
        Q_EMIT colorChanged(c);
    }
}

void ColorField::mousePressEvent(QMouseEvent *event)
{
    mDragging = true;
    _take(event->localPos().toPoint());
}

void ColorField::mouseMoveEvent(QMouseEvent *event)
{
    if (mDragging)
        _take(event->localPos().toPoint());
}

void ColorField::mouseReleaseEvent(QMouseEvent *) { mDragging = false; }

// The first press of the double click has already taken the colour under the mouse, so mColor can
// be reported as final without mapping the point again.
void ColorField::mouseDoubleClickEvent(QMouseEvent *)
{
    mDragging = false;
    Q_EMIT colorSelected(mColor);
}

// ---------------------------------------------------------------- SatValWidget

SatValWidget::SatValWidget(QWidget *parent)
    : ColorField(parent)
{
    mVertical.setColorAt(0, Qt::white);
    mVertical.setColorAt(1, Qt::black);
    mHorizontal.setColorAt(0, Qt::white);
    mHorizontal.setColorAt(1, QColor::fromHsv(0, 255, 255, 255));
}

void SatValWidget::setHue(int hue)
{
    mHue = qBound(0, hue, 360);
    // Hue 360 is the same red as 0, but fromHsv() accepts only up to 359, hence the modulo.
    mHorizontal.setColorAt(1, QColor::fromHsv(mHue % 360, 255, 255, 255));
    update();
}

void SatValWidget::setColor(const QColor &c)
{
    if (c == mColor)
        return;
    mColor = c;
    setHue(hueOf(c));
    Q_EMIT colorChanged(c);
}

// Saturation grows from left to right, value from bottom to top. Points outside are pulled to the
// edge, and the edge itself counts as w or h, so a drag beyond the top right corner reaches
// exactly 255 for both.
QColor SatValWidget::pointToColor(const QPoint &p) const
{
    const int w = qMax(1, width());
    const int h = qMax(1, height());
    const int x = qBound(0, p.x(), w);
    const int y = qBound(0, p.y(), h);
    return QColor::fromHsv(mHue % 360, int(x * 255.0 / w), int(255.0 - y * 255.0 / h), 255);
}

void SatValWidget::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    mVertical.setStart(0, 0);
    mVertical.setFinalStop(0, h);
    mHorizontal.setStart(0, 0);
    mHorizontal.setFinalStop(w, 0);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), mVertical);
    // Multiplying the white-to-black gradient by the white-to-hue one gives the HSV plane for this
    // hue: the horizontal factor acts as saturation, the vertical one as value.
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.fillRect(rect(), mHorizontal);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // The marker appears only if the field shows the colour's own hue, since on another hue the
    // same spot stands for a different colour. The modulo lets 0 and 360 match.
    if (hueOf(mColor) % 360 == mHue % 360) {
        const int x = mColor.saturation() * w / 255;
        const int y = h * (255 - mColor.value()) / 255;
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setBrush(Qt::NoBrush);
        p.setPen(mColor.value() > 128 ? Qt::black : Qt::white);
        p.drawEllipse(QRect(QPoint(x - 12, y - 12), QPoint(x + 11, y + 11)));
    }
}

// ---------------------------------------------------------------- HueSatWidget

HueSatWidget::HueSatWidget(QWidget *parent)
    : ColorField(parent)
{
}

// Returns whether the value changed. The value is part of every wheel pixel, so the image has to
// be rebuilt before the repaint.
bool HueSatWidget::setVal(int value)
{
    value = qBound(0, value, 255);
    if (value == mValue)
        return false;
    mValue = value;
    makeWheelImage();
    update();
    return true;
}

void HueSatWidget::onValChanged(int value)
{
    setVal(value);
    // The colour is stored as HSV, so hue and saturation survive a value of 0: sliding down to
    // black and back up brings the old colour back.
    mColor.setHsv(mColor.hsvHue(), mColor.hsvSaturation(), mValue, 255);
    Q_EMIT colorChanged(mColor);
}

void HueSatWidget::setColor(const QColor &c)
{
    if (c == mColor)
        return;
    mColor = c;
    const int v = qBound(0, c.value(), 255);
    // The wheel is rebuilt only for a new value; a change of hue or saturation just moves the
    // marker.
    if (v != mValue) {
        mValue = v;
        makeWheelImage();
    }
    update();
    Q_EMIT colorChanged(c);
}

// Builds the disc at the widget's shorter side, with hue as the angle and saturation as the
// distance from the centre. Below 3 pixels it keeps the previous image, which may be null.
void HueSatWidget::makeWheelImage()
{
    const int n = qMin(width(), height());
    if (n < 3)
        return;
    mWheel = QImage(n, n, QImage::Format_ARGB32_Premultiplied);
    mWheel.fill(0);
    {
        QPainter p(&mWheel);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // This white disc serves only for its smooth rim: the loop below reads each pixel's alpha
        // from it and replaces the colour.
        p.drawEllipse(QRect(1, 1, n - 3, n - 3));
    }
    const int r = (n - 1) / 2;
    for (int j = 0; j < n; ++j) {
        QRgb *line = reinterpret_cast<QRgb *>(mWheel.scanLine(j));
        for (int i = 0; i < n; ++i) {
            const int dx = i - r;
            const int dy = j - r;
            const int d = qRound(std::sqrt(double(dx * dx + dy * dy)));
            if (d > r)
                continue;
            const int a = qRound(std::atan2(double(dy), double(dx)) * 57.29577951308232);
            const int alpha = qAlpha(line[i]);
            // Screen y grows downwards, so the angle is negated to make hue run counterclockwise:
            // right is 0, and straight up has a = -90, which gives hue 90. With r = 100, a
            // distance of 50 gives saturation 127.
            const QColor c = QColor::fromHsv(((360 - a) % 360 + 360) % 360, r ? d * 255 / r : 0, mValue, alpha);
            // The image format stores premultiplied pixels while rgba() does not, so without this
            // the half transparent rim would come out too bright.
            line[i] = qPremultiply(c.rgba());
        }
    }
}

// Uses the same radius and angle formula as makeWheelImage(), so the result matches the pixel
// under the mouse. Outside the disc the saturation stops at 255, so a drag there follows the rim.
QColor HueSatWidget::pointToColor(const QPoint &p) const
{
    const int n = qMin(width(), height());
    if (n < 3)
        return mColor;
    const int r = (n - 1) / 2;
    const int dx = p.x() - r;
    const int dy = p.y() - r;
    const int d = qRound(std::sqrt(double(dx * dx + dy * dy)));
    const int a = qRound(std::atan2(double(dy), double(dx)) * 57.29577951308232);
    return QColor::fromHsv(((360 - a) % 360 + 360) % 360, qMin(d * 255 / qMax(1, r), 255), mValue, 255);
}

void HueSatWidget::paintEvent(QPaintEvent *)
{
    // Catches the first paint and each resize, as the image width always equals the shorter side
    // it was built for.
    if (qMin(width(), height()) != mWheel.width())
        makeWheelImage();
    if (mWheel.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, mWheel);
    const int r = (mWheel.width() - 1) / 2;
    // Reverses the angle formula of the wheel: hue 90 gives 270 degrees, whose sine is -1, so the
    // marker moves up. Greys have no hue but saturation 0, so they land in the centre whatever the
    // angle.
    const double theta = ((360 - mColor.hue()) % 360) * 0.017453292519943295;
    const int s = mValue == 0 ? 0 : mColor.saturation();
    const int l = s * r / 255;
    const QPoint c(int(std::cos(theta) * l + r), int(std::sin(theta) * l + r));
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(mValue > 128 ? Qt::black : Qt::white);
    p.drawEllipse(QRect(QPoint(c.x() - 12, c.y() - 12), QPoint(c.x() + 11, c.y() + 11)));
}

// ---------------------------------------------------------------- GradientSlider

GradientSlider::GradientSlider(int maximum, QWidget *parent)
    : QWidget(parent)
    , mMaximum(maximum)
{
}

// Clamps, stores and repaints but emits nothing; the caller decides from the result whether to
// report the change.
bool GradientSlider::_set(int value)
{
    value = qBound(0, value, mMaximum);
    if (value == mValue)
        return false;
    mValue = value;
    update();
    return true;
}

// The top is the maximum and the bottom 0. With maximum 255 and height 100, y = 25 gives 255 - 63
// = 192.
int GradientSlider::pointToValue(int y) const
{
    const int h = qMax(1, height());
    y = qBound(0, y, h);
    return mMaximum - y * mMaximum / h;
}

// With tracking each change is emitted at once; otherwise mChanged remembers it until the button
// is released.
void GradientSlider::_take(int y)
{
    if (_set(pointToValue(y))) {
        mChanged = true;
        if (mTracking)
            _emit(mValue);
    }
}

void GradientSlider::mousePressEvent(QMouseEvent *event)
{
    mDragging = true;
    mChanged = false;
    _take(qRound(event->localPos().y()));
}

void GradientSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (mDragging)
        _take(qRound(event->localPos().y()));
}

void GradientSlider::mouseReleaseEvent(QMouseEvent *)
{
    // Without tracking this is the one report of the whole drag, and it is left out if the value
    // never moved.
    if (mDragging && !mTracking && mChanged)
        _emit(mValue);
    mDragging = false;
    mChanged = false;
}

void GradientSlider::paintEvent(QPaintEvent *)
{
    const int h = height();
    QLinearGradient colour(0, 0, 0, h);
    QLinearGradient grey(0, 0, 0, h);
    // One stop per value, with the maximum at position 0, the top, to agree with pointToValue().
    // The grey gradient holds the brightness of the same colours and is used while the slider is
    // disabled.
    for (int i = 0; i <= mMaximum; ++i) {
        const QColor c = _stopColor(i);
        const qreal pos = qreal(mMaximum - i) / mMaximum;
        colour.setColorAt(pos, c);
        const int g = qBound(0, int(0.299f * c.red() + 0.587f * c.green() + 0.114f * c.blue()), 255);
        grey.setColorAt(pos, QColor(g, g, g));
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.fillRect(rect(), isEnabled() ? colour : grey);
    // Centres the 16 pixel handle on the value's position. Height 100, maximum 255 and value 192
    // give 99 - 75 - 7 = 17, a handle around y = 25, the point that maps to 192.
    const int t = (h - 1) - (h * mValue / mMaximum) - 7;
    const QRect handle(1, t, width() - 2, 16);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.drawRect(handle);
    p.setPen(Qt::white);
    p.drawRect(handle.adjusted(1, 1, -1, -1));
}

// ---------------------------------------------------------------- pages

void ColorPage::onColorChanged(const QColor &c)
{
    if (c != mColor) {
        mColor = c;
        Q_EMIT colorChanged(c);
    }
}

// Emits even if the colour is unchanged, because a selection also means that the user is done.
void ColorPage::onColorSelected(const QColor &c)
{
    mColor = c;
    Q_EMIT colorSelected(c);
}

SelectionWidget::SelectionWidget(QWidget *parent)
    : ColorPage(parent)
    , mField(new SatValWidget(this))
    , mSlider(new HueSlider(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mField, 1);
    layout->addWidget(mSlider, 0);
    mSlider->setTracking(true);
    connect(mField, &SatValWidget::colorChanged, this, &ColorPage::onColorChanged);
    connect(mField, &SatValWidget::colorSelected, this, &ColorPage::onColorSelected);
    // The slider feeds the field, not the page; a resulting colour then takes the same way to the
    // popup as one picked in the field.
    connect(mSlider, &HueSlider::hueChanged, mField, &SatValWidget::onHueChanged);
}

void SelectionWidget::setColor(const QColor &c)
{
    mColor = c;
    mColor.setAlpha(255);
    {
        // Without the block the new hue would reach the field while it still holds the old colour,
        // and a mix of both could be reported.
        const QSignalBlocker block(mSlider);
        mSlider->setHue(hueOf(mColor));
    }
    const QSignalBlocker block(mField);
    mField->setColor(mColor);
}

WheelTabWidget::WheelTabWidget(QWidget *parent)
    : ColorPage(parent)
    , mWheel(new HueSatWidget(this))
    , mSlider(new ValSlider(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mWheel, 1);
    layout->addWidget(mSlider, 0);
    mSlider->setTracking(true);
    // Set before the connections are made, so the start value does not reach the wheel as a user
    // change.
    mSlider->setVal(255);
    connect(mWheel, &HueSatWidget::colorChanged, this, &ColorPage::onColorChanged);
    connect(mWheel, &HueSatWidget::colorSelected, this, &ColorPage::onColorSelected);
    connect(mSlider, &ValSlider::valChanged, mWheel, &HueSatWidget::onValChanged);
}

void WheelTabWidget::setColor(const QColor &c)
{
    mColor = c;
    mColor.setAlpha(255);
    {
        // The wheel takes the value from the colour itself below, so the slider must not push it
        // there first.
        const QSignalBlocker block(mSlider);
        mSlider->setVal(qBound(0, mColor.value(), 255));
    }
    const QSignalBlocker block(mWheel);
    mWheel->setColor(mColor);
}

RGBTabWidget::RGBTabWidget(QWidget *parent)
    : ColorPage(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 20, 0, 0);
    const QString names[3] = {tr("color/red"), tr("color/green"), tr("color/blue")};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(names[i], this), i, 0);
        mSliders[i] = new CoSlider(this);
        mSliders[i]->setRange(0, 255);
        mSliders[i]->setTracking(true);
        grid->addWidget(mSliders[i], i, 1, 1, 4);
        mSpins[i] = new QSpinBox(this);
        mSpins[i]->setRange(0, 255);
        grid->addWidget(mSpins[i], i, 5);
        // The slider and spin box of a channel share the filter, which takes the mouse wheel away
        // from them, and the slot, which tells them apart by sender().
        mSliders[i]->installEventFilter(this);
        mSpins[i]->installEventFilter(this);
        connect(mSliders[i], &CoSlider::valueChanged, this, &RGBTabWidget::onValueChanged);
        connect(mSpins[i], QOverload<int>::of(&QSpinBox::valueChanged), this, &RGBTabWidget::onValueChanged);
    }
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 10, 0, 0);
    auto *hash = new QLabel(QStringLiteral("#"), this);
    hash->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(hash);
    mHex = new QLineEdit(this);
    mHex->setAlignment(Qt::AlignCenter);
    mHex->setInputMask(QStringLiteral("hhhhhh"));
    mHex->setText(QStringLiteral("ffffff"));
    mHex->setFixedWidth(70);
    mHex->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    row->addWidget(mHex);
    grid->addLayout(row, 3, 0, 1, 6);
    grid->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    connect(mHex, &QLineEdit::textEdited, this, &RGBTabWidget::onHexEdited);
    connect(mHex, &QLineEdit::returnPressed, this, &RGBTabWidget::onHexReturnPressed);
    // Comes last because setColor() writes to the sliders, spin boxes and hex field created above.
    setColor(Qt::white);
}

void RGBTabWidget::setColor(const QColor &c)
{
    mColor = c;
    mColor.setAlpha(255);
    const int values[3] = {mColor.red(), mColor.green(), mColor.blue()};
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker b1(mSliders[i]);
        const QSignalBlocker b2(mSpins[i]);
        mSliders[i]->setValue(values[i]);
        mSpins[i]->setValue(values[i]);
    }
    QColor shown;
    // The hex text is replaced only if it does not already stand for this colour. While the user
    // types, their own text, its case and the cursor position therefore stay as they are.
    if (!readColorText(mHex->text(), &shown) || shown != mColor) {
        const QSignalBlocker block(mHex);
        mHex->setText(colorText6(mColor));
    }
}

// The sender tells which channel changed; the other two come from mColor.
void RGBTabWidget::onValueChanged(int value)
{
    QColor c = mColor;
    QObject *s = sender();
    if (s == mSliders[0] || s == mSpins[0])
        c.setRed(value);
    else if (s == mSliders[1] || s == mSpins[1])
        c.setGreen(value);
    else if (s == mSliders[2] || s == mSpins[2])
        c.setBlue(value);
    if (c != mColor) {
        mColor = c;
        Q_EMIT colorChanged(c);
        // The popup skips the visible page when it spreads a colour, so this page has to bring the
        // partner control and the hex field in line itself. mColor is already set, and the
        // controls are blocked, so this does not loop.
        setColor(c);
    }
}

// Incomplete text fails in readColorText() and is ignored, so the colour changes only once six
// digits are there.
void RGBTabWidget::onHexEdited(const QString &text)
{
    QColor c;
    if (readColorText(text, &c) && c != mColor) {
        mColor = c;
        Q_EMIT colorChanged(c);
        setColor(c);
    }
}

// Return selects the colour even if it is unchanged, which closes the popup; incomplete text does
// nothing.
void RGBTabWidget::onHexReturnPressed()
{
    QColor c;
    if (readColorText(mHex->text(), &c))
        Q_EMIT colorSelected(c);
}

bool RGBTabWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the control from changing its value, and ignoring the event lets the
    // scroll go on to the parent widget.
    if (event->type() == QEvent::Wheel) {
        event->ignore();
        return true;
    }
    return ColorPage::eventFilter(watched, event);
}

// ---------------------------------------------------------------- presets

PresetColorButton::PresetColorButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setMinimumSize(16, 16);
    // Hover makes Qt repaint on enter and leave, which the frame needs. Mouse tracking delivers
    // moves without a pressed button; the page uses them for its preview.
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_MouseTracking);
}

void PresetColorButton::setColor(const QColor &c)
{
    mColor = c;
    update();
}

void PresetColorButton::setOpacity(int alpha)
{
    if (alpha != mColor.alpha()) {
        mColor.setAlpha(alpha);
        update();
    }
}

void PresetColorButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QColor opaque = mColor;
    opaque.setAlpha(255);
    p.setPen(Qt::NoPen);
    // The whole button is first filled opaque, then the lower right triangle again with the real
    // alpha over the pattern. The plain colour thus stays visible even at alpha 0.
    p.fillRect(r, opaque);
    QPainterPath lower;
    lower.moveTo(r.topRight());
    lower.lineTo(r.bottomLeft());
    lower.lineTo(r.bottomRight());
    lower.closeSubpath();
    p.setClipPath(lower);
    if (mColor.alpha() != 255)
        p.fillRect(r, QBrush(*CoResource::backgroundPattern()));
    p.fillRect(r, mColor);
    // Clipping has to end here, or the frame would show only around the lower triangle.
    p.setClipping(false);
    if (underMouse() || isChecked()) {
        p.setPen(QPen(QColor(128, 128, 128), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(1, 1, -1, -1));
    }
}

PresetWidget::PresetWidget(const QString &path, QWidget *parent)
    : ColorPage(parent)
{
    mColor = QColor();
    setAttribute(Qt::WA_MouseTracking);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const QList<int> values = loadPresets(path);
    QHBoxLayout *run = nullptr;
    int row = 0;
    int column = 0;
    for (int k = 0; k < values.size(); ++k) {
        // Five buttons form a run without gaps, and three runs form a grid row, so a row holds 15
        // colours: index 5 starts the second run and index 15 the next row.
        if (k % 5 == 0) {
            run = new QHBoxLayout;
            run->setContentsMargins(0, 0, 0, 0);
            run->setSpacing(0);
            grid->addLayout(run, row, column);
            if (++column > 2) {
                column = 0;
                ++row;
            }
        }
        const int v = values.at(k);
        auto *b = new PresetColorButton(this);
        b->setFixedSize(24, 30);
        b->setCheckable(true);
        // A value is read as 0xRRGGBB and higher bits are masked off, so ff8000 becomes 255, 128,
        // 0. The colour starts opaque until setOpacity() is called.
        b->setColor(QColor((v >> 16) & 255, (v >> 8) & 255, v & 255));
        run->addWidget(b);
        mButtons << b;
        connect(b, &QAbstractButton::clicked, this, &PresetWidget::onButtonClicked);
    }
}

// Returns an empty list if the file cannot be opened, which leaves the page without buttons.
QList<int> PresetWidget::loadPresets(const QString &path)
{
    QList<int> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    // Palettes are tiny; a foreign file is cut off rather than read whole.
    const QString text = QString::fromUtf8(file.read(256 * 1024));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        // A leading # marks a comment here, so a colour written as #ff0000 at the start of a line
        // is skipped with the whole line.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        for (const QString &part : line.split(QLatin1Char(','))) {
            bool ok = false;
            const int v = part.toInt(&ok, 16);
            // Parts that are no hex number, such as section headers, are dropped one by one. So
            // are eight-digit values above 7fffffff, which do not fit an int, and whatever follows
            // the first 4096 entries.
            if (ok && values.size() < 4096)
                values << v;
        }
    }
    return values;
}

void PresetWidget::setOpacity(int alpha)
{
    for (PresetColorButton *b : qAsConst(mButtons))
        b->setOpacity(alpha);
}

void PresetWidget::setColor(const QColor &c)
{
    mColor = c;
    mColor.setAlpha(255);
    for (PresetColorButton *b : qAsConst(mButtons))
        b->setChecked(b->color() == mColor);
}

// A click is a final choice, so it emits colorSelected, which makes the popup accept and close.
void PresetWidget::onButtonClicked()
{
    if (auto *b = qobject_cast<PresetColorButton *>(sender())) {
        mColor = b->color();
        Q_EMIT colorSelected(mColor);
    }
}

// Previews the colour under the mouse: over a button its colour is reported, over a gap or after
// leaving the page the original comes back. Moves over a button arrive here because a button that
// is not pressed ignores them and Qt hands them to the parent.
bool PresetWidget::event(QEvent *event)
{
    QColor candidate;
    // A separate flag is needed because an invalid candidate is possible too, as long as no
    // original colour has been set.
    bool consider = false;
    if (event->type() == QEvent::Leave) {
        candidate = mOriginal;
        consider = true;
    } else if (event->type() == QEvent::MouseMove) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        auto *b = qobject_cast<PresetColorButton *>(childAt(pos));
        candidate = b ? b->color() : mOriginal;
        consider = true;
    }
    if (consider && candidate != mColor) {
        mColor = candidate;
        Q_EMIT colorChanged(mColor);
    }
    // The event goes on to the base class in any case; the preview only watches and does not
    // consume it.
    return ColorPage::event(event);
}

} // namespace CoColorButtonPrivate
