/*
 * Runs a capture from the button click to the delivered picture. A click takes the dialog and the
 * main window off the screen, a timer gives them time to vanish, and the grab ends in
 * finishCapture, which brings the windows back and hands the picture to the clipboard or to the
 * captured signal. Window and rectangle captures go through the overlays first, whose signals
 * bring the chosen point or area. The delayed slots take no arguments, so the choice waits in
 * members such as mRegionRect until the timer fires.
 */
#include "ScreenCaptureDialog.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoResource.h"
#include "CoSys.h"
#include "MimeUtils.h"
#include "ScreenCaptureFullScreen.h"
#include "ScreenCaptureTimedDialog.h"
#include "ScreenCaptureX11.h"
#include "ToolWindowRegistry.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

// The settings are read back under these names, so renaming a key drops the user's stored choice
// and brings back the default: the editor as target, the sound on.
const char *const kTargetKey = "ScreenCapture/Target";
const char *const kSoundKey = "ScreenCapture/Sound";
// Lets the hidden windows and overlays leave the screen before the picture is taken.
constexpr int kHideDelayMs = 300;

QLabel *valueLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMargin(8);
    return label;
}

} // namespace

ScreenCaptureDialog::ScreenCaptureDialog(QWidget *parent)
    : ScreenToolDialog(parent)
    , mSoundPlayer(&CoSys::playSound)
{
    setWindowTitle(tr("screencapture/title"));

    auto *layout = new QVBoxLayout(this);
    // The buttons made here share one slot, which tells them apart by sender().
    auto button = [this, layout](const char *name, const char *key) {
        auto *b = new CoIconButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(tr(key));
        connect(b, &CoIconButton::clicked, this, &ScreenCaptureDialog::onButtonClicked);
        layout->addWidget(b);
        return b;
    };
    mFullButton = button("fullButton", "screencapture/fullscreencapture");
    mWindowButton = button("windowButton", "screencapture/windowcapture");
    mRectButton = button("rectButton", "screencapture/rectcapture");
    mTimedButton = button("timedButton", "screencapture/timedscreencapture");
    mRepeatButton = button("repeatButton", "screencapture/repeatlastcapture");
    // There is nothing to repeat yet; processCapturedImage enables the button once it has received
    // a picture.
    mRepeatButton->setEnabled(false);

    auto *separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    layout->addWidget(separator);

    auto *group = new QGroupBox(tr("screencapture/process"), this);
    auto *groupLayout = new QVBoxLayout(group);
    mClipboardRadio = new QRadioButton(tr("clipboard/copytoclipboard"), group);
    mClipboardRadio->setObjectName(QStringLiteral("clipboardRadio"));
    mEditorRadio = new QRadioButton(tr("screencapture/edit"), group);
    mEditorRadio->setObjectName(QStringLiteral("editorRadio"));
    groupLayout->addWidget(mClipboardRadio);
    groupLayout->addWidget(mEditorRadio);
    layout->addWidget(group);

    layout->addWidget(new QLabel(tr("size"), this));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    mSizeLabel = valueLabel(this, "sizeLabel");
    mPosLabel = valueLabel(this, "posLabel");
    row->addWidget(mSizeLabel);
    row->addWidget(mPosLabel);
    layout->addLayout(row);

    mSoundCheck = new QCheckBox(tr("screencapture/sound"), this);
    mSoundCheck->setObjectName(QStringLiteral("soundCheck"));
    layout->addWidget(mSoundCheck);

    // Only the exact word clipboard selects the clipboard. A missing or unknown value falls back
    // to the editor, so one of the two radios is checked from the start.
    if (CoConfig::stringValue(QLatin1String(kTargetKey), QStringLiteral("editor"))
        == QLatin1String("clipboard"))
        mClipboardRadio->setChecked(true);
    else
        mEditorRadio->setChecked(true);
    mSoundCheck->setChecked(CoConfig::value(QLatin1String(kSoundKey), true).toBool());

    // Unlike toggled, clicked is not emitted by setChecked, so restoring the settings does not
    // write them back.
    connect(mClipboardRadio, &QRadioButton::clicked, this, &ScreenCaptureDialog::onTargetRadioClicked);
    connect(mEditorRadio, &QRadioButton::clicked, this, &ScreenCaptureDialog::onTargetRadioClicked);
    connect(mSoundCheck, &QCheckBox::clicked, this, &ScreenCaptureDialog::onSoundCheckBoxClicked);

    // The edges are inclusive, so this rectangle counts one pixel: the labels start as 0,0 ~ 0,0
    // and 1 x 1.
    updateLabels(QRect(QPoint(0, 0), QPoint(0, 0)));
    setMinimumWidth(280);
    adjustSize();
    setFixedSize(size());
}

