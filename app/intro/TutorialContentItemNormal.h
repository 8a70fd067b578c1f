#pragma once

#include "TutorialContentItem.h"

// Title, picture, a separator above and below it, and under it the location icon,
// two captions and the screencast button at the right.
class TutorialContentItemNormal : public TutorialContentItem
{
    Q_OBJECT
public:
    explicit TutorialContentItemNormal(QObject *parent = nullptr);
    void paint(QPainter *painter, const QRect &region) override;
};
