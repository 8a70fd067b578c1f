/*
 * Shows a magnified picture of the screen around the pointer and the colour at its centre as RGB,
 * hex, CMYK, HSB and HSL. While the dialog is shown a timer polls the pointer; a move with no
 * button held goes through captureImage, which fills the preview's own image, and imageChanged,
 * which reads the middle pixel and refreshes the labels and the swatch. The space key puts the
 * current colour into a history of four and on the clipboard. Zoom and radius change together in
 * setZoom, and a new capture has to follow.
 */
#include "ColorPickerDialog.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoSys.h"
#include "ColorUtil.h"
#include "MimeUtils.h"
#include "ScreenCaptureFullScreen.h"
#include "ScreenCaptureX11.h"
#include "ToolWindowRegistry.h"

#include <QButtonGroup>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

const char *const kZoomKey = "ColorPicker/Zoom";
// Half of this, 64, is written out where mRadius is worked out, so the two must change together.
constexpr int kPreviewSize = 128;

QFrame *separator(QWidget *parent, QFrame::Shape shape)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(shape);
    return line;
}

QLabel *valueLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// One block of the value table: a frameless frame with its rows' names in column 0.
QGridLayout *valueBlock(QFrame *block, const QStringList &rows)
{
    auto *grid = new QGridLayout(block);
    grid->setContentsMargins(8, 4, 8, 4);
    for (int i = 0; i < rows.size(); ++i)
        grid->addWidget(new QLabel(rows.at(i), block), i, 0, Qt::AlignLeft | Qt::AlignVCenter);
    return grid;
}

QString percent(int value)
{
    // Takes a channel on the 0 to 255 scale: 128 gives 50.2, shown as 50%.
    return QStringLiteral("%1%").arg(qRound(value * 100.0 / 255.0));
}

int zoomFromSetting(int stored)
{
    // A stored value outside the four choices, such as 0 or 3, becomes 8. The constructor relies
    // on this, as it divides by the zoom and looks up the radio button with that id.
    return stored == 1 || stored == 2 || stored == 4 ? stored : 8;
}

} // namespace

ColorPickerDialog_Preview::ColorPickerDialog_Preview(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(kPreviewSize, kPreviewSize);
    setContentsMargins(0, 0, 0, 0);
}

void ColorPickerDialog_Preview::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Size of one captured pixel in the widget's logical units: zoom 8 on a display of scale 2
    // gives 4.
    const qreal u = mZoom / CoSys::scaleFactor(this);
    const QRectF contents = contentsRect();
    // The image is one pixel wider than the preview, so it is drawn half a pixel out on every side
    // and its middle pixel lands on the widget's centre. At scale 1 and zoom 8 it has 17 pixels of
    // 8 units, 136 in all, from -4 to 132; the overhang is clipped.
    const QRectF target(contents.left() - u / 2, contents.top() - u / 2, kPreviewSize + u, kPreviewSize + u);
    if (!mImage.isNull())
        painter.drawImage(target, mImage);
    // The marker is 8 units wide at any zoom. With the numbers above, 64 - 4 gives 60, so at zoom
    // 8 it frames exactly the middle pixel, the one whose colour is shown.
    const int cx = int(target.left() + target.width() / 2 - 4);
    const int cy = int(target.top() + target.height() / 2 - 4);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QColor(128, 128, 128));
    // A one-unit pen draws a rectangle one unit larger than its width and height, hence the -1.
    // The white frame below lies just outside the grey one, so that the marker stands out on dark
    // and light pictures alike.
    painter.drawRect(QRect(QPoint(cx, cy), QPoint(cx + 7, cy + 7)).adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    painter.drawRect(QRect(QPoint(cx - 1, cy - 1), QPoint(cx + 8, cy + 8)).adjusted(0, 0, -1, -1));
}

