#pragma once

#include "ImageInfoWidget.h"

#include <QPointer>

class CoIconButton;
class ImageInfoFrame;
class QSizeGrip;

// The floating window around the metadata list: a frameless tool window that does
// not take the activation when shown, with its own title bar (drag the title to
// move it, a close button) and a size grip. The first time it is shown with an
// anchor it opens beside the anchor point, kept inside the screen; afterwards it
// stays where the user put it. While disabled it stays hidden, and enabling it
// again brings back the visibility it had.
class ImageInfoDialog : public ImageInfoWidget
{
    Q_OBJECT

public:
    explicit ImageInfoDialog(QWidget *parent = nullptr);

    // Makes the dialog the information dialog that other screens ask the viewer's
    // widget registry for.
    static void registerWidget();

    void setTitleSuffix(const QString &suffix) override;
    void setAnchorWidget(QWidget *anchor, const QPoint &pt) override;
    void clear() override;
    void setFile(const IMG::InfoHolder &info) override;
    void setFiles(int count, qint64 totalSize);
    void setNavigationEnabled(bool enabled);
    void setEditMetaEnabled(bool enabled);

    bool isDialogEnabled() const { return mEnabled; }
    ImageInfoFrame *infoFrame() const { return mFrame; }
    CoIconButton *titleButton() const { return mTitleButton; }

    bool eventFilter(QObject *watched, QEvent *event) override;

public Q_SLOTS:
    void setDialogEnabled(bool enabled) override;
    void setDialogVisible(bool visible) override;
    void toggleDialog() override;

Q_SIGNALS:
    void navigate(int dir);
    void editMetaRequested(QString filePath);

protected:
    bool event(QEvent *event) override;

private:
    void _placeAtAnchor();
    void _showWithFocus();

    ImageInfoFrame *mFrame = nullptr;
    CoIconButton *mTitleButton = nullptr;
    CoIconButton *mCloseButton = nullptr;
    QSizeGrip *mSizeGrip = nullptr;
    QPointer<QWidget> mAnchor;
    QPoint mAnchorPoint;
    bool mPlaced = false;
    bool mDragging = false;
    QPoint mPressGlobal;
    QPoint mPressPos;
    bool mEnabled = true;
    bool mRememberedVisible = true;
};
