/*
 * Turns button clicks, shortcuts, menu choices and slider moves into one integer value held by the
 * slider. Each route ends in a change of the slider, whose signal runs onSliderChanged; that asks
 * the filter, refreshes the percentage and the fit button, and emits valueChanged as a factor.
 * updateRange derives the lower bound and the fit value from the two sizes. It must run before the
 * fit button and the menu can offer a real fit, as mFit holds 20000 until then.
 */
#include "ZoomSlider.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "CoSlider.h"
#include "CoSys.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "Shortcut.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QShortcut>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kUnit = 10000.0;

// The tighter side decides, less a margin of 5 %: a 1000x1000 view and a 2000x1000 image give
// min(0.5, 1) * 0.95 = 0.475. An empty image counts as one pixel, which avoids a division by zero.
double fitZoom(const QSize &view, const QSize &image)
{
    return qMin(double(view.width()) / qMax(1, image.width()), double(view.height()) / qMax(1, image.height())) *
           0.95;
}

CoIconButton *navButton(const char *icon, QWidget *parent)
{
    auto *button = new CoIconButton(QString::fromLatin1(icon), parent);
    button->setProperty("_style", QStringLiteral("minIcon"));
    // While the button is held down, clicked repeats, and each repeat moves the zoom one more
    // step.
    button->setAutoRepeat(true);
    return button;
}

} // namespace

ZoomSlider::ZoomSlider(QWidget *parent)
    : QFrame(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *buttonFrame = new QFrame(this);
    buttonFrame->setFrameShape(QFrame::NoFrame);
    buttonFrame->setObjectName(QStringLiteral("buttonFrame"));
    auto *buttonLayout = new QHBoxLayout(buttonFrame);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(0);
    mZoomButton = new CoIconButton(buttonFrame);
    mZoomButton->setObjectName(QStringLiteral("zoomButton"));
    mZoomButton->setText(QStringLiteral("0%"));
    buttonLayout->addWidget(mZoomButton, 0, Qt::AlignVCenter);
    mFitButton = new CoIconButton(QStringLiteral("nav_zoomfit"), buttonFrame);
    mFitButton->setIconModeExtra(CoIconButton::extraSelectedUsesNormalColor);
    mFitButton->setObjectName(QStringLiteral("fitButton"));
    mFitButton->setCheckable(true);
    mFitButton->setChecked(true);
    const QKeySequence fitKey(Qt::CTRL | Qt::Key_Slash);
    mFitButton->setShortcut(fitKey);
    mFitButton->setToolTip(tr("zoom/zoom") + Shortcut::tooltip(fitKey));
    buttonLayout->addWidget(mFitButton, 0, Qt::AlignVCenter);
    layout->addWidget(buttonFrame, 0, Qt::AlignVCenter);

    mMinusButton = navButton("nav_minus", this);
    mMinusButton->setToolTip(tr("zoom/zoomout") + Shortcut::tooltip(QKeySequence(Qt::CTRL | Qt::Key_Minus)));
    layout->addWidget(mMinusButton, 0, Qt::AlignVCenter);

    mSlider = new CoSlider(this);
    mSlider->setMinimumWidth(100);
    mSlider->setRange(mMinimum, mMaximum);
    mSlider->setValue(20000);
    layout->addWidget(mSlider, 0, Qt::AlignVCenter);

    mPlusButton = navButton("nav_plus", this);
    mPlusButton->setToolTip(tr("zoom/zoomin") + Shortcut::tooltip(QKeySequence(Qt::CTRL | Qt::Key_Plus)));
    layout->addWidget(mPlusButton, 0, Qt::AlignVCenter);

    // The shortcut clicks the button and does not move the slider itself, so it passes the same
    // veto and does nothing while the button is disabled.
    const auto windowKey = [this](int key, CoIconButton *button) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    };
    windowKey(Qt::Key_Minus, mMinusButton);
    // On a US keyboard underscore and equal share their keys with minus and plus, so the zoom keys
    // work with or without Shift.
    windowKey(Qt::Key_Underscore, mMinusButton);
    windowKey(Qt::Key_Plus, mPlusButton);
    windowKey(Qt::Key_Equal, mPlusButton);

    // Connected last, so the starting values set above do not run the handlers.
    for (CoIconButton *button : {mZoomButton, mFitButton, mMinusButton, mPlusButton})
        connect(button, &QAbstractButton::clicked, this, &ZoomSlider::onButtonClicked);
    connect(mSlider, &CoSlider::valueChanged, this, &ZoomSlider::onSliderChanged);
    connect(mSlider, &CoSlider::sliderPressed, this, &ZoomSlider::sliderPressed);
    connect(mSlider, &CoSlider::sliderReleased, this, &ZoomSlider::sliderReleased);
}

