#pragma once

#include <QPoint>
#include <QFrame>

namespace IMG {
class InfoHolder;
}

// The floating file information dialog that editing screens toggle beside their
// work area. The viewer supplies it through ViewerWidgetRegistry; screens without a
// viewer have none.
class ImageInfoWidget : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

    virtual void setFile(const IMG::InfoHolder &info) = 0;
    // Shown after the title (" *" for a developed camera raw file).
    virtual void setTitleSuffix(const QString &suffix) = 0;
    virtual void clear() = 0;
    // The dialog opens at pos in anchor's coordinates.
    virtual void setAnchorWidget(QWidget *anchor, const QPoint &pos) = 0;
    // A disabled dialog stays hidden, whatever its visibility.
    virtual void setDialogEnabled(bool enabled) = 0;
    virtual void setDialogVisible(bool visible) = 0;
    virtual void toggleDialog() = 0;
};
