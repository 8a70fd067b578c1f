/*
 * Builds the gradient popup and keeps its preset list, stop slider and edit boxes in step. The
 * slider holds the current gradient pair: presets and boxes write to it, and the signals read from
 * it. valueChanged passes on the slider's own change reports, while commit hands over a pair as a
 * finished step. The boxes are refreshed with their signals blocked, otherwise showing a stop
 * would count as editing it. The store is kept as a plain pointer and may be null; a given one
 * must outlive the popup.
 */
#include "GradientPopup.h"

#include "CoColorButton.h"
#include "CoIconButton.h"
#include "CoScrollArea.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "GradientButton_P.h"
#include "GradientListWidget.h"
#include "Gradient_Slider.h"
#include "Gradient_SliderHandle.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace GradientButtonPrivate {

namespace {

// Halves away from zero.
int popupRound(double v)
{
    // An alpha of 127.5 becomes 128.
    return int(std::round(v));
}

CoSliderBox *popupSliderBox(const QString &prefix, QWidget *parent)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer, parent);
    box->setSliderType(CoSlider::Bar);
    box->setTracking(false);
    box->setPrefix(prefix);
    return box;
}

CoIconButton *popupTextButton(const QString &text, QWidget *parent)
{
    auto *button = new CoIconButton(parent);
    button->setText(text);
    return button;
}

QGroupBox *popupGroup(QWidget *parent)
{
    auto *group = new QGroupBox(QStringLiteral(" "), parent);
    group->setFlat(true);
    // The constructor casts the group's layout back to QGridLayout, so the type created here must
    // stay a grid.
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(8);
    return group;
}

} // namespace