ColorPickerDialog::ColorPickerDialog(QWidget *parent)
    : ScreenToolDialog(parent)
{
    setWindowTitle(tr("colorpicker/title"));
    QFont fixed(QStringLiteral("Courier"));
    fixed.setStyleHint(QFont::TypeWriter);
    setFont(fixed);
    // The theme's sheets give every widget its font size, which would drop the family
    // inherited from the dialog: the family is named in a sheet too.
    setStyleSheet(QStringLiteral("QLabel, QRadioButton, CoIconButton { font-family: \"Courier\"; }"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("colorpicker/comment"), this), 0, Qt::AlignHCenter);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);

    // The magnifier, the swatch and the zoom choice.
    auto *viewGrid = new QGridLayout;
    auto *previewFrame = new QFrame(this);
    previewFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *previewLayout = new QVBoxLayout(previewFrame);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    mPreview = new ColorPickerDialog_Preview(previewFrame);
    mPreview->setObjectName(QStringLiteral("preview"));
    previewLayout->addWidget(mPreview);
    viewGrid->addWidget(previewFrame, 0, 0);
    mSwatch = new QFrame(this);
    mSwatch->setObjectName(QStringLiteral("swatch"));
    mSwatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Without this the palette colour that imageChanged sets would not be painted.
    mSwatch->setAutoFillBackground(true);
    mSwatch->setMinimumWidth(32);
    viewGrid->addWidget(mSwatch, 0, 1);
    auto *zoomRow = new QHBoxLayout;
    zoomRow->setContentsMargins(0, 0, 0, 0);
    mZoomGroup = new QButtonGroup(this);
    for (int zoom : { 1, 2, 4, 8 }) {
        auto *button = new QRadioButton(QStringLiteral("%1x").arg(zoom), this);
        button->setObjectName(QStringLiteral("zoom%1").arg(zoom));
        // The button's id is the zoom itself; onZoomButtonClicked reads it back and the
        // constructor finds the checked button by it.
        mZoomGroup->addButton(button, zoom);
        zoomRow->addWidget(button);
    }
    viewGrid->addLayout(zoomRow, 1, 0, 1, 2);
    row->addLayout(viewGrid);

    // The value table.
    auto *values = new QGroupBox(QStringLiteral(" "), this);
    values->setFlat(true);
    values->setMinimumWidth(280);
    auto *table = new QGridLayout(values);
    table->setContentsMargins(0, 0, 0, 0);
    table->setSpacing(0);
    auto *rgb = new QFrame(values);
    QGridLayout *rgbGrid = valueBlock(rgb, { QStringLiteral("R"), QStringLiteral("G"), QStringLiteral("B") });
    const char *const channels[] = { "r", "g", "b" };
    for (int i = 0; i < 3; ++i) {
        mDec[i] = valueLabel(rgb, QStringLiteral("%1Dec").arg(QLatin1String(channels[i])));
        mHex[i] = valueLabel(rgb, QStringLiteral("%1Hex").arg(QLatin1String(channels[i])));
        rgbGrid->addWidget(mDec[i], i, 1, Qt::AlignRight | Qt::AlignVCenter);
        rgbGrid->addWidget(mHex[i], i, 2, Qt::AlignRight | Qt::AlignVCenter);
    }
    mWhole = valueLabel(rgb, QStringLiteral("hexValue"));
    // The whole hex value sits in a fourth row that has no name in column 0, across the decimal
    // and hex columns.
    rgbGrid->addWidget(mWhole, 3, 1, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    auto *cmyk = new QFrame(values);
    QGridLayout *cmykGrid = valueBlock(
        cmyk, { QStringLiteral("C"), QStringLiteral("M"), QStringLiteral("Y"), QStringLiteral("K") });
    const char *const inks[] = { "c", "m", "y", "k" };
    for (int i = 0; i < 4; ++i) {
        mCmyk[i] = valueLabel(cmyk, QStringLiteral("%1Value").arg(QLatin1String(inks[i])));
        cmykGrid->addWidget(mCmyk[i], i, 2, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Builds the HSB or HSL block and stores its labels through raw and shown, which must each
    // have room for three. Object names join prefix and row, as in hsbS for the percentage and
    // hsbSRaw for the number.
    auto threeRows = [values](const QString &prefix, const QStringList &names, QLabel **raw, QLabel **shown) {
        auto *block = new QFrame(values);
        QGridLayout *grid = valueBlock(block, names);
        for (int i = 0; i < 3; ++i) {
            raw[i] = valueLabel(block, QStringLiteral("%1%2Raw").arg(prefix, names.at(i)));
            shown[i] = valueLabel(block, QStringLiteral("%1%2").arg(prefix, names.at(i)));
            grid->addWidget(raw[i], i, 1, Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(shown[i], i, 2, Qt::AlignRight | Qt::AlignVCenter);
        }
        return block;
    };
    QFrame *hsb = threeRows(QStringLiteral("hsb"),
        { QStringLiteral("H"), QStringLiteral("S"), QStringLiteral("B") }, mHsbRaw, mHsb);
    QFrame *hsl = threeRows(QStringLiteral("hsl"),
        { QStringLiteral("H"), QStringLiteral("S"), QStringLiteral("L") }, mHslRaw, mHsl);
    table->addWidget(rgb, 0, 0);
    table->addWidget(separator(values, QFrame::VLine), 0, 1);
    table->addWidget(cmyk, 0, 2);
    table->addWidget(separator(values, QFrame::HLine), 1, 0);
    table->addWidget(separator(values, QFrame::HLine), 1, 2);
    table->addWidget(hsb, 2, 0);
    table->addWidget(separator(values, QFrame::VLine), 2, 1);
    table->addWidget(hsl, 2, 2);
    row->addWidget(values);

    // The history of picked colours, newest on top.
    auto *history = new QGroupBox(QStringLiteral(" "), this);
    history->setFlat(true);
    auto *historyGrid = new QGridLayout(history);
    for (int i = 0; i < 4; ++i) {
        mHistory[i] = new QLabel(history);
        mHistory[i]->setObjectName(QStringLiteral("history%1").arg(i));
        mHistory[i]->setMinimumWidth(70);
        mCopy[i] = new CoIconButton(history);
        mCopy[i]->setObjectName(QStringLiteral("copy%1").arg(i));
        mCopy[i]->setText(tr("filecopy/copy"));
        mCopy[i]->setToolTip(tr("colorpicker/copytooltip"));
        // A button stays disabled until a picked colour has reached its row.
        mCopy[i]->setEnabled(false);
        connect(mCopy[i], &CoIconButton::clicked, this, &ColorPickerDialog::onCopyButtonClicked);
        historyGrid->addWidget(mHistory[i], i, 0);
        historyGrid->addWidget(mCopy[i], i, 1);
    }
    row->addWidget(history);

    connect(mZoomGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
        &ColorPickerDialog::onZoomButtonClicked);
    mZoom = zoomFromSetting(CoConfig::intValue(QLatin1String(kZoomKey), 8));
    mZoomGroup->button(mZoom)->setChecked(true);
    // Half the preview divided by the zoom: at 8x the capture reaches 8 units to each side of the
    // pointer, at 1x 64.
    mRadius = 64 / mZoom;
    mPreview->setZoom(mZoom);

    auto *space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    // The window context lets the key work wherever the focus is in the dialog. A shortcut is
    // matched before the key press is delivered, so space picks a colour even when a radio button
    // has the focus.
    space->setContext(Qt::WindowShortcut);
    connect(space, &QShortcut::activated, this, &ColorPickerDialog::onShortcutActivated);

    mPointerTimer = new QTimer(this);
    mPointerTimer->setObjectName(QStringLiteral("pointerTimer"));
    mPointerTimer->setInterval(PollIntervalMs);
    connect(mPointerTimer, &QTimer::timeout, this, &ColorPickerDialog::onPointerTimer);
    // Position and button state come through one replaceable function, so that a caller of
    // setPointerReader can supply both.
    mPointerReader = [] { return PointerState { QCursor::pos(), ScreenCaptureX11::pointerButtonsHeld() }; };
}

ColorPickerDialog::~ColorPickerDialog()
{
    // Once this destructor has run, a hide no longer reaches this class's hideEvent, so polling
    // ends here. The timer is a child object and still exists at this point.
    stopEventMonitor();
}

void ColorPickerDialog::registerTool()
{
    ToolWindowRegistry::registerTool(QStringLiteral("colorpicker"), QStringLiteral("colorpicker/title"),
        [](QWidget *parent, const ToolWindowRegistry::CaptureHandler &) {
            // The capture handler goes unused, because picked colours leave through the clipboard.
            return new ColorPickerDialog(parent);
        });
}

void ColorPickerDialog::setPointerReader(PointerReader reader)
{
    // The reader is called without a check on every tick and in updateImage, so it must not be
    // empty.
    mPointerReader = std::move(reader);
}

void ColorPickerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    startEventMonitor();
    // Fills the picture at once instead of waiting for the first tick, and whether or not a button
    // is held.
    updateImage();
}

void ColorPickerDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    stopEventMonitor();
}

void ColorPickerDialog::startEventMonitor()
{
    // X11 has no global pointer monitor for a client: the pointer is looked at while
    // the dialog is shown.
    mHasLastPointer = false;
    mPointerTimer->start();
}

void ColorPickerDialog::stopEventMonitor()
{
    if (mPointerTimer)
        mPointerTimer->stop();
}

void ColorPickerDialog::onPointerTimer()
{
    const PointerState state = mPointerReader();
    // A resting pointer captures nothing more; a change on the screen beneath it shows up with the
    // next move or zoom click.
    if (mHasLastPointer && state.pos == mLastPointer)
        return;
    // The position is noted during a drag as well. Releasing the button without moving therefore
    // captures nothing, and the picture follows again from the next move.
    mLastPointer = state.pos;
    mHasLastPointer = true;
    // A drag does not move the picture: only moves with every button up do.
    if (!state.buttonHeld)
        captureImage(state.pos.x(), state.pos.y());
}

void ColorPickerDialog::updateImage()
{
    const QPoint pos = mPointerReader().pos;
    captureImage(pos.x(), pos.y());
}

void ColorPickerDialog::captureImage(int x, int y)
{
    const int d = mRadius;
    // The extra 1 puts the pointer in the middle of the square: a radius of 8 gives 17 by 17, with
    // 8 on either side.
    const QRect square(x - d, y - d, 2 * d + 1, 2 * d + 1);
    QList<int> touched;
    qreal scale = 1.0;
    if (!ScreenCaptureFullScreen::scaleOfRect(square, touched, scale))
        return; // no display at all: the last picture and values stay
    // Only the 2 * d part is scaled, so whole scales keep the side odd with a true middle pixel:
    // radius 8 at scale 2 gives 33, where scaling all 17 would give 34.
    const int side = int(2 * d * scale + 1);
    QImage &image = mPreview->image();
    if (image.size() != QSize(side, side))
        image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    // The image is reused while its size fits, so this also wipes the previous picture. Whatever
    // is not drawn over afterwards, such as an area beyond the screen's edge, stays black.
    image.fill(Qt::black);
    ScreenCaptureFullScreen::drawDisplayParts(
        image, square, touched, scale, ScreenCaptureFullScreen::RoundReduced);
    imageChanged();
}

void ColorPickerDialog::imageChanged()
{
    const QImage &image = mPreview->image();
    if (image.isNull())
        return;
    // With a side of 17 this is pixel 8, the one under the preview's marker. The colour is kept
    // for the space key, which therefore picks what is displayed and does not read the screen
    // again.
    mCurrentColor = image.pixel(image.width() / 2, image.height() / 2);
    const int r = qRed(mCurrentColor), g = qGreen(mCurrentColor), b = qBlue(mCurrentColor);
    // Six digits with leading zeros: 1, 2, 3 gives 66051, shown as #010203.
    mWhole->setText(QStringLiteral("#%1").arg(r * 65536 + g * 256 + b, 6, 16, QLatin1Char('0')));
    const int channels[] = { r, g, b };
    for (int i = 0; i < 3; ++i) {
        // Padding to three characters keeps the digits aligned in the fixed-width font.
        mDec[i]->setText(QStringLiteral("%1").arg(channels[i], 3));
        mHex[i]->setText(QStringLiteral("#%1").arg(channels[i], 2, 16, QLatin1Char('0')));
    }
    // Both rows show the one hue, rounded to the nearest degree.
    const QString hue = QStringLiteral("%1°").arg(qMax(ColorUtil::hueDegrees(r, g, b), 0));
    // The h filled in by the two conversions is not displayed. Both hue rows use the text above,
    // where a negative result counts as 0, and their raw labels stay blank.
    int h, s, v;
    ColorUtil::RgbToHsv(r, g, b, h, s, v);
    mHsbRaw[0]->clear();
    mHsb[0]->setText(hue);
    mHsbRaw[1]->setText(QString::number(s));
    mHsb[1]->setText(percent(s));
    mHsbRaw[2]->setText(QString::number(v));
    mHsb[2]->setText(percent(v));
    int l;
    ColorUtil::RgbToHsl(r, g, b, h, s, l);
    mHslRaw[0]->clear();
    mHsl[0]->setText(hue);
    mHslRaw[1]->setText(QString::number(s));
    mHsl[1]->setText(percent(s));
    mHslRaw[2]->setText(QString::number(l));
    mHsl[2]->setText(percent(l));
    float inks[4];
    ColorUtil::RgbToCmyk(r, g, b, inks[0], inks[1], inks[2], inks[3]);
    // The inks are fractions from 0 to 1, unlike the 0 to 255 values that percent takes: 0.25
    // becomes 25%.
    for (int i = 0; i < 4; ++i)
        mCmyk[i]->setText(QStringLiteral("%1%").arg(qRound(double(inks[i]) * 100.0)));
    QPalette palette = mSwatch->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(r, g, b)));
    mSwatch->setPalette(palette);
    // The picture was changed through the reference from image(), so the repaint has to be asked
    // for here.
    mPreview->update();
}

