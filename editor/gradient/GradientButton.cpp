/*
 * Shows a colour and an opacity gradient as a strip and lets a popup edit them. A click opens a
 * popup on the current pair; its changes run through _takeChange, which stores the preset index,
 * rebuilds the joined gradient and decides whether the owner is told. The saved pair is what
 * onRejected goes back to. Loading and saving files run a file dialog and then open a new popup.
 * The presets live in the store, which the button owns and hands to each popup.
 */
#include "GradientButton.h"

#include "CoConfig.h"
#include "CoFileChooser.h"
#include "CoSaveFailure.h"
#include "CoStandardPaths.h"
#include "CoToast.h"
#include "FS.h"
#include "GradientButton_P.h"
#include "GradientEngine.h"
#include "GradientPopup.h"
#include "Gradient_Slider.h"
#include "GrdWriter.h"
#include "SaveUtils.h"

#include <QFileInfo>
#include <QPainter>
#include <QStyleOptionButton>

using GradientButtonPrivate::GradientButton_P;
using GradientButtonPrivate::Popup;

GradientButton::GradientButton(const QString &presetFolder, const QString &settingsKey, QWidget *parent)
    : QAbstractButton(parent)
    , colorGradient(GradientEngine::stopsOnly())
    , opacityGradient(GradientEngine::stopsOnly())
    , savedColorGradient(GradientEngine::stopsOnly())
    , savedOpacityGradient(GradientEngine::stopsOnly())
    , presetFolder(presetFolder)
    , settingsKey(settingsKey)
    , store(new GradientButton_P)
    , mGradient(GradientEngine::stopsOnly())
{
    colorGradient.setColorAt(0, QColor(255, 255, 255));
    colorGradient.setColorAt(1, QColor(255, 0, 0));
    opacityGradient.setColorAt(0, QColor(255, 255, 255, 255));
    opacityGradient.setColorAt(1, QColor(255, 255, 255, 255));
    // The joined gradient is built from the two set above, so this has to follow them.
    makeGradient();
    setMinimumSize(48, 24);
    connect(this, &QAbstractButton::clicked, this, &GradientButton::onButtonClicked);
}

GradientButton::~GradientButton()
{
    delete store;
}

// Emits nothing: valueChanged reports what comes from the popup, not what the caller sets. In mono
// mode the colour passed in is recoloured before it is kept.
void GradientButton::setGradient(const QGradient &color, const QGradient &opacity)
{
    colorGradient = color;
    opacityGradient = opacity;
    makeGradient();
    update();
}

void GradientButton::setGradientColor(const QGradient &color)
{
    setGradient(color, opacityGradient);
}

void GradientButton::setGradientOpacity(const QGradient &opacity)
{
    setGradient(colorGradient, opacity);
}

void GradientButton::_storeIndex()
{
    if (!settingsKey.isEmpty())
        CoConfig::setValue(settingsKey, gradientIndex);
}

void GradientButton::setGradientDefault()
{
    gradientIndex = settingsKey.isEmpty() ? 0 : CoConfig::intValue(settingsKey, 0);
    store->loadGrdData(presetFolder);
    // A remembered index that no longer fits the presets falls back to 0, and the 0 is stored too.
    // With no presets at all the current pair stays.
    const GradientItemData *preset = store->getGrdItemData(gradientIndex);
    if (!preset) {
        preset = store->getGrdItemData(0);
        gradientIndex = 0;
        _storeIndex();
    }
    if (preset) {
        colorGradient = preset->colorGradient;
        opacityGradient = preset->opacityGradient;
    }
    makeGradient();
    update();
}

void GradientButton::setMonoColor(const QColor &color)
{
    store->setMonoColor(color);
    makeGradient();
    update();
}

void GradientButton::setEditable(bool editable)
{
    store->editable = editable;
}

// Affects the strip only: gradient() still returns the stops in their own order.
void GradientButton::setReverse(bool on)
{
    reverse = on;
    update();
}

// Has to run after a change to either gradient, or gradient() returns the old join. In mono mode
// colorGradient itself is overwritten, so the strip, which is painted from it, matches the joined
// result.
void GradientButton::makeGradient()
{
    if (store->mono)
        colorGradient = GradientEngine::changeGradientColor(colorGradient, store->monoColor);
    mGradient = GradientEngine::concatGradient(colorGradient, opacityGradient);
}

QGradient GradientButton::concatGradient(const QGradient &color, const QGradient &opacity)
{
    return GradientEngine::concatGradient(color, opacity);
}

QGradient GradientButton::concatGradient(const QGradient &color, const QGradient &opacity, const QColor &c)
{
    return GradientEngine::concatGradient(GradientEngine::changeGradientColor(color, c), opacity);
}

