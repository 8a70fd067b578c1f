#include "CoStackedWidget.h"

#include <QApplication>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QResizeEvent>

CoStackedWidget::CoStackedWidget(QWidget *parent)
    : QFrame(parent)
{
    mOutgoing = new QPropertyAnimation(this);
    mOutgoing->setPropertyName("pos");
    mIncoming = new QPropertyAnimation(this);
    mIncoming->setPropertyName("pos");
    mGroup = new QParallelAnimationGroup(this);
    mGroup->addAnimation(mOutgoing);
    mGroup->addAnimation(mIncoming);
    setDuration(500);
    setEasingCurve(QEasingCurve::OutBack);
    connect(mGroup, &QParallelAnimationGroup::finished, this, &CoStackedWidget::onAnimationFinished);
}

CoStackedWidget::~CoStackedWidget()
{
    mGroup->stop();
    mOutgoing->setTargetObject(nullptr);
    mIncoming->setTargetObject(nullptr);
    const QList<QWidget *> pages = mPages;
    mPages.clear();
    qDeleteAll(pages);
}

bool CoStackedWidget::isAnimating() const
{
    return mGroup->state() == QAbstractAnimation::Running;
}

void CoStackedWidget::setDuration(int duration)
{
    mOutgoing->setDuration(duration);
    mIncoming->setDuration(duration);
}

void CoStackedWidget::setEasingCurve(QEasingCurve::Type easing)
{
    mOutgoing->setEasingCurve(easing);
    mIncoming->setEasingCurve(easing);
}

void CoStackedWidget::_finishRunningSwitch()
{
    if (isAnimating()) {
        mGroup->stop();
        onAnimationFinished();
    }
}

bool CoStackedWidget::setCurrentIndex(int index)
{
    _finishRunningSwitch();
    QWidget *page = widget(index);
    if (!page || index == mCurrent)
        return false;
    const QRect area(0, 0, frameRect().width(), frameRect().height());
    if (mCurrent < 0) {
        mCurrent = index;
        page->setGeometry(area);
        page->raise();
        page->show();
        emit currentChanged(index);
        return true;
    }

    QWidget *old = currentWidget();
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == old || old->isAncestorOf(focus)))
        focus->clearFocus();
    page->setGeometry(area);

    Direction direction = mDirection;
    if (direction == directionAuto)
        direction = mCurrent < index ? directionLeft : directionRight;
    QPoint delta;
    switch (direction) {
    case directionRight: delta = QPoint(area.width(), 0); break;
    case directionLeft: delta = QPoint(-area.width(), 0); break;
    case directionDown: delta = QPoint(0, area.height()); break;
    case directionUp: delta = QPoint(0, -area.height()); break;
    default: break;
    }

    page->move(-delta);
    page->raise();
    page->show();
    updateGeometry();

    mOutgoing->setTargetObject(old);
    mOutgoing->setStartValue(QPoint(0, 0));
    mOutgoing->setEndValue(delta);
    mIncoming->setTargetObject(page);
    mIncoming->setStartValue(-delta);
    mIncoming->setEndValue(QPoint(0, 0));

    mTarget = index;
    if (direction != directionNone && mIncoming->duration() > 0)
        mGroup->start();
    else
        onAnimationFinished();
    return true;
}

void CoStackedWidget::setCurrentWidget(QWidget *page)
{
    const int index = indexOf(page);
    if (index < 0) {
        qWarning("CoStackedWidget::setCurrentWidget: Widget %p not contained in stack", static_cast<void *>(page));
        return;
    }
    setCurrentIndex(index);
}

void CoStackedWidget::onAnimationFinished()
{
    if (mTarget < 0)
        return;
    if (QWidget *old = currentWidget()) {
        old->hide();
        old->move(0, 0);
    }
    mCurrent = mTarget;
    mTarget = -1;
    if (QWidget *page = currentWidget())
        page->move(0, 0);
    emit currentChanged(mCurrent);
}

void CoStackedWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (QWidget *page = currentWidget())
        page->resize(event->size());
    if (isAnimating()) {
        if (QWidget *page = widget(mTarget))
            page->resize(event->size());
    }
}

int CoStackedWidget::addWidget(QWidget *page)
{
    return insertWidget(count(), page);
}

int CoStackedWidget::insertWidget(int index, QWidget *page)
{
    if (!page)
        return -1;
    page->setParent(this);
    if (index < 0 || index > count())
        index = count();
    mPages.insert(index, page);
    if (mCurrent < 0) {
        setCurrentIndex(index);
    } else {
        if (index <= mCurrent)
            ++mCurrent;
        if (mTarget >= 0 && index <= mTarget)
            ++mTarget;
        page->hide();
        page->lower();
    }
    updateGeometry();
    return index;
}

void CoStackedWidget::removeWidget(QWidget *page)
{
    const int index = indexOf(page);
    if (index < 0)
        return;
    // A page must not leave while it slides.
    _finishRunningSwitch();
    mPages.removeAt(index);
    if (index == mCurrent) {
        mCurrent = -1;
        if (!mPages.isEmpty())
            setCurrentIndex(index < count() ? index : index - 1);
        else
            emit currentChanged(-1);
    } else if (index < mCurrent) {
        --mCurrent;
    }
    emit widgetRemoved(index);
    delete page;
    updateGeometry();
}

void CoStackedWidget::removeAllWidgets()
{
    _finishRunningSwitch();
    for (int i = count() - 1; i >= 0; --i) {
        QWidget *page = mPages.takeAt(i);
        if (i == mCurrent) {
            mCurrent = -1;
            emit currentChanged(-1);
        }
        emit widgetRemoved(i);
        delete page;
    }
}

QSize CoStackedWidget::sizeHint() const
{
    QSize hint(0, 0);
    for (QWidget *page : mPages) {
        const QSize s = page->sizeHint();
        const QSizePolicy policy = page->sizePolicy();
        if (policy.horizontalPolicy() != QSizePolicy::Ignored)
            hint.setWidth(qMax(hint.width(), s.width()));
        if (policy.verticalPolicy() != QSizePolicy::Ignored)
            hint.setHeight(qMax(hint.height(), s.height()));
    }
    return hint;
}

namespace {

// The smallest size a layout gives a page, per direction.
int smartMinimum(QSizePolicy::Policy policy, int hint, int minimumHint, int minimum, int maximum)
{
    if (policy == QSizePolicy::Ignored)
        return 0;
    int size = (policy & QSizePolicy::ShrinkFlag) ? minimumHint : qMax(hint, minimumHint);
    if (minimum > 0)
        size = minimum;
    else
        size = qMin(size, maximum);
    return qMax(0, size);
}

} // namespace

QSize CoStackedWidget::minimumSizeHint() const
{
    QSize result(0, 0);
    for (QWidget *page : mPages) {
        const QSizePolicy policy = page->sizePolicy();
        const QSize hint = page->sizeHint();
        const QSize minimumHint = page->minimumSizeHint();
        const int w = smartMinimum(policy.horizontalPolicy(), hint.width(), minimumHint.width(),
                                   page->minimumWidth(), page->maximumWidth());
        const int h = smartMinimum(policy.verticalPolicy(), hint.height(), minimumHint.height(),
                                   page->minimumHeight(), page->maximumHeight());
        result = result.expandedTo(QSize(w, h));
    }
    return result;
}
