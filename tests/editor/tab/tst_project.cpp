// Editor projects: what a saved project holds, reopening it with its undo steps,
// and how the loader takes apart containers it did not write.
#include "BasicModeDoubles.h"
#include "EditorTabDoubles.h"

#include "ExifFixture.h"
#include "FrameFixture.h"
#include "HostileProject.h"
#include "KilledSave.h"

#include "EditorProjectFile.h"
#include "CoIconButton.h"
#include "CoWaitingWidget.h"
#include "EditorDecorationPanel.h"
#include "EditorDecorationPropWidget.h"
#include "EditorFramePropWidget.h"
#include "EditorObjectImageItem.h"
#include "EditorObjectShapeItem.h"
#include "EditorObjectTextItem.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyWidget.h"
#include "EditorSaveDialog.h"
#include "EditorSaver.h"
#include "IMGExif.h"
#include "IMGLVQ.h"
#include "ProjectReader.h"
#include "ProjectWriter.h"
#include "SaveUtils.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QBuffer>
#include <QMessageBox>

using namespace EditorTest;

namespace {
// Writes the editor's project through a saver; the saver's answer.
bool saveProject(EditorArea *area, const QString &path, QString *error = nullptr)
{
    EditorSaver saver;
    bool done = false;
    bool success = false;
    QObject::connect(&saver, &EditorSaver::finished, [&](QString, bool ok, QString text) {
        done = true;
        success = ok;
        if (error)
            *error = text;
    });
    saver.saveProject(area, path);
    LvTest::waitFor([&] { return done; }, 20000);
    return success;
}

QStringList imageList(ProjectReader &reader)
{
    QVariantMap project;
    reader.get("lvqproject.json", project);
    return project.value("imageList").toStringList();
}

QImage entryImage(ProjectReader &reader, const QString &name)
{
    QImage image;
    reader.get(name, image);
    return image;
}

// The metadata of a JPEG that the metadata library itself wrote: an artist and the
// pixel dimensions of a 2000 x 1000 photo.
IMG::Exif photoMetadata()
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture(1, QSize(8, 8)).save(&buffer, "JPEG");
    return ExifFixture::fromBytes(ExifFixture::withMetadata(jpeg, [](Exiv2::Image &image) {
        image.exifData()["Exif.Image.Artist"] = "Ada";
        image.exifData()["Exif.Photo.PixelXDimension"] = uint32_t(2000);
        image.exifData()["Exif.Photo.PixelYDimension"] = uint32_t(1000);
    }));
}

// A container with the given project map (none when invalid) and pictures named
// after their red level.
QString container(const QString &path, const QVariant &project, const QStringList &pictures)
{
    ProjectWriter writer;
    if (project.isValid())
        writer.add("lvqproject.json", project.toMap());
    for (const QString &name : pictures)
        writer.add(name, picture(QFileInfo(name).baseName().toInt(), QSize(4, 4)));
    QString error;
    return writer.saveSync(path, error) ? path : QString();
}

// A photo whose every pixel differs from its neighbours, so that a turn or a
// filter shows in any pixel.
QImage rampPhoto(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 0xff, (y * 5) & 0xff, (x * y) & 0xff));
    return image;
}