Popup::Popup(const QString &source, GradientButton_P *store, QWidget *parent)
    : CoPopup(parent, Qt::Popup)
    , store(store)
{
    setCloseButtonEnabled(false);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);

    listWidget = new ListWidget(source, store);
    listWidget->setMinimumWidth(1);
    scrollArea = new CoScrollArea(Qt::Vertical, content);
    // The width matches the grid's 430, six for the margin plus eight pitches of 53; longer lists
    // scroll vertically.
    scrollArea->setFixedSize(430, 218);
    scrollArea->setWidgetResizable(true);
    scrollArea->setWidget(listWidget);
    layout->addWidget(scrollArea);
    layout->addSpacing(20);

    QFont titleFont = font();
    titleFont.setPixelSize(11);
    colorTitleLabel = new QLabel(tr("color/title"), content);
    colorTitleLabel->setFont(titleFont);
    layout->addWidget(colorTitleLabel, 0, Qt::AlignHCenter);
    slider = new Gradient_Slider(content);
    layout->addWidget(slider);
    opacityLabel = new QLabel(tr("opacity"), content);
    opacityLabel->setFont(titleFont);
    layout->addWidget(opacityLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(20);

    editFrame = new QFrame(content);
    editFrame->setFixedSize(322, 120);
    auto *editLayout = new QVBoxLayout(editFrame);
    editLayout->setContentsMargins(0, 0, 0, 0);
    editLayout->setSpacing(0);

    opacityGroup = popupGroup(editFrame);
    opacityBox = popupSliderBox(tr("opacity"), opacityGroup);
    opacityLocationBox = popupSliderBox(tr("filteroption/location"), opacityGroup);
    opacityDeleteButton = popupTextButton(tr("delete"), opacityGroup);
    // The cast is valid because popupGroup installed a grid layout.
    auto *opacityGrid = static_cast<QGridLayout *>(opacityGroup->layout());
    opacityGrid->addWidget(opacityBox, 0, 0, 1, 2);
    opacityGrid->addWidget(opacityLocationBox, 1, 0, 1, 2);
    opacityGrid->addWidget(opacityDeleteButton, 2, 0);

    colorGroup = popupGroup(editFrame);
    colorButton = new CoColorButton(colorGroup);
    colorLocationBox = popupSliderBox(tr("filteroption/location"), colorGroup);
    colorDeleteButton = popupTextButton(tr("delete"), colorGroup);
    auto *colorGrid = static_cast<QGridLayout *>(colorGroup->layout());
    colorGrid->addWidget(colorButton, 0, 0);
    colorGrid->addWidget(colorLocationBox, 1, 0, 1, 2);
    colorGrid->addWidget(colorDeleteButton, 2, 0);
    for (CoIconButton *button : {opacityDeleteButton, colorDeleteButton}) {
        button->setIconPosition(CoIconButton::iconTop);
        button->setStretch(CoIconButton::stretchText);
    }
    editLayout->addWidget(opacityGroup);
    editLayout->addWidget(colorGroup);
    editLayout->addStretch();
    layout->addWidget(editFrame, 0, Qt::AlignHCenter);

    smoothnessBox = popupSliderBox(tr("filteroption/smoothness"), content);
    smoothnessBox->setRange(0, 100);
    // Set before the signals are connected, so it causes no commit. Outside testing mode the box
    // is hidden, yet its value still goes out with each commit.
    smoothnessBox->setValue(100);
    smoothnessBox->setVisible(CoSettings::isTesting());
    layout->addWidget(smoothnessBox);

    auto *separator = new QFrame(content);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    layout->addWidget(separator);

    buttonBox = new QDialogButtonBox(content);
    buttonBox->setObjectName(QStringLiteral("bottom"));
    buttonBox->addButton(popupTextButton(tr("ok"), content), QDialogButtonBox::AcceptRole);
    buttonBox->addButton(popupTextButton(tr("cancel"), content), QDialogButtonBox::RejectRole);
    if (CoSettings::isTesting()) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto *loadButton = popupTextButton(tr("load"), content);
        auto *saveButton = popupTextButton(tr("save"), content);
        auto *removeButton = popupTextButton(tr("remove"), content);
        loadButton->setObjectName(QStringLiteral("load"));
        saveButton->setObjectName(QStringLiteral("save"));
        removeButton->setObjectName(QStringLiteral("remove"));
        row->addWidget(loadButton);
        row->addWidget(saveButton);
        row->addWidget(removeButton);
        row->addStretch();
        row->addWidget(buttonBox);
        layout->addLayout(row);
        connect(loadButton, &QAbstractButton::clicked, this, &Popup::onLoad);
        connect(saveButton, &QAbstractButton::clicked, this, &Popup::onSave);
        connect(removeButton, &QAbstractButton::clicked, this, &Popup::onRemove);
    } else {
        layout->addWidget(buttonBox);
    }

    timer = new QTimer(this);
    // Starting a running timer begins the 500 ms anew, so a quick series of delayed changes ends
    // in one commit.
    timer->setSingleShot(true);
    timer->setInterval(500);

    // The connections come after the widgets have their initial values, so building the popup does
    // not run the editing slots.
    connect(listWidget, &ListWidget::gradientSelected, this, &Popup::onPresetSelected);
    connect(slider, &Gradient_Slider::valueChanged, this, &Popup::onValueChanged);
    connect(slider, &Gradient_Slider::handleChanged, this, &Popup::onHandleChanged);
    connect(slider, &Gradient_Slider::commit, this, &Popup::onCommit);
    connect(opacityBox, &CoSliderBox::valueChanged, this, &Popup::onOpacityChanged);
    connect(opacityLocationBox, &CoSliderBox::valueChanged, this, &Popup::onPositionChanged);
    connect(colorLocationBox, &CoSliderBox::valueChanged, this, &Popup::onPositionChanged);
    connect(opacityDeleteButton, &QAbstractButton::clicked, this, &Popup::onDelete);
    connect(colorDeleteButton, &QAbstractButton::clicked, this, &Popup::onDelete);
    connect(colorButton, &CoColorButton::colorChanged, this, &Popup::onColorChanged);
    connect(colorButton, &CoColorButton::pickerStarted, this, &Popup::onColorPickerStarted);
    connect(colorButton, &CoColorButton::pickerFinished, this, &Popup::onColorPickerFinished);
    connect(smoothnessBox, &CoSliderBox::valueChanged, this, &Popup::onSmoothnessChanged);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &Popup::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &Popup::reject);
    connect(timer, &QTimer::timeout, this, &Popup::onTimerTimeout);

    opacityGroup->hide();
    colorGroup->hide();
    // setEditable below shows the frame again in an editable popup. With both groups still hidden
    // it is then an empty area until a handle is chosen; in a popup that is not editable it stays
    // hidden, which onHandleChanged tests.
    editFrame->hide();
    setContentWidget(content);
    setEditable(store ? store->editable : true);
}

void Popup::setEditable(bool editable)
{
    // Hides just the editing parts. The preset list and the buttons remain, and the hidden slider
    // still holds the pair that gets committed.
    for (QWidget *w : {static_cast<QWidget *>(slider), static_cast<QWidget *>(editFrame),
                       static_cast<QWidget *>(colorTitleLabel), static_cast<QWidget *>(opacityLabel)})
        w->setVisible(editable);
}

void Popup::setGradient(const QGradient &color, const QGradient &opacity)
{
    // The mono colour applies to the colour half alone. Recolouring makes every stop opaque, so
    // passing the opacity gradient through it would lose its alpha.
    if (store && store->mono)
        slider->setGradient(GradientEngine::changeGradientColor(color, store->monoColor), opacity);
    else
        slider->setGradient(color, opacity);
}

