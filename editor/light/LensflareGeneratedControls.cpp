// The widgets of a description's user controls, built into a screen's layout and
// read back into a parameter map.
#include "LensflareEngine.h"

#include "CoColorButton.h"
#include "CoResource.h"
#include "CoSliderBox.h"
#include "EditorFilmShapePicker.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QObject>
#include <QVector>

#include <algorithm>

namespace LensflareEngine {

namespace {

// Key under which makeControls stores a control's widget in its map. controlWidget reads the same
// key, which is how getControlParam finds the widget again.
const QString kControlWidget = QStringLiteral("widget");

QString controlTitle(const QVariant &title)
{
    // A title may come in parts. Each part is translated on its own and joined without a
    // separator, so any spaces must be inside the parts.
    if (title.type() == QVariant::List || title.type() == QVariant::StringList) {
        QString text;
        for (const QVariant &part : title.toList())
            text += QObject::tr(part.toString().toUtf8().constData());
        return text;
    }
    return QObject::tr(title.toString().toUtf8().constData());
}

// The widget is stored as QObject * because controlWidget asks the variant for exactly that type.
// The variant holds a plain pointer and does not own the widget, so a control list must not be
// read back once removeControls has freed its widgets.
QVariant widgetVariant(QWidget *widget)
{
    return QVariant::fromValue(static_cast<QObject *>(widget));
}

// How many change callbacks of generated controls are running on this thread: a
// control removed from inside one must outlive the signal that called it.
thread_local int tControlCallbacks = 0;

// Wraps the caller's callback so that removeControls can tell it is being called from inside one.
// The count goes up and down rather than on and off, because a callback may change another control
// and so run a second callback within the first. The function is captured by value, so it outlives
// the reference passed in.
std::function<void()> controlCallback(const std::function<void()> &changed)
{
    return [changed] {
        ++tControlCallbacks;
        changed();
        --tControlCallbacks;
    };
}

// The image beside a light profile: base + ".png" when it exists, else ".jpg";
// empty for a path outside the resource root.
QString controlShapeImage(const QString &profile)
{
    // The length test protects the cut below, which drops a four-character extension: "a/spot.ies"
    // becomes "a/spot".
    if (profile.size() <= 4 || CoResource::contentFile(profile, resourceRoot()).isEmpty())
        return QString();
    const QString base = profile.left(profile.size() - 4);
    const QString png = base + QStringLiteral(".png");
    return QFileInfo(CoResource::contentFile(png, resourceRoot())).isFile() ? png : base + QStringLiteral(".jpg");
}

} // namespace

// Splits a comma list into numbers and keeps one entry per part, so a bad part becomes 0 without
// shifting its neighbours: "0,x,100" gives 0, 0, 100. Empty text still splits into one empty part
// and gives a single 0, so the result is never empty.
QVector<double> controlRange(const QString &text)
{
    QVector<double> numbers;
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const double v = part.trimmed().toDouble(&ok);
        numbers << (ok && std::isfinite(v) ? v : 0.0);
    }
    return numbers;
}

// Returns whether an entry named "$tint" exists, not whether its colour could be read. When the
// default does not have three parts the result is still true and *colour keeps the value the
// caller gave it.
bool controlTint(const QList<QVariant> &controls, QColor *colour)
{
    const auto tint = std::find_if(controls.cbegin(), controls.cend(), [](const QVariant &c) {
        return c.toMap().value(QStringLiteral("name")).toString() == QLatin1String("$tint");
    });
    if (tint == controls.cend())
        return false;
    const QStringList parts = tint->toMap().value(QStringLiteral("default")).toString().split(QLatin1Char(','));
    if (parts.size() == 3)
        *colour = QColor(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt(), 255);
    return true;
}

// Gives null for an entry that never received a widget, since an absent key yields an invalid
// variant that cannot convert. Callers must expect this.
QWidget *controlWidget(const QVariantMap &control)
{
    const QVariant v = control.value(kControlWidget);
    if (!v.canConvert<QObject *>())
        return nullptr;
    return qobject_cast<QWidget *>(v.value<QObject *>());
}