// What the edit view shows: the picture inside its decoration, at full size.
QImage shownPicture(EditorArea *area)
{
    return EditorDecorationPanel::toImage(area->imageItem()->clone(true))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The decoration maps an item gives for a border, a frame of the bundle and the
// bundle's heart as a shape mask.
QVariant decorationOf(const QString &kind)
{
    EditorImageItem item;
    if (kind == QLatin1String("border")) {
        item.setDecorationMode(1);
        item.setBorderType(QStringLiteral("margin"));
        item.setMargins(QMargins(12, 8, 12, 8), QStringLiteral("px"));
        item.setBackgroundBrush(CoBrush(QColor(250, 200, 20), QString(), 255));
    } else if (kind == QLatin1String("frame")) {
        item.setDecorationMode(3);
        item.setFrameFile(QStringLiteral(":/res/frames/free/classic-01.frt"));
    } else if (kind == QLatin1String("shape")) {
        item.setDecorationMode(2);
        item.setShapeFile(QStringLiteral(":/res/shapes/free/heart-01.svg"));
        item.setShapeBrush(CoBrush(QColor(20, 200, 90), QString(), 255));
    }
    // The map of what the item shows, as the history keeps it.
    return item.state(false).toMap().value(QStringLiteral("decoration"));
}

// A text, a shape or an image object over the middle of a picture of that size.
EditorObjectItem *objectOf(const QString &kind, const QSizeF &size)
{
    const QPointF centre(0, 0);
    if (kind == QLatin1String("text")) {
        auto *text = new EditorObjectTextItem(nullptr);
        text->setReferenceSize(size);
        text->setText(QStringLiteral("Kept"));
        text->setTextHeight(size.height() / 4);
        text->setPos(centre + QPointF(0, -size.height() / 4));
        return text;
    }
    if (kind == QLatin1String("shape")) {
        auto *shape = new EditorObjectShapeItem(QStringLiteral("roundedrect-fill"));
        shape->setReferenceSize(size);
        shape->setBrush(CoBrush(QColor(40, 160, 220), QString(), 255));
        shape->setRect(QRectF(-size.width() / 6, -size.height() / 8, size.width() / 3, size.height() / 4));
        shape->setPos(centre + QPointF(-size.width() / 5, size.height() / 5));
        return shape;
    }
    auto *image = new EditorObjectImageItem(nullptr);
    image->setReferenceSize(size);
    image->loadSvg(QByteArrayLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
                                     "<circle cx='5' cy='5' r='4' fill='#d02060'/></svg>"));
    image->setRect(QRectF(-size.height() / 6, -size.height() / 6, size.height() / 3, size.height() / 3));
    image->setPos(centre + QPointF(size.width() / 5, size.height() / 5));
    return image;
}

// Opens the save dialog of the area and presses one of its buttons, answering the
// file dialog with path; true once the dialog has closed.
bool saveFromDialog(EditorArea *area, const QString &path, bool project)
{
    bool pressed = false;
    whenModal<EditorSaveDialog>([path, project, &pressed](EditorSaveDialog *dialog) {
        SaveUtils::setSaveDialogForTesting([path](const SaveUtils::SaveDialogRequest &) { return path; });
        pressed = true;
        (project ? dialog->saveProjectButton() : dialog->saveAsButton())->click();
    });
    area->saveImage();
    SaveUtils::setSaveDialogForTesting(nullptr);
    return pressed && LvTest::waitFor([&] { return QFile::exists(path) && !QApplication::activeModalWidget(); });
}
} // namespace

