#pragma once

#include <QFrame>
#include <QPointF>
#include <QPointer>

class CoIconButton;
class EditorDockFrame;
class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

// The frameless tool window that floats over an editing screen with the settings
// of the tool in use: a title bar (the title doubles as a drag handle; help, dock
// and close buttons), a content area the subclass fills and an optional bottom row.
// The first show places it once against an anchor widget, inside the available
// area of the anchor's screen on the right and at the bottom. With a dock frame it
// can dock into the editor's strip, where it slides only up and down and follows
// the window.
//
// Subclasses store their last settings in saveLastStates() and answer in
// onRefresh() whether the dialog is to be seen; refresh() applies the answer.
// Closing only hides the dialog. The style sheets address the frames by the names
// "editorPropertyTitle", "editorPropertyFrame", "editorPropertyContent" and
// "editorPropertyBottom".
class EditorCommonPropertyDialog : public QFrame
{
    Q_OBJECT

public:
    explicit EditorCommonPropertyDialog(QWidget *parent = nullptr);
    ~EditorCommonPropertyDialog() override;

    virtual void saveLastStates() = 0;

    void setTitleMargins(int left, int top, int right, int bottom);
    // An empty helpId hides the help button.
    void setTitle(const QString &title, const QString &helpId);
    QString title() const;
    QString helpId() const { return mHelpId; }
    QBoxLayout *contentLayout() const;
    // Created on first use, below the content.
    QBoxLayout *bottomLayout();
    void setBottomVisible(bool visible);

    // Null makes the dialog float only.
    void setDockFrame(EditorDockFrame *frame);
    EditorDockFrame *dockFrame() const;
    // Makes this dialog the dock frame's dialog, or none.
    void setDockEnabled(bool on);

    // Taken at the first show (and after an undock by the dock button). Alignments
    // without Qt::AlignLeft count from the anchor's right edge, those without
    // Qt::AlignTop from its bottom edge; factor moves the dialog by fractions of its
    // own size, offset by pixels from those edges.
    void setAnchor(QWidget *widget, Qt::Alignment alignment, const QPointF &factor, const QPoint &offset);
    bool isPositioned() const { return mPositioned; }

public Q_SLOTS:
    bool refresh();

protected:
    virtual bool onRefresh() = 0;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onHelpButtonClicked();
    void onDockButtonClicked();
    void onDockChanged(bool docked, bool resetPosition);

private:
    void adjustPosition();
    // A dock frame is set, docking is on and this dialog is the docked one.
    bool _isDockedHere() const;

    QHBoxLayout *mTitleLayout = nullptr;
    CoIconButton *mTitleButton = nullptr;
    CoIconButton *mHelpButton = nullptr;
    CoIconButton *mDockButton = nullptr;
    QVBoxLayout *mFrameLayout = nullptr;
    QVBoxLayout *mContentLayout = nullptr;
    QFrame *mBottomFrame = nullptr;
    QString mHelpId;
    QPointer<QWidget> mAnchorWidget;
    Qt::Alignment mAnchorAlignment = Qt::AlignRight | Qt::AlignTop;
    QPointF mAnchorFactor;
    QPoint mAnchorOffset;
    bool mPositioned = false;
    bool mDragging = false;
    QPoint mDragStartGlobal;
    QPoint mDragStartPos;
    QPointer<EditorDockFrame> mDockFrame;
};