// Reads the controls of path, builds a widget for each supported type and returns the list with
// the widgets stored in it. An entry of values overrides the description's default. With no
// layout, or one that is neither grid nor box, the list comes back without widgets. The widgets
// are also appended to the caller's vector, which removeControls later empties; context bounds the
// life of the signal connections.
QList<QVariant> makeControls(const QString &path, QLayout *layout, QVector<QWidget *> &widgets,
                             const QObject *context, const std::function<void()> &changed,
                             const QVariantMap &values)
{
    QList<QVariant> controls = readControls(path);
    if (controls.isEmpty() || !layout)
        return controls;
    const std::function<void()> notify = controlCallback(changed);
    auto *grid = qobject_cast<QGridLayout *>(layout);
    auto *box = grid ? nullptr : qobject_cast<QBoxLayout *>(layout);
    if (!grid && !box)
        return controls;
    QList<CoSliderBox *> sliders;

    for (int i = 0; i < controls.size(); ++i) {
        // This is a copy, so each path through the loop has to write it back to controls[i].
        // Otherwise the stored widget pointer would be lost and the control could not be read
        // back.
        QVariantMap m = controls.at(i).toMap();
        const QString title = controlTitle(m.value(QStringLiteral("title")));
        const QString type = m.value(QStringLiteral("control")).toString();
        const QString name = m.value(QStringLiteral("name")).toString();
        // Asked again for each control because the grid grows as widgets are added. After a label
        // and slider fill row 0, rowCount() is still 1 but count() is 2, so the next control takes
        // row 1.
        const int row = grid ? grid->rowCount() : 0;
        // rowCount() of an empty grid is 1; its first row is still free.
        const int gridRow = grid && grid->count() == 0 ? 0 : row;

        if (type == QLatin1String("sliderbox")) {
            const bool reverse = m.value(QStringLiteral("reverse")).toBool();
            const bool real = m.value(QStringLiteral("valuetype")).toString() == QLatin1String("real");
            const QVector<double> range = controlRange(m.value(QStringLiteral("range")).toString());
            if (grid)
                grid->addWidget(new QLabel(title), gridRow, 0);
            // A missing range text parses to the single number 0 and ends here. The entry keeps no
            // widget, so getControlParam leaves its name out of the result.
            if (range.size() < 2)
                {
                controls[i] = m;
                continue;
            }
            {
                auto *slider = new CoSliderBox(real ? CoSliderBox::Decimal : CoSliderBox::Integer);
                if (grid) {
                    QLayoutItem *labelItem = grid->itemAtPosition(gridRow, 0);
                    // The title label is not in the widgets vector, so removeControls never sees
                    // it. This connection makes the label go when its slider is destroyed.
                    if (QWidget *label = labelItem ? labelItem->widget() : nullptr)
                        QObject::connect(slider, &QObject::destroyed, label, &QObject::deleteLater);
                    slider->setSliderType(CoSlider::Normal);
                } else {
                    // A box layout has no label column, so the slider shows the title itself as a
                    // prefix.
                    slider->setSliderType(CoSlider::Bar);
                    slider->setPrefix(title);
                }
                const double lo = range.first();
                const double hi = range.last();
                if (range.size() == 2) {
                    slider->setRange(lo, hi);
                } else if (range.size() == 3) {
                    // A reversed slider shows mirrored values, so its middle stop has to be
                    // mirrored as well: for "0,20,100" the stop moves from 20 to 0 + 100 - 20 =
                    // 80.
                    const double stop = reverse ? lo + hi - range.at(1) : range.at(1);
                    slider->setRange(lo, stop, hi);
                } else {
                    slider->setRange(lo, range.mid(1, range.size() - 2), hi);
                }
                slider->setTracking(true);
                double value = m.value(QStringLiteral("default")).toDouble();
                if (values.contains(name))
                    value = values.value(name).toDouble();
                // This must come before the clamp: comparisons with NaN are false, so std::clamp
                // would hand a NaN straight on to the slider. Infinities of either sign also
                // become the minimum.
                if (!std::isfinite(value))
                    value = slider->minimum();
                value = std::clamp(value, slider->minimum(), slider->maximum());
                // Defaults and stored values are in the unmirrored sense. On a reversed 0 to 100
                // slider a value of 30 is shown at 70, and getControlParam applies the same
                // formula to get 30 back.
                slider->setValue(reverse ? slider->minimum() + slider->maximum() - value : value);
                // Connected only after the initial value is set, so building the controls does not
                // report a change.
                QObject::connect(slider, &CoSliderBox::valueChanged, context, [notify](double) { notify(); });
                // The slider spans columns 1 to 3 because a colour or light shape placed on the
                // right uses columns 2 and 3 of the same grid.
                if (grid)
                    grid->addWidget(slider, gridRow, 1, 1, 3);
                else
                    box->addWidget(slider);
                m.insert(kControlWidget, widgetVariant(slider));
                widgets.append(slider);
                sliders.append(slider);
            }
        } else if (type == QLatin1String("checkbox")) {
            auto *check = new QCheckBox(title);
            if (grid)
                grid->addWidget(check, gridRow, 0);
            else
                box->addWidget(check);
            check->setChecked(values.contains(name) ? values.value(name).toBool()
                                                    : m.value(QStringLiteral("default")).toBool());
            // QCheckBox emits clicked for user action but not for setChecked, so setting the state
            // from code does not run the callback.
            QObject::connect(check, &QCheckBox::clicked, context, [notify](bool) { notify(); });
            m.insert(kControlWidget, widgetVariant(check));
            widgets.append(check);
        } else if (type == QLatin1String("color") || type == QLatin1String("lightshape")) {
            QGridLayout *target = grid;
            int r = gridRow;
            int column = 0;
            if (grid) {
                // A control marked "right" shares the row of the control before it, with its label
                // in column 2 and its button in column 3. At grid row 0 there is no earlier row to
                // join, so the mark is ignored.
                if (m.value(QStringLiteral("pos")).toString() == QLatin1String("right") && gridRow > 0) {
                    r = gridRow - 1;
                    column = 2;
                }
            } else {
                // In a box layout each such control gets a small grid of its own, which keeps
                // label and button side by side. addLayout hands that grid to the box.
                target = new QGridLayout;
                target->setContentsMargins(0, 0, 0, 0);
                box->addLayout(target);
                r = 0;
            }
            auto *label = new QLabel(title);
            target->addWidget(label, r, column);
            // Unlike a slider's title, this label is listed itself, so removeControls frees it
            // directly.
            widgets.append(label);
            if (type == QLatin1String("lightshape")) {
                auto *button = new EditorFilmLightShapeButton;
                button->setTracking(true);
                // The value is a light profile path while the button works with the picture beside
                // it. A profile with no usable path leaves the button as it was created.
                if (values.contains(name)) {
                    const QString image = controlShapeImage(values.value(name).toString());
                    if (!image.isEmpty())
                        button->setFilePath(image);
                }
                target->addWidget(button, r, column + 1, Qt::AlignLeft);
                QObject::connect(button, &EditorFilmLightShapeButton::fileSelected, context,
                                 [notify](const QString &) { notify(); });
                m.insert(kControlWidget, widgetVariant(button));
                widgets.append(button);
                controls[i] = m;
                continue;
            }
            const QStringList parts = m.value(QStringLiteral("default")).toString().split(QLatin1Char(','));
            // Without three default components no button is made, even when values holds a colour
            // for this name; only the label stays and the name is missing from the read-back.
            if (parts.size() != 3)
                {
                controls[i] = m;
                continue;
            }
            int red = std::clamp(parts.at(0).trimmed().toInt(), 0, 255);
            int green = std::clamp(parts.at(1).trimmed().toInt(), 0, 255);
            int blue = std::clamp(parts.at(2).trimmed().toInt(), 0, 255);
            if (values.contains(name)) {
                const QVariant v = values.value(name);
                // Readers take a colour value as well as the packed number.
                if (v.type() == QVariant::Color) {
                    const QColor c = v.value<QColor>();
                    red = c.red();
                    green = c.green();
                    blue = c.blue();
                } else {
                    // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. 0xFFFF8000
                    // gives 255, 128, 0; the top byte is ignored because these colours are always
                    // opaque.
                    const uint packed = v.toUInt();
                    red = int((packed >> 16) & 255);
                    green = int((packed >> 8) & 255);
                    blue = int(packed & 255);
                }
            }
            auto *button = new CoColorButton;
            button->setOpacityEnabled(false);
            button->setColor(QColor(red, green, blue, 255));
            target->addWidget(button, r, column + 1, Qt::AlignLeft);
            QObject::connect(button, &CoColorButton::colorChanged, context, [notify](const QColor &) { notify(); });
            m.insert(kControlWidget, widgetVariant(button));
            widgets.append(button);
        }
        controls[i] = m;
    }
    // Done once after the loop, because the call takes all the sliders of this set together.
    if (!sliders.isEmpty())
        CoSliderBox::adjustGroupLayout(sliders);
    return controls;
}

