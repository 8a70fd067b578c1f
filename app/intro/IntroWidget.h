#pragma once

#include <QFrame>
#include <QString>

class QMimeData;
class TutorialFrame;

// The start screen: the tutorial frame over the whole page, and a hidden
// maintenance menu in its top-right corner for developers and testers, shown and
// hidden with Shift+Ctrl+Alt+P (resource folder, testing mode, dense images, a
// rebuild of the window, a deliberate crash).
class IntroWidget : public QFrame
{
    Q_OBJECT

public:
    explicit IntroWidget(QWidget *parent = nullptr);

    TutorialFrame *tutorialFrame() const { return mTutorialFrame; }
    QWidget *hiddenMenu() const { return mHiddenMenu; }
    static bool isHiddenMenuEnabled() { return mHiddenMenuEnabled; }

Q_SIGNALS:
    void restartRequested(bool restartProcess);
    void tabRequested(const QString &tab, const QMimeData &mimeData, const QString &mode);

public Q_SLOTS:
    void windowMinimized();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private Q_SLOTS:
    void onToggleHiddenMenu();
    void onHiddenMenuButtonClicked();

private:
    void _showToast(const QString &text);

    TutorialFrame *mTutorialFrame = nullptr;
    QWidget *mHiddenMenu = nullptr;
    // One value for the process, so that the menu outlives a rebuilt window.
    static bool mHiddenMenuEnabled;
};