void Popup::setTracking(bool tracking)
{
    listWidget->setTracking(tracking);
}

int Popup::getLastGradientIndex() const
{
    return listWidget->selectedIndex;
}

void Popup::setLastGradientIndex(int index)
{
    // Sets the selection without a range check and without reporting a preset. The list does not
    // scroll to the cell until the popup is next shown.
    listWidget->selectedIndex = index;
    listWidget->update();
}

void Popup::updateChange(bool delayed)
{
    if (delayed) {
        // The pair is not captured here; onTimerTimeout reads the slider when the timer fires and
        // so sends the newest state.
        timer->start();
        return;
    }
    Q_EMIT commit(slider->colorGradient, slider->opacityGradient, smoothnessBox->value());
}

void Popup::accept()
{
    // Commits before closing, so the receiver has the final pair by the time the popup reports its
    // acceptance.
    updateChange(false);
    CoPopup::accept();
}

void Popup::reject()
{
    // Closes without a commit, unlike accept.
    CoPopup::reject();
}

void Popup::showEvent(QShowEvent *event)
{
    CoPopup::showEvent(event);
    // Runs each time the popup appears, so the list also returns to the selected cell when the
    // popup comes back after colour picking.
    scrollArea->verticalScrollBar()->setValue(listWidget->calcScroll());
}

void Popup::onHandleChanged(int index)
{
    // With no handle chosen and the frame hidden there is nothing to edit. Without this return,
    // picking a preset in a popup that is not editable would open the frame.
    if (index == -1 && editFrame->isHidden())
        return;
    // The side decides which controls appear: 1 for opacity, 0 for colour, -1 for neither. The
    // index argument matters only for the test above.
    const int side = slider->activeSide;
    const int m = side != 0 ? slider->opacityHandles->mode : slider->colorHandles->mode;
    // Everything is hidden first, and each path below shows only what it needs. The frame itself
    // stays visible at its fixed size, so the popup's layout does not jump when the selection
    // changes.
    for (QWidget *w : {static_cast<QWidget *>(opacityGroup), static_cast<QWidget *>(colorGroup),
                       static_cast<QWidget *>(opacityBox), static_cast<QWidget *>(opacityLocationBox),
                       static_cast<QWidget *>(opacityDeleteButton), static_cast<QWidget *>(colorButton),
                       static_cast<QWidget *>(colorLocationBox), static_cast<QWidget *>(colorDeleteButton)})
        w->hide();
    editFrame->show();

    // The blockers last until the function returns, early returns included. Without them, setting
    // a range or value could call onOpacityChanged or onPositionChanged, which would change the
    // slider and commit although a handle was merely selected.
    const QSignalBlocker blockOpacity(opacityBox);
    const QSignalBlocker blockOpacityLocation(opacityLocationBox);
    const QSignalBlocker blockColor(colorButton);
    const QSignalBlocker blockColorLocation(colorLocationBox);
    CoSliderBox *location = side == 1 ? opacityLocationBox : colorLocationBox;
    QGroupBox *group = side == 1 ? opacityGroup : colorGroup;
    // In these two modes just the position can be edited, within 5..95 around 50; the opacity,
    // colour and delete controls stay hidden.
    if (m == 1 || m == 2) {
        opacityLocationBox->setRange(5, 50, 95);
        colorLocationBox->setRange(5, 50, 95);
        if (side == -1)
            return;
        location->setValue(slider->getPosition());
        location->show();
        group->show();
        return;
    }
    if (side == -1)
        return;
    const QColor selected = slider->selectedColor();
    // The strip's handle count decides on the delete button: it appears from three stops on, so
    // that deleting one leaves at least two.
    Gradient_SliderHandle *strip = side == 1 ? static_cast<Gradient_SliderHandle *>(slider->opacityHandles)
                                             : static_cast<Gradient_SliderHandle *>(slider->colorHandles);
    if (side == 1) {
        // Alpha 128 gives 50.2 and shows as 50. Writing that back would give 128 again, but 127
        // also shows as 50 and would become 128, one more reason to keep the box from reporting
        // here.
        opacityBox->setValue(popupRound(selected.alpha() * 100 / 255.0));
        opacityBox->show();
    } else {
        colorButton->setColor(selected);
        colorButton->show();
    }
    // The range goes before the value: the box may still hold 5..95 from the branch above, which
    // has no room for a stop at 0 or 100.
    location->setRange(0, 50, 100);
    (side == 1 ? opacityDeleteButton : colorDeleteButton)->setVisible(strip->handles.size() >= 3);
    location->setValue(slider->getPosition());
    location->show();
    group->show();
}