void GradientButton::popupGradient(const QString &source)
{
    listSource = source;
    auto *popup = new Popup(source, store, window());
    // The popup deletes itself on closing, so each opening builds a new one.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setTracking(tracking);
    popup->setGradient(colorGradient, opacityGradient);
    // An edited pair equals no preset and gives -1; the last chosen index then stays.
    const int found = store->fineIndex(colorGradient, opacityGradient);
    const int index = found >= 0 ? found : gradientIndex;
    popup->setLastGradientIndex(index);
    gradientIndex = index;

    // Taken at each opening, so a popup reopened after a file dialog cancels to the pair current
    // at that moment.
    savedColorGradient = colorGradient;
    savedOpacityGradient = opacityGradient;
    savedSmoothness = smoothness;

    // Connected after the popup is set up, so signals it emits while receiving its first values do
    // not reach the button. The direct connection runs the slot before the popup's emit returns.
    connect(popup, &Popup::valueChanged, this, &GradientButton::onGradientChanged, Qt::DirectConnection);
    connect(popup, &Popup::commit, this, &GradientButton::onCommit, Qt::DirectConnection);
    // After the popup's own handling (and its closing).
    connect(popup, &Popup::load, this, &GradientButton::onLoadGradient, Qt::QueuedConnection);
    connect(popup, &Popup::save, this, &GradientButton::onSaveGradient, Qt::QueuedConnection);
    connect(popup, &CoPopup::rejected, this, &GradientButton::onRejected, Qt::QueuedConnection);

    popup->setAnchorWidget(this, Qt::AlignBottom | Qt::AlignHCenter, Qt::AlignTop | Qt::AlignHCenter, 0);
    popup->show();
}

void GradientButton::onButtonClicked()
{
    popupGradient(QString());
}

// sender() is set only while a slot runs for a signal, so this works from the popup's slots;
// called in another way it keeps the index and just stores it again.
void GradientButton::_takePresetIndex()
{
    if (auto *popup = qobject_cast<Popup *>(sender()))
        gradientIndex = popup->getLastGradientIndex();
    _storeIndex();
}

void GradientButton::_takeChange(const QGradient &color, const QGradient &opacity, double smoothNess,
                                 bool committed)
{
    _takePresetIndex();
    colorGradient = color;
    opacityGradient = opacity;
    const double before = smoothness;
    smoothness = smoothNess;
    // With tracking every change is the owner's already: cancelling returns to it.
    if (tracking) {
        savedColorGradient = color;
        savedOpacityGradient = opacity;
        // A commit saves the new smoothness, a live change the one that held just before it:
        // starting from 100, a live 40 saves 100 and a commit of 40 saves 40.
        savedSmoothness = committed ? smoothness : before;
    }
    makeGradient();
    update();
    // Without tracking a live change still repaints the strip, but the owner hears nothing until
    // the commit.
    if (committed || tracking)
        Q_EMIT valueChanged();
}

void GradientButton::onCommit(QGradient color, QGradient opacity, double smoothNess)
{
    _takeChange(color, opacity, smoothNess, true);
}

void GradientButton::onGradientChanged(QGradient color, QGradient opacity, double smoothNess)
{
    _takeChange(color, opacity, smoothNess, false);
}

// Picking presets in the popup has already moved and stored the index, so it is looked up again
// from the restored pair; when no preset matches, the last index stays. The signal goes out even
// if nothing had changed, since the owner may hold a committed value that is now undone.
void GradientButton::onRejected()
{
    colorGradient = savedColorGradient;
    opacityGradient = savedOpacityGradient;
    smoothness = savedSmoothness;
    const int found = store->fineIndex(colorGradient, opacityGradient);
    if (found >= 0)
        gradientIndex = found;
    _storeIndex();
    makeGradient();
    update();
    Q_EMIT valueChanged();
}

void GradientButton::onLoadGradient()
{
    if (loadFolder.isEmpty())
        loadFolder = CoStandardPaths::home();
    const QString filter = QStringLiteral("Gradient (*.grd)");
    QString selected = filter;
    const QString file = CoFileChooser::getOpenFileName(this, QString(), loadFolder, filter, &selected);
    // Cancelling the dialog reopens the popup on the list it showed before.
    if (file.isEmpty()) {
        popupGradient(listSource);
        return;
    }
    loadFolder = QFileInfo(file).absolutePath();
    popupGradient(file);
}

void GradientButton::onSaveGradient(QVariantMap m)
{
    if (saveFolder.isEmpty())
        saveFolder = CoStandardPaths::home();
    // A name typed without ".grd" gets it, and an existing file is replaced only when
    // the user agrees.
    SaveUtils::SaveDialogRequest request;
    request.parent = this;
    request.path = saveFolder;
    request.filter = QStringLiteral("Gradient (*.grd)");
    request.selectedFilter = request.filter;
    request.defaultSuffix = QStringLiteral("grd");
    const QString file = SaveUtils::getSaveFileName(request);
    if (!file.isEmpty()) {
        // Remembered before writing, so the next dialog starts here even when the write fails.
        saveFolder = QFileInfo(file).absolutePath();
        // A file that could not be written must not look saved.
        FS::clearWriteFailure();
        if (!GradientEngine::GrdWriter(file).save(m))
            CoToast::showMessage(CoToast::centerOfWidget(window()), CoSaveFailure::failureText(file, tr("failedtosave")),
                                 true, 0);
    }
    // Reached after a save, a failure and a cancelled dialog alike, so the user returns to the
    // same list.
    popupGradient(listSource);
}

void GradientButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QStyleOptionButton option;
    option.initFrom(this);
    const QRect r = contentsRect();
    // A disabled button shows a faint outline without any gradient.
    if (!(option.state & QStyle::State_Enabled)) {
        painter.setOpacity(0.3);
        painter.setPen(QPen(QColor(128, 128, 128), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        return;
    }
    GradientButtonPrivate::paintGradientBar(painter, r, colorGradient, opacityGradient, smoothness, showOpacity,
                                            reverse);
    // The border comes last so that the bar does not cover it.
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
}
