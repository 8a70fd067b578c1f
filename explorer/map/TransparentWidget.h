#pragma once

#include <QGraphicsView>

class QGraphicsProxyWidget;

// Shows one widget through a graphics scene of its own, so that the widget's
// opacity can be set or animated (the "opacity" property). The view is
// transparent, has no scroll bars, keeps the widget at its own size and lets wheel
// events pass on to its parent.
class TransparentWidget : public QGraphicsView
{
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)

public:
    TransparentWidget(QWidget *widget, QWidget *parent = nullptr);

    double opacity() const;
    void setOpacity(double opacity);
    QWidget *hostedWidget() const { return mWidget; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *mWidget = nullptr;
    QGraphicsProxyWidget *mProxy = nullptr;
};
