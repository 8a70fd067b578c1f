/*
 * Builds one button per recent mask when the frame is created, and on a click loads the matching
 * entry and reports the choice. The thumbnails are read once, so a frame shows the history as it
 * was at that moment.
 */
#include "EditorMaskHistoryFrame.h"

#include "CoIconButton.h"
#include "EditorMaskHistory.h"

#include <QGridLayout>
#include <QPixmap>

namespace {
const QSize kThumbnailIconSize(64, 64);
} // namespace

EditorMaskHistoryFrame::EditorMaskHistoryFrame(EditorMaskItem *item, QWidget *parent)
    : QFrame(parent)
    , mItem(item)
{
    auto *layout = new QGridLayout(this);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(4);
    const QList<QImage> thumbnails = EditorMaskHistory::thumbnailList();
    for (int k = 0; k < thumbnails.size(); ++k) {
        auto *button = new CoIconButton(this);
        const QPixmap pixmap = QPixmap::fromImage(thumbnails.at(k));
        button->setIconPixmap(pixmap, pixmap, kThumbnailIconSize);
        // The position in the list is the button's link to its entry. It holds as long as no mask
        // is added while the frame exists, since a new one shifts the others back.
        button->setProperty("_index", k);
        connect(button, &CoIconButton::clicked, this, &EditorMaskHistoryFrame::onThumbnailButtonClicked);
        layout->addWidget(button, k / 2, k % 2);
    }
    // An odd count leaves the last row half empty, and a disabled transparent button fills it.
    // With 3 masks it goes to row 3 / 2 = 1, column 1.
    if (thumbnails.size() % 2 == 1) {
        auto *filler = new CoIconButton(this);
        QPixmap empty(kThumbnailIconSize);
        empty.fill(Qt::transparent);
        filler->setIconPixmap(empty, empty, kThumbnailIconSize);
        filler->setEnabled(false);
        layout->addWidget(filler, thumbnails.size() / 2, 1);
    }
}

void EditorMaskHistoryFrame::onThumbnailButtonClicked()
{
    if (QObject *button = sender())
        EditorMaskHistory::load(mItem, button->property("_index").toInt());
    emit historySelected();
}
