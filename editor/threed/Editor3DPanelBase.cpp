/*
 * Carries a 3D effect panel from opening to apply. onShow() first obtains a working copy that fits
 * the screen, and onProcessFinished() receives both that copy and each later render, told apart by
 * their action name. A drag updates the rotation sliders, has the derived panel rebuild its
 * parameters in makeProperty() and ends in requestRender(); runTask() then sends the working copy
 * with those parameters to the 3D worker. A derived panel adds its type buttons and own controls
 * first and calls addCommonControls() last, because the parameter, reset and drag code uses the
 * sliders made there.
 */
#include "Editor3DPanelBase.h"

#include "BackgroundBrushButton.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoScrollArea.h"
#include "CoSliderBox.h"
#include "CoSys.h"
#include "CompareButtonHelper.h"
#include "Editor3DPreviewWdiget.h"
#include "Filter3DWorker.h"
#include "Filter3dEngine.h"
#include "FilterProcessor.h"
#include "FilterScaleWorker.h"
#include "FilterWorkerSet.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QMessageBox>
#include <QOffscreenSurface>
#include <QPointer>
#include <QTransform>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{

// Names both the worker that makes the working copy and the results it delivers, which is how
// onProcessFinished() tells them from renders.
const QString kScale = QStringLiteral("Scale");

QFrame *newSeparator()
{
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

// Builds only the frame: mControlWidget and the background button stay without a parent until
// addCommonControls() puts them into layouts. onValueChanged() and onReset() are pure virtual
// here, so nothing may trigger them before the derived object exists.
Editor3DPanelBase::Editor3DPanelBase(QWidget *parent, const QMargins &margins, const QString &action)
    : EditorPanel(parent, margins, 0)
    , mAction(action)
    , mPreview(new Editor3DPreviewWdiget)
    , mControlWidget(new QWidget)
    , mTypeGroup(new QButtonGroup(this))
{
    setTitle(tr("filter/3d"));
    leftLayout()->addWidget(mPreview, 1);
    setControlMinWidth(kControlWidth);

    auto *controlLayout = new QVBoxLayout(mControlWidget);
    controlLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new CoScrollArea(Qt::Vertical, mControlWidget);
    controlLayout->addWidget(scroll, 1);
    auto *content = new QFrame;
    content->setAutoFillBackground(true);
    // The content fills its own background, so a transparent Window colour is needed to let what
    // lies behind it show through.
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    content->setPalette(palette);
    // An explicit minimum of 1 overrides the wider minimum the layout would ask for, so the
    // content can shrink to the viewport's width; 0 would count as not set.
    content->setMinimumWidth(1);
    mContentLayout = new QVBoxLayout(content);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    mTypeGroup->setExclusive(true);

    mBackground = new BackgroundBrushButton(nullptr, false);
    // Restored before addCommonControls() connects brushChanged, so loading the stored fill does
    // not reach onValueChanged(). onDone() writes the same key.
    mBackground->restore(CoConfig::mapValue(BackgroundBrushButton::transformSettingKey()));

    auto *compare = addCompareButton(false);
    CoIconButton *reset = addResetButton();
    reset->setEnabled(false);
    connect(reset, &CoIconButton::clicked, this, &Editor3DPanelBase::onReset);
    connect(addCancelButton(), &CoIconButton::clicked, this, &EditorPanel::reject);
    connect(addApplyButton(), &CoIconButton::clicked, this, &Editor3DPanelBase::onAccepted);
    auto *helper = new CompareButtonHelper(compare);
    helper->addWidgetForKeyEvent(this);
    connect(helper, &CompareButtonHelper::pressed, this, &Editor3DPanelBase::onComparePress);
    connect(helper, &CompareButtonHelper::released, this, &Editor3DPanelBase::onCompareRelease);

    // Sliders report only on release and a drag only at its end, so a change is
    // rendered at once when no render runs; changes during one are merged into one
    // render after it (requestRender).
    setTaskFastMode(true);
    filterWorkerSet()->addWorker(kScale, new FilterScaleWorker);
    // runTask() finds the worker by the action of the panel's property, and onProcessFinished()
    // compares that action with mAction. makeProperty() must therefore build its property with the
    // action passed to this constructor, or a finished render would not end its task.
    filterWorkerSet()->addWorker(mAction, new Filter3DWorker);
    mSurface = Filter3dEngine::getOpenglSurface();
    mSurface->setParent(this);

    // The drag turns the object first, then counts as a change.
    connect(mPreview, &Editor3DPreviewWdiget::commit, this, &Editor3DPanelBase::onRotated);
    connect(mPreview, &Editor3DPreviewWdiget::changed, this, &Editor3DPanelBase::onChanged);
    connect(mPreview, &Editor3DPreviewWdiget::commit, this, &Editor3DPanelBase::onCommit);
}

Editor3DPanelBase::~Editor3DPanelBase() = default;

// Gives -1 when no button is checked, so code that indexes the rotation tables checks the range
// first.
int Editor3DPanelBase::currentMode() const
{
    return mTypeGroup->checkedId();
}

// Each id becomes the "mode" parameter and the column in mRotate and mLimit, so it has to lie
// between 0 and kModes - 1 for the type to keep a rotation of its own.
void Editor3DPanelBase::addTypeButtons(const QList<QPair<QString, int>> &iconsAndIds)
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int i = 0; i < iconsAndIds.size(); ++i) {
        auto *button = new CoIconButton(iconsAndIds.at(i).first);
        button->setObjectName(iconsAndIds.at(i).first);
        button->setCheckable(true);
        button->setChecked(i == 0);
        mTypeGroup->addButton(button, iconsAndIds.at(i).second);
        // Fills row by row: button 5 goes to row 5 / 4 = 1, column 5 % 4 = 1.
        grid->addWidget(button, i / 4, i % 4);
    }
    mContentLayout->addLayout(grid);
    // idClicked comes from clicks only, so checking a button from code does not call
    // onValueChanged().
    connect(mTypeGroup, &QButtonGroup::idClicked, this, &Editor3DPanelBase::onValueChanged);
}

