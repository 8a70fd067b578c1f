#pragma once

#include "EditorPropertyWidget.h"

#include <QList>
#include <QPair>
#include <QPointer>

#include <functional>

class CoIconButton;
class CoPopup;
class EditorPropertyPresetItem;
class Filter3DlutManagerWorker;
class QAction;
class QMenu;

// The preset tool ("Preset"): a chain of adjustment tools, each entry made in the
// tool's own panel (opened as a sub-property widget), shown as a list of entries
// that can be edited again, moved up and down and deleted. Every change runs the
// whole chain on the source image through a chain manager that folds the colour
// steps into one lookup table; apply commits it as one history step. The chain is
// saved and opened as a typed-JSON preset file ("PRESET", version 1). Leaving the
// tool empties the chain.
//
// The tools it offers are the rows of FilterPresetWorker::tools() whose worker is
// registered and whose id the tool registry knows; entries of other ids are kept,
// shown and saved unchanged and have no effect.
class EditorPropertyPreset : public EditorPropertyWidget
{
    Q_OBJECT

public:
    // Runs an entry's option menu at a global position and answers the chosen
    // action (null: none). Tests replace it.
    using MenuRunner = std::function<QAction *(QMenu *menu, const QPoint &position)>;
    static void setMenuRunner(MenuRunner runner);

    explicit EditorPropertyPreset(EditorArea *area);
    ~EditorPropertyPreset() override;

    void enter() override;
    void leave() override;
    QImage currentImage() const override { return mCurrentImage; }

    void addItem(const QString &id, const ActionProperty &property);
    void updateImage();
    void removeAllItems();
    QWidget *createPopupContentWidget();

    QList<EditorPropertyPresetItem *> items() const { return mItems; }
    QVBoxLayout *itemsLayout() const { return mItemsLayout; }
    CoIconButton *addButton() const { return mAddButton; }
    CoIconButton *openButton() const { return mOpenButton; }
    CoIconButton *saveButton() const { return mSaveButton; }
    // The add popup while it is open.
    CoPopup *popup() const { return mPopup; }
    Filter3DlutManagerWorker *chainWorker() const { return mManager; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onFilterStarted(const QImage &image, ActionProperty property, bool preview) override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;
    void onSubPropertyWidgetClosed(EditorPropertyWidget *widget, bool accepted, const ActionProperty &property,
                                   const QVariant &data) override;
    bool eventFilter(QObject *object, QEvent *event) override;

private Q_SLOTS:
    void onButtonClicked();
    void onPopupButtonClicked();
    void onFilterItemClicked();
    void onFilterItemOptionClicked();

private:
    void _showPopup();
    void _save();
    void _load();
    void _takeItem(EditorPropertyPresetItem *item);

    // The entries and the add button, as wide as the scroll area shows.
    QWidget *mListFrame;
    QVBoxLayout *mItemsLayout;
    QList<EditorPropertyPresetItem *> mItems;
    QImage mCurrentImage;
    // (id, translated title) of the tools in the popup's order.
    QList<QPair<QString, QString>> mTools;
    Filter3DlutManagerWorker *mManager;
    CoIconButton *mAddButton;
    CoIconButton *mOpenButton;
    CoIconButton *mSaveButton;
    QPointer<CoPopup> mPopup;
};
