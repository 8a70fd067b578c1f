/*
 * Keeps the presets of a folder of gradient files as one flat list, arranged in rows of eight.
 * Loading fills the list once; after that presets are found by index or by equal stops, and
 * setMonoColor recolours them in place.
 */
#include "GradientButton_P.h"

#include "CoResource.h"
#include "GrdParser.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace GradientButtonPrivate {

// Each file starts on a new row, and the result is the next free row. Ten gradients from row 0
// fill row 0 and two columns of row 1 and return 2; eight return 1; none returns the row
// unchanged.
template<typename Item>
int appendGrdFile(const QString &path, int row, QList<Item> &items)
{
    GradientEngine::GrdParser parser(path);
    parser.headerParse();
    const int n = parser.numGradient();
    int column = 0;
    for (int i = 0; i < n; ++i) {
        Item item;
        parser.getStops(i, item.name, item.colorStops, item.opacityStops);
        item.colorGradient = GradientEngine::handlesToGradient(item.colorStops);
        item.opacityGradient = GradientEngine::handlesToGradient(item.opacityStops);
        item.row = row;
        item.column = column;
        item.lastInFile = i == n - 1;
        items.append(item);
        if (column < 7) {
            ++column;
        } else {
            column = 0;
            ++row;
        }
    }
    return column != 0 ? row + 1 : row;
}

// The template body is in this file, so each item type used elsewhere needs its instantiation here
// to link.
template int appendGrdFile<GradientItemData>(const QString &, int, QList<GradientItemData> &);
template int appendGrdFile<GradientItem>(const QString &, int, QList<GradientItem> &);

void GradientButton_P::loadPath(const QString &folder, QVector<QString> &paths)
{
    for (const QFileInfo &file : CoResource::filesBelow(folder, {QStringLiteral("*.grd")}))
        paths.append(file.filePath());
}

// Once presets are loaded, a call with another folder changes nothing. Sorting keeps the indices,
// which the button stores in the settings, independent of the order in which files are listed.
void GradientButton_P::loadGrdData(const QString &folder)
{
    if (!items.isEmpty())
        return;
    QVector<QString> paths;
    loadPath(CoResource::path(folder), paths);
    std::sort(paths.begin(), paths.end());
    int row = 0;
    for (const QString &path : paths)
        row = loadOneGrdData(path, row);
}

int GradientButton_P::loadOneGrdData(const QString &path, int row)
{
    return appendGrdFile(path, row, items);
}

// The pointer leads into the list itself, so it must not be kept while items are added.
GradientItemData *GradientButton_P::getGrdItemData(int index)
{
    if (index < 0 || index >= items.size())
        return nullptr;
    return &items[index];
}

// Positions may differ by rounding, so 0.5 equals 0.500001; colours must match exactly.
bool GradientButton_P::sameStops(const QGradient &a, const QGradient &b)
{
    const QGradientStops x = a.stops();
    const QGradientStops y = b.stops();
    if (x.size() != y.size())
        return false;
    for (int i = 0; i < x.size(); ++i) {
        if (std::abs(x.at(i).first - y.at(i).first) > 1e-5 || x.at(i).second != y.at(i).second)
            return false;
    }
    return true;
}

// Among equal presets the first one wins.
int GradientButton_P::fineIndex(const QGradient &color, const QGradient &opacity) const
{
    for (int i = 0; i < items.size(); ++i) {
        if (sameStops(items.at(i).colorGradient, color) && sameStops(items.at(i).opacityGradient, opacity))
            return i;
    }
    return -1;
}

void GradientButton_P::setMonoColor(const QColor &color)
{
    monoColor = color;
    mono = true;
    for (GradientItemData &item : items) {
        item.colorGradient = GradientEngine::changeGradientColor(item.colorGradient, color);
        GradientEngine::changeGradientColorHandles(item.colorStops, color);
    }
}

} // namespace GradientButtonPrivate