// With a null layout the caller has to place the slider. It joins mSliders in either case, and
// addCommonControls() aligns the labels of that list.
CoSliderBox *Editor3DPanelBase::newSlider(const QString &label, double minimum, const QVector<double> &stops,
    double maximum, double value, QLayout *layout)
{
    auto *slider = new CoSliderBox(CoSliderBox::Integer);
    slider->setSliderType(CoSlider::Bar);
    slider->setTracking(false);
    slider->setRange(minimum, stops, maximum);
    // Set before the signal is connected, so the starting value does not count as a change by the
    // user.
    slider->setValue(value);
    slider->setPrefix(label);
    connect(slider, &CoSliderBox::valueChanged, this, &Editor3DPanelBase::onValueChanged);
    mSliders.append(slider);
    if (layout)
        layout->addWidget(slider);
    return slider;
}

QWidget *Editor3DPanelBase::newOptionBox(QVBoxLayout **layout)
{
    auto *box = new QWidget;
    *layout = new QVBoxLayout(box);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    mContentLayout->addWidget(box);
    return box;
}

// Closes the column: the stretch added here pushes everything above it to the top, so controls
// added later would land below it. Sliders made after this call also miss the label alignment.
void Editor3DPanelBase::addCommonControls()
{
    QVBoxLayout *l = mContentLayout;
    l->addWidget(newSeparator());
    const QString rotate = tr("rotate/title");
    // The slider labelled X is row 1 but is created first, which puts it above row 0 in the
    // column.
    mRotation[1] = newSlider(rotate + QStringLiteral(": X"), -180, {0}, 180, 0, l);
    mRotation[0] = newSlider(rotate + QStringLiteral(": Y"), -180, {0}, 180, 0, l);
    mRotation[2] = newSlider(rotate + QStringLiteral(": Z"), -180, {0}, 180, 0, l);
    mDistance = newSlider(tr("distance"), 0, {50}, 100, 0, l);
    // Hidden but still needed, as commonProperty() writes its value and resetCommonControls() sets
    // it.
    mDistance->hide();
    l->addWidget(newSeparator());
    const QString offset = tr("offset");
    mOffsetX = newSlider(offset + QStringLiteral(": X"), -100, {0}, 100, 0, l);
    mOffsetY = newSlider(offset + QStringLiteral(": Y"), -100, {0}, 100, 0, l);
    l->addWidget(newSeparator());
    const QString lights = tr("filter/lights") + QStringLiteral(": ");
    mLightness = newSlider(tr("color/lightness"), 10, {50}, 100, 50, l);
    mDirection = newSlider(lights + tr("filteroption/direction"), -180, {0}, 180, 0, l);
    mIntensity = newSlider(lights + tr("filteroption/intensity"), 0, {50}, 100, 50, l);
    mShininess = newSlider(lights + tr("filteroption/shininess"), 0, {150}, 300, 150, l);
    l->addWidget(mBackground);
    l->addStretch(1);
    connect(mBackground, &BackgroundBrushButton::brushChanged, this, &Editor3DPanelBase::onValueChanged);
    CoSliderBox::adjustGroupLayout(mSliders);
    controlLayout()->addWidget(mControlWidget, 1);
}

