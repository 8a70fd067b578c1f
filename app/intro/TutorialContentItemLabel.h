#pragma once

#include "TutorialContentItem.h"

// Title and picture, with the screencast button and a label text over the
// picture's top-left corner; no captions below.
class TutorialContentItemLabel : public TutorialContentItem
{
    Q_OBJECT
public:
    explicit TutorialContentItemLabel(QObject *parent = nullptr);
    int height() const override;
    void initContent() override;
    void paint(QPainter *painter, const QRect &region) override;

protected:
    void contentEnter() override;
    void contentLeave() override;
};
