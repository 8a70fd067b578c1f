#pragma once

#include <QWidget>

class EditorBorderPropWidget;
class EditorFramePropWidget;
class EditorImageItem;
class EditorShapePropWidget;
class GraphicsView;
class QAbstractButton;
class QButtonGroup;
class QStackedWidget;

// The property area of the decoration panel: the tabs Frames, Shapes and Borders
// over their pages, which all edit the same image item. Choosing a tab puts its
// kind of decoration in force (the item's decoration mode); the settings of the
// other kinds stay in the item, so switching back brings them back.
class EditorDecorationPropWidget : public QWidget
{
    Q_OBJECT

public:
    // The tab ids, which are also the page indexes.
    enum Tab { FramesTab = 0, ShapesTab = 1, BordersTab = 2 };

    EditorDecorationPropWidget(EditorImageItem *item, GraphicsView *view, QWidget *parent = nullptr);

    // Fills the template and shape lists, on the first call only.
    void load();
    // Brings the pages in line with the item and clicks the tab of its mode.
    void updateFromItem();
    // Makes the lists forget the user's clicks.
    void clearClickStatus();

    QAbstractButton *tabButton(int tab) const;
    int currentTab() const;
    EditorFramePropWidget *framePage() const { return mFramePage; }
    EditorShapePropWidget *shapePage() const { return mShapePage; }
    EditorBorderPropWidget *borderPage() const { return mBorderPage; }

Q_SIGNALS:
    // A template or a shape was double-clicked.
    void accepted();

private Q_SLOTS:
    void onButtonClicked(int index);

private:
    EditorImageItem *mItem;
    QButtonGroup *mButtons;
    QStackedWidget *mStack;
    EditorFramePropWidget *mFramePage;
    EditorShapePropWidget *mShapePage;
    EditorBorderPropWidget *mBorderPage;
    bool mLoaded = false;
};