void ColorPickerDialog::onZoomButtonClicked(QAbstractButton *button)
{
    const int id = mZoomGroup->id(button);
    // setZoom goes first because updateImage captures with the radius it sets. An id outside the
    // other three choices falls back to 8, so setZoom never gets the -1 of an unknown button.
    setZoom(id == 1 || id == 2 || id == 4 ? id : 8);
    updateImage();
    CoConfig::setValue(QLatin1String(kZoomKey), mZoom);
}

void ColorPickerDialog::setZoom(int zoom)
{
    mZoom = zoom;
    // zoom must not be 0. The old picture stays until the caller captures again at the new radius.
    mRadius = 64 / zoom;
    mPreview->setZoom(zoom);
}

void ColorPickerDialog::onShortcutActivated()
{
    const int r = qRed(mCurrentColor), g = qGreen(mCurrentColor), b = qBlue(mCurrentColor);
    const QString hex = QStringLiteral("%1").arg(r * 65536 + g * 256 + b, 6, 16, QLatin1Char('0'));
    // Runs from the oldest row down, so each row is copied before it is overwritten; the other way
    // round, row 0 would spread to all four. The text in row 3 drops out, and a colour picked
    // twice takes two rows.
    for (int i = 3; i > 0; --i) {
        mHistory[i]->setText(mHistory[i - 1]->text());
        mHistory[i]->setStyleSheet(mHistory[i - 1]->styleSheet());
    }
    // Weighted brightness decides the text colour: pure red gives 76 and gets white text, yellow
    // gives 225 and gets black.
    const int luminance = int(0.299f * float(r) + 0.587f * float(g) + 0.114f * float(b));
    mHistory[0]->setText(QStringLiteral("#") + hex);
    mHistory[0]->setStyleSheet(
        QStringLiteral("QLabel { padding-left: 3px; background: rgba( %1, %2, %3, 255 ); color: %4; }")
            .arg(r)
            .arg(g)
            .arg(b)
            .arg(luminance > 128 ? QStringLiteral("#000000") : QStringLiteral("#ffffff")));
    for (int i = 0; i < 4; ++i)
        mCopy[i]->setEnabled(!mHistory[i]->text().isEmpty());
    // The clipboard gets the digits without the # that the history row shows.
    MimeUtils::copyTextToClipboard(this, hex);
}

void ColorPickerDialog::onCopyButtonClicked()
{
    for (int i = 0; i < 4; ++i) {
        // One slot serves the four buttons, and the sender tells which row to copy.
        if (sender() != mCopy[i])
            continue;
        const QString text = mHistory[i]->text();
        // Dropping the first character removes the #, so #ff8000 is copied as ff8000, the same
        // form the space key copies.
        if (!text.isEmpty())
            MimeUtils::copyTextToClipboard(this, text.mid(1));
    }
}
