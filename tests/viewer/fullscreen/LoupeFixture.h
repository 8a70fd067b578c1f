// Folders of generated photos for the loupe tests: JPEGs of equal and of different
// sizes, a JPEG with a GPS position, a multi-frame and a single-frame GIF and a short
// clip, listed by an ImageFileModel, with the loupe over the model on a shown host.
#pragma once

#include "../../explorer/thumbnail/MetaBuilder.h"
#include "../viewer/ViewerActionsDoubles.h"
#include "../viewer/ViewerTabFixture.h"
#include "CoResource.h"
#include "FS.h"
#include "ImageFileModel.h"
#include "LoupeView.h"
#include "LoupeZoomView.h"
#include "LvTest.h"
#include "ThumbnailDatabase.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <memory>

#include <exiv2/exiv2.hpp>

namespace LoupeFixture {

// A JPEG of the size in one colour; with gps, a position in Paris.
inline QByteArray photoBytes(int w, int h, bool gps = false)
{
    const QByteArray bytes = MetaBuilder::jpeg(w, h);
    if (!gps)
        return bytes;
    try {
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(bytes.constData()),
                                               long(bytes.size()));
        Exiv2::ExifData data;
        data["Exif.Image.Make"] = "Lumi";
        data["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        data["Exif.GPSInfo.GPSLongitudeRef"] = "E";
        Exiv2::URationalValue latitude;
        latitude.read("48/1 51/1 24/1");
        Exiv2::URationalValue longitude;
        longitude.read("2/1 21/1 3/1");
        data.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &latitude);
        data.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), &longitude);
        image->setExifData(data);
        image->writeMetadata();
        Exiv2::BasicIo &io = image->io();
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf buf = io.read(long(io.size()));
        return QByteArray(reinterpret_cast<const char *>(buf.pData_), int(buf.size_));
    } catch (const std::exception &) {
        return QByteArray();
    }
}

// Writes the files into root/name; false when one cannot be written.
inline bool makeFolder(const QString &root, const QString &name, const QList<QPair<QString, QByteArray>> &files)
{
    if (!QDir().mkpath(root + QLatin1Char('/') + name))
        return false;
    for (const auto &file : files)
        if (file.second.isEmpty() || !LvTest::writeFile(root + QLatin1Char('/') + name + QLatin1Char('/') + file.first,
                                                        file.second))
            return false;
    return true;
}

// n JPEGs p0.jpg ... of 64 x 48.
inline QList<QPair<QString, QByteArray>> photos(int n)
{
    QList<QPair<QString, QByteArray>> files;
    for (int i = 0; i < n; ++i)
        files.append({QStringLiteral("p%1.jpg").arg(i), photoBytes(64, 48)});
    return files;
}

// The loupe over a model of one folder, on a shown host, with the model reloading
// a changed file as the viewer tab does.
struct LoupeStage
{
    QWidget host;
    ImageFileModel model;
    QItemSelectionModel selection{&model};
    std::unique_ptr<LoupeView> loupe;

    bool load(const QString &dir)
    {
        QSignalSpy finished(&model, &ImageFileModel::finished);
        model.loadFiles(FS::PathInfo::fromPath(dir));
        if (!finished.wait(20000))
            return false;
        host.resize(1000, 700);
        loupe = std::make_unique<LoupeView>(&model, &selection, nullptr, &host);
        QObject::connect(loupe.get(), &LoupeView::fileChanged, &model,
                         [this](const QString &, const QString &dst) { model.reloadFile(dst, false, false); });
        host.show();
        return QTest::qWaitForWindowExposed(&host);
    }
    QString rowPath(int row) const { return model.index(row, 0).data(ImageFileModel::FilePathRole).toString(); }
    QString name(int row) const { return QFileInfo(rowPath(row)).fileName(); }
    void setCurrentRow(int row)
    {
        selection.setCurrentIndex(model.index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex &index : selection.selectedRows(0))
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // The file names the visible cells show, empty for an empty cell.
    QStringList shown() const
    {
        QStringList names;
        for (int k = 0; k < loupe->viewCount(); ++k)
            names << QFileInfo(loupe->cell(k)->imagePath()).fileName();
        return names;
    }
    // Waits until the current cell's image has arrived.
    bool waitShown(int timeoutMs = 10000) const
    {
        return LvTest::waitFor(
            [this] {
                LoupeZoomView *cell = loupe->currentCell();
                return !cell->imagePath().isEmpty() && cell->contentWidth() > 0;
            },
            timeoutMs);
    }
    void key(int k) { QTest::keyClick(loupe.get(), Qt::Key(k)); }
};

// Loads the English texts, the resource bundle and the media database.
inline bool prepareLoupe()
{
    useEnglishQuietly();
    return CoResource::loadBinaryResource(CoResource::defaultBundlePath()) &&
           ThumbnailDatabase::instance()->isValid();
}

} // namespace LoupeFixture
