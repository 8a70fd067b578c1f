/*
 * Builds the controls for shape and colour mode on top of the inherited light tab and translates
 * them to and from the renderer's parameter texts. The state they share is mColorMode: a click on
 * a mode button or a stored entry sets it, and makeControlParams writes it out as "color" texts.
 * The same number serves as button id, mode and, less one, index into the colour table, so the
 * three must stay in step. A mode click also resets the film worker before it asks for a new
 * render.
 */
#include "EditorFilmBokehWidget.h"

#include "CoColorButton.h"
#include "CoIconButton.h"
#include "CoSys.h"
#include "EditorFilmShapePicker.h"
#include "EditorFilmTabRegistry.h"
#include "FilterFilmWorker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The editor's light panel only: the batch editor has no bokeh.
[[maybe_unused]] const bool bokehTabRegistered = EditorFilmTabRegistry::add(
    {1, 3, true, {}, [](EditorFilmPanel *panel) { return new EditorFilmBokehWidget(panel); }});

// The colours of modes 1 … 8, left to right.
const QVector<QVector<QRgb>> &bokehModeColours()
{
    // Entry k belongs to mode k + 1, since mode 0 has no colours of its own. Each entry needs at
    // least two colours, because modeSwatch divides by the count less one.
    static const QVector<QVector<QRgb>> colours{
        {0x808080, 0xffffff},
        {0xff0000, 0xff7f00},
        {0xff7f00, 0xffff00, 0x80ff00},
        {0x00ff00, 0x00ff80, 0x00ffff},
        {0x00ffff, 0x0080ff, 0x0000ff},
        {0x0000ff, 0x8000ff, 0xff00ff},
        {0xff00ff, 0xff007f, 0xff0000},
        {0xff0000, 0xff7f00, 0xffff00, 0x80ff00, 0x00ff00, 0x00ff80, 0x00ffff, 0x0080ff, 0x0000ff, 0x8000ff,
         0xff00ff, 0xff007f, 0xff0000},
    };
    return colours;
}

// Both swatches take their size from here, so the selected look covers the mode's swatch exactly.
// Fractions are cut off: a factor of 1.5 gives 36 × 30 pixels.
QSize bokehSwatchSize(qreal factor)
{
    return QSize(int(24 * factor), int(20 * factor));
}

} // namespace

EditorFilmBokehWidget::EditorFilmBokehWidget(EditorFilmPanel *panel, QWidget *parent)
    : EditorFilmLightTab(panel, parent,
                         {QStringLiteral("Bokeh"), QStringLiteral(":/res/filter/bokeh"), 10,
                          ResetPointOnLeave | KeepsNoValues | ClickStoredEntry, AngleGrid, true})
{
    mModeButtons = new QButtonGroup(this);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const qreal factor = CoSys::scaleFactor(this);
    // The group id is the mode itself; onModeButtonClicked stores it unchanged and enterStored
    // looks the button up by it.
    for (int id = 0; id < kModeCount; ++id) {
        CoIconButton *button;
        if (id == 0) {
            button = new CoIconButton(QStringLiteral("editor_light_bokeh_automode"), this);
        } else {
            button = new CoIconButton(this);
            button->setIconPixmap(modeSwatch(id, factor), selectedSwatch(factor), QSize(34, 20));
        }
        // The checked mode shows as a rim in the highlight colour around its swatch.
        button->setStyleSheet(QStringLiteral("CoIconButton { padding:2px 2px; } "
                                             "CoIconButton:checked { background-color: palette(highlight); }"));
        button->setIconPosition(CoIconButton::iconTop);
        button->setCheckable(true);
        button->setChecked(id == mColorMode);
        button->setProperty("_mode", id);
        row->addWidget(button);
        mModeButtons->addButton(button, id);
    }
    row->addStretch(1);
    // Between the list and the controls.
    static_cast<QVBoxLayout *>(layout())->insertLayout(1, row);
    // idClicked answers clicks and not setChecked, so checking a button in enterStored does not
    // reset the worker or request a render from here.
    connect(mModeButtons, &QButtonGroup::idClicked, this, &EditorFilmBokehWidget::onModeButtonClicked);

    mShapeButton = new EditorFilmBokehShapeButton(this);
    connect(mShapeButton, &EditorFilmBokehShapeButton::fileSelected, this, &EditorFilmBokehWidget::onValueChanged);
    auto *shapeRow = new QHBoxLayout;
    shapeRow->setContentsMargins(0, 0, 0, 0);
    shapeRow->addWidget(new QLabel(tr("decoration/shapes"), this));
    shapeRow->addSpacing(6);
    shapeRow->addWidget(mShapeButton);
    shapeRow->addStretch(1);
    shapeRow->addWidget(tintCheck(), 0, Qt::AlignRight);
    shapeRow->addSpacing(6);
    shapeRow->addWidget(colorButton());
    shapeRow->addStretch(1);
    // The shape row spans both columns of the inherited control grid in its row 4.
    controlGrid()->addLayout(shapeRow, 4, 0, 1, 2);
}

