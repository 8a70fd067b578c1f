#pragma once

#include <QFrame>
#include <QList>

class EditorBrush;

// The page of the brush dialog that holds the own controls of every brush (made
// once, in list order) and shows those of the current one.
class EditorBrushControlFrame : public QFrame
{
    Q_OBJECT

public:
    EditorBrushControlFrame(const QList<EditorBrush *> &brushes, QWidget *parent = nullptr);

    // Shows the controls of type only; false when that brush has none.
    bool setBrushType(int type);
};
