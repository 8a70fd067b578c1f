#pragma once

#include <QFrame>
#include <QList>
#include <QString>

#include <functional>

class CoIconButton;
class EditorBasicMode;
class QAction;
class QGridLayout;

// The catalogue of the basic mode's tools: a vertically scrolling column with the
// rotate and flip line, six large tools, the quick menu button with five one-click
// colours, and three collapsible groups (adjustment, effect, transformations). A
// click on a tool emits its id and display name; the basic mode dispatches them.
//
// Every tool button carries "_id", "_actionName" and, where it is coloured,
// "_colorStyle" ("g1a" ... "g8b"), which the style sheet reads. Only tools that
// can run are shown: the tool filter (the basic mode's, from setBasicMode) decides
// per id; the grids are laid out again from the tools shown, and a line or group
// without any is hidden.
class EditorSideFrame : public QFrame
{
    Q_OBJECT

public:
    explicit EditorSideFrame(QWidget *parent = nullptr);
    ~EditorSideFrame() override;

    // Remembers the mode for the quick menu and shows the tools it can run.
    void setBasicMode(EditorBasicMode *mode);
    EditorBasicMode *basicMode() const { return mBasicMode; }
    // Shows the tools whose id the filter accepts; a null filter shows every tool.
    void setToolFilter(const std::function<bool(const QString &id)> &filter);

    // The tool button of an id, or null; the quick menu button.
    CoIconButton *toolButton(const QString &id) const;
    CoIconButton *quickMenuButton() const { return mQuickMenuButton; }
    // The ids of the catalogue in order.
    QStringList toolIds() const;

Q_SIGNALS:
    void menuSelected(QString id, QString actionName);
    void quickMenuSelected(QAction *action);

protected:
    // A tool name too long for its cell takes a second line instead of being cut.
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onButtonClicked();
    void onQuickMenuButtonClicked();

private:
    // One grid or line: its frame and its buttons in table order, row breaks as nulls.
    struct Section
    {
        QFrame *frame = nullptr;
        // The group around the frame, or null; the separator after it, or null.
        QFrame *group = nullptr;
        QFrame *separator = nullptr;
        QList<CoIconButton *> buttons;
        bool grid = false;
    };

    CoIconButton *createSimpleButton(const QString &id, const QString &iconName, const QString &toolTip);
    CoIconButton *createButton(const QString &id, const QString &iconName, const QString &title,
                               const QString &colorStyle);
    QFrame *createLineContentFrame(const QList<CoIconButton *> &buttons);
    QFrame *createGridContentFrame(const QList<CoIconButton *> &buttons);
    QFrame *createSeparator();
    // Places the shown buttons of a grid: left then right cell, a null moves a half
    // filled row on.
    static void placeGrid(QGridLayout *grid, const QList<CoIconButton *> &buttons);

    EditorBasicMode *mBasicMode = nullptr;
    CoIconButton *mQuickMenuButton = nullptr;
    QList<Section> mSections;
};

// A collapsible group of the catalogue: a title button over a content frame,
// which starts hidden. The title frame carries "_expanded" once toggled.
class EditorSideFrame_GroupFrame : public QFrame
{
    Q_OBJECT

public:
    EditorSideFrame_GroupFrame(const QString &title, QFrame *content, QWidget *parent = nullptr);

    CoIconButton *titleButton() const { return mTitleButton; }
    QFrame *titleFrame() const { return mTitleFrame; }
    QFrame *contentFrame() const { return mContent; }

Q_SIGNALS:
    // The user opened or closed the group (the content already follows).
    void toggled(bool open);

private Q_SLOTS:
    void onButtonClicked();

private:
    QFrame *mTitleFrame = nullptr;
    CoIconButton *mTitleButton = nullptr;
    QFrame *mContent = nullptr;
};