double ZoomSlider::value() const
{
    return mSlider->value() / kUnit;
}

double ZoomSlider::minimum() const
{
    return mSlider->minimum() / kUnit;
}

double ZoomSlider::maximum() const
{
    return mSlider->maximum() / kUnit;
}

double ZoomSlider::fitValue() const
{
    return mFit / kUnit;
}

void ZoomSlider::setValue(double value)
{
    // The fraction of a unit is dropped: 0.33337 becomes 3333.
    mSlider->setValue(int(value * kUnit));
}

void ZoomSlider::updateRange(const QSize &viewSize, double, const QSize &imageSize)
{
    // The fit never enlarges. A factor of 0.475 gives a minimum of 2375 and a fit of 4750; an
    // image much smaller than the view is capped at 1, which gives 5000 and 10000. For an empty
    // view both end at 100, so the range stays above zero.
    const double f = qMin(1.0, fitZoom(viewSize, imageSize));
    mMinimum = int(qMax(100.0, f * 0.5 * kUnit));
    mMaximum = 20000;
    mOneToOne = 10000;
    mFit = qMin(mMaximum, qMax(mMinimum, int(f * kUnit)));
    {
        // With the slider blocked, a range change reaches neither onSliderChanged nor the owner,
        // so the percentage and the fit button are refreshed by hand below.
        const QSignalBlocker blocker(mSlider);
        mSlider->setRange(mMinimum, mMaximum);
    }
    _showPercent(mSlider->value());
    _checkFit(mSlider->value());
}

void ZoomSlider::updateRangeFor(GraphicsView *view)
{
    // The view must already have a scene, since its rectangle is read here.
    updateRange(view->size(), CoSys::scaleFactor(view), view->graphicsScene()->sceneRect().size().toSize());
}

bool ZoomSlider::isFit(double zoom) const
{
    return std::abs(zoom - fitValue()) < 0.1 * fitValue();
}

void ZoomSlider::setValueQuietly(double value)
{
    const double current = this->value();
    if (value == current && !std::isnan(value) && !std::isnan(current))
        return;
    // Blocks this object and not the slider: onSliderChanged still runs and refreshes the
    // percentage and the fit button, and only the outgoing valueChanged is silenced.
    const QSignalBlocker blocker(this);
    setValue(value);
}

double ZoomSlider::smartZoomFor(const QSize &viewSize, const QSize &imageSize, bool enlarge)
{
    return qMin(enlarge ? 2.0 : 1.0, fitZoom(viewSize, imageSize));
}

void ZoomSlider::setSliderVisible(bool visible)
{
    mSlider->setVisible(visible);
}

void ZoomSlider::setPlusMinusVisible(bool visible)
{
    mMinusButton->setVisible(visible);
    mPlusButton->setVisible(visible);
}

