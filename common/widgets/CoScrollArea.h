#pragma once

#include <QScrollArea>

// A frameless, transparent scroll area that scrolls in one direction only: content
// wider (or taller) than the area is never scrolled across.
class CoScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit CoScrollArea(Qt::Orientation orientation, QWidget *parent = nullptr);

    Qt::Orientation orientation() const { return mOrientation; }

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    QSize sizeHint() const override;

protected:
    void scrollContentsBy(int dx, int dy) override;

private:
    Qt::Orientation mOrientation;
};