// Called for a change of type: loads the turn stored for that mode into the three sliders. A mode
// outside the tables, such as -1 for no checked button, leaves them as they are.
void Editor3DPanelBase::updateRotate(int mode)
{
    if (mode < 0 || mode >= kModes)
        return;
    for (int r = 0; r < 3; ++r) {
        // A table entry of 60 gives the range -60 to 60; an entry of 0 gives -180 to 180.
        const int limit = mLimit[r][mode] != 0 ? mLimit[r][mode] : 180;
        const QSignalBlocker blocker(mRotation[r]);
        // The range goes first so that the stored value is set against this mode's limits and not
        // those of the mode shown before.
        mRotation[r]->setRange(-limit, {0}, limit);
        mRotation[r]->setValue(mRotate[r][mode]);
    }
}

// Reads the sliders, not the mRotate table, so the sliders must already show the current mode's
// turn when makeProperty() uses this.
ActionProperty Editor3DPanelBase::commonProperty(const QString &action) const
{
    ActionProperty property(action, QVariantMap());
    property.set(QStringLiteral("mode"), currentMode());
    property.set(QStringLiteral("distance"), mDistance->value());
    property.set(QStringLiteral("rotateX"), mRotation[0]->value());
    property.set(QStringLiteral("rotateY"), mRotation[1]->value());
    property.set(QStringLiteral("rotateZ"), mRotation[2]->value());
    property.set(QStringLiteral("offsetX"), mOffsetX->value());
    property.set(QStringLiteral("offsetY"), mOffsetY->value());
    property.set(QStringLiteral("lights"), getLightsProperty());
    return property;
}

void Editor3DPanelBase::addBackground(ActionProperty &property) const
{
    property.set(QStringLiteral("backgroundBrush"), mBackground->renderBrush().save());
}

// Becomes a nested map under "lights"; the lightness slider is stored there as "brightness".
QVariantMap Editor3DPanelBase::getLightsProperty() const
{
    return {{QStringLiteral("brightness"), mLightness->value()}, {QStringLiteral("direction"), mDirection->value()},
        {QStringLiteral("intensity"), mIntensity->value()}, {QStringLiteral("shininess"), mShininess->value()}};
}

// Returns these sliders to the values addCommonControls() gave them. Rotation and background are
// left alone, and since signals are blocked the caller has to rebuild the property and request the
// render itself.
void Editor3DPanelBase::resetCommonControls()
{
    const QList<QPair<CoSliderBox *, double>> values{{mDistance, 0}, {mOffsetX, 0}, {mOffsetY, 0},
        {mLightness, 50}, {mDirection, 0}, {mIntensity, 50}, {mShininess, 150}};
    for (const auto &value : values) {
        const QSignalBlocker blocker(value.first);
        value.first->setValue(value.second);
    }
}

// A flag is enough instead of a queue because runTask() reads mProperty when it starts: five
// changes during one render lead to a single further render with the last state. Call
// makeProperty() first, or the old parameters are rendered again.
void Editor3DPanelBase::requestRender()
{
    if (isTaskRunning()) {
        mRenderPending = true;
        return;
    }
    requestTask();
}

void Editor3DPanelBase::enableReset()
{
    if (!resetButton()->isEnabled())
        resetButton()->setEnabled(true);
}

// ------------------------------------------------------------------ the flow

QSize Editor3DPanelBase::screenSize() const
{
    return screenSizeOf(this);
}

bool Editor3DPanelBase::openglUsable() const
{
    return Filter3dEngine::isValidOpengl(mSurface);
}

// Without usable OpenGL the panel tells the user and rejects itself before any work starts.
void Editor3DPanelBase::onShow()
{
    if (!openglUsable()) {
        QMessageBox box(QMessageBox::NoIcon, QString(), tr("gpu/opengl3derror"), QMessageBox::Ok, this);
        box.exec();
        reject();
        return;
    }
    showWaiting(true);
    const QImage photo = image();
    const QSize limit = workingSize(photo.size(), screenSize(),
        CoSys::scaleFactor(parentWidget() ? parentWidget() : this), kControlWidth);
    if (limit != photo.size()) {
        ActionProperty scale(kScale, QVariantMap());
        scale.set(QStringLiteral("size"), limit);
        filterProcessor()->processImage(filterWorkerSet()->worker(kScale), photo, scale, 0, 0, 100);
        return;
    }
    // A photo that already fits takes the same path as a scaled one, so the first render is set up
    // in one place.
    onProcessFinished(photo, ActionProperty(kScale, QVariantMap()), 0);
}

void Editor3DPanelBase::onProcessFinished(QImage image, ActionProperty actionProperty, int)
{
    if (actionProperty.action() == kScale) {
        // A panel closed while its working copy was made renders nothing.
        if (mClosed)
            return;
        mSource = image;
        mPreview->setImage(mSource);
        makeProperty();
        requestRender();
        hideWaiting();
    } else if (actionProperty.action() == mAction) {
        mRendered = image;
        // A null result leaves the last shown image in place.
        if (!image.isNull())
            mPreview->setImage(mRendered);
        // The finished task is closed before the merged one is requested, and a panel that is
        // closing starts no further render.
        taskFinished();
        if (mRenderPending && !isClosing() && !mClosed) {
            mRenderPending = false;
            requestTask();
        }
    }
}