ScreenCaptureDialog::~ScreenCaptureDialog()
{
    // The overlays have no parent, so Qt does not delete them together with the dialog.
    deleteFullScreens();
}

void ScreenCaptureDialog::registerTool()
{
    ToolWindowRegistry::registerTool(QStringLiteral("screencapture"), QStringLiteral("screencapture/title"),
        [](QWidget *parent, const ToolWindowRegistry::CaptureHandler &onCaptured) {
            auto *dialog = new ScreenCaptureDialog(parent);
            // The dialog is also the context of the connection, so the copy of the handler held by
            // the lambda goes when the dialog does.
            connect(dialog, &ScreenCaptureDialog::captured, dialog,
                [onCaptured](const QImage &image, const QString &name) { onCaptured(image, name); });
            return dialog;
        });
}

// An empty player is allowed: processCapturedImage tests it before the call.
void ScreenCaptureDialog::setSoundPlayer(SoundPlayer player)
{
    mSoundPlayer = std::move(player);
}

void ScreenCaptureDialog::later(void (ScreenCaptureDialog::*slot)())
{
    // With the dialog as context, the slot is not called if the dialog is destroyed during the
    // delay. The event loop keeps running meanwhile, which a blocking sleep would prevent.
    QTimer::singleShot(kHideDelayMs, this, slot);
}

void ScreenCaptureDialog::onButtonClicked()
{
    // sender() is null outside a signal delivery, so a direct call of this slot would match no
    // branch and do nothing.
    QObject *button = sender();
    if (button == mFullButton) {
        hideWindows();
        later(&ScreenCaptureDialog::onCaptureFull);
    } else if (button == mWindowButton || button == mRectButton) {
        const bool windowMode = button == mWindowButton;
        // Under a compositing manager the translucent overlays show the live screen and can open
        // at once; onVisibilityChanged hides the windows as the first one appears.
        if (ScreenCaptureX11::hasCompositingManager()) {
            showFullScreens(windowMode);
        } else {
            // The overlays show the picture of the screen they take as they open:
            // the application's windows leave it first.
            mOverlayWindowMode = windowMode;
            hideWindows();
            later(&ScreenCaptureDialog::onShowFullScreens);
        }
    } else if (button == mTimedButton) {
        hideWindows();
        // exec runs its own event loop, in which the countdown may be destroyed; the guarded
        // pointer then turns null instead of dangling.
        QPointer<ScreenCaptureTimedDialog> countdown = new ScreenCaptureTimedDialog;
        // The other windows are hidden now, so closing the countdown could count as closing the
        // last window and end the application.
        countdown->setAttribute(Qt::WA_QuitOnClose, false);
        const int result = countdown->exec();
        if (!countdown)
            return;
        // This must come before the delete: the place where the countdown stood decides which
        // screen is taken.
        const QRect screen = ScreenCaptureFullScreen::screenRectOfWidget(countdown);
        delete countdown;
        if (result == QDialog::Accepted) {
            mTimedRect = screen;
            later(&ScreenCaptureDialog::onCaptureFullTimed);
        } else {
            showWindows();
        }
    } else if (button == mRepeatButton) {
        hideWindows();
        later(&ScreenCaptureDialog::onRepeatScreenCapture);
    }
}