class TstProject : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mDir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadTexts());
        mDir = LvTest::newTempDir(mHolder);
    }

    void cleanup() { SaveUtils::setSaveDialogForTesting(nullptr); }

    void openedPhotoIsTheOriginalAlone()
    {
        ModeSlots modes;
        Window w;
        IMG::Image photo(picture(3, QSize(2000, 1000)));
        photo.setDpi(300, 300);
        const IMG::Exif exif = photoMetadata();
        QCOMPARE(exif.value(IMG::Exif::TagPixelXDimension).toInt(), 2000);
        photo.setExif(exif);
        w.area()->loadImage(mDir, "wide.jpg", photo);
        const QString path = mDir + "/wide.lvqprj";
        QVERIFY(saveProject(w.area(), path));

        ProjectReader reader;
        QString error;
        QVERIFY2(reader.loadSync(path, error), qPrintable(error));
        QCOMPARE(imageList(reader), QStringList({"0.png"}));
        QVERIFY(!reader.names().contains("image.png"));
        const QImage original = entryImage(reader, "0.png");
        QCOMPARE(original.convertToFormat(QImage::Format_ARGB32_Premultiplied), picture(3, QSize(2000, 1000)));
        // 300 dpi as dots per metre, truncated.
        QCOMPARE(original.dotsPerMeterX(), 11811);
        QCOMPARE(original.dotsPerMeterY(), 11811);

        // Scaled by the square root of 512 x 512 over its pixels, each side on its own.
        QByteArray bytes;
        QVERIFY(reader.get("thumbnail.png", bytes));
        QVERIFY(bytes.startsWith("\x89PNG"));
        QCOMPARE(QImage::fromData(bytes).size(), QSize(724, 362));

        QVERIFY(reader.get("lvqinfo.json", bytes));
        const QJsonObject info = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(info.value("width").toInt(), 2000);
        QCOMPARE(info.value("height").toInt(), 1000);
        QCOMPARE(info.value("image").toString(), QStringLiteral("0.png"));
        QCOMPARE(info.value("format").toString(), QStringLiteral("lvqproject"));

        // The metadata travel in a 1 x 1 JPEG, without the pixel dimensions of the photo.
        QVERIFY(reader.get("meta.jpg", bytes));
        IMG::Image meta;
        meta.readMem(bytes, 0u, 0);
        QCOMPARE(meta.qImage().size(), QSize(1, 1));
        QCOMPARE(meta.exif().value(IMG::Exif::TagArtist).toString(), QStringLiteral("Ada"));
        QVERIFY(!meta.exif().value(IMG::Exif::TagPixelXDimension).isValid());
        QVERIFY(!meta.exif().value(IMG::Exif::TagPixelYDimension).isValid());

        // Reopened: the picture, its dpi and metadata, no undo step, nothing unsaved.
        Window again;
        again.tab->loadImage(path);
        QVERIFY(LvTest::waitFor([&] { return again.area()->imageName() == "wide.lvqprj"; }));
        QCOMPARE(again.area()->imageDpi(), QPoint(300, 300));
        QCOMPARE(again.area()->exif().value(IMG::Exif::TagArtist).toString(), QStringLiteral("Ada"));
        QCOMPARE(again.area()->historyManager()->undoCount(), 0);
        QVERIFY(again.area()->historyManager()->isSaved());
    }

    void originalAndTheLatestThreeComeBackAsUndoSteps()
    {
        ModeSlots modes;
        Window w;
        w.area()->loadImage(mDir, "steps.png", IMG::Image(picture(1, QSize(64, 48))));
        for (int i = 0; i < 5; ++i)
            w.mode(0)->run(1, 0);
        QCOMPARE(red(w.area()->qImage()), 6);
        const QString path = mDir + "/steps.lvqprj";
        QVERIFY(saveProject(w.area(), path));

        ProjectReader reader;
        QString error;
        QVERIFY(reader.loadSync(path, error));
        const QStringList names = imageList(reader);
        QCOMPARE(names, QStringList({"0.png", "1.png", "2.png", "3.png"}));
        QList<int> reds;
        for (const QString &name : names)
            reds << red(entryImage(reader, name).convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // The snapshots freed on the way were replayed for the file.
        QCOMPARE(reds, QList<int>({1, 4, 5, 6}));

        Window again;
        again.tab->loadImage(path);
        QVERIFY(LvTest::waitFor([&] { return again.area()->imageName() == "steps.lvqprj"; }));
        EditorArea *area = again.area();
        QCOMPARE(red(area->qImage()), 6);
        QVERIFY(area->historyManager()->isSaved());
        QList<int> undone;
        while (area->historyManager()->undoCount() > 0) {
            area->historyManager()->undo();
            undone << red(area->qImage());
        }
        QCOMPARE(undone, QList<int>({5, 4, 1}));
    }

    // A frame from the decoration panel, a turn and Emboss, saved from the save
    // dialog as a project and opened again: the view shows the framed picture, Save
    // As writes it at the framed size, and three undos lead back to the photo.
    void aFramedTurnedEmbossedProjectReopensWhole()
    {
        const QImage photo = rampPhoto(QSize(120, 90));
        QImage shown;
        QVariant decoration;
        const QString path = mDir + "/framed.lvqprj";
        {
            BasicTest::Basic b;
            b.window->open(photo, "framed.png");
            QVERIFY(b.settle());
            b.mode()->frameButton()->click();
            auto *panel = b.window->window.findChild<EditorDecorationPanel *>();
            QVERIFY(panel);
            QVERIFY(LvTest::waitFor([&] {
                return panel->isVisible() && !panel->waitingWidget()->isActive()
                       && !panel->workingItem()->qImage().isNull();
            }));
            QTest::mouseClick(panel->propWidget()->tabButton(EditorDecorationPropWidget::FramesTab), Qt::LeftButton);
            CoImageListWidget *frames = panel->propWidget()->framePage()->frameList();
            const QString ticked = frames->selectedFilePath();
            QVERIFY(!ticked.isEmpty());
            FrameFixture::clickCell(frames, ticked);
            QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
            QVERIFY(LvTest::waitFor([&] { return !panel->isVisible(); }));
            QVERIFY(b.settle());
            QCOMPARE(b.area()->imageItem()->decorationMode(), 3);
            QCOMPARE(b.area()->imageItem()->frameFile(), ticked);

            b.select(QStringLiteral("RotateRight"), QStringLiteral("Right"));
            QVERIFY(LvTest::waitFor([&] { return b.history()->entryCount() == 3; }));
            QVERIFY(b.settle());
            b.select(QStringLiteral("Embossing"));
            EditorPropertyWidget *emboss = b.area()->propertyBox()->currentWidget();
            QVERIFY(emboss);
            QVERIFY(LvTest::waitFor([&] { return !emboss->currentImage().isNull() && !emboss->isTaskRunning(); },
                                    20000));
            emboss->applyButton()->click();
            QVERIFY(LvTest::waitFor([&] { return b.history()->entryCount() == 4; }, 20000));
            QVERIFY(b.settle());
            QCOMPARE(b.area()->qImage().size(), QSize(90, 120));
            shown = shownPicture(b.area());
            // The frame grows the picture.
            QVERIFY(shown.width() > 90 && shown.height() > 120);
            decoration = b.area()->imageItem()->state(false);
            QVERIFY(saveFromDialog(b.area(), path, true));
            QVERIFY(b.history()->isSaved());
        }

        BasicTest::Basic again;
        again.window->tab->loadImage(path);
        QVERIFY(LvTest::waitFor([&] { return again.area()->imageName() == "framed.lvqprj"; }));
        QVERIFY(again.settle());
        EditorArea *area = again.area();
        QCOMPARE(area->imageItem()->state(false), decoration);
        QCOMPARE(shownPicture(area), shown);

        const QString copy = mDir + "/framed-copy.png";
        QVERIFY(saveFromDialog(area, copy, false));
        const QImage written = QImage(copy).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(written.size(), shown.size());
        QCOMPARE(written, shown);

        // Emboss, the turn and the frame, one undo each; then all of them again.
        QCOMPARE(area->historyManager()->undoCount(), 3);
        for (int i = 0; i < 3; ++i) {
            area->undo();
            QVERIFY(again.settle());
        }
        QCOMPARE(area->historyManager()->undoCount(), 0);
        QCOMPARE(area->imageItem()->decorationMode(), 0);
        QCOMPARE(area->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), photo);
        QCOMPARE(shownPicture(area), photo);
        QCOMPARE(area->historyManager()->redoCount(), 3);
        for (int i = 0; i < 3; ++i) {
            area->redo();
            QVERIFY(again.settle());
            QVERIFY(LvTest::waitFor([&] { return !area->historyManager()->isReplaying(); }));
        }
        QCOMPARE(area->historyManager()->redoCount(), 0);
        QCOMPARE(shownPicture(area), shown);
    }

    // A framed or bordered project as the viewer and the thumbnails see it: the size,
    // the picture and the thumbnail are those of the composed picture, not of the
    // photo inside the decoration.
    void aDecoratedProjectStandsForItsComposedPicture_data()
    {
        QTest::addColumn<QString>("decoration");
        QTest::addColumn<QStringList>("objects");
        QTest::newRow("border") << "border" << QStringList{};
        QTest::newRow("frame") << "frame" << QStringList{};
        QTest::newRow("border, text") << "border" << QStringList{"text"};
    }
    void aDecoratedProjectStandsForItsComposedPicture()
    {
        QFETCH(QString, decoration);
        QFETCH(QStringList, objects);
        const QImage photo = rampPhoto(QSize(120, 160));
        const QString path = mDir + QStringLiteral("/composed-%1.lvqprj").arg(QTest::currentDataTag()).replace(' ', '-');
        BasicTest::Basic b;
        b.window->open(photo, "composed.png");
        QVERIFY(b.settle());
        EditorArea *area = b.area();
        for (const QString &kind : objects)
            QVERIFY(area->objectControlItem()->addItem(objectOf(kind, area->imageItem()->imageRect().size())));
        area->objectControlItem()->clearSelection();
        area->imageItem()->restoreDecoration(decorationOf(decoration), true);
        const QImage composed = area->flattenedImage(false).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY(composed.width() > photo.width() && composed.height() > photo.height());
        QVERIFY(saveFromDialog(area, path, true));

        QCOMPARE(IMG::LVQ::readSize(path), composed.size());
        const IMG::Image viewed(path);
        QCOMPARE(viewed.size(), composed.size());
        QCOMPARE(viewed.qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), composed);
        QSize thumbnailSize;
        QByteArray metadata;
        const QImage thumbnail = IMG::LVQ::readThumbnail(path, 0, &thumbnailSize, &metadata);
        QCOMPARE(thumbnailSize, composed.size());
        QVERIFY(!thumbnail.isNull());
        QVERIFY(qAbs(double(thumbnail.width()) / thumbnail.height() - double(composed.width()) / composed.height())
                < 0.02);
    }

    // Every kind of decoration with objects of every kind and four turns: the
    // reopened editor draws what was saved, and its three stored turns and the
    // decoration undo to the photo and redo to the saved picture.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("decoration");
        QTest::addColumn<QStringList>("objects");
        QTest::newRow("border, text") << "border" << QStringList{"text"};
        QTest::newRow("frame, shape") << "frame" << QStringList{"shape"};
        QTest::newRow("shape mask, image") << "shape" << QStringList{"image"};
        QTest::newRow("shape mask, all objects") << "shape" << QStringList{"text", "shape", "image"};
        QTest::newRow("steps only") << "" << QStringList{};
    }
    void roundTrip()
    {
        QFETCH(QString, decoration);
        QFETCH(QStringList, objects);
        const QImage photo = rampPhoto(QSize(160, 120));
        const QString path = mDir + QStringLiteral("/round-%1.lvqprj").arg(QTest::currentDataTag()).replace(' ', '-');
        QImage saved;
        QVariant savedState;
        {
            BasicTest::Basic b;
            b.window->open(photo, "round.png");
            QVERIFY(b.settle());
            for (int turn = 1; turn <= 4; ++turn) {
                b.select(QStringLiteral("RotateRight"), QStringLiteral("Right"));
                QVERIFY(LvTest::waitFor([&] { return b.history()->entryCount() == 1 + turn; }));
                QVERIFY(b.settle());
            }
            EditorArea *area = b.area();
            QVERIFY(area->objectControlItem());
            for (const QString &kind : objects)
                QVERIFY(area->objectControlItem()->addItem(objectOf(kind, area->imageItem()->imageRect().size())));
            area->objectControlItem()->clearSelection();
            area->imageItem()->restoreDecoration(decorationOf(decoration), true);
            if (decoration == QLatin1String("shape"))
                QVERIFY(area->imageItem()->isShapeValid());
            savedState = area->imageItem()->state(false);
            saved = area->flattenedImage(false).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QVERIFY(!saved.isNull());
            QVERIFY(saveFromDialog(area, path, true));
        }

        BasicTest::Basic again;
        again.window->tab->loadImage(path);
        QVERIFY(LvTest::waitFor([&] { return again.area()->imageName() == QFileInfo(path).fileName(); }));
        QVERIFY(again.settle());
        EditorArea *area = again.area();
        QCOMPARE(area->imageItem()->state(false), savedState);
        QCOMPARE(area->objectControlItem()->activeItemList(true).size(), objects.size());
        QCOMPARE(area->flattenedImage(false).convertToFormat(QImage::Format_ARGB32_Premultiplied), saved);

        HistoryManager *history = area->historyManager();
        const int steps = 3 + (decoration.isEmpty() ? 0 : 1);
        QCOMPARE(history->undoCount(), steps);
        for (int i = 0; i < steps; ++i) {
            area->undo();
            QVERIFY(again.settle());
            QVERIFY(LvTest::waitFor([&] { return !history->isReplaying(); }));
        }
        QCOMPARE(history->undoCount(), 0);
        QCOMPARE(area->imageItem()->decorationMode(), 0);
        QCOMPARE(area->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), photo);
        for (int i = 0; i < steps; ++i) {
            area->redo();
            QVERIFY(again.settle());
            QVERIFY(LvTest::waitFor([&] { return !history->isReplaying(); }));
        }
        QCOMPARE(history->redoCount(), 0);
        QCOMPARE(area->imageItem()->state(false), savedState);
        QCOMPARE(area->flattenedImage(false).convertToFormat(QImage::Format_ARGB32_Premultiplied), saved);
    }

    void failedReplayFailsTheProjectSave()
    {
        ModeSlots modes;
        Window w;
        w.area()->loadImage(mDir, "broken.png", IMG::Image(picture(1, QSize(64, 48))));
        for (int i = 0; i < 5; ++i)
            w.mode(0)->run(1, 0);
        w.mode(0)->failReplays = true;
        const QString path = mDir + "/broken.lvqprj";

        auto *dialog = new EditorSaveDialog(w.area());
        dialog->setImage(mDir, "broken.png", IMG::Image(w.area()->qImage()), false);
        SaveUtils::setSaveDialogForTesting([path](const SaveUtils::SaveDialogRequest &) { return path; });
        QString text;
        answerBox(QMessageBox::Ok, &text);
        dialog->saveProjectButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !text.isEmpty(); }));
        QCOMPARE(text, QObject::tr("msg/failedtosave"));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!w.area()->historyManager()->isSaved());
        delete dialog;
    }

    void theLoaderReadsAtMostFourPictures_data()
    {
        QTest::addColumn<QVariant>("project");
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<QList<int>>("reds");
        const QVariantMap v1{{"version", 1}};
        auto with = [](QVariantMap map, const QStringList &list) {
            map.insert("imageList", list);
            return QVariant(map);
        };
        QTest::newRow("no project map") << QVariant() << QStringList({"1.png"}) << QList<int>();
        QTest::newRow("version 2") << QVariant(QVariantMap{{"version", 2}, {"imageList", QStringList({"1.png"})}})
                                   << QStringList({"1.png"}) << QList<int>();
        QTest::newRow("version as text") << with(QVariantMap{{"version", "one"}}, {"1.png"})
                                         << QStringList({"1.png"}) << QList<int>();
        QTest::newRow("empty list") << with(v1, {}) << QStringList({"1.png"}) << QList<int>();
        QTest::newRow("one picture") << with(v1, {"1.png"}) << QStringList({"1.png"}) << QList<int>({1});
        // A name repeated right after itself is one state.
        QTest::newRow("repeated names") << with(v1, {"1.png", "2.png", "2.png", "3.png"})
                                        << QStringList({"1.png", "2.png", "3.png"}) << QList<int>({1, 2, 3});
        // A listed picture that is not there reads as a null picture.
        QTest::newRow("missing picture") << with(v1, {"1.png", "9.png"}) << QStringList({"1.png"})
                                         << QList<int>({1, -1});
        QStringList fifty{"1.png"};
        QStringList stored{"1.png"};
        for (int i = 2; i <= 50; ++i) {
            fifty << QString("%1.png").arg(i);
            if (i > 47)
                stored << QString("%1.png").arg(i);
        }
        // Only the first and the last three are read (the others are not even stored).
        QTest::newRow("fifty names") << with(v1, fifty) << stored << QList<int>({1, 48, 49, 50});
    }

    void theLoaderReadsAtMostFourPictures()
    {
        QFETCH(QVariant, project);
        QFETCH(QStringList, pictures);
        QFETCH(QList<int>, reds);
        const QString path = container(mDir + "/crafted.lvqprj", project, pictures);
        QVERIFY(!path.isEmpty());
        ProjectReader reader;
        QString error;
        QVERIFY(reader.loadSync(path, error));
        EditorProjectFile::Content content;
        QCOMPARE(EditorProjectFile::read(reader, content), !reds.isEmpty());
        QList<int> read;
        for (const QImage &image : content.images)
            read << red(image);
        QCOMPARE(read, reds);

        // The editor opens what the loader reads, and stays as it was otherwise.
        ModeSlots modes;
        Window w;
        w.open(picture(99, QSize(8, 8)), "before.png");
        w.tab->loadImage(path);
        if (reds.isEmpty()) {
            QTest::qWait(200);
            QCOMPARE(w.area()->imageName(), QStringLiteral("before.png"));
        } else {
            QVERIFY(LvTest::waitFor([&] { return w.area()->imageName() == "crafted.lvqprj"; }));
            QCOMPARE(w.area()->historyManager()->undoCount(), reds.size() - 1);
        }
    }

    // Four pictures of 12000 x 12000 pixels in a file of a few kilobytes would take
    // gigabytes decoded side by side: the loader counts them from their headers and
    // refuses the project, and the editor says why and keeps what it showed.
    void aProjectOfTooManyPixelsIsRefusedSayingWhy()
    {
        const QStringList names{"1.png", "2.png", "3.png", "4.png"};
        const QString path = mDir + "/giant.lvqprj";
        {
            ProjectWriter writer;
            writer.add("lvqproject.json", QVariantMap{{"version", 1}, {"imageList", names}});
            for (const QString &name : names)
                writer.add(name, LvTest::pngClaiming(12000, 12000));
            QString error;
            QVERIFY2(writer.saveSync(path, error), qPrintable(error));
        }
        QVERIFY(QFileInfo(path).size() < 100000);
        const QString reason = ProjectReader::tr("error/projectpixels").arg(134);
        ProjectReader reader;
        QString error;
        QVERIFY(reader.loadSync(path, error));
        EditorProjectFile::Content content;
        QVERIFY(!EditorProjectFile::read(reader, content));
        QCOMPARE(reader.lastError(), reason);
        QVERIFY(content.images.isEmpty());

        ModeSlots modes;
        Window w;
        w.open(picture(99, QSize(8, 8)), "before.png");
        QString text;
        answerBox(QMessageBox::Ok, &text);
        w.tab->loadImage(path);
        QVERIFY(LvTest::waitFor([&] { return !text.isEmpty(); }));
        QCOMPARE(text, QObject::tr("msg/failedtoload") + QLatin1Char(' ') + reason);
        QCOMPARE(w.area()->imageName(), QStringLiteral("before.png"));
    }

    // The review's project of kilobytes whose original and three states are icons
    // whose directories say 16 x 16 holding PNGs of 14000 x 14000 pixels, and one whose
    // "meta.jpg" is such an icon: the editor decodes no such picture (the metadata
    // entry gives only its metadata) and stays within a small file's budget (134
    // megapixels, 512 MiB in ARGB).
    void aProjectOfIconsDecodesNoGiantPicture_data()
    {
        QTest::addColumn<bool>("iconPictures");
        QTest::newRow("icons as the pictures") << true;
        QTest::newRow("an icon as the metadata") << false;
    }
    void aProjectOfIconsDecodesNoGiantPicture()
    {
        QFETCH(bool, iconPictures);
        const QByteArray icon = LvTest::iconHolding(LvTest::flatPng(14000, 14000));
        const QStringList names{"0.png", "1.png", "2.png", "3.png"};
        const QString path = mDir + "/icons.lvqprj";
        {
            ProjectWriter writer;
            writer.add("lvqproject.json", QVariantMap{{"version", 1}, {"imageList", names}});
            for (const QString &name : names) {
                if (iconPictures)
                    writer.add(name, icon);
                else
                    writer.add(name, picture(QFileInfo(name).baseName().toInt() + 1, QSize(8, 8)));
            }
            writer.add("meta.jpg", iconPictures ? EditorProjectFile::metaJpeg(photoMetadata()) : icon);
            QString error;
            QVERIFY2(writer.saveSync(path, error), qPrintable(error));
        }
        QVERIFY(QFileInfo(path).size() < 20000);

        ModeSlots modes;
        Window w;
        w.open(picture(99, QSize(8, 8)), "before.png");
        const LvTest::PeakMemory peak;
        if (!peak.ok())
            QSKIP("the peak resident size cannot be reset here");
        w.tab->loadImage(path);
        QVERIFY(LvTest::waitFor([&] { return w.area()->imageName() == "icons.lvqprj"; }));
        QVERIFY(LvTest::waitFor([&] { return !w.tab->isWaiting(); }));
        QVERIFY2(peak.aboveMb() < 512, qPrintable(QStringLiteral("%1 MiB").arg(peak.aboveMb())));
        if (iconPictures)
            QVERIFY(w.area()->qImage().isNull());
        else
            QCOMPARE(red(w.area()->qImage()), 4); // the latest state
    }

    // Twenty times the program is killed while it saves a project over the one saved
    // before, with the new content complete beside it but not yet on the disk nor
    // renamed: every time the old project opens whole, and what the kills left
    // beside it are temporaries that the next run's save sweeps once they are old.
    void projectSavesSurviveTwentyKills()
    {
        const QString folder = mDir + "/killed";
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/kept.lvqprj";
        const auto savedRed = [&] {
            ProjectReader reader;
            QString error;
            EditorProjectFile::Content content;
            return reader.loadSync(path, error) && EditorProjectFile::read(reader, content)
                       ? red(content.images.first())
                       : -1;
        };
        ModeSlots modes;
        {
            Window w;
            w.open(picture(10, QSize(64, 48)), "kept.png");
            QVERIFY(saveProject(w.area(), path));
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LV_KILLED_PROJECT", path);
        for (int i = 0; i < 20; ++i) {
            env.insert("LV_KILLED_RED", QString::number(20 + i));
            QByteArray output;
            QVERIFY2(LvTest::killChildAt("project", "projectSaveChild", env, "syncing", &output), output.constData());
            QCOMPARE(savedRed(), 10);
        }
        const QStringList left = LvTest::filesBeside(path, 120);
        QCOMPARE(left.size(), 20);
        for (const QString &name : left)
            QVERIFY2(LvTest::isSweptTemporary("kept.lvqprj", name), qPrintable(name));
        {
            Window w;
            w.open(picture(50, QSize(64, 48)), "next.png");
            QVERIFY(saveProject(w.area(), path));
        }
        QCOMPARE(LvTest::filesBeside(path), QStringList());
        QCOMPARE(savedRed(), 50);
    }
    // Runs only in the child processes of projectSavesSurviveTwentyKills: saves a new
    // picture over the project and is killed on the way.
    void projectSaveChild()
    {
        const QString path = qEnvironmentVariable("LV_KILLED_PROJECT");
        if (path.isEmpty())
            return;
        LvTest::stopBeforeSyncOf(path);
        ModeSlots modes;
        Window w;
        w.open(picture(qEnvironmentVariableIntValue("LV_KILLED_RED"), QSize(64, 48)), "new.png");
        saveProject(w.area(), path);
        std::printf("saved without a stop\n");
    }

    void setDotsPerMetreWithoutCopyingPixels()
    {
        const QImage image = picture(5, QSize(300, 200));
        const int x = image.dotsPerMeterX();
        const QImage marked = EditorProjectFile::withDotsPerMeter(image, x + 1000, x + 2000);
        QCOMPARE(marked.constBits(), image.constBits());
        QCOMPARE(marked.dotsPerMeterX(), x + 1000);
        QCOMPARE(marked.dotsPerMeterY(), x + 2000);
        QCOMPARE(marked, image);
        // The original keeps its own values.
        QCOMPARE(image.dotsPerMeterX(), x);
    }
};

LV_TEST_CLASS(TstProject)
#include "tst_project.moc"
