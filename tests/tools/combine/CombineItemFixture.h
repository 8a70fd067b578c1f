// A Combine canvas item over its own view, model and selection, with the layout
// settings of a test case (each case starts from the defaults).
#pragma once

#include "CombineFixture.h"

#include "CoBrush.h"
#include "CoConfig.h"
#include "CombineGraphicsItem.h"
#include "CombineListModel.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QItemSelectionModel>
#include <memory>

namespace CombineFixture {

inline const QStringList &combineKeys()
{
    static const QStringList keys{"Combine/CombineType",   "Combine/ColumnCount",     "Combine/SizeType",
                                  "Combine/VerticalWidth", "Combine/HorizontalHeight", "Combine/CheckerSize",
                                  "Combine/Margin",        "Combine/Spacing",         "Combine/Round",
                                  "Combine/BackgroundBrush", "Combine/TitleTextEnabled", "Combine/TitleTextFont",
                                  "Combine/TitleTextSize", "Combine/TitleTextColor",   "Combine/SavePath",
                                  "Combine/JpegQuality",   "Common/OpenPath"};
    return keys;
}

inline void resetCombineSettings()
{
    CoConfig::deleteCategory(QStringLiteral("Combine"));
    CoConfig::setValue(QStringLiteral("Common/OpenPath"), QString());
}

struct CombineCanvas
{
    GraphicsView view;
    CombineListModel model;
    QItemSelectionModel selection{&model};
    CombineGraphicsItem *item;

    CombineCanvas()
    {
        item = new CombineGraphicsItem(&view);
        item->setListModel(&model);
        item->setSelectionModel(&selection);
        view.graphicsScene()->addItem(item);
    }

    // Adds the pictures (named "p0.png" ...) and so lays them out.
    void add(const QList<QImage> &images)
    {
        QList<QPair<QImage, QString>> named;
        for (const QImage &image : images)
            named << qMakePair(image, QStringLiteral("p%1.png").arg(model.rowCount() + named.size()));
        model.loadImages(named, -1, nullptr, nullptr);
    }

    QRect cell(int row) const { return model.item(row)->rect; }
    QSize output() const { return item->boundingRect().size().toSize(); }

    // The on-screen painting (frames on) of the whole picture into an image.
    QImage paintOnScreen()
    {
        QImage image(output(), QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        QPainter painter(&image);
        item->paintRect(&painter, QRectF(QPointF(0, 0), QSizeF(output())), true);
        return image;
    }
};

} // namespace CombineFixture