// Reads the current widget states into a map keyed by control name. A control without a widget of
// the expected class is left out instead of being given a zero, and of two entries with one name
// the later one wins.
QVariantMap getControlParam(const QList<QVariant> &controls)
{
    QVariantMap params;
    for (const QVariant &entry : controls) {
        const QVariantMap m = entry.toMap();
        const QString name = m.value(QStringLiteral("name")).toString();
        const QString type = m.value(QStringLiteral("control")).toString();
        QWidget *widget = controlWidget(m);
        if (type == QLatin1String("sliderbox")) {
            if (auto *slider = qobject_cast<CoSliderBox *>(widget)) {
                const double v = slider->value();
                params.insert(name, m.value(QStringLiteral("reverse")).toBool()
                                        ? slider->minimum() + slider->maximum() - v
                                        : v);
            }
        } else if (type == QLatin1String("checkbox")) {
            if (auto *check = qobject_cast<QCheckBox *>(widget))
                params.insert(name, check->isChecked());
        } else if (type == QLatin1String("color")) {
            if (auto *button = qobject_cast<CoColorButton *>(widget)) {
                const QColor c = button->color();
                // The packed form that makeControls unpacks, with the top byte fixed at full
                // opacity: 255, 128, 0 becomes 0xFFFF8000.
                params.insert(name, uint(0xFF000000u | uint(c.red()) << 16 | uint(c.green()) << 8 | uint(c.blue())));
            }
        } else if (type == QLatin1String("lightshape")) {
            if (auto *button = qobject_cast<EditorFilmLightShapeButton *>(widget)) {
                const QString image = button->filePath();
                // Reverses controlShapeImage: ".png" and ".jpg" are both four characters, so
                // "a/spot.jpg" becomes "a/spot.ies". With no picture chosen the name is still
                // inserted, with an empty string.
                params.insert(name, image.size() > 4 ? image.left(image.size() - 4) + QStringLiteral(".ies") : QString());
            }
        } else if (type == QLatin1String("constant") || type == QLatin1String("value")) {
            // These types have no widget; their default passes through unchanged, and without a
            // default the name is left out.
            if (m.contains(QStringLiteral("default")))
                params.insert(name, m.value(QStringLiteral("default")));
        }
    }
    return params;
}

// Frees the widgets and empties the vector, so a second call does nothing. The list returned by
// makeControls still holds the old pointers and must be dropped or rebuilt along with it.
void removeControls(QVector<QWidget *> &widgets)
{
    if (widgets.isEmpty())
        return;
    for (QWidget *widget : qAsConst(widgets)) {
        if (!widget)
            continue;
        // The count covers the whole thread, so removal is deferred inside a callback from any set
        // of controls, not just from the one being removed.
        if (tControlCallbacks > 0) {
            // Its own signal may be running: hidden now (layouts skip it), freed later.
            widget->hide();
            widget->deleteLater();
        } else {
            delete widget;
        }
    }
    widgets.clear();
}

} // namespace LensflareEngine
