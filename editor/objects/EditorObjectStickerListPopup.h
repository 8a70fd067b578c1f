#pragma once

#include "CategoryInfo.h"
#include "CoPopup.h"

#include <QBrush>
#include <QFont>
#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>

class CoImageLoader;
class CoScrollArea;

namespace EditorObjectStickerListPopupPrivate
{

struct CategoryEntry {
    QString id;
    // Empty when the category names none (or one outside the stickers folder).
    QString background;
    QPixmap icon;
};

struct StickerCell {
    int row = 0;
    int column = 0;
    QRect cellRect;
    // The file's complete base name in lower case.
    QString name;
    QString path;
    QRect imageRect;
};

// The column of category icons, two to a row; a press selects a category.
class CategoryWidget : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kCellSide = 72;

    explicit CategoryWidget(QWidget *parent = nullptr);

    void setEntries(const QList<CategoryEntry> &entries);
    const QList<CategoryEntry> &entries() const { return mEntries; }
    int selectedIndex() const { return mSelected; }
    void setSelectedIndex(int index);
    // The cell of an entry, in widget coordinates.
    QRect cellRect(int index) const;
    void emitCurrentCategory();
    QSize sizeHint() const override;

Q_SIGNALS:
    void categorySelected(QString categoryId, QString categoryBackground);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<CategoryEntry> mEntries;
    int mSelected = -1;
};

// The sticker grid of the current category: five columns of 84-pixel cells with
// thumbnails decoded off the GUI thread; a click highlights, a double click
// accepts after a short pause. Each category keeps its own highlight.
class ListWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kColumns = 5;
    static constexpr int kCellStep = 84;
    static constexpr int kThumbnailSide = 64;

    explicit ListWidget(QWidget *parent = nullptr);

    // Reads the categories and their stickers from the bundle's stickers folder.
    void load();
    void updateLayout();
    const QList<CategoryInfo> &categories() const { return mCategories; }
    int currentCategory() const { return mCurrent; }
    // The cells of the current category (empty without one).
    QList<StickerCell> cells() const;
    // The current category's highlighted cell, -1 for none.
    int selectedIndex() const;
    CoImageLoader *imageLoader() const { return mLoader; }
    QSize sizeHint() const override;

public Q_SLOTS:
    void accept();
    void reject();
    void setCategory(QString categoryId);
    void onImageLoaded(QString path);

Q_SIGNALS:
    void stickerSelected(QString sticker);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Highlights the current category's cell under pos; false when none is there.
    bool _selectAt(const QPoint &pos);

    QList<CategoryInfo> mCategories;
    QList<QList<StickerCell>> mCells;
    QList<int> mSelected;
    int mCurrent = 0;
    QRect mContentRect { 0, 0, 424, 8 };
    QFont mFont;
    CoImageLoader *mLoader;
};

// The area behind the grid: the category's picture across its width, under a
// tiled texture.
class WrapperFrame : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

    void setBackground(const QPixmap &background, const QBrush &pattern);
    QPixmap background() const { return mBackground; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap mBackground;
    QBrush mPattern;
};

} // namespace EditorObjectStickerListPopupPrivate

// The sticker picker: category icons at the left, the chosen category's stickers
// over its picture at the right, "cancel" and "ok" below. The stickers come from
// ":/res/stickers" and its "category.ini"; they are read once, and the category
// and each category's highlight stay as they were from one opening to the next.
// Accepting (button or double click) stores the highlighted sticker's path and
// closes; every ending emits closed().
class EditorObjectStickerListPopup : public CoPopup
{
    Q_OBJECT

public:
    explicit EditorObjectStickerListPopup(QWidget *parent = nullptr);

    QString selectedSticker() const { return mSelectedSticker; }
    void clearSelectedSticker() { mSelectedSticker.clear(); }
    // Fills the widgets the first time; later calls do nothing.
    void loadStickers();

    EditorObjectStickerListPopupPrivate::CategoryWidget *categoryWidget() const { return mCategoryWidget; }
    EditorObjectStickerListPopupPrivate::ListWidget *listWidget() const { return mListWidget; }
    EditorObjectStickerListPopupPrivate::WrapperFrame *wrapperFrame() const { return mWrapperFrame; }
    CoScrollArea *listScrollArea() const { return mListScrollArea; }

    // A category's "icon" or "background" value as a path below the stickers
    // folder (CategoryInfo::entryPath); empty for none, an absolute path, one that
    // climbs with ".." or a link that leads out of the folder.
    static QString contentPath(const QString &stickersFolder, const QString &value);

protected:
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void onStickerSelected(QString sticker);
    void onCategoryChanged(QString category, QString background);

private:
    EditorObjectStickerListPopupPrivate::CategoryWidget *mCategoryWidget;
    EditorObjectStickerListPopupPrivate::ListWidget *mListWidget;
    EditorObjectStickerListPopupPrivate::WrapperFrame *mWrapperFrame;
    CoScrollArea *mListScrollArea;
    bool mLoaded = false;
    QString mSelectedSticker;
};