void ScreenCaptureDialog::onTargetRadioClicked()
{
    // The radios share a group box and exclude each other, so looking at one of them is enough.
    CoConfig::setValue(QLatin1String(kTargetKey),
        mClipboardRadio->isChecked() ? QStringLiteral("clipboard") : QStringLiteral("editor"));
}

void ScreenCaptureDialog::onSoundCheckBoxClicked()
{
    CoConfig::setValue(QLatin1String(kSoundKey), mSoundCheck->isChecked());
}

void ScreenCaptureDialog::captureScreenRect(const QRect &rect)
{
    // Without a display, screenRectOfWidget gives a null rectangle, whose left edge is 0 and right
    // edge -1; it is caught here and only the windows return. A single pixel, with equal edges,
    // passes.
    if (rect.right() < rect.left() || rect.bottom() < rect.top()) {
        showWindows();
        return;
    }
    finishCapture(ScreenCaptureFullScreen::captureRect(rect), rect, LastRect);
}

void ScreenCaptureDialog::onCaptureFull()
{
    // The dialog is hidden by now but keeps its geometry, so its screen can still be found.
    captureScreenRect(ScreenCaptureFullScreen::screenRectOfWidget(this));
}

void ScreenCaptureDialog::onCaptureFullTimed()
{
    captureScreenRect(mTimedRect);
}

void ScreenCaptureDialog::onRepeatScreenCapture()
{
    // A window is looked up again at the remembered point, so a repeat takes whichever window lies
    // there now; a rectangle is repeated by its coordinates.
    if (mLastKind == LastWindow) {
        QRect rect;
        const QImage image = ScreenCaptureFullScreen::captureWindow(mLastWindowPoint, rect);
        finishCapture(image, rect, LastNone);
    } else if (mLastKind == LastRect) {
        finishCapture(ScreenCaptureFullScreen::captureRect(mLastRect), mLastRect, LastNone);
    } else {
        showWindows();
    }
}

void ScreenCaptureDialog::showFullScreens(bool windowMode)
{
    const int n = ScreenCaptureX11::displays().size();
    // Overlays are kept and reused, and the list only grows when there are more displays than
    // before. With fewer displays the surplus ones simply stay hidden.
    while (mFullScreens.size() < n) {
        auto *overlay = new ScreenCaptureFullScreen;
        overlay->setObjectName(QStringLiteral("captureOverlay%1").arg(mFullScreens.size()));
        connect(overlay, &ScreenCaptureFullScreen::visibilityChanged, this,
            &ScreenCaptureDialog::onVisibilityChanged);
        connect(overlay, &ScreenCaptureFullScreen::captureRegionRequested, this,
            &ScreenCaptureDialog::onCaptureRegionRequested);
        connect(overlay, &ScreenCaptureFullScreen::windowCaptureRequested, this,
            &ScreenCaptureDialog::onCaptureWindowRequested);
        mFullScreens.append(overlay);
    }
    for (int i = 0; i < n; ++i) {
        ScreenCaptureFullScreen *overlay = mFullScreens.at(i);
        // Screen and mode must be set before show(), because the overlay's show event uses the
        // geometry, and a reused overlay still holds its last selection.
        overlay->setScreen(i);
        overlay->setMode(
            windowMode ? ScreenCaptureFullScreen::WindowMode : ScreenCaptureFullScreen::RegionMode);
        overlay->show();
    }
    if (n > 0) {
        mFullScreens.first()->activateWindow();
        mFullScreens.first()->raise();
    }
}

void ScreenCaptureDialog::onShowFullScreens()
{
    showFullScreens(mOverlayWindowMode);
}

void ScreenCaptureDialog::hideFullScreens()
{
    for (ScreenCaptureFullScreen *overlay : qAsConst(mFullScreens)) {
        // With its signals blocked, hiding an overlay does not run onVisibilityChanged, which
        // would call this method again and bring the windows back before a grab. The overlay's own
        // hide event still runs. The earlier blocking state is restored afterwards.
        const bool blocked = overlay->blockSignals(true);
        overlay->hide();
        overlay->blockSignals(blocked);
    }
}