bool ZoomSlider::event(QEvent *event)
{
    if (event->type() == QEvent::Polish) {
        // The button keeps the width of a three-digit percentage.
        mZoomButton->setText(QStringLiteral("000%"));
        // The width has to be taken while "000%" is the text; the real percentage goes back in
        // afterwards.
        mZoomButton->setMinimumWidth(mZoomButton->sizeHint().width() + 4);
        _showPercent(mSlider->value());
    }
    return QFrame::event(event);
}

bool ZoomSlider::_vetoed(int control) const
{
    return mFilter && mFilter->filterZoomEvent(control);
}

void ZoomSlider::_showPercent(int value)
{
    // Whole percents, rounded down: 4750 shows as 47%.
    mZoomButton->setText(QStringLiteral("%1%").arg(value * 100 / 10000));
}

void ZoomSlider::_checkFit(int value)
{
    // The button follows the zoom however it was set: with a fit of 4750, a value of 5200 checks
    // it and 5300 does not.
    mFitButton->setChecked(std::abs(value - mFit) < mFit * 0.1);
}

void ZoomSlider::onSliderChanged(int value)
{
    // The slider has already moved when this is asked; a veto holds back the percentage, the fit
    // button and the signal. A plus or minus click therefore meets two vetoes, its own and this
    // one.
    if (_vetoed(ZoomSliderEventFilter::SliderChanged))
        return;
    _showPercent(value);
    _checkFit(value);
    Q_EMIT valueChanged(value / kUnit);
}

void ZoomSlider::onButtonClicked()
{
    // sender() is null outside a signal delivery, so a direct call of this slot matches no branch
    // and does nothing.
    QObject *button = sender();
    if (button == mPlusButton) {
        // A step of 100 units is one percentage point.
        if (!_vetoed(ZoomSliderEventFilter::PlusButton))
            mSlider->setValue(mSlider->value() + 100);
    } else if (button == mMinusButton) {
        if (!_vetoed(ZoomSliderEventFilter::MinusButton))
            mSlider->setValue(mSlider->value() - 100);
    } else if (button == mFitButton) {
        // The click has toggled the button before clicked arrives, so isChecked() is the new
        // state: checked goes to the fit, unchecked to 100 %.
        if (!_vetoed(ZoomSliderEventFilter::FitButton))
            mSlider->setValue(mFitButton->isChecked() ? mFit : mOneToOne);
    } else if (button == mZoomButton) {
        CoFix::fixHover(mZoomButton);
        if (!_vetoed(ZoomSliderEventFilter::ZoomButton))
            _openMenu();
    }
}

void ZoomSlider::_openMenu()
{
    QVector<int> steps;
    const auto offer = [&](int step) {
        if (step >= mMinimum)
            steps << step;
    };
    offer(500);
    for (int step = 1000; step <= 10000 && step <= mMaximum; step += 1000)
        offer(step);
    for (int step = 15000; step <= mMaximum; step += 5000)
        offer(step);
    // Drops the round step that would show the same percentage as the fit: a fit of 5042 removes
    // 5000, so 50% appears once, with the fit label.
    steps.removeOne(mFit / 100 * 100);
    steps << mFit;
    std::sort(steps.begin(), steps.end());

    auto *menu = new QMenu(this);
    // The steps depend on the current range, so each opening builds a new menu. popup() returns at
    // once, which leaves the deletion to the closing of the menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int step : qAsConst(steps)) {
        const QString suffix = step == mFit ? QStringLiteral(" - ") + tr("zoom/windowfit") : QString();
        // In "%1%%2" the middle sign is a literal percent, followed by the place for the suffix.
        QAction *action = menu->addAction(QStringLiteral("%1%%2").arg(step / 100).arg(suffix));
        action->setData(step);
        connect(action, &QAction::triggered, this, [this, step] { mSlider->setValue(step); });
    }
    const QSize size = menu->sizeHint();
    // Centred above the button: a button 60 wide and a menu 100 wide give an x offset of -20.
    menu->popup(mZoomButton->mapToGlobal(QPoint((mZoomButton->width() - size.width()) / 2, -size.height())));
}
