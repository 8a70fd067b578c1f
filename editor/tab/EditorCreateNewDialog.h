#pragma once

#include "IMGImage.h"

#include <QDialog>

class CoBrushButton;
class QSpinBox;

// Asks for the size (1 to 5000 pixels a side) and the fill of a new blank picture
// and paints it. Remembers its values in "Editor/New" when it goes, whether it was
// accepted or not.
class EditorCreateNewDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EditorCreateNewDialog(QWidget *parent = nullptr);
    ~EditorCreateNewDialog() override;

    // A premultiplied ARGB picture of the chosen size filled with the chosen fill at
    // its opacity; patterns and textures are laid out from the picture's centre.
    IMG::Image createImage() const;

    QSpinBox *widthBox() const { return mWidth; }
    QSpinBox *heightBox() const { return mHeight; }
    CoBrushButton *backgroundButton() const { return mBackground; }

    static constexpr int kMaxSide = 5000;

private:
    QSpinBox *mWidth;
    QSpinBox *mHeight;
    CoBrushButton *mBackground;
};
