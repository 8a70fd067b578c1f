#pragma once

#include "CoImageListWidget.h"
#include "CoPopup.h"
#include "EditorObjectShapeVector.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

class CategoryInfo;
class CoIconButton;
class QButtonGroup;
class QGridLayout;

// The popup from which the user picks the figure to add: the figures of the shape
// library (":/res/object/shapes", files of "free" and "pro" grouped by the prefixes
// of its "category.ini") drawn as silhouettes in shapeColor, one category at a time
// behind the category buttons, and, where the owner asks for it, a row of the eight
// basic shapes. It creates nothing itself: after it closed, shapeType() and
// filePath() tell what the user confirmed (both empty after a cancel). Between
// showings it keeps the current category, the selection and the last file chosen
// in each category. GUI thread only.
class EditorObjectShapeVectorListPopup : public CoPopup
{
    Q_OBJECT
    Q_PROPERTY(QColor shapeColor READ shapeColor WRITE setShapeColor)

public:
    // Draws each cell's figure as a filled silhouette, fitted to the cell; every
    // figure file is read once and kept by its path for the delegate's life.
    class ListItemDelegate : public CoImageListFileItemDelegate
    {
    public:
        ListItemDelegate();
        QColor shapeColor() const { return mShapeColor; }
        void setShapeColor(const QColor &color) { mShapeColor = color; }
        // How many figure files were read so far.
        int loadCount() const { return mLoads; }
        void drawImage(QPainter *painter, const QString &path, const QVariant &userData, const QSize &size,
            const QRect &rect, bool selected) override;

    private:
        QColor mShapeColor = Qt::white;
        QHash<QString, EditorObjectShapeVector> mCache;
        int mLoads = 0;
    };

    EditorObjectShapeVectorListPopup(bool basicShapes, QWidget *parent = nullptr);

    QString shapeType() const;
    QString filePath() const;
    void setFilePath(const QString &path);

    QColor shapeColor() const;
    void setShapeColor(const QColor &color);

    CoImageListWidget *list() const { return mList; }
    ListItemDelegate *delegate() const { return mDelegate; }
    QButtonGroup *categoryGroup() const { return mCategoryGroup; }
    // The basic shape button of a shape type id; null without the row.
    CoIconButton *basicShapeButton(const QString &shapeType) const;

    // The groups of the library under root, one a category in order: for each prefix
    // a category lists, the figures of that prefix sorted by key.
    static QList<CoImageListGroup> groupsFor(const QString &root, const QList<CategoryInfo> &categories);
    // Whether a category's "icon" value names a file of the icon folder itself:
    // values that are absolute, climb with ".." or hold a separator do not.
    static bool isPlainIconName(const QString &name);

public Q_SLOTS:
    void accept() override;
    void prepareShow();

Q_SIGNALS:
    void fileSelected(QString filePath);

private Q_SLOTS:
    void load();
    void onFileSelected(QString filePath, bool doubleClick);
    void onCategoryButtonClicked(int id);
    void onBasicShapeButtonClicked();

private:
    bool mBasicShapes;
    bool mAccepted = false;
    QString mShapeType;
    QList<CoImageListGroup> mGroups;
    QMap<int, QString> mLastFiles;
    QButtonGroup *mCategoryGroup = nullptr;
    QGridLayout *mCategoryGrid = nullptr;
    CoImageListWidget *mList = nullptr;
    ListItemDelegate *mDelegate = nullptr;
};
