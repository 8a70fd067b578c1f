#pragma once

#include "EditorFilmListWidget.h"

#include <functional>

class CoSliderBox;
class FilterFilmWorker;
class QCheckBox;

// The base of the film tabs over a content folder of pictures (overlays, old photos,
// dirt, textures): "none" and the pictures of the folder's "free" and "pro"
// subfolders in the groups of its "category.ini", coloured by category. Hovering an
// entry previews it on the working image through the tab's own film worker, a
// click selects it, a double click applies. The tabs that place their picture add
// the transform row with a stretch box, and their amount is the action's
// "opacity"; each tab gives its texts, controls and action.
class EditorFilmContentListWidget : public EditorFilmListWidget
{
    Q_OBJECT

public:
    ~EditorFilmContentListWidget() override;

    // The action to apply; empty while "none" is selected.
    ActionProperty actionProperty() override;
    // Whether the action's "mode" is the tab's worker mode.
    bool canHandle(const ActionProperty &actionProperty) const override;
    // The tab's action for the previewed entry (useSelectedPath false) or the
    // selected one, with or without the placement transform.
    virtual ActionProperty makeProperty(bool useTransform, bool useSelectedPath) = 0;

    CoSliderBox *amountSlider() const { return mAmountSlider; }
    // The list's painter, which loads the cells' pictures.
    CoImageListFileItemDelegate *painter() const { return mPainter; }
    // Null in a tab that does not place its picture.
    QCheckBox *stretchBox() const { return mStretchBox; }
    // The resource folder (":/res/...") the list is read from.
    QString resourceFolder() const { return mResourceFolder; }

    // The groups of the content folder root (a resolved path): one untitled group
    // per category of its "category.ini", in file order and also when empty, holding
    // for each of its prefixes in turn the files of that prefix sorted by key; the
    // files are the "*.png" and "*.jpg" files directly in "free" and "pro" (letter
    // case ignored, hidden files skipped). Key: the base name in lower case; prefix:
    // the key up to its first "-"; colour: the title colour of the category's number
    // (from 1). The "none" entry (colour 0) heads the first group; a folder without
    // categories gives one group with "none" alone. Every item carries userData.
    static QList<CoImageListGroup> loadGroups(const QString &root,
                                              const std::function<QString(const QString &key)> &displayName,
                                              const QString &noneName, const QVariant &userData);

public Q_SLOTS:
    void loadData() override;

protected:
    // action: the id of the tab's actions, by which its own results are known;
    // mode: the film worker's mode its actions ask for; painter: the list's painter
    // (the list adopts it), a plain file painter when null.
    EditorFilmContentListWidget(EditorFilmPanel *panel, QWidget *parent, const QString &resourceFolder,
                                const QString &action, const QString &mode,
                                CoImageListFileItemDelegate *painter = nullptr);

    // The list's entry title of a key.
    virtual QString displayName(const QString &key) const = 0;
    // The user data of every entry, "none" included.
    virtual QVariant entryData() const { return QVariant(); }

    // The transform row between stretches, with the stretch box (checked) at its end.
    QHBoxLayout *makePlacementRow();
    // The action with the tab's id, its action name, "mode", "name" and "path".
    ActionProperty startProperty(bool useSelectedPath);
    // "transform", "opacity" (the amount) and "stretch" of a placing tab.
    void addPlacement(ActionProperty &property, bool useTransform);
    // Restores the transform from "transform", the amount from "opacity" and the
    // stretch box from "stretch".
    void restorePlacement(const ActionProperty &actionProperty);

    void runTask() override;
    void renderEntered() override;
    void renderSelection() override;
    void renderTransform() override;

protected Q_SLOTS:
    void onValueChanged();
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;

private:
    QString mResourceFolder;
    QString mAction;
    QString mMode;
    CoImageListFileItemDelegate *mPainter;
    CoSliderBox *mAmountSlider;
    QCheckBox *mStretchBox = nullptr;
    FilterFilmWorker *mFilmWorker;
};
