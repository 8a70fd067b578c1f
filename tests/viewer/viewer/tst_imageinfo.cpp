#include "LvTest.h"

#include "CoElidedLabel.h"
#include "CoIconButton.h"
#include "CoLanguage.h"
#include "CoResource.h"
#include "CoStringUtil.h"
#include "DateTimeUtil.h"
#include "ExifFixture.h"
#include "IMGInfoHolder.h"
#include "ImageFixture.h"
#include "ImageInfoDialog.h"
#include "ImageInfoFrame.h"
#include "ImageInfoView.h"
#include "InfoFixture.h"
#include "ListRatingFrame.h"
#include "MimeUtils.h"
#include "ViewerActionsDoubles.h"
#include "ViewerModule.h"
#include "ViewerWidgetRegistry.h"

#include <QClipboard>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeView>

#include <lcms2.h>

namespace F = ExifFixture;

namespace {

const QString kComment = QStringLiteral(
    "A long comment written over several lines by the photographer.\nSecond line: the light came from the left "
    "and the wind from the sea, so the waves ran high all afternoon.\n\nAfter an empty line, the end.");

// A JPEG with camera fields, a rating, a long comment, an embedded 160 x 120
// thumbnail and an sRGB profile, written with the metadata library.
QByteArray richJpeg(const char *rating = "3")
{
    QImage pixels(64, 48, QImage::Format_RGB32);
    pixels.fill(QColor(40, 120, 200));
    ImageFixture::Options options;
    options.icc = ImageFixture::profileBytes(cmsCreate_sRGBProfile());
    return F::withMetadata(ImageFixture::encode(pixels, options), [rating](Exiv2::Image &image) {
        auto &data = image.exifData();
        InfoFixture::addCameraFields(data);
        image.xmpData()["Xmp.xmp.Rating"] = rating;
        image.setComment(kComment.toStdString());
        const QByteArray thumb = F::encoded("JPEG", 160, 120);
        Exiv2::ExifThumb(data).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(thumb.constData()),
                                                long(thumb.size()));
    });
}

QStandardItem *section(const ImageInfoFrame &frame, int row)
{
    return frame.model()->item(row);
}

// The (label, value) rows of a section.
QList<QPair<QString, QString>> rowsOf(const ImageInfoFrame &frame, int row)
{
    QList<QPair<QString, QString>> rows;
    QStandardItem *s = section(frame, row);
    for (int i = 0; i < s->rowCount(); ++i)
        rows << qMakePair(s->child(i, 0)->text(), s->child(i, 1)->text());
    return rows;
}

QString valueOf(const ImageInfoFrame &frame, int row, const QString &label)
{
    for (const auto &pair : rowsOf(frame, row)) {
        if (pair.first == label)
            return pair.second;
    }
    return QStringLiteral("<none>");
}

QModelIndex valueIndex(const ImageInfoFrame &frame, int row, const QString &label)
{
    QStandardItem *s = section(frame, row);
    for (int i = 0; i < s->rowCount(); ++i) {
        if (s->child(i, 0)->text() == label)
            return s->child(i, 1)->index();
    }
    return QModelIndex();
}

CoIconButton *button(const QWidget *parent, const char *name)
{
    return LvTest::child<CoIconButton>(parent, name);
}

int litStars(const QPixmap &pixmap)
{
    return InfoFixture::litStars(pixmap, "viewer_metadata_rating_nor.png", "viewer_metadata_rating_sel.png");
}

