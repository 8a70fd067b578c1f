#include "ShareHelper.h"

#include "CoSys.h"
#include "FullScreenPreviewWidget.h"
#include "MimeUtils.h"
#include "ShareAction.h"
#include "SharePicker.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>

namespace {
const char *const CommandProperty = "_shareCommand";
// The preview waits until the menu it was chosen from has closed.
constexpr int PreviewDelayMs = 100;
} // namespace

ShareHelper::ShareHelper(ShareAction *action, QObject *parent) : ShareMenuHelper(parent), mAction(action) {}

void ShareHelper::registerModule()
{
    ShareMenuRegistry::setFactory(
        [](ShareAction *action, QObject *parent) -> ShareMenuHelper * { return new ShareHelper(action, parent); });
    SharePicker::install();
}

bool ShareHelper::isShareAvailable()
{
    return CoSys::isShareAvailable();
}

QAction *ShareHelper::_addItem(QMenu *menu, QWidget *widget, const QString &text, const QString &command,
                               const QList<QKeySequence> &keys)
{
    auto *item = new QAction(text, this);
    item->setObjectName(command + QStringLiteral("ShareAction"));
    item->setProperty(CommandProperty, command);
    item->setShortcuts(keys);
    if (menu)
        menu->addAction(item);
    if (widget)
        widget->addAction(item);
    connect(item, &QAction::triggered, this, &ShareHelper::onActionTriggered);
    return item;
}

void ShareHelper::addShareMenu(QMenu *menu, QWidget *)
{
    mShare = _addItem(menu, nullptr, tr("share/title"), QStringLiteral("share"), {});
    mShare->setEnabled(true);
}

void ShareHelper::addCopyMenu(QMenu *menu, QWidget *widget)
{
    mCopy = _addItem(menu, widget, tr("clipboard/copytoclipboard"), QStringLiteral("copy"),
                     {QKeySequence(QKeySequence::Copy)});
}

void ShareHelper::addPasteMenu(QMenu *menu, QWidget *widget)
{
    mPaste = _addItem(menu, widget, tr("filecopy/paste"), QStringLiteral("paste"), {QKeySequence(QKeySequence::Paste)});
}

void ShareHelper::addOpenFromClipboardMenu(QMenu *menu, QWidget *widget)
{
    mPaste = _addItem(menu, widget, tr("editor/openfromclipboard"), QStringLiteral("paste"),
                      {QKeySequence(QKeySequence::Paste), QKeySequence(QStringLiteral("Ctrl+Shift+V"))});
}

void ShareHelper::addFullScreenPreviewMenu(QMenu *menu, QWidget *widget)
{
    mPreview = _addItem(menu, widget, tr("viewer/fullscreenpreview"), QStringLiteral("fullscreenpreview"),
                        {QKeySequence(QStringLiteral("Ctrl+Shift+F"))});
}

void ShareHelper::setSourceEnabled(bool enabled)
{
    for (QAction *item : {mShare, mCopy, mPreview}) {
        if (item)
            item->setEnabled(enabled);
    }
}

void ShareHelper::setTargetEnabled(bool enabled)
{
    if (mPaste)
        mPaste->setEnabled(enabled);
}

void ShareHelper::triggerPaste()
{
    if (mPaste)
        mPaste->trigger();
}

void ShareHelper::onActionTriggered()
{
    auto *item = qobject_cast<QAction *>(sender());
    if (!item || !mAction)
        return;
    const QString command = item->property(CommandProperty).toString();
    if (command == QLatin1String("copy")) {
        QString name;
        const IMG::Image image = mAction->shareCurrentImage(name);
        if (!image.isNull())
            MimeUtils::copyImageToClipboard(mToastReference, image.qImage(), name, QString());
    } else if (command == QLatin1String("paste")) {
        if (const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard))
            mAction->sharePasteImage(*data);
    } else if (command == QLatin1String("fullscreenpreview")) {
        QTimer::singleShot(PreviewDelayMs, this, &ShareHelper::onFullScreenPreviewActionTriggered);
    } else if (command == QLatin1String("share")) {
        QString name;
        const IMG::Image image = mAction->shareCurrentImage(name);
        if (!image.isNull())
            CoSys::openShareImage(image.qImage());
    }
}

void ShareHelper::onFullScreenPreviewActionTriggered()
{
    QString name;
    const IMG::Image image = mAction->shareCurrentImage(name);
    if (image.isNull())
        return;
    auto *owner = qobject_cast<QWidget *>(parent());
    auto *preview = new FullScreenPreviewWidget(owner ? owner->window() : nullptr);
    preview->setObjectName(QStringLiteral("fullScreenPreview"));
    preview->start(image.qImage());
}
