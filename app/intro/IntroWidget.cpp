/*
 * Builds the start page from a tutorial frame that fills the layout and a small button menu that
 * floats over it outside the layout. The shortcut flips one static flag that the constructor also
 * reads, so a window built later starts with the menu in the same state. Each menu button carries
 * its command as a property, and a single slot compares that text to choose the action. Apart from
 * the deliberate crash, an action that takes effect ends by emitting restartRequested(false) and
 * leaves the rebuild to whoever is connected.
 */
#include "IntroWidget.h"

#include "CoResource.h"
#include "CoResourcePathDialog.h"
#include "CoSettings.h"
#include "CoToast.h"
#include "TutorialFrame.h"
#include "UpdateChecker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariant>

#include <cstdlib>

bool IntroWidget::mHiddenMenuEnabled = false;

IntroWidget::IntroWidget(QWidget *parent)
    : QFrame(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mTutorialFrame = new TutorialFrame;
    layout->addWidget(mTutorialFrame, 1);

    // The menu is a child of this widget but is not added to the layout, so it can lie over the
    // tutorial frame; its size and position are therefore set by hand.
    mHiddenMenu = new QWidget(this);
    mHiddenMenu->setObjectName(QStringLiteral("HiddenWidget"));
    // Its text stays dark on its light ground in every theme.
    mHiddenMenu->setStyleSheet(QStringLiteral("#HiddenWidget { background: #e0e0e0; border-radius: 3px; }\n"
                                              "#HiddenWidget QLabel { color: #333333; }"));
    auto *menuLayout = new QHBoxLayout(mHiddenMenu);
    auto *system = new QLabel(UpdateChecker::osText(), mHiddenMenu);
    system->setObjectName(QStringLiteral("systemLabel"));
    menuLayout->addWidget(system);
    // The first text is the button's label, the second is compared in onHiddenMenuButtonClicked().
    // A new row needs a branch there, or its click does nothing.
    const char *const commands[][2] = {
        {"Resource", "resource"}, {"Testing", "testing"}, {"Refresh", "refresh"}, {"Retina", "retina"}, {"Crash", "crash"}};
    for (const auto &command : commands) {
        auto *button = new QPushButton(QLatin1String(command[0]), mHiddenMenu);
        button->setProperty("_cmd", QLatin1String(command[1]));
        connect(button, &QPushButton::clicked, this, &IntroWidget::onHiddenMenuButtonClicked);
        menuLayout->addWidget(button);
    }
    mHiddenMenu->resize(mHiddenMenu->sizeHint());
    mHiddenMenu->setVisible(mHiddenMenuEnabled);

    auto *chord = new QShortcut(QKeySequence(Qt::SHIFT + Qt::CTRL + Qt::ALT + Qt::Key_P), this);
    chord->setObjectName(QStringLiteral("hiddenMenuShortcut"));
    connect(chord, &QShortcut::activated, this, &IntroWidget::onToggleHiddenMenu);
}

void IntroWidget::windowMinimized()
{
}

bool IntroWidget::event(QEvent *event)
{
    return QFrame::event(event);
}

// Keeps the menu at the right edge: in a page 1000 wide, a menu 400 wide moves to x = 600.
void IntroWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    mHiddenMenu->move(width() - mHiddenMenu->width(), 0);
}

void IntroWidget::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
}

void IntroWidget::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
}

void IntroWidget::onToggleHiddenMenu()
{
    mHiddenMenuEnabled = !mHiddenMenuEnabled;
    mHiddenMenu->setVisible(mHiddenMenuEnabled);
    if (mHiddenMenuEnabled)
        mHiddenMenu->raise();
}

void IntroWidget::_showToast(const QString &text)
{
    CoToast::showMessage(CoToast::centerOfWidget(this), text, true, 0);
}

// The slot finds the command through sender(), so it has to be reached by a button's signal; a
// direct call has no sender and returns at once.
void IntroWidget::onHiddenMenuButtonClicked()
{
    const QObject *button = sender();
    if (!button)
        return;
    const QString command = button->property("_cmd").toString();
    if (command == QLatin1String("retina")) {
        // The setting is stored before the signal goes out, so that a window rebuilt by a receiver
        // already reads the new value.
        const bool on = !CoResource::getHdpiUsage();
        CoResource::setHdpiUsage(on);
        _showToast(on ? QStringLiteral("Retina on") : QStringLiteral("Retina off"));
        Q_EMIT restartRequested(false);
    } else if (command == QLatin1String("resource")) {
        auto *dialog = new CoResourcePathDialog(this);
        // exec() blocks until the dialog closes. The answer is kept before deleteLater(), and a
        // cancelled dialog requests no rebuild.
        const bool accepted = dialog->exec() == QDialog::Accepted;
        dialog->deleteLater();
        if (accepted)
            Q_EMIT restartRequested(false);
    } else if (command == QLatin1String("testing")) {
        const bool on = !CoSettings::isTesting();
        CoSettings::setTesting(on);
        _showToast(on ? QStringLiteral("Testing on") : QStringLiteral("Testing off"));
        Q_EMIT restartRequested(false);
    } else if (command == QLatin1String("refresh")) {
        Q_EMIT restartRequested(false);
    } else if (command == QLatin1String("crash")) {
        // A deliberate abnormal end, for trying out how crashes are reported.
        qCritical("the maintenance menu ends the process");
        std::abort();
    }
}