void Popup::onValueChanged(QGradient color, QGradient opacity)
{
    // The slider has changed already, so its boxes follow with signals blocked; an unblocked box
    // would send the value back and commit in the middle of a drag. With no active side, the pair
    // is simply passed on.
    if (slider->activeSide == 1) {
        const QSignalBlocker blockLocation(opacityLocationBox);
        const QSignalBlocker blockOpacity(opacityBox);
        opacityLocationBox->setValue(slider->getPosition());
        opacityBox->setValue(popupRound(slider->selectedColor().alpha() * 100 / 255.0));
    } else if (slider->activeSide == 0) {
        const QSignalBlocker blockLocation(colorLocationBox);
        colorLocationBox->setValue(slider->getPosition());
    }
    Q_EMIT valueChanged(color, opacity, smoothnessBox->value());
}

void Popup::onColorChanged(QColor color)
{
    // The slider must take the colour first, because updateChange reads the pair to commit from
    // it.
    slider->changeColor(color);
    updateChange(false);
}

void Popup::onColorPickerStarted()
{
    // Only hidden, neither accepted nor rejected, so the slider's state survives until
    // onColorPickerFinished shows the popup again.
    hide();
}

void Popup::onColorPickerFinished()
{
    show();
}

void Popup::onOpacityChanged(double value)
{
    // An opacity stop is white with its value in the alpha; 50 percent gives 127.5, rounded to
    // 128.
    slider->changeColor(QColor(255, 255, 255, popupRound(value * 255 / 100)));
    updateChange(false);
}

void Popup::onSmoothnessChanged(double value)
{
    slider->smoothness = int(value);
    // smoothness is a plain field, so the slider has to be told to repaint.
    slider->update();
    updateChange(false);
}

void Popup::onDelete()
{
    slider->deleteGradient();
    // Called after the deletion, since it reads the slider's active side to choose the controls.
    onHandleChanged(-1);
    updateChange(false);
}

void Popup::onPositionChanged(double value)
{
    // Both location boxes use this slot, and the sender tells which one spoke. A direct call has
    // no sender and passes the test.
    auto *box = qobject_cast<QWidget *>(sender());
    if (box && !box->isEnabled())
        return;
    // A box that repeats the current position changes nothing, so no commit follows.
    if (value == slider->getPosition())
        return;
    slider->setPosition(int(value));
    updateChange(false);
}

void Popup::onCommit()
{
    updateChange(false);
}

void Popup::onPresetSelected(vSliderHandle color, vSliderHandle opacity, bool dblclk)
{
    // The slider takes the preset as a map. The keys must match exactly, including the capital N
    // in smoothNess, and the two lists travel as vSliderHandle values.
    QVariantMap m;
    m.insert(QStringLiteral("color"), QVariant::fromValue(color));
    m.insert(QStringLiteral("opacity"), QVariant::fromValue(opacity));
    m.insert(QStringLiteral("smoothNess"), smoothnessBox->value());
    slider->setHandle(m);
    // The boxes may still show a stop of the previous gradient, so they are refreshed once the
    // slider has the new one.
    onHandleChanged(-1);
    // With tracking on, hovering ends up here too, so each newly hovered preset replaces the
    // slider's stops and is committed. A double click arrives three times, twice as a press and
    // once as dblclk, with the same stops.
    updateChange(false);
    // The pair is committed already: closing adds no second commit.
    if (dblclk)
        CoPopup::accept();
}

void Popup::onLoad()
{
    Q_EMIT load();
}

void Popup::onSave()
{
    // A copy is extended, so the entry added below does not show up in the popup's own list.
    QList<GradientItem> items;
    for (const GradientItem &item : listWidget->items)
        items.append(item);
    GradientItem user;
    // Just the name and the two stop lists are filled in. Row and column stay 0 and both gradients
    // stay empty, so a receiver has to work from the stops.
    user.name = QStringLiteral("user");
    user.colorStops = slider->colorHandles->handles;
    user.opacityStops = slider->opacityHandles->handles;
    items.append(user);
    QVariantMap m;
    // A receiver must take the value out as QList<GradientItem>, the exact type stored here.
    m.insert(QStringLiteral("save"), QVariant::fromValue(items));
    Q_EMIT save(m);
}

void Popup::onRemove()
{
    // Affects the popup's own copies, not the store. If presets remain, the list then reports one,
    // which passes through onPresetSelected and is committed.
    listWidget->remove();
}

void Popup::onTimerTimeout()
{
    // Reads the slider at this moment, so edits made since the timer started are included.
    Q_EMIT commit(slider->colorGradient, slider->opacityGradient, smoothnessBox->value());
}

} // namespace GradientButtonPrivate
