#pragma once

#include <QFrame>
#include <QMetaObject>
#include <QPointer>

class CoIconButton;
class EditorCommonPropertyDialog;
class QTimer;
class QWindow;

// The narrow strip at the right end of the editor's working row over which the
// floating property dialog of the current mode docks: the strip takes the dialog's
// width (again whenever the dialog changes its size), so the canvas makes room for
// it, and the dialog follows the strip when the window moves or resizes. Whether
// docking is on is one setting for the whole editor, "Editor/Docking" (default on). Each dialog keeps its vertical place in the
// strip as its property "_dockOffsetY". The strip shows only a collapse button,
// visible while the docked dialog is closed.
class EditorDockFrame : public QFrame
{
    Q_OBJECT

public:
    explicit EditorDockFrame(QWidget *parent = nullptr);
    ~EditorDockFrame() override;

    bool isDocked() const { return mDocked; }
    // Switches docking, resets the dialog's vertical place, saves the setting.
    void setDocked(bool docked);
    // The dialog that docks here now; null for none (nothing is saved).
    void setWidget(EditorCommonPropertyDialog *dialog);
    EditorCommonPropertyDialog *widget() const;
    // Shows or hides the collapse button when dialog is the docked one.
    void setCollapseButtonEnabled(EditorCommonPropertyDialog *dialog, bool visible);
    // Places the docked dialog at the strip's top, lowered by its offset.
    void updateWidgetPosition();
    // Follows a title drag of the docked dialog to the global position target: only
    // up and down the strip; 50 pixels or more sideways undocks.
    void moveWidgetPosition(const QPoint &target);

    static const char *const OffsetProperty; // "_dockOffsetY"
    static const int UndockDistance = 50;

public Q_SLOTS:
    void toggle();

Q_SIGNALS:
    // resetPosition is true only on an undock by toggle() or setDocked().
    void changed(bool docked, bool resetPosition);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onTimeout();
    void onWindowsChanged();
    void onCollapseButtonClicked();

private:
    void _setDocked(bool docked, bool resetOffset, bool resetPosition, bool save);
    void registerListeners();
    void followWidgetWidth();

    CoIconButton *mCollapseButton = nullptr;
    QTimer *mPositionTimer = nullptr;
    QPointer<EditorCommonPropertyDialog> mDockWidget;
    bool mDocked = true;
    // The native window whose moves are followed, connected once.
    QPointer<QWindow> mListenedWindow;
    QList<QMetaObject::Connection> mWindowConnections;
};
