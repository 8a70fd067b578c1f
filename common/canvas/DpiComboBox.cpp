/*
 * Fills the box with fixed resolutions, each kept as item data so that dpi() need not parse the
 * translated text; a change of row, by the user or by setDpi, emits dpiChanged.
 */
#include "DpiComboBox.h"

namespace {
// Must stay ascending: setDpi stops at the first larger value.
const int DpiValues[] = {72, 96, 100, 120, 144, 150, 160, 170, 180, 200, 240, 300, 320, 350, 400, 500, 600, 1200, 2400};
} // namespace

DpiComboBox::DpiComboBox(QWidget *parent)
    : QComboBox(parent)
{
    for (const int value : DpiValues) {
        QString text = QStringLiteral("%1 %2").arg(value).arg(tr("dpi"));
        if (value == 72)
            text += QStringLiteral(" - ") + tr("resize/monitorresolution");
        else if (value == 300)
            text += QStringLiteral(" - ") + tr("resize/printerresolution");
        addItem(text, value);
    }
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DpiComboBox::onCurrentIndexChanged);
}

int DpiComboBox::dpi() const
{
    return currentData().toInt();
}

void DpiComboBox::setDpi(int dpi)
{
    if (dpi < 1)
        dpi = 300;
    const int n = count();
    if (n == 0) {
        setCurrentIndex(-1);
        return;
    }
    // Ends at the first value above dpi. For 110 the neighbours are 100 and 120 with equal gaps of
    // 10, so 120 wins; 50 takes the first row and 5000 the last.
    int i = 0;
    while (i < n && itemData(i).toInt() <= dpi)
        ++i;
    int index;
    if (i == n)
        index = n - 1;
    else if (i == 0)
        index = 0;
    else
        index = dpi - itemData(i - 1).toInt() < itemData(i).toInt() - dpi ? i - 1 : i;
    setCurrentIndex(index);
}

void DpiComboBox::onCurrentIndexChanged(int index)
{
    Q_UNUSED(index)
    Q_EMIT dpiChanged(dpi());
}
