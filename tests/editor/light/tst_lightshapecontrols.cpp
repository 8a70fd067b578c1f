// Generated "lightshape" controls: the shape image beside a profile path and the
// path read back, their place in a grid, and removing controls, also from inside
// a control's own change.
#include "LvTest.h"

#include "CoResource.h"
#include "CoSliderBox.h"
#include "EditorFilmShapePicker.h"
#include "LensflareEngine.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace LensflareEngine;

// Builds controls from small JSON descriptions written into a temporary resource tree, then checks
// the widgets, the parameters read back from them and their removal. The one-time setup has to
// come first, because it names the folder the descriptions go to and sets the static resource
// path. Each test hands a layout, a widget list and an owner to makeControls and looks widgets up
// by their position in the returned list, which follows the JSON order. The widget list is what
// links making to removing: removeControls works from it and leaves it empty, so the same list can
// be filled again.
class TstLightShapeControls : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mFolder; // <root>/res/filter/test

    QString description(const char *name, const QByteArray &json)
    {
        const QString path = mFolder + QLatin1Char('/') + QLatin1String(name);
        LvTest::writeFile(path, json);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        const QString root = mDir.path() + QStringLiteral("/root");
        mFolder = root + QStringLiteral("/res/filter/test");
        QVERIFY(QDir().mkpath(mFolder));
        // One image is saved inside the resource root and once beside it, so the two profiles
        // tested later differ in where they lie, not in whether an image exists.
        QImage star(20, 20, QImage::Format_ARGB32);
        star.fill(Qt::yellow);
        QVERIFY(star.save(mFolder + QStringLiteral("/star.jpg")));
        QVERIFY(star.save(mDir.path() + QStringLiteral("/outside.png")));
        CoResource::setResourcePath(root);
    }

    // The path is static and outlives this object, while the folder it names is deleted along with
    // mDir.
    void cleanupTestCase() { CoResource::setResourcePath(QString()); }

    void profileAndImage()
    {
        const QString path = description("shape.len", R"({"controls": [
            {"control": "lightshape", "name": "profile", "title": "shape"},
            {"control": "lightshape", "name": "other", "title": "shape"},
            {"control": "lightshape", "name": "fresh", "title": "shape"}]})");
        QWidget owner;
        auto *grid = new QGridLayout(&owner);
        QVector<QWidget *> widgets;
        int changes = 0;
        // Neither .ies file is ever written; only the images beside them exist. "fresh" has no
        // entry on purpose, so it shows what a control starts with when no value is given.
        const QVariantMap values{{QStringLiteral("profile"), mFolder + QStringLiteral("/star.ies")},
                                 {QStringLiteral("other"), mDir.path() + QStringLiteral("/outside.ies")}};
        const QList<QVariant> controls = makeControls(path, grid, widgets, &owner, [&] { ++changes; }, values);
        QCOMPARE(widgets.size(), 6); // a label and a button each
        auto *star = qobject_cast<EditorFilmLightShapeButton *>(controlWidget(controls[0].toMap()));
        auto *outside = qobject_cast<EditorFilmLightShapeButton *>(controlWidget(controls[1].toMap()));
        auto *fresh = qobject_cast<EditorFilmLightShapeButton *>(controlWidget(controls[2].toMap()));
        QVERIFY(star && outside && fresh);
        QVERIFY(star->hasTracking());
        // The profile path becomes an image path on the way in: star.ies is shown as star.jpg.
        QCOMPARE(star->filePath(), mFolder + QStringLiteral("/star.jpg"));
        QVERIFY(!star->thumbnail().isNull());
        // Outside the resource root: the button's own default shape.
        QCOMPARE(outside->filePath(), fresh->filePath());
        // Reading back reverses that step, so star.jpg in the button must come out as star.ies
        // again and not as the image's path.
        const QVariantMap params = getControlParam(controls);
        QCOMPARE(params.value(QStringLiteral("profile")).toString(), mFolder + QStringLiteral("/star.ies"));
        QVERIFY(params.value(QStringLiteral("fresh")).toString().endsWith(QStringLiteral("/free/shape-101.ies")));
        // A choice in the button's popup reaches the screen.
        QTest::mouseClick(star, Qt::LeftButton);
        // The popup is searched for below the button's window, which is owner here, so this relies
        // on it having a parent inside that window.
        auto *popup = star->window()->findChild<EditorFilmShapeListPopup *>();
        QVERIFY(popup);
        // The signal is emitted by hand in place of a click on a cell. The count of exactly 1 also
        // proves that building the controls and opening the popup did not call the callback.
        Q_EMIT popup->fileSelected(mFolder + QStringLiteral("/star.jpg"));
        QCOMPARE(changes, 1);
        popup->close();
        removeControls(widgets);
        QVERIFY(widgets.isEmpty());
        // An empty widget list alone would not show that the layout let go of its items too.
        QCOMPARE(grid->count(), 0);
    }

    void gridPlaces()
    {
        const QString path = description("grid.len", R"({"controls": [
            {"control": "checkbox", "name": "a", "title": "a"},
            {"control": "checkbox", "name": "b", "title": "b"},
            {"control": "color", "name": "c", "title": "c", "default": "10,20,30", "pos": "right"},
            {"control": "lightshape", "name": "d", "title": "d", "pos": "right"}]})");
        QWidget owner;
        auto *grid = new QGridLayout(&owner);
        QVector<QWidget *> widgets;
        const QList<QVariant> controls = makeControls(path, grid, widgets, &owner, [] {}, {});
        int row = -1, column = -1, span = 0;
        const auto place = [&](QWidget *w) {
            // The spans are not needed, so both go into the same variable.
            grid->getItemPosition(grid->indexOf(w), &row, &column, &span, &span);
            return QPoint(column, row);
        };
        QWidget *colour = controlWidget(controls[2].toMap());
        // Points are (column, row). The checkboxes take rows 0 and 1, and "pos": "right" puts the
        // colour on b's row instead of a new one, in column 3.
        QCOMPARE(place(colour), QPoint(3, 1));
        // Titles are not in the returned list, so the label is found through its cell.
        // itemAtPosition takes row first, hence (1, 2) here against (2, 1) in the point.
        QCOMPARE(place(qobject_cast<QLabel *>(grid->itemAtPosition(1, 2)->widget())), QPoint(2, 1));
        // The light shape after it sits right of the colour's row too.
        QCOMPARE(place(controlWidget(controls[3].toMap())), QPoint(3, 1));
        removeControls(widgets);
    }

    void removing()
    {
        QVector<QWidget *> none;
        removeControls(none);
        QVERIFY(none.isEmpty());

        // A slider box that removes every control from inside its own change.
        const QString path = description("slider.len", R"({"controls": [
            {"control": "sliderbox", "name": "s", "title": "size", "range": "0,100", "default": 10},
            {"control": "checkbox", "name": "k", "title": "k"}]})");
        QWidget owner;
        auto *box = new QVBoxLayout(&owner);
        QVector<QWidget *> widgets;
        QList<QVariant> controls;
        // A QPointer turns null when its widget is destroyed, which lets the checks below tell a
        // hidden widget from a deleted one.
        QPointer<QWidget> slider;
        bool removed = false;
        controls = makeControls(path, box, widgets, &owner,
                                [&] {
                                    removeControls(widgets);
                                    removed = true;
                                },
                                {});
        slider = controlWidget(controls[0].toMap());
        QVERIFY(slider);
        // 40 differs from the default of 10, so this is a real change. The callback runs while the
        // slider's own setValue is still on the stack, and deleting the slider there would leave
        // that call working on a destroyed object.
        static_cast<CoSliderBox *>(slider.data())->setValue(40);
        QVERIFY(removed);
        QVERIFY(widgets.isEmpty());
        // Still alive but already out of sight: the deletion has only been queued.
        QVERIFY(slider && slider->isHidden());
        // Delivers the queued deletions now, for all receivers, without needing a return to an
        // event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(slider.isNull());
        // Outside a callback the widgets go at once.
        controls = makeControls(path, box, widgets, &owner, [] {}, {});
        QPointer<QWidget> again = controlWidget(controls[0].toMap());
        removeControls(widgets);
        // No events are delivered between the removal and this check, so a deferred deletion would
        // fail it.
        QVERIFY(again.isNull());
    }
};

LV_TEST_CLASS(TstLightShapeControls)
#include "tst_lightshapecontrols.moc"
