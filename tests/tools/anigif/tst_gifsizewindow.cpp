// The Animated GIF tab in the program's main window over a camera-sized photo: the
// size typed into a size box is the size of the preview and of the saved GIF. A
// size above the range, typed or left in the box, is the largest size, one left
// below it the smallest; the box shows what the GIF is.
#include "../tooltab/ToolTabProgram.h"

#include "AniGifControlFrame.h"
#include "AniGifFrame.h"
#include "CoLanguage.h"
#include "CoResource.h"
#include "ToolsModule.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QImageReader>
#include <QLineEdit>
#include <QTemporaryDir>

namespace gifsizewindow {

// The frames are a reduced copy of the photo: a derived side may round a pixel
// away from the photo's own proportion.
bool sameSize(const QSize &actual, const QSize &expected)
{
    return qAbs(actual.width() - expected.width()) <= 1 && qAbs(actual.height() - expected.height()) <= 1;
}

} // namespace gifsizewindow

class TstGifSizeWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mDir;
    QString mPhoto;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tooltab::loadProgram());
        mDir = LvTest::newTempDir(mHolder);
        // 24 megapixels, 3:2 as a camera takes them.
        mPhoto = mDir + QStringLiteral("/harbour.jpg");
        QImage photo(6000, 4000, QImage::Format_RGB32);
        QPainter painter(&photo);
        for (int band = 0; band < 8; ++band)
            painter.fillRect(band * 750, 0, 750, 4000, QColor::fromHsv(band * 40, 180, 200));
        painter.end();
        QVERIFY(photo.save(mPhoto, "JPEG", 90));
    }

    void init()
    {
        CoConfig::deleteCategory(QStringLiteral("AniGif"));
        CoConfig::setValue(QStringLiteral("Common/OpenPath"), QString());
    }

    // The digits typed one by one into the emptied box of a size choice, then
    // Return or a click on the tab's save button; the GIF written is as wide and
    // high as the preview said.
    void typedSizeIsTheSavedSize_data()
    {
        QTest::addColumn<int>("choice"); // 0: width, 1: height
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("finish"); // Return pressed in the box before the save
        QTest::addColumn<QSize>("gif");
        QTest::newRow("width 2000") << 0 << "2000" << false << QSize(1280, 853);
        QTest::newRow("width 2000, Return") << 0 << "2000" << true << QSize(1280, 853);
        QTest::newRow("width 640") << 0 << "640" << false << QSize(640, 427);
        QTest::newRow("width 9, Return") << 0 << "9" << true << QSize(24, 16);
        QTest::newRow("height 3000") << 1 << "3000" << false << QSize(1920, 1280);
    }
    void typedSizeIsTheSavedSize()
    {
        QFETCH(int, choice);
        QFETCH(QString, typed);
        QFETCH(bool, finish);
        QFETCH(QSize, gif);
        tooltab::Program p(QStringLiteral("anigif"));
        QVERIFY(p.exposed && p.widget);
        QVERIFY(p.drop({mPhoto}));
        auto *tab = p.as<AniGifWidget>();
        AniGifControlFrame *frame = tab->controlFrame();
        p.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.window.get()));

        QTest::mouseClick(frame->sizeGroup()->button(choice), Qt::LeftButton);
        QComboBox *box = choice == 0 ? frame->widthBox() : frame->heightBox();
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(box->lineEdit(), typed);
        if (finish)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const QSize shown = tab->preview()->gifSize();
        QVERIFY2(gifsizewindow::sameSize(shown, gif), qPrintable(QStringLiteral("%1 x %2").arg(shown.width()).arg(shown.height())));
        // The side typed is exact, and its box shows it.
        QCOMPARE(choice == 0 ? shown.width() : shown.height(), choice == 0 ? gif.width() : gif.height());
        QCOMPARE(box->currentText(), QString::number(choice == 0 ? gif.width() : gif.height()));

        const QString saved = tooltab::caseFile(mDir, ".gif");
        p.save(saved);
        QVERIFY(LvTest::waitFor([&] { return QFileInfo(saved).size() > 0; }, 60000));
        QImageReader reader(saved);
        QCOMPARE(reader.size(), shown);
    }
};

LV_TEST_CLASS(TstGifSizeWindow)
#include "tst_gifsizewindow.moc"
