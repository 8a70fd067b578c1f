#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QWidget>

class CoImageLoader;

// One tutorial group of the start screen: its rows as a grid of thumbnails with
// captions over them, laid out in a fixed number of columns. A click (press and
// release on the same thumbnail) reports the thumbnail's index.
class TutorialListWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int spacing READ spacing WRITE setSpacing)

public:
    explicit TutorialListWidget(const QString &name, QWidget *parent = nullptr);

    QString name() const { return mName; }
    void setName(const QString &name);
    int spacing() const { return mSpacing; }
    void setSpacing(int spacing);
    int column() const { return mColumn; }
    void setColumn(int column);
    QSize imageSize() const { return mImageSize; }
    void setImageSize(const QSize &size);

    int count() const { return mItems.size(); }
    // The item's keys: "rect", "imageRect", "path", "fontsize", "name".
    QVariantMap item(int index) const { return mItems.value(index).toMap(); }
    int posToIndex(const QPoint &pos) const;
    void repaintItem(int index);
    int highlightIndex() const { return mHighlightIndex; }
    QFont captionFont() const { return mFont; }

Q_SIGNALS:
    void selected(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private Q_SLOTS:
    void onImageLoaded(QString path);

private:
    void makeImageList(const QString &name);
    void adjustList();
    void _setHighlight(int index);

    QString mName;
    QList<QVariant> mItems;
    int mSpacing = 0;
    CoImageLoader *mImageLoader = nullptr;
    int mColumn = 4;
    QSize mImageSize{60, 60};
    QSize mCellSize{66, 66};
    int mPressedIndex = -1;
    int mHighlightIndex = -1;
    QFont mFont;
};
