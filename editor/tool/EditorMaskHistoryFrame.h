#pragma once

#include <QFrame>

class EditorMaskItem;

// The recent masks as a grid of thumbnails, two to a row, most recent first; a
// click loads that mask into the item.
class EditorMaskHistoryFrame : public QFrame
{
    Q_OBJECT

public:
    explicit EditorMaskHistoryFrame(EditorMaskItem *item, QWidget *parent = nullptr);

Q_SIGNALS:
    void historySelected();

private Q_SLOTS:
    void onThumbnailButtonClicked();

private:
    EditorMaskItem *mItem;
};
