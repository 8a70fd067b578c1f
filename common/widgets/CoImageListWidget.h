#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class CoImageLoader;
class CoImageLoaderDelegate;
class QPainter;

// One entry of an image list.
class CoImageListItem
{
public:
    CoImageListItem() = default;
    CoImageListItem(const QString &key, const QString &name, const QString &filePath, const QColor &color,
                    const QVariant &userData)
        : key(key), name(name), filePath(filePath), color(color), userData(userData)
    {
    }
    QString key;
    QString name;
    QString filePath; // empty: the entry that shows the none picture
    QColor color;
    QVariant userData;
};

// A named group of entries; an empty name shows no header.
class CoImageListGroup
{
public:
    CoImageListGroup() = default;
    CoImageListGroup(const QString &name, const QList<CoImageListItem> &items) : name(name), items(items) {}
    QString name;
    QList<CoImageListItem> items;
};

// Paints the picture of one cell; installed on the list by its owner.
class CoImageListItemDelegate : public QObject
{
    Q_OBJECT
public:
    CoImageListItemDelegate();
    QImage noneImage() const { return mNoneImage; }
    void setNoneImage(const QString &fileName);
    virtual void drawImage(QPainter *painter, const QString &path, const QVariant &userData, const QSize &size,
                           const QRect &rect, bool selected) = 0;
Q_SIGNALS:
    void imageLoaded(QString path);
private:
    QImage mNoneImage;
};

// Loads the cell pictures from files (or from a thumbnail file beside each) through
// an asynchronous loader and fits them to the cell.
class CoImageListFileItemDelegate : public CoImageListItemDelegate
{
    Q_OBJECT
public:
    explicit CoImageListFileItemDelegate(const QList<QString> &suffixes = QList<QString>());
    Qt::AspectRatioMode aspectRatioMode() const { return mMode; }
    void setAspectRatioMode(Qt::AspectRatioMode mode) { mMode = mode; }
    void setImageLoaderCacheSize(int size);
    void setImageLoaderDelegate(CoImageLoaderDelegate *delegate);
    QImage loadImage(const QString &path, const QSize &size);
    CoImageLoader *loader() const { return mLoader; }
    // The file whose picture a cell of this path shows; empty when none.
    QString pictureFile(const QString &path) const;
    void drawImage(QPainter *painter, const QString &path, const QVariant &userData, const QSize &size,
                   const QRect &rect, bool selected) override;
private Q_SLOTS:
    void onImageLoaded(QString filePath) { Q_EMIT imageLoaded(filePath); }
private:
    QList<QString> mSuffixes;
    Qt::AspectRatioMode mMode = Qt::IgnoreAspectRatio;
    CoImageLoader *mLoader;
};

namespace CoImageListWidgetPrivate {
class ListWidget;
}
class CoImageListWidgetPrivateData;

// A scrollable grid of image cells in named groups: previews while the pointer
// hovers (tracking), commits on a click, reports a double click.
class CoImageListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CoImageListWidget(QWidget *parent = nullptr);
    ~CoImageListWidget() override;

    void setItemDelegate(CoImageListItemDelegate *delegate);
    CoImageListItemDelegate *itemDelegate() const;
    void setData(const QList<CoImageListGroup> &groups);
    void setRowCount(float rows);
    bool isClicked() const;
    void setClicked(bool clicked);
    void setClickedEnabled(bool enabled);
    bool hasTracking() const;
    void setTracking(bool tracking);
    void setImageSize(const QSize &size);
    void setImageMargin(const QSize &margin);
    void setColumnCount(int count);
    void setNameVisible(bool visible);
    void setNameOverlap(bool overlap);
    void setGroupVisible(bool visible);

    int selectedIndex() const;
    int hoverIndex() const;
    QString selectedFilePath() const;
    QString filePath() const;
    QString fileDisplayName() const;
    // Selects the entry with that path, else the first entry.
    void setFilePath(const QString &path);
    // No entry selected: selectedFilePath() is empty until a click.
    void clearSelection();
    int indexOf(const QString &path) const;
    void repaintIndex(int index);
    int offsetOfGroup(const QString &name) const;
    QString groupOfOffset(int y) const;
    void animateTo(int value);

    CoImageListWidgetPrivate::ListWidget *listWidget() const;
    class CoScrollArea *scrollArea() const;

public Q_SLOTS:
    void ensureVisible();

Q_SIGNALS:
    void fileSelected(QString filePath, bool doubleClick);
    void scrollChanged(int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    void onScrollChanged(int value);
    void onAnimationFinished();

private:
    CoImageListWidgetPrivateData *d;
};