void press(QWidget *widget, QPoint local)
{
    QMouseEvent event(QEvent::MouseButtonPress, local, widget->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TstImageInfo : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mRich;
    QString mPlain;

    IMG::InfoHolder holder(const QString &path)
    {
        return IMG::InfoHolder(path, QSize(64, 48), QPoint(72, 72), 0, IMG::Exif(path));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        CoLanguage::setResourcePath(LvTest::sourceDir() + "/resources/res");
        CoLanguage::load("en");
        QVERIFY(DateTimeUtil::setConfigFormatIndex(0));
        DateTimeUtil::resetCache();
        LvTest::newTempDir(mDir);
        mRich = ImageFixture::writeFile(mDir.path(), "rich.jpg", richJpeg());
        mPlain = ImageFixture::writeFile(mDir.path(), "plain.jpg", F::encoded("JPEG", 30, 20));
        QVERIFY(!mRich.isEmpty() && !mPlain.isEmpty());
    }

    // A file with metadata: the three sections, the file rows, the metadata rows
    // with the thumbnail row (its size as stored, its picture at most 100 x 100) and
    // the colour profile rows.
    void listOfFileWithMetadata()
    {
        ServiceDoubles services;
        ImageInfoFrame frame;
        const IMG::InfoHolder info = holder(mRich);
        frame.setFile(info);
        QCOMPARE(section(frame, 0)->text(), tr("file/title"));
        QCOMPARE(section(frame, 1)->text(), tr("metadata/title"));
        QCOMPARE(section(frame, 2)->text(), tr("iccprofile/title"));
        QCOMPARE(valueOf(frame, 0, tr("file/name")), QString("rich.jpg"));
        QCOMPARE(valueOf(frame, 0, tr("file/dimensions")), QString("64 x 48"));
        QCOMPARE(valueOf(frame, 1, tr("metadata/make")), QString("Canon"));
        QCOMPARE(valueOf(frame, 1, tr("metadata/comment")), kComment);
        QCOMPARE(frame.shownPath(), mRich);

        QStandardItem *metadata = section(frame, 1);
        const int last = metadata->rowCount() - 1;
        QCOMPARE(metadata->child(last, 0)->text(), tr("viewer/thumbnail"));
        QCOMPARE(metadata->child(last, 1)->text(), QString("160 x 120"));
        const QImage thumb = metadata->child(last, 1)->data(Qt::UserRole).value<QImage>();
        QCOMPARE(thumb.size(), QSize(100, 75));

        const auto icc = rowsOf(frame, 2);
        QVERIFY(icc.size() >= 2);
        QCOMPARE(icc.first().first, tr("metadata/colorspace"));
        QCOMPARE(icc.first().second.trimmed(), QString("RGB"));
        QVERIFY(button(&frame, "copyButton")->isEnabled());
        QVERIFY(button(&frame, "editButton")->isEnabled());
    }

    // Without metadata both sections hold one "(Empty)" row and no thumbnail row.
    void listOfFileWithoutMetadata()
    {
        ImageInfoFrame frame;
        frame.setFile(holder(mPlain));
        const QPair<QString, QString> empty("(" + tr("status/empty") + ")", QString());
        QCOMPARE(rowsOf(frame, 1), (QList<QPair<QString, QString>>{empty}));
        QCOMPARE(rowsOf(frame, 2), (QList<QPair<QString, QString>>{empty}));
        QCOMPARE(valueOf(frame, 0, tr("file/name")), QString("plain.jpg"));
        QVERIFY(button(&frame, "copyButton")->isEnabled());
    }

    // Edit is offered for extensions whose metadata the batch service writes, never
    // without an extension or a whole path, and not without the services.
    void editRule_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("services");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("jpg") << "/photos" << "a.jpg" << true << true;
        QTest::newRow("upper-case TIFF") << "/photos" << "b.TIFF" << true << true;
        QTest::newRow("gif") << "/photos" << "c.gif" << true << false;
        QTest::newRow("no extension") << "/photos" << "jpg" << true << false;
        QTest::newRow("dot at the end") << "/photos" << "d." << true << false;
        QTest::newRow("dotted folder, no extension") << "/photos.jpg" << "e" << true << false;
        QTest::newRow("no folder") << "" << "f.jpg" << true << false;
        QTest::newRow("without services") << "/photos" << "g.jpg" << false << false;
    }
    void editRule()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(bool, services);
        QFETCH(bool, enabled);
        std::unique_ptr<ServiceDoubles> doubles(services ? new ServiceDoubles : nullptr);
        ImageInfoFrame frame;
        frame.setFile(IMG::InfoHolder(folder, name, 100, 1, 1, QSize(10, 10), 0, IMG::Exif()));
        QCOMPARE(button(&frame, "editButton")->isEnabled(), enabled);
        QVERIFY(button(&frame, "copyButton")->isEnabled());
    }

    // A selection: the count and the size text, edit and copy off, the other
    // sections without titles.
    void listOfSelection_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("sizeText");
        QTest::newRow("none") << 0 << qint64(0) << "0";
        QTest::newRow("three") << 3 << qint64(1536) << "1KB (1,536)";
    }
    void listOfSelection()
    {
        QFETCH(int, count);
        QFETCH(qint64, size);
        QFETCH(QString, sizeText);
        ServiceDoubles services;
        ImageInfoFrame frame;
        frame.setFile(holder(mRich));
        frame.setFiles(count, size);
        QCOMPARE(rowsOf(frame, 0), (QList<QPair<QString, QString>>{{tr("file/numberoffiles"), QString::number(count)},
                                                                   {tr("file/totalsize"), sizeText}}));
        QCOMPARE(section(frame, 1)->text(), QString());
        QCOMPARE(section(frame, 1)->rowCount(), 0);
        QCOMPARE(section(frame, 2)->rowCount(), 0);
        QVERIFY(!button(&frame, "editButton")->isEnabled());
        QVERIFY(!button(&frame, "copyButton")->isEnabled());
        QCOMPARE(frame.shownPath(), QString());
    }

    // Copy puts the metadata under our type and the lines as text on the clipboard.
    void copyToClipboard()
    {
        QApplication::clipboard()->clear();
        ImageInfoFrame frame;
        frame.setFile(holder(mRich));
        button(&frame, "copyButton")->click();
        const QMimeData *data = QApplication::clipboard()->mimeData();
        QVERIFY(data);
        QVERIFY(data->hasFormat("application/x-lumivandra-exif"));
        QVERIFY(!data->data("application/x-lumivandra-exif").isEmpty());
        const QString text = data->text();
        QVERIFY2(text.contains(tr("file/name") + ": rich.jpg\n"), qPrintable(text));
        QVERIFY2(text.contains(tr("metadata/make") + ": Canon\n"), qPrintable(text));
    }

    // The navigation and edit buttons report through the dialog and the pane.
    void buttonsTravelToThePane()
    {
        ServiceDoubles services;
        ImageInfoView pane;
        ImageInfoDialog *dialog = pane.dialog();
        QSignalSpy navigate(&pane, &ImageInfoView::navigate);
        QSignalSpy edit(&pane, &ImageInfoView::editMetaRequested);
        pane.setFile(holder(mRich));
        auto *back = button(dialog, "backButton");
        QVERIFY(back->isHidden());
        pane.setDialogNavigationEnabled(true);
        QVERIFY(!back->isHidden());
        back->click();
        button(dialog, "forwardButton")->click();
        QVERIFY(!button(dialog, "editButton")->isHidden());
        button(dialog, "editButton")->click();
        QCOMPARE(navigate.count(), 2);
        QCOMPARE(navigate.at(0).at(0).toInt(), -1);
        QCOMPARE(navigate.at(1).at(0).toInt(), 1);
        QCOMPARE(edit.count(), 1);
        QCOMPARE(edit.at(0).at(0).toString(), mRich);
    }

    // A long multi-line value wraps in the value column and its row grows, more in
    // a narrower list; the wrap width leaves room for the scroll bar while it may
    // appear.
    void wrappingRows()
    {
        ImageInfoFrame frame;
        frame.setFile(holder(mRich));
        QTreeView *view = frame.listView();
        ImageInfoFrame_Delegate *delegate = frame.delegate();
        const int extent = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view->verticalScrollBar());
        QVERIFY(extent > 0);

        frame.updateColumnSize(500);
        QCOMPARE(delegate->wrapColumn(), 1);
        QCOMPARE(delegate->wrapWidth(), 500 - extent - view->columnWidth(0));
        const QStyleOptionViewItem option;
        const QModelIndex comment = valueIndex(frame, 1, tr("metadata/comment"));
        const QModelIndex make = valueIndex(frame, 1, tr("metadata/make"));
        const int oneLine = delegate->sizeHint(option, make).height();
        const int wide = delegate->sizeHint(option, comment).height();
        // Four parts (one empty), the second wrapping at least once.
        QVERIFY2(wide >= 5 * (oneLine - 6) + 6, qPrintable(QString("%1 vs %2").arg(wide).arg(oneLine)));
        frame.updateColumnSize(300);
        QVERIFY(delegate->sizeHint(option, comment).height() > wide);
        QCOMPARE(delegate->sizeHint(option, comment).width(), delegate->wrapWidth());

        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frame.updateColumnSize(500);
        QCOMPARE(delegate->wrapWidth(), 500 - view->columnWidth(0));

        // The thumbnail row is as high as a line and the picture.
        QStandardItem *metadata = section(frame, 1);
        const QModelIndex thumb = metadata->child(metadata->rowCount() - 1, 1)->index();
        QCOMPARE(delegate->sizeHint(option, thumb).height(), oneLine + 75 + 3);
    }

    // Escape hides the dialog, also when the list has the focus.
    void escapeHides()
    {
        ImageInfoDialog dialog;
        const QList<QWidget *> targets{&dialog, dialog.infoFrame()->listView()};
        for (QWidget *target : targets) {
            dialog.setDialogVisible(true);
            QVERIFY(dialog.isVisible());
            QTest::keyClick(target, Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
        }
        QVERIFY(dialog.windowFlags() & Qt::Tool);
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(dialog.testAttribute(Qt::WA_ShowWithoutActivating));
        dialog.setTitleSuffix(" *");
        QCOMPARE(dialog.titleButton()->text(), tr("label/information") + " *");
    }

    // The first anchored show places the dialog 30 % of its width left of the
    // anchor point and 8 pixels below it, kept over the anchor's window in each
    // direction in which the window has room for it and inside the available area.
    void firstPlacement_data()
    {
        QTest::addColumn<QPoint>("anchorPoint"); // (-1, -1): the window's bottom-right pixel
        QTest::addColumn<QSize>("windowSize"); // empty: the available area less 10 pixels at each side
        QTest::addColumn<bool>("moved");
        QTest::newRow("inside") << QPoint(200, 10) << QSize() << false;
        QTest::newRow("bottom right corner") << QPoint(-1, -1) << QSize() << true;
        // A window narrower than the dialog, in the bottom right corner of the area.
        QTest::newRow("small window") << QPoint(-1, -1) << QSize(300, 200) << true;
    }
    void firstPlacement()
    {
        QFETCH(QPoint, anchorPoint);
        QFETCH(QSize, windowSize);
        QFETCH(bool, moved);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window;
        QRect placed = area.adjusted(10, 10, -10, -10);
        if (windowSize.isValid())
            placed = QRect(
                placed.bottomRight() - QPoint(windowSize.width() - 1, windowSize.height() - 1), windowSize);
        window.setGeometry(placed);
        // The anchor is a widget inside the window, as the viewer's list is.
        auto *anchor = new QWidget(&window);
        anchor->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (anchorPoint == QPoint(-1, -1))
            anchorPoint = QPoint(anchor->width() - 1, anchor->height() - 1);
        ImageInfoDialog dialog(&window);
        dialog.setAnchorWidget(anchor, anchorPoint);
        const QSize hint = dialog.sizeHint();
        const QPoint wanted = anchor->mapToGlobal(anchorPoint + QPoint(int(-0.3 * hint.width()), 8));
        dialog.setDialogVisible(true);
        const QRect shown(dialog.pos(), hint);
        if (!moved)
            QCOMPARE(shown.topLeft(), wanted);
        const QRect frame = window.frameGeometry();
        // Across, a window with room holds the dialog; one without leaves it to the area.
        const QRect across = frame.width() >= hint.width() ? frame : area;
        QVERIFY2(shown.left() >= across.left() && shown.right() <= across.right(),
            qPrintable(QStringLiteral("%1 .. %2 outside %3 .. %4")
                           .arg(shown.left())
                           .arg(shown.right())
                           .arg(across.left())
                           .arg(across.right())));
        if (moved)
            QCOMPARE(shown.right(), across.right());
        const QRect down = frame.height() >= hint.height() ? frame : area;
        if (down.height() >= hint.height())
            QVERIFY(shown.top() >= down.top() && shown.bottom() <= down.bottom());
        else
            QCOMPARE(shown.top(), down.top());
    }

    // A drag on the title moves the dialog; hiding and showing keeps it there.
    void dragKeepsPlace()
    {
        QWidget anchor;
        anchor.setGeometry(20, 20, 400, 300);
        anchor.show();
        ImageInfoDialog dialog(&anchor);
        dialog.setAnchorWidget(&anchor, QPoint(100, 10));
        dialog.setDialogVisible(true);
        const QPoint placed = dialog.pos();
        CoIconButton *title = dialog.titleButton();
        auto send = [title](QEvent::Type type, QPoint global) {
            QMouseEvent event(type, title->mapFromGlobal(global), global, Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(title, &event);
        };
        const QPoint start = title->mapToGlobal(QPoint(5, 5));
        send(QEvent::MouseButtonPress, start);
        send(QEvent::MouseMove, start + QPoint(10, 4));
        send(QEvent::MouseMove, start + QPoint(-30, 25));
        send(QEvent::MouseButtonRelease, start + QPoint(-30, 25));
        QCOMPARE(dialog.pos(), placed + QPoint(-30, 25));
        send(QEvent::MouseMove, start + QPoint(100, 100));
        QCOMPARE(dialog.pos(), placed + QPoint(-30, 25));
        dialog.setDialogVisible(false);
        dialog.toggleDialog();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.pos(), placed + QPoint(-30, 25));
    }

    // Disabled while visible comes back when enabled; disabled while hidden stays
    // hidden; while disabled nothing shows it.
    void enableRules()
    {
        ImageInfoDialog dialog;
        dialog.setDialogVisible(true);
        dialog.setDialogEnabled(false);
        QVERIFY(!dialog.isVisible());
        dialog.setDialogVisible(true);
        dialog.toggleDialog();
        QVERIFY(!dialog.isVisible());
        dialog.setDialogEnabled(true);
        QVERIFY(dialog.isVisible());

        dialog.toggleDialog();
        QVERIFY(!dialog.isVisible());
        dialog.setDialogEnabled(false);
        dialog.setDialogEnabled(true);
        QVERIFY(!dialog.isVisible());
        dialog.toggleDialog();
        QVERIFY(dialog.isVisible());
        // The close button hides it like the owner would.
        button(&dialog, "closeButton")->click();
        QVERIFY(!dialog.isVisible());
    }

    // Other screens get the dialog through the viewer's widget registry, filled
    // when the viewer module starts.
    void registeredForOtherScreens()
    {
        QVERIFY(!ViewerWidgetRegistry::hasFactory(ViewerWidgetRegistry::ImageInfoDialog));
        ViewerModule::registerModule();
        QWidget parent;
        ImageInfoWidget *widget = ViewerWidgetRegistry::createImageInfoDialog(&parent);
        ViewerWidgetRegistry::registerFactory(ViewerWidgetRegistry::ImageInfoDialog, nullptr);
        ViewerServices::setMetadataService(nullptr);
        QVERIFY(qobject_cast<ImageInfoDialog *>(widget));
        QCOMPARE(widget->parentWidget(), &parent);
    }

    // The pane of a file without pixel size, duration or file size: the two leading
    // separators, the stars and the time; with all three, every field with its
    // separator.
    void paneDetails_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("nothing known") << QSize() << qint64(0) << qint64(0) << QStringList{"", "", ""};
        QTest::newRow("a clip") << QSize(1920, 1080) << qint64(65000) << qint64(2048)
                                << QStringList{"1920 x 1080", "01:05", "2KB"};
        QTest::newRow("width only") << QSize(1920, 0) << qint64(0) << qint64(1) << QStringList{"", "", "1B"};
    }
    void paneDetails()
    {
        QFETCH(QSize, size);
        QFETCH(qint64, duration);
        QFETCH(qint64, bytes);
        QFETCH(QStringList, texts);
        ImageInfoView pane;
        pane.setFile(IMG::InfoHolder("/photos", "x.mov", bytes, 0, 0, size, duration, IMG::Exif()));
        QCOMPARE(pane.nameLabel()->text(), QString("x.mov"));
        QVERIFY(!pane.detailsFrame()->isHidden());
        const QList<QLabel *> fields{pane.pixelSizeLabel(), pane.durationLabel(), pane.fileSizeLabel()};
        const QList<QFrame *> lines = pane.separators();
        QCOMPARE(lines.size(), 5);
        QVERIFY(!lines.at(0)->isHidden() && !lines.at(1)->isHidden());
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(fields.at(i)->text(), texts.at(i));
            QCOMPARE(fields.at(i)->isHidden(), texts.at(i).isEmpty());
            QCOMPARE(lines.at(2 + i)->isHidden(), texts.at(i).isEmpty());
        }
        QVERIFY(!pane.ratingLabel()->isHidden());
        QVERIFY(!pane.timeLabel()->isHidden());
        QCOMPARE(pane.timeLabel()->text(), QString());
    }

    // The camera fields show the metadata's display texts, or "-" and disabled
    // without metadata while the camera line stays enabled.
    void paneCameraFields()
    {
        ImageInfoView pane;
        const IMG::InfoHolder info = holder(mRich);
        pane.setFile(info);
        const IMG::Exif &exif = info.exif();
        const QStringList expected{exif.model(), exif.displayValue(19), exif.displayValue(12), exif.displayValue(32),
                                   exif.displayValue(15), exif.displayValue(25)};
        QCOMPARE(expected.first(), QString("Canon EOS R5"));
        for (int i = 0; i < ImageInfoView::CameraFieldCount; ++i) {
            QVERIFY(!expected.at(i).isEmpty());
            QCOMPARE(pane.cameraField(i)->text(), expected.at(i));
            QVERIFY(pane.cameraField(i)->isEnabled());
        }
        QCOMPARE(litStars(pane.ratingLabel()->pixmap(Qt::ReturnByValue)), 3);

        pane.setFile(holder(mPlain));
        for (int i = 0; i < ImageInfoView::CameraFieldCount; ++i) {
            QCOMPARE(pane.cameraField(i)->text(), QString("-"));
            QVERIFY(!pane.cameraField(i)->isEnabled());
        }
        QVERIFY(pane.cameraFrame()->isEnabled());
        QCOMPARE(litStars(pane.ratingLabel()->pixmap(Qt::ReturnByValue)), 0);
        // The dialog shows the same file.
        QCOMPARE(pane.dialog()->infoFrame()->shownPath(), mPlain);
    }

    // Ratings above five light all stars, below one none. The image layer reads
    // ratings from -1 to 5, so 7 is drawn directly.
    void paneStars()
    {
        const QString path = ImageFixture::writeFile(mDir.path(), "rejected.jpg", richJpeg("-1"));
        const IMG::InfoHolder info = holder(path);
        QCOMPARE(info.exif().tag(10).value.toInt(), -1);
        ImageInfoView pane;
        pane.setFile(info);
        QCOMPARE(litStars(pane.ratingLabel()->pixmap(Qt::ReturnByValue)), 0);
        QCOMPARE(litStars(ListRatingFrame::starsPixmap("viewer_metadata_rating_nor.png",
                                                       "viewer_metadata_rating_sel.png", 7)),
                 5);
    }

    // A press on a camera field or on the stars asks for the metadata menu at the
    // global position; the field itself is not pressed; a press on the name asks
    // nothing.
    void paneMetaMenu()
    {
        ImageInfoView pane;
        pane.resize(700, 60);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QSignalSpy menu(&pane, &ImageInfoView::metaMenuRequested);

        pane.setFile(holder(mPlain)); // fields disabled, line enabled
        CoIconButton *field = pane.cameraField(2);
        QSignalSpy pressed(field, &CoIconButton::pressed);
        press(field, QPoint(3, 3));
        QCOMPARE(menu.count(), 1);
        QCOMPARE(menu.at(0).at(0).toPoint(), field->mapToGlobal(QPoint(3, 3)));

        pane.setFile(holder(mRich)); // fields enabled
        QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QCOMPARE(menu.count(), 2);
        QCOMPARE(menu.at(1).at(0).toPoint(), field->mapToGlobal(QPoint(4, 4)));
        QVERIFY(!field->isDown());
        QCOMPARE(pressed.count(), 0);
        QTest::mouseRelease(field, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));

        press(pane.ratingLabel(), QPoint(2, 2));
        QCOMPARE(menu.count(), 3);
        press(pane.nameLabel(), QPoint(2, 2));
        QCOMPARE(menu.count(), 3);
    }

    // A selection shows its count and size; an empty one nothing, and a new default
    // text waits for clear().
    void paneSelection()
    {
        ImageInfoView pane;
        pane.setDefaultString("No file");
        QCOMPARE(pane.nameLabel()->text(), QString("No file"));
        QVERIFY(pane.detailsFrame()->isHidden());
        QVERIFY(!pane.cameraFrame()->isEnabled());

        pane.setFiles(3, 0);
        QCOMPARE(pane.nameLabel()->text(), tr("file/numberoffiles") + ": 3   " + tr("file/totalsize") + ": 0");
        QCOMPARE(valueOf(*pane.dialog()->infoFrame(), 0, tr("file/numberoffiles")), QString("3"));
        pane.setFiles(2, 3 * 1024 * 1024);
        QCOMPARE(pane.nameLabel()->text(),
                 tr("file/numberoffiles") + ": 2   " + tr("file/totalsize") + ": 3.0MB (3,145,728)");
        QVERIFY(!pane.cameraFrame()->isEnabled());
        QCOMPARE(pane.cameraField(0)->text(), QString("-"));

        pane.setFiles(0, 0);
        QCOMPARE(pane.nameLabel()->text(), QString());
        QCOMPARE(valueOf(*pane.dialog()->infoFrame(), 0, tr("file/numberoffiles")), QString("0"));
        pane.setDefaultString("Empty folder");
        QCOMPARE(pane.nameLabel()->text(), QString());
        pane.clear();
        QCOMPARE(pane.nameLabel()->text(), QString("Empty folder"));
        QCOMPARE(pane.dialog()->infoFrame()->model()->item(0)->rowCount(), 0);
    }

    // The pane drives the dialog it owns: hidden and disabled at first.
    void paneOwnsDialog()
    {
        QWidget window;
        auto *pane = new ImageInfoView(&window);
        ImageInfoDialog *dialog = pane->dialog();
        QCOMPARE(dialog->parentWidget(), &window);
        QVERIFY(!dialog->isDialogEnabled());
        pane->setDialogVisible(true);
        QVERIFY(!dialog->isVisible());
        pane->setDialogEnabled(true);
        pane->toggleDialog();
        QVERIFY(dialog->isVisible());
        pane->toggleDialog();
        QVERIFY(!dialog->isVisible());
        delete pane;
        QVERIFY(window.findChild<ImageInfoDialog *>());
    }
};

LV_TEST_CLASS(TstImageInfo)
#include "tst_imageinfo.moc"
