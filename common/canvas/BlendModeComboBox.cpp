/*
 * Fills two combo boxes from the rows of BlendModeTable, one item per row in table order.
 * Separator rows take up an index as well, so an item's index equals its row number, and the
 * static index functions can look a mode up in the table without a combo box. Inserting, dropping
 * or sorting items would break that match.
 */
#include "BlendModeComboBox.h"

#include "BlendModeTable.h"

using BlendModeTable::BlendRow;
using BlendModeTable::CompositionRow;

BlendModeComboBox::BlendModeComboBox(QWidget *parent)
    : CoTrackingComboBox(parent)
{
    for (int i = 0; i < BlendModeTable::blendRowCount(); ++i) {
        const BlendRow &row = BlendModeTable::blendRows()[i];
        if (!row.key)
            insertSeparator(count());
        else
            addItem(tr(row.key), QString::fromLatin1(row.id));
    }
}

void BlendModeComboBox::setBlendMode(int mode)
{
    // Goes from mode to row to id, because the items hold the id and not the mode. The first
    // matching row wins; an unknown mode leaves the selection unchanged.
    for (int i = 0; i < BlendModeTable::blendRowCount(); ++i) {
        const BlendRow &row = BlendModeTable::blendRows()[i];
        if (!row.key || row.mode != mode)
            continue;
        const int index = findData(QString::fromLatin1(row.id));
        if (index >= 0 && index != currentIndex())
            setCurrentIndex(index);
        return;
    }
}

int BlendModeComboBox::indexToBlendMode(int index)
{
    // An index of -1, Qt's value for no selection, gives 0 like any other index outside the table.
    return index >= 0 && index < rowCount() ? BlendModeTable::blendRows()[index].mode : 0;
}

int BlendModeComboBox::rowCount()
{
    return BlendModeTable::blendRowCount();
}

CompositionModeComboBox::CompositionModeComboBox(QWidget *parent)
    : CoTrackingComboBox(parent)
{
    for (int i = 0; i < BlendModeTable::compositionRowCount(); ++i) {
        const CompositionRow &row = BlendModeTable::compositionRows()[i];
        if (!row.key)
            insertSeparator(count());
        else
            addItem(tr(row.key), int(row.mode));
    }
}

void CompositionModeComboBox::setMode(QPainter::CompositionMode mode)
{
    // The items store the mode as int, so the search value needs the same cast.
    const int index = findData(int(mode));
    if (index >= 0 && index != currentIndex())
        setCurrentIndex(index);
}

QPainter::CompositionMode CompositionModeComboBox::mode() const
{
    return indexToCompositionMode(currentTrackingIndex());
}

QPainter::CompositionMode CompositionModeComboBox::indexToCompositionMode(int index)
{
    return index >= 0 && index < rowCount() ? BlendModeTable::compositionRows()[index].mode
                                            : QPainter::CompositionMode_SourceOver;
}

int CompositionModeComboBox::rowCount()
{
    return BlendModeTable::compositionRowCount();
}
