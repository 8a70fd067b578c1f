#pragma once

#include <QBrush>
#include <QSizeF>
#include <QTransform>

class CoBrush;

// The Qt brush with which an object paints a fill: CoBrush::qBrush for the area and
// reference size, its opacity applied (to a colour's alpha, or faded into a pattern
// or texture tile, since objects paint in Source mode where the painter's opacity
// would blend instead of replace), and its own transform followed by placement.
namespace EditorObjectFill
{
QBrush brush(CoBrush &fill, const QSizeF &area, const QSizeF &reference, const QTransform &placement);
}
