#pragma once

#include "CoImageListWidget.h"
#include "EditorFilmWidget.h"

#include <QTransform>

class QGridLayout;
class QHBoxLayout;

// The base of the film and light tabs that offer a list of looks above their
// controls. It holds the list and the grid of controls below it, gives entries
// their title colours, enters the tab with an action to restore, and runs the
// list's cycle: hovering or clicking an entry names the previewed entry, a double
// click confirms (accepted()) and nothing else. The placement transform (flips and
// quarter turns from the transform row's buttons) belongs to the selected entry:
// selecting another one starts it again from the identity, while hovering keeps it
// for when the pointer comes back to the selection.
class EditorFilmListWidget : public EditorFilmWidget
{
    Q_OBJECT

public:
    bool isClicked() const override;
    void setClicked(bool clicked) override;

    CoImageListWidget *list() const { return mList; }
    QTransform transform() const { return mTransform; }
    // The list index of the entry the transform belongs to.
    int transformIndex() const { return mTransformIndex; }
    // The list index of the entry named by the list's last selection signal.
    int previewIndex() const { return mPreviewIndex; }
    // Whether a preview of the previewed entry carries the transform.
    bool previewsTransform() const { return mTransformIndex == mPreviewIndex; }

    // Colours entries by their runs of "group": the first ("none") takes title colour
    // 0, the second 1, and every change of group after it the next colour.
    template <typename Entry>
    static void colorByGroup(QList<Entry> &entries)
    {
        int number = 0;
        for (int i = 0; i < entries.size(); ++i) {
            if (i == 1 || (i > 1 && entries.at(i).group != entries.at(i - 1).group))
                ++number;
            entries[i].color = titleBackgroundColor(number);
        }
    }

public Q_SLOTS:
    // Selects "none" when asked, restores the entry from the action's "path" (one no
    // longer listed selects "none") and the tab's own values through restore(), all
    // with the children's signals blocked; then asks for the tab's render.
    void enter(const ActionProperty &actionProperty, bool resetSelection) override;

protected:
    EditorFilmListWidget(EditorFilmPanel *panel, QWidget *parent);

    QGridLayout *parameterGrid() const { return mGrid; }
    // The four buttons (flip across, flip up and down, turn left, turn right) in a new
    // row, without stretches; each click composes its step onto the transform.
    QHBoxLayout *makeTransformRow();
    void setTransform(const QTransform &transform) { mTransform = transform; }
    void resetTransform() { mTransform.reset(); }

    // The list shows the entries as one untitled group; each item carries a pointer
    // to its entry (name, title, path, color) for the tab's painter, so entries must
    // not move while the list shows them.
    template <typename Entry>
    void showEntries(QList<Entry> &entries)
    {
        QList<CoImageListItem> items;
        for (Entry &entry : entries)
            items.append(CoImageListItem(entry.name, entry.title, entry.path, entry.color,
                                         QVariant::fromValue(static_cast<void *>(&entry))));
        mList->setData({CoImageListGroup(QString(), items)});
    }

    // Restores the tab's own values from an action with parameters; signals blocked.
    virtual void restore(const ActionProperty &actionProperty) = 0;
    // After entering: the tab asks for what it renders on entry.
    virtual void renderEntered() = 0;
    // The previewed entry changed (hover, click or leaving the list).
    virtual void renderSelection() = 0;
    // A button of the transform row changed the transform.
    virtual void renderTransform() = 0;

private Q_SLOTS:
    void onFileSelected(const QString &filePath, bool doubleClick);
    void onCommandButtonClicked();

private:
    CoImageListWidget *mList;
    QGridLayout *mGrid;
    QTransform mTransform;
    int mTransformIndex = 0;
    int mPreviewIndex = 0;
};
