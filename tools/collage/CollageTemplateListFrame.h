#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QList>
#include <QRect>
#include <QString>

class CollageGraphicsItem;
class CollageTemplate;

// The template chooser of the Collage tab: every template as a small line drawing
// in a grid of three columns, grouped by the number before the "-" of its name
// (numeric group order), each group after the first under a dotted header. A
// press on a cell applies its template to the canvas item, carrying the placed
// photos over. Answers the offsets the side panel scrolls to and the group shown
// at a scroll offset. The colours come from the style sheet through the five
// colour properties. GUI thread only.
class CollageTemplateListFrame : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QColor normalColor READ normalColor WRITE setNormalColor)
    Q_PROPERTY(QColor selectedColor READ selectedColor WRITE setSelectedColor)
    Q_PROPERTY(QColor normalLineColor READ normalLineColor WRITE setNormalLineColor)
    Q_PROPERTY(QColor selectedLineColor READ selectedLineColor WRITE setSelectedLineColor)
    Q_PROPERTY(QColor groupColor READ groupColor WRITE setGroupColor)

public:
    static constexpr int kCellSize = 64;
    static constexpr int kThumbnailInset = 8;
    static constexpr int kBaseWidth = 192;

    // The bundle's templates.
    CollageTemplateListFrame(CollageGraphicsItem *item, QWidget *parent = nullptr);
    // The given templates, which the chooser takes over.
    CollageTemplateListFrame(CollageGraphicsItem *item, const QList<CollageTemplate *> &templates,
                             QWidget *parent = nullptr);
    ~CollageTemplateListFrame() override;

    int count() const { return mEntries.size(); }
    CollageTemplate *templateAt(int index) const;
    int selectedIndex() const { return mSelectedIndex; }
    // A valid index selects the cell and applies its template; any other clears
    // the selection and leaves the canvas alone.
    void setCurrentTemplate(int index);
    void setSelectedIndex(int index);
    int findTemplateByName(const QString &name) const;
    int offsetOfIndex(int index) const;
    int offsetOfGroup(const QString &group) const;
    QString groupOfOffset(int offset) const;
    void updateRect(const QSize &size);
    QRect cellRect(int index) const;
    QRect groupRect(int index) const;
    QString groupAt(int index) const;
    QRect contentRect() const { return mContentRect; }

    QSize sizeHint() const override;

    QColor normalColor() const { return mNormalColor; }
    void setNormalColor(const QColor &color);
    QColor selectedColor() const { return mSelectedColor; }
    void setSelectedColor(const QColor &color);
    QColor normalLineColor() const { return mNormalLineColor; }
    void setNormalLineColor(const QColor &color);
    QColor selectedLineColor() const { return mSelectedLineColor; }
    void setSelectedLineColor(const QColor &color);
    QColor groupColor() const { return mGroupColor; }
    void setGroupColor(const QColor &color);

    // Numeric group order, then the names' code units.
    static bool templateLessThan(const CollageTemplate *a, const CollageTemplate *b);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct TemplateEntry
    {
        QString group;
        QRect groupRect;
        int row = 0;
        int column = 0;
        QRect cellRect;
        QRect thumbnailRect;
        CollageTemplate *collageTemplate = nullptr;
    };

    void _build(QList<CollageTemplate *> templates);

    CollageGraphicsItem *mItem;
    QFont mFont;
    QList<TemplateEntry> mEntries;
    QRect mContentRect;
    int mSelectedIndex = -1;
    QColor mNormalColor = Qt::transparent;
    QColor mSelectedColor = Qt::blue;
    QColor mNormalLineColor = QColor(128, 128, 128);
    QColor mSelectedLineColor = Qt::blue;
    QColor mGroupColor = Qt::black;
};
