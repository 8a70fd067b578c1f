/*
 * Fills the light-effect panel with light-leak descriptions and builds the widgets that each one
 * declares. makeControls reads the declarations of the current description, creates a widget for
 * each supported one and writes it back into the matching entry of effectControls;
 * makeControlParams later walks the same entries to collect the values by name. The path in
 * lenPath decides whether the widgets on screen are still current, so it has to change together
 * with them.
 */
#include "EditorPropertyLightleak.h"

#include "CoColorButton.h"
#include "CoImageListWidget.h"
#include "CoResource.h"
#include "CoSliderBox.h"
#include "EditorPropertyFactory.h"
#include "LensflareEngine.h"
#include "LensflareLists.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const char kLightleakFolder[] = ":/res/filter/lightleak";
// Key under which makeControls stores a control's widget in its map, for makeControlParams to find
// through LensflareEngine::controlWidget.
const QString kLeakWidget = QStringLiteral("widget");

} // namespace

EditorPropertyLightleak::EditorPropertyLightleak(EditorArea *area)
    : EditorPropertyLightEffect(area, "filter/lightleak")
{
    // Called here and not in the base constructor because it runs loadData, which is this class's
    // own only from this point on.
    finishSetup();
}

EditorPropertyLightleak::~EditorPropertyLightleak()
{
    // Has to happen here, as the base destructor knows nothing of the colour rows. It then finds
    // controlWidgets empty, and widgets still waiting for deletion go with the panel, their
    // parent.
    removeControls();
}

void EditorPropertyLightleak::loadData()
{
    const QString root = CoResource::path(QLatin1String(kLightleakFolder));
    effectList->setData(LensflareEngine::loadContentGroups(
        root, {QStringLiteral("/test")}, {QStringLiteral("*.len")}, [](CoImageListItem &item) {
            // A key "warm-glow" is shown as "Warm glow". The empty test guards at(0), which needs
            // at least one character.
            QString name = item.key;
            name.replace(QLatin1Char('-'), QLatin1Char(' '));
            if (!name.isEmpty())
                name[0] = name.at(0).toUpper();
            item.name = name;
            LensflareEngine::finishLenEntry(item);
        }));
}

// Empties the widget lists but not effectControls, whose entries still refer to the old widgets;
// makeControls replaces it straight afterwards.
void EditorPropertyLightleak::removeControls()
{
    // A control may be removed from inside its own change signal: it is hidden now
    // and freed once that signal has returned.
    for (QWidget *widget : qAsConst(controlWidgets)) {
        widget->hide();
        widget->deleteLater();
    }
    controlWidgets.clear();
    controlSliders.clear();
    // A row can be deleted at once, since deleting a layout does not delete the widgets in it;
    // those are children of the panel.
    for (QLayout *row : qAsConst(controlRows)) {
        contentLayout()->removeItem(row);
        delete row;
    }
    controlRows.clear();
}

