#pragma once

#include <QFrame>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QVariant>

class CoIconButton;
class EditorObjectItem;
class EditorObjectLayer;
class QCheckBox;
class QStackedWidget;

// The eight rows of objects (texts, images, shapes ...) that the batch editor
// places over every photo. A row with an object shows a visibility switch, a title
// button with the object's name and picture, which selects the object, and a
// delete button; an empty row offers an add button. Rows never move. The objects
// live on the tab's object layer, which owns them; the list follows the layer's
// selection, its duplicates and its deletions, and saves the listed objects (in
// stacking order) into the recipe. GUI thread only.
class BatchControlObjectListFrame : public QFrame
{
    Q_OBJECT

public:
    static constexpr int RowCount = 8;
    // Entries of a saved list read back; only RowCount rows can hold them.
    static constexpr int kMaxRestoredEntries = 64;
    // Side of the title icon in device-independent pixels.
    static constexpr int kTitleIconSide = 28;

    BatchControlObjectListFrame(EditorObjectLayer *layer, QWidget *parent);
    ~BatchControlObjectListFrame() override;

    // The first row holding item, or -1.
    int findIndexOfItem(EditorObjectItem *item) const;
    // Null for an empty row or an index outside the rows.
    EditorObjectItem *itemAt(int index) const;
    // The lowest row without an object, or -1 when every row holds one.
    int firstEmptyRow() const;
    // Rows whose visibility switch is on.
    int visibleObjectCount() const;

    void setModified(bool modified) { mModified = modified; }
    bool isModified() const { return mModified; }

    // {"index": row, "state": project entry} per listed object, bottom-most first.
    QVariant saveState() const;
    // Empties the rows and creates the objects of a saved list on the layer.
    void restoreState(const QVariant &state);

    // Gives a title button the composed icon pair of item (none for null).
    void updateTitlePixmap(CoIconButton *button, EditorObjectItem *item);
    // One title icon at screen scale s: a square of kTitleIconSide * s pixels with
    // border scaled into all of it, background into the square inset by s and
    // picture, at pictureOpacity, into the square inset by 2 * s (each truncated).
    static QImage composeTitleImage(const QImage &border, const QImage &background, const QImage &picture,
                                    double scale, double pictureOpacity);

    // The widgets of a row, for the panel's look and tests.
    QStackedWidget *rowBox(int index) const;
    QCheckBox *rowCheckBox(int index) const;
    CoIconButton *rowAddButton(int index) const;
    CoIconButton *rowTitleButton(int index) const;
    CoIconButton *rowDeleteButton(int index) const;

public Q_SLOTS:
    // Shows item in a row; the caller puts it on the layer.
    void addItem(int index, EditorObjectItem *item);
    // Empties a row; the object stays where it is.
    void removeItem(int index);

Q_SIGNALS:
    // The listed objects or their visibility changed.
    void changed();
    // The add button of an empty row was pressed.
    void addRequested(CoIconButton *button, int index);

private Q_SLOTS:
    void onSelectionChanged(QList<EditorObjectItem *> itemList);
    void onItemAdded(EditorObjectItem *item, bool clone);
    void onItemDeleted(EditorObjectItem *item);
    void onTitleTextChanged();
    void onTitleImageChanged();
    void onAddButtonClicked();
    void onDeleteButtonClicked();
    void onCheckBoxToggled(bool checked);
    void onTitleButtonClicked();

private:
    struct Row
    {
        QStackedWidget *box = nullptr;
        CoIconButton *addButton = nullptr;
        QCheckBox *checkBox = nullptr;
        CoIconButton *titleButton = nullptr;
        CoIconButton *deleteButton = nullptr;
        // The layer may destroy its objects (clear) without telling the list.
        QPointer<EditorObjectItem> item;
    };
    // The row index a sender carries, or -1.
    int _senderRow() const;
    // The row of the sending object, or -1.
    int _senderItemRow() const;

    QPointer<EditorObjectLayer> mLayer;
    QList<Row *> mRows;
    bool mModified = false;
};
