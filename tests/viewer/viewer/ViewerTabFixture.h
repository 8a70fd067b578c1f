// The viewer tab on the real explorer panel over generated folders: photos with
// ratings, PNGs, a multi-frame and a single-frame GIF, flags in the media database.
#pragma once

#include "../../explorer/thumbnail/MetaBuilder.h"
#include "CoConfig.h"
#include "ExplorerWidget.h"
#include "FS.h"
#include "FileItem.h"
#include "IMGGif.h"
#include "ImageFileModel.h"
#include "LvTest.h"
#include "PathHistory.h"
#include "ThumbnailDatabase.h"
#include "ViewerWidget.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <functional>
#include <memory>

namespace ViewerTabFixture {

namespace MB = MetaBuilder;

// A GIF of the frames given, each w x h in one colour: the image layer writes one
// frame, whose image block is then repeated.
inline QByteArray gif(int frames, int w = 40, int h = 30)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!IMG::Gif::write(image, false, &buffer) || bytes.size() < 14 || !bytes.endsWith(char(0x3B)))
        return QByteArray();
    const quint8 packed = quint8(bytes.at(10));
    const int start = 13 + ((packed & 0x80) ? 3 * (1 << ((packed & 7) + 1)) : 0);
    const QByteArray block = bytes.mid(start, bytes.size() - 1 - start);
    QByteArray out = bytes.left(start);
    for (int i = 0; i < frames; ++i)
        out += block;
    return out + char(0x3B);
}

// A JPEG of the size with an XMP rating.
inline QByteArray ratedJpeg(int rating, int w = 64, int h = 48)
{
    return MB::withSegments(MB::jpeg(w, h), {MB::xmpSegment(MB::xmpPacket(rating, {}))});
}

// The explorer panel and the tab on it, both shown; the explorer starts at start.
struct Stage
{
    std::unique_ptr<ExplorerWidget> explorer;
    std::unique_ptr<ViewerWidget> tab;
};

inline std::unique_ptr<Stage> newStage(const QString &start, const QSize &size = QSize(900, 600))
{
    PathHistory stored;
    stored.changePath(FS::PathInfo::fromPath(start));
    CoConfig::setValue(QStringLiteral("ExplorerWidget/Location"), stored.save());
    auto stage = std::make_unique<Stage>();
    stage->explorer = std::make_unique<ExplorerWidget>();
    stage->explorer->resize(300, 600);
    stage->explorer->show();
    stage->explorer->setPendingViewMode(ExplorerWidget::PreviewMode);
    stage->explorer->commitPendingViewMode();
    if (!LvTest::waitFor([&] { return stage->explorer->isRestored(); }, 10000))
        return nullptr;
    stage->tab = std::make_unique<ViewerWidget>();
    stage->tab->setExplorerWidget(stage->explorer.get());
    stage->tab->created();
    stage->tab->resize(size);
    return stage;
}

// Shows the tab (which lists the explorer's folder) and waits for the listing.
inline bool showListed(ViewerWidget *tab)
{
    QSignalSpy finished(tab->fileModel(), &ImageFileModel::finished);
    tab->show();
    if (!QTest::qWaitForWindowExposed(tab))
        return false;
    return finished.size() > 0 || finished.wait(20000);
}

// A stage on start whose tab runs on the clock, shown and listed; null on failure.
inline std::unique_ptr<Stage> shownStage(const QString &start, const std::function<qint64()> &clock)
{
    auto stage = newStage(start);
    if (!stage)
        return nullptr;
    stage->tab->setClock(clock);
    if (!showListed(stage->tab.get()))
        return nullptr;
    return stage;
}

// Loads the folder into the tab and waits for the listing.
inline bool loadListed(ViewerWidget *tab, const QString &dir, bool reload = false)
{
    QSignalSpy finished(tab->fileModel(), &ImageFileModel::finished);
    tab->load(FS::PathInfo::fromPath(dir), reload, true);
    return finished.wait(20000);
}

inline QString rowPath(ViewerWidget *tab, int row)
{
    return tab->fileModel()->index(row, 0).data(ImageFileModel::FilePathRole).toString();
}

inline QStringList selectedNames(ViewerWidget *tab)
{
    QStringList names;
    for (const QString &path : tab->selectedPathList())
        names << QFileInfo(path).fileName();
    return names;
}

} // namespace ViewerTabFixture
