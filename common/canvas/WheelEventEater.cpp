/*
 * Puts one shared event filter in front of each registered control and takes wheel events away
 * before the control's own handler runs. The add methods install it and, where needed, adjust the
 * focus policy or the delegate; the filter keeps no list of controls.
 */
#include "WheelEventEater.h"

#include "CoTrackingComboBox.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDial>
#include <QSlider>
#include <QTabBar>

WheelEventEater::WheelEventEater(QObject *parent)
    : QObject(parent)
{
}

WheelEventEater *WheelEventEater::instance()
{
    // The guarded pointer turns null when the application object deletes its child, so the next
    // call makes a new guard and does not return a dangling one.
    static QPointer<WheelEventEater> guard;
    if (!guard)
        guard = new WheelEventEater(QCoreApplication::instance());
    return guard;
}

void WheelEventEater::addButton(QAbstractButton *button)
{
    button->installEventFilter(this);
}

void WheelEventEater::addComboBox(QComboBox *comboBox)
{
    comboBox->installEventFilter(this);
    if (!qobject_cast<CoComboBoxDelegate *>(comboBox->itemDelegate()))
        comboBox->setItemDelegate(new CoComboBoxDelegate(comboBox));
}

void WheelEventEater::addSlider(QSlider *slider)
{
    slider->installEventFilter(this);
}

void WheelEventEater::addDial(QDial *dial)
{
    // Qt hands out wheel focus before event filters run, so the filter alone could not keep a
    // passing turn from focusing the dial. StrongFocus still allows Tab and click.
    dial->setFocusPolicy(Qt::StrongFocus);
    dial->installEventFilter(this);
}

void WheelEventEater::addSpinBox(QAbstractSpinBox *spinBox)
{
    spinBox->setAttribute(Qt::WA_MacShowFocusRect, false);
    spinBox->setFocusPolicy(Qt::StrongFocus);
    spinBox->installEventFilter(this);
}

void WheelEventEater::addTabBar(QTabBar *tabBar)
{
    tabBar->installEventFilter(this);
}

bool WheelEventEater::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel &&
        (qobject_cast<QAbstractButton *>(watched) || qobject_cast<QComboBox *>(watched) ||
         qobject_cast<QAbstractSlider *>(watched) || qobject_cast<QAbstractSpinBox *>(watched) ||
         qobject_cast<QTabBar *>(watched))) {
        // Not accepted, so the toolkit offers the turn to the parents in turn.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