QString EditorFilmBokehWidget::name() const
{
    return tr("filter/bokeh");
}

// A mode outside the colour table, 0 included, gives a fully transparent swatch of the usual size
// rather than a null pixmap.
QPixmap EditorFilmBokehWidget::modeSwatch(int mode, qreal factor)
{
    const QSize size = bokehSwatchSize(factor);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    if (mode < 1 || mode > bokehModeColours().size())
        return pixmap;
    const QVector<QRgb> &colours = bokehModeColours().at(mode - 1);
    QLinearGradient gradient(0, 0, size.width(), 0);
    // Spreads the stops evenly from 0 to 1: three colours land at 0, 0.5 and 1, the thirteen of
    // mode 8 at steps of 1/12. The cast to double keeps the division from being done in integers.
    for (int k = 0; k < colours.size(); ++k)
        gradient.setColorAt(double(k) / (colours.size() - 1), QColor::fromRgb(colours.at(k)));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(QRect(QPoint(0, 0), size));
    painter.fillRect(QRect(QPoint(0, 0), size), gradient);
    return pixmap;
}

QPixmap EditorFilmBokehWidget::selectedSwatch(qreal factor)
{
    QPixmap pixmap(bokehSwatchSize(factor));
    pixmap.fill(Qt::transparent);
    QColor grey(Qt::gray);
    grey.setAlpha(64);
    pixmap.fill(grey);
    return pixmap;
}

// "color003" gives "003" and so mode 3. A "color1" text such as "color103" would give 103, which
// is out of range and falls back to 0, so the text to pass is the one stored under "color". Base
// 10 is explicit, and leading zeros do not make the number octal.
int EditorFilmBokehWidget::modeOfColorText(const QString &text)
{
    bool ok = false;
    const int mode = text.right(3).toInt(&ok, 10);
    // No button has another number.
    return ok && mode >= 0 && mode < kModeCount ? mode : 0;
}

// For mode 3 the texts are "color003" under both "color" and "color0", "color103" under "color1"
// and "color203" under "color2". The three-digit ending of "color" is what modeOfColorText reads
// back.
QVariantMap EditorFilmBokehWidget::makeControlParams() const
{
    if (mShapeButton->filePath().isEmpty())
        return QVariantMap();
    QVariantMap params;
    const QStringList shapes = mShapeButton->bokehFilePath();
    for (int i = 0; i < shapes.size(); ++i)
        params.insert(QString::asprintf("shape%03d", i), shapes.at(i));
    const QString colour = QString::asprintf("color%03d", mColorMode);
    params.insert(QStringLiteral("color"), colour);
    params.insert(QStringLiteral("color0"), colour);
    params.insert(QStringLiteral("color1"), QString::asprintf("color1%02d", mColorMode));
    params.insert(QStringLiteral("color2"), QString::asprintf("color2%02d", mColorMode));
    return params;
}

// An entry without a shape leaves the shape button as it was, whereas the colour mode is always
// replaced: a missing or unreadable text selects mode 0.
void EditorFilmBokehWidget::enterStored(const QVariantMap &parameters)
{
    const QVariantMap controls = parameters.value(QStringLiteral("controlparameters")).toMap();
    const QString shape = controls.value(QStringLiteral("shape000")).toString();
    if (!shape.isEmpty())
        mShapeButton->setFilePath(shape);
    mColorMode = modeOfColorText(controls.value(QStringLiteral("color")).toString());
    // The member is set by hand above because checking the button does not run
    // onModeButtonClicked.
    if (QAbstractButton *button = mModeButtons->button(mColorMode))
        button->setChecked(true);
}

void EditorFilmBokehWidget::onModeButtonClicked(int id)
{
    // Stored before the request, since makeControlParams reads the mode from this member.
    mColorMode = id;
    // The renderer drops its description and element images at the start of its
    // next run, never under the run that may be drawing now; this request is that
    // next run.
    filmWorker()->reset(QVariant());
    requestTask();
}