// Works on mSource, the screen-sized copy, so its cost does not grow with the full photo.
void Editor3DPanelBase::runTask()
{
    if (mSource.isNull()) {
        // No result will arrive to end this task, so it is ended here.
        taskFinished();
        return;
    }
    // The surface pointer and the "display" flag go into a copy; mProperty, which onAccepted()
    // hands on, stays free of them.
    ActionProperty preview = mProperty;
    preview.set(QStringLiteral("surface"), QVariant::fromValue(static_cast<void *>(mSurface)));
    preview.set(QStringLiteral("display"), true);
    filterProcessor()->processImage(filterWorkerSet()->worker(preview.action()), mSource, preview, 0, 0, 100);
}

void Editor3DPanelBase::onAccepted()
{
    setActionProperty(mProperty);
    accept();
}

// Swaps the picture through setPreviewImage(), which leaves the drag band's rectangle and timer
// untouched. Before the working copy exists only the label appears.
void Editor3DPanelBase::onComparePress()
{
    showCompareLabel(mPreview);
    if (!mSource.isNull())
        mPreview->setPreviewImage(mSource, false);
}

void Editor3DPanelBase::onCompareRelease()
{
    hideCompareLabel();
    if (!mRendered.isNull())
        mPreview->setPreviewImage(mRendered, true);
}

void Editor3DPanelBase::onChanged()
{
}

// Runs after onRotated() for the same signal. If that call started a render, this request only
// marks one as pending.
void Editor3DPanelBase::onCommit()
{
    // sender() is null in a direct call, so only the preview's own signal gets past this check.
    if (sender() != mPreview)
        return;
    enableReset();
    makeProperty();
    requestRender();
}

// Turns the drag vector by the Z angle, so that the drag follows the object as it is turned on
// screen. With Z at 0 a drag to the right changes only row 1; with Z at 90 it changes row 0
// instead.
void Editor3DPanelBase::onRotated()
{
    const QVariantMap drag = mPreview->parameters();
    const QSizeF size = drag.value(QStringLiteral("size")).toSizeF();
    const QPointF direction = drag.value(QStringLiteral("direction")).toPointF();
    const float theta = float(mRotation[2]->value() * M_PI / 180);
    const float dx = float(direction.x());
    const float dy = float(direction.y());
    const float vx = dx * std::cos(theta) - dy * std::sin(theta);
    const float vy = dx * std::sin(theta) + dy * std::cos(theta);
    // A drag as long as the image's longer side turns by 45 degrees: 100 pixels on a 900 x 600
    // image give 100 * 45 / 900 = 5. The size is empty until the preview has an image, and the
    // return avoids dividing by zero.
    const double s = std::max(size.width(), size.height());
    if (s <= 0)
        return;
    const int m = currentMode();
    CoSliderBox *y = mRotation[0];
    CoSliderBox *x = mRotation[1];
    // The sum is cut to a whole degree before it is held to the slider's range, so a step of 0.5
    // from 0 changes nothing.
    const int newY = int(std::clamp(double(int(int(y->value()) + vy * 45.0 / s)), y->minimum(), y->maximum()));
    const int newX = int(std::clamp(double(int(int(x->value()) + vx * 45.0 / s)), x->minimum(), x->maximum()));
    if (m >= 0 && m < kModes) {
        // Stored per mode so that updateRotate() can bring this turn back when the type is chosen
        // again.
        mRotate[0][m] = newY;
        mRotate[1][m] = newX;
    }
    {
        // Blocked so that the two values do not each call onValueChanged(); the property is
        // rebuilt once below, after both are set.
        const QSignalBlocker blockY(y);
        const QSignalBlocker blockX(x);
        y->setValue(newY);
        x->setValue(newX);
    }
    makeProperty();
    requestRender();
}

void Editor3DPanelBase::onDone(bool accepted)
{
    // Set before the base class closes the panel, so a working copy or render that arrives later
    // starts nothing new. The background is saved on cancel as well as on apply.
    mClosed = true;
    EditorPanel::onDone(accepted);
    CoConfig::setValue(BackgroundBrushButton::transformSettingKey(), mBackground->save());
}

// Gives the preview the width the photo needs at full height, within what the control column
// leaves. For a content of 1240 x 700, a 3000 x 2000 photo gets 1000 x 700 and a 1000 x 2000 photo
// gets 350 x 700.
void Editor3DPanelBase::onContentResize(const QSize &size)
{
    const int w = std::max(size.width() - kControlWidth, 100);
    const QSize fit = image().size().scaled(w, size.height(), Qt::KeepAspectRatio);
    mPreview->setFixedSize(std::max(fit.width(), 100), size.height());
}
