#pragma once

#include <QObject>

class QWidget;

// Created as a child of every scrolling list, tree and scroll area; it leaves the
// view's behaviour as it is and passes every event on.
class CoTouchScroller : public QObject
{
    Q_OBJECT

public:
    explicit CoTouchScroller(QWidget *widget);

    bool eventFilter(QObject *watched, QEvent *event) override;
};