void ScreenCaptureDialog::deleteFullScreens()
{
    // Deletion is left to the event loop, so an overlay whose signal is still being handled is not
    // destroyed under its own code.
    for (ScreenCaptureFullScreen *overlay : qAsConst(mFullScreens))
        overlay->deleteLater();
    mFullScreens.clear();
}

void ScreenCaptureDialog::onVisibilityChanged(bool visible)
{
    // Every overlay reports its own appearance; hiding windows that are already hidden changes
    // nothing.
    if (visible) {
        hideWindows();
        return;
    }
    // An overlay left on its own (Escape): the selection ends on every screen.
    hideFullScreens();
    showWindows();
}

void ScreenCaptureDialog::onCaptureRegionRequested(QRect rect)
{
    hideFullScreens();
    mRegionRect = rect;
    hideWindows();
    later(&ScreenCaptureDialog::onCaptureRegion);
}

void ScreenCaptureDialog::onCaptureRegion()
{
    finishCapture(ScreenCaptureFullScreen::captureRect(mRegionRect), mRegionRect, LastRect);
}

void ScreenCaptureDialog::onCaptureWindowRequested(QPoint pos)
{
    hideFullScreens();
    mWindowPoint = pos;
    hideWindows();
    later(&ScreenCaptureDialog::onCaptureWindow);
}

void ScreenCaptureDialog::onCaptureWindow()
{
    QRect rect;
    // If the window has gone during the delay, image and rect both stay null.
    const QImage image = ScreenCaptureFullScreen::captureWindow(mWindowPoint, rect);
    finishCapture(image, rect, LastWindow);
}

void ScreenCaptureDialog::finishCapture(const QImage &image, const QRect &rect, int kind)
{
    // The windows come back before the picture is looked at, so a failed grab does not leave the
    // application hidden.
    showWindows();
    processCapturedImage(image, rect);
    // A repeat leaves the record as it is.
    if (kind == LastNone)
        return;
    mLastKind = kind;
    mLastRect = rect;
    mLastWindowPoint = mWindowPoint;
}

void ScreenCaptureDialog::hideWindows()
{
    hide();
    // The parent may be a widget inside the main window, so its top-level window is the one to
    // hide.
    if (QWidget *parent = parentWidget())
        parent->window()->hide();
}

void ScreenCaptureDialog::showWindows()
{
    QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
    if (main)
        main->show();
    show();
    if (main) {
        main->activateWindow();
        main->raise();
    }
}

void ScreenCaptureDialog::updateLabels(const QRect &rect)
{
    mPosLabel->setText(QStringLiteral("%1,%2 ~ %3,%4")
                           .arg(rect.left())
                           .arg(rect.top())
                           .arg(rect.right())
                           .arg(rect.bottom()));
    // Both edges belong to the rectangle, hence the added one: 100 to 499 is 400 wide. A null
    // rectangle gives 0 x 0.
    mSizeLabel->setText(
        QStringLiteral("%1 x %2").arg(rect.right() - rect.left() + 1).arg(rect.bottom() - rect.top() + 1));
}

void ScreenCaptureDialog::processCapturedImage(const QImage &image, const QRect &rect)
{
    updateLabels(rect);
    if (image.isNull())
        return;
    if (mSoundCheck->isChecked() && mSoundPlayer)
        mSoundPlayer(CoResource::path(QStringLiteral(":/res/sounds/shutter.wav")));
    // The name is exact to the second: a capture at 9:05:03 ends in -090503.png, and two within
    // one second share a name.
    const QString name = QStringLiteral("capture-%1.png")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")));
    if (mClipboardRadio->isChecked())
        MimeUtils::copyImageToClipboard(this, image, name, QString());
    else
        Q_EMIT captured(image, name);
    mRepeatButton->setEnabled(true);
}
