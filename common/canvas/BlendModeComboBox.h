#pragma once

#include "CoTrackingComboBox.h"

#include <QPainter>

// The blend modes of the filter framework's colour utilities in their usual
// groups. Entries carry the mode's text id as data; modes are the numbers of
// ColorUtil::BlendMode, passed as int because that enum lives above this library.
class BlendModeComboBox : public CoTrackingComboBox
{
    Q_OBJECT

public:
    explicit BlendModeComboBox(QWidget *parent = nullptr);

    // Selects the entry of the mode; an unknown mode changes nothing.
    void setBlendMode(int mode);
    // The mode of the row; 0 (normal) for separators and rows outside the list.
    static int indexToBlendMode(int index);
    static int rowCount();
};

// The painter's composition modes under the names of the blend modes they match.
// The "Xor" entry is the raster operation SourceXorDestination, which is what a
// user means by xor, not the Porter-Duff CompositionMode_Xor.
class CompositionModeComboBox : public CoTrackingComboBox
{
    Q_OBJECT

public:
    explicit CompositionModeComboBox(QWidget *parent = nullptr);

    // Selects the entry of the mode; an unlisted mode changes nothing.
    void setMode(QPainter::CompositionMode mode);
    // The mode of the highlighted entry while the list tracks, else of the current.
    QPainter::CompositionMode mode() const;
    // SourceOver for separators and rows outside the list.
    static QPainter::CompositionMode indexToCompositionMode(int index);
    static int rowCount();
};