// Runs on every value change as well as on every selection, so it returns early while the path is
// the same. Without that, moving a generated slider would rebuild it and lose its value.
void EditorPropertyLightleak::makeControls()
{
    const QString path = LensflareEngine::makeLenPath(effectList->filePath());
    if (path == lenPath)
        return;
    removeControls();
    lenPath = path;
    effectControls = LensflareEngine::readControls(path);
    controlSeparator->setVisible(!effectControls.isEmpty());
    QVBoxLayout *layout = contentLayout();
    const auto changed = [this] { onValueChanged(); };

    // Works by reference, because the entry is replaced at the end of the loop by a copy that also
    // holds the widget.
    for (QVariant &entry : effectControls) {
        QVariantMap control = entry.toMap();
        const QString kind = control.value(QStringLiteral("control")).toString();
        const QString title = tr(control.value(QStringLiteral("title")).toString().toUtf8().constData());
        QWidget *widget = nullptr;
        if (kind == QLatin1String("sliderbox")) {
            const QVector<double> range = LensflareEngine::controlRange(control.value(QStringLiteral("range")).toString());
            // A range needs at least two numbers; with fewer, the control gets no widget and sends
            // no value.
            if (range.size() < 2)
                continue;
            const bool real = control.value(QStringLiteral("valuetype")).toString() == QLatin1String("real");
            auto *box = new CoSliderBox(real ? CoSliderBox::Decimal : CoSliderBox::Integer, this);
            box->setSliderType(CoSlider::Bar);
            box->setPrefix(title);
            // The first and last numbers are the limits and those between are stops: 0, 100 has
            // none, 0, 50, 100 has one at 50, and 0, 25, 50, 75, 100 passes 25, 50, 75 as a list.
            if (range.size() == 2)
                box->setRange(range.first(), range.last());
            else if (range.size() == 3)
                box->setRange(range.first(), range.at(1), range.last());
            else
                box->setRange(range.first(), range.mid(1, range.size() - 2), range.last());
            box->setTracking(true);
            // Set after the range, so that the proper limits apply, and before the connection, so
            // that it requests no render.
            box->setValue(control.value(QStringLiteral("default")).toDouble());
            connect(box, &CoSliderBox::valueChanged, this, changed);
            layout->addWidget(box);
            controlSliders.append(box);
            CoSliderBox::adjustGroupLayout(controlSliders);
            widget = box;
        } else if (kind == QLatin1String("checkbox")) {
            auto *check = new QCheckBox(title, this);
            check->setChecked(control.value(QStringLiteral("default")).toBool());
            connect(check, &QCheckBox::clicked, this, changed);
            layout->addWidget(check);
            widget = check;
        } else if (kind == QLatin1String("color")) {
            auto *row = new QGridLayout;
            row->setContentsMargins(0, 0, 0, 0);
            layout->addLayout(row);
            controlRows.append(row);
            auto *label = new QLabel(title, this);
            row->addWidget(label, 0, 0);
            // Recorded at once, because a default without exactly three parts leaves the loop
            // below, and the label must still be removed later.
            controlWidgets.append(label);
            const QStringList parts = control.value(QStringLiteral("default")).toString().split(QLatin1Char(','));
            if (parts.size() != 3)
                continue;
            auto *button = new CoColorButton(this);
            button->setOpacityEnabled(false);
            // "255,200,120" gives that colour at full opacity; a part that is not a number counts
            // as 0.
            button->setColor(QColor(parts.at(0).toInt(nullptr, 10), parts.at(1).toInt(nullptr, 10),
                                    parts.at(2).toInt(nullptr, 10), 255));
            button->setTracking(true);
            row->addWidget(button, 0, 1, 1, 2);
            connect(button, &CoColorButton::colorChanged, this, changed);
            widget = button;
        }
        if (!widget)
            continue;
        control.insert(kLeakWidget, QVariant::fromValue(static_cast<QObject *>(widget)));
        controlWidgets.append(widget);
        entry = control;
    }
}

// Sends a value only where the declared kind and the widget's actual class agree; entries that got
// no widget are left out. If two controls share a name, the later one wins. A colour 255, 200, 120
// is sent as 0xFFFFC878.
QVariantMap EditorPropertyLightleak::makeControlParams() const
{
    QVariantMap values;
    for (const QVariant &entry : effectControls) {
        const QVariantMap control = entry.toMap();
        const QString kind = control.value(QStringLiteral("control")).toString();
        const QString name = control.value(QStringLiteral("name")).toString();
        QWidget *widget = LensflareEngine::controlWidget(control);
        if (auto *box = kind == QLatin1String("sliderbox") ? qobject_cast<CoSliderBox *>(widget) : nullptr) {
            values.insert(name, box->value());
        } else if (auto *check = kind == QLatin1String("checkbox") ? qobject_cast<QCheckBox *>(widget) : nullptr) {
            values.insert(name, check->isChecked());
        } else if (auto *button = kind == QLatin1String("color") ? qobject_cast<CoColorButton *>(widget) : nullptr) {
            const QColor c = button->color();
            values.insert(name, uint(0xFF000000u + uint(c.red()) * 65536u + uint(c.green()) * 256u + uint(c.blue())));
        }
    }
    return values;
}

namespace {

// Enters the tool in the factory during static initialisation, with the worker class that the base
// constructor creates.
[[maybe_unused]] const bool lightleakToolEntered = EditorPropertyFactory::add<EditorPropertyLightleak>(
    QStringLiteral("Lightleak"), QStringLiteral("filter/lightleak"), QString(), QStringLiteral("FilterLensFlareWorker"));

} // namespace
