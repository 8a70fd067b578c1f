/*
 * Changes the colour of the stroked pixels in one of two ways, chosen by the method id. Ids up to
 * Vivid look each channel up in one of six tables that the constructor fills; the higher ids are
 * translated into parameters for the colour worker. Strengths are kept per method in mConfig,
 * under keys such as Dodge.strength, and choosing a method loads its strength before
 * parameterChanged() goes out. processImage() takes method and strength from its parameter map, so
 * it does not depend on what is selected by then.
 */
#include "EditorBrushColor.h"

#include "CoSliderBox.h"
#include "ColorUtil.h"
#include "EditorBrushFactory.h"
#include "EditorPixelBrushRows.h"
#include "FilterColorWorker.h"
#include "ImageUtil.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

LV_EDITOR_BRUSH(EditorBrushColor, 6, {});

namespace {

constexpr int kColorStrengthMin = 1;
constexpr int kColorStrengthMax = 100;
// The ids 0 to 5, Brighten to Vivid, index mTables directly. This count must match the first
// dimension of mTables in the class and the position of Vivid in the enum.
constexpr int kColorTableMethods = 6;

// Ties a method id to its settings name, its caption and the strength it has before the user sets
// one.
struct ColorBrushMethod
{
    int id;
    const char *name;
    const char *caption;
    int defaultStrength;
};

// The names are used in the settings keys, so renaming one loses the strength stored for that
// method. Every id used for a button in createControlWidget() needs a row here.
const ColorBrushMethod kColorBrushMethods[] = {
    {EditorBrushColor::Brighten, "Brighten", "filter/brighten", 100},
    {EditorBrushColor::Darken, "Darken", "filter/darken", 100},
    {EditorBrushColor::Deepen, "Deepen", "filter/deepen", 100},
    {EditorBrushColor::Dodge, "Dodge", "brush/dodge", 50},
    {EditorBrushColor::Burn, "Burn", "brush/burn", 50},
    {EditorBrushColor::Vivid, "Vivid", "brush/vivid", 100},
    {EditorBrushColor::Grayscale, "Grayscale", "filter/grayscale", 100},
    {EditorBrushColor::Sepia, "Sepia", "filter/sepia", 100},
    {EditorBrushColor::Bandicoot, "Bandicoot", "filter/bandicoot", 100},
    {EditorBrushColor::BlackAndWhite, "BlackAndWhite", "filter/bw", 100},
    {EditorBrushColor::Vibrance, "Vibrance", "filter/vibrance", 100},
    {EditorBrushColor::Saturation, "Saturation", "color/saturation", 100},
};

// Searches by id instead of indexing, because the ids have a gap: Vibrance is 10 and Saturation is
// 12. Returns null for an id without a row.
const ColorBrushMethod *colorBrushMethod(int id)
{
    for (const ColorBrushMethod &method : kColorBrushMethods)
        if (method.id == id)
            return &method;
    return nullptr;
}

// The blend of a value with itself that each table method applies.
ColorUtil::BlendMode colorBrushTableMode(int method)
{
    static const ColorUtil::BlendMode modes[] = {ColorUtil::BlendMultiply, ColorUtil::BlendOverlay,
                                                 ColorUtil::BlendColorDodge, ColorUtil::BlendColorBurn,
                                                 ColorUtil::BlendVividLight};
    // The list starts at Darken, hence the shift by one: Dodge, id 3, takes modes[2]. Brighten and
    // ids without a table get the screen mode.
    return method >= 1 && method <= 5 ? modes[method - 1] : ColorUtil::BlendScreen;
}

} // namespace

EditorBrushColor::EditorBrushColor() : mWorker(std::make_unique<FilterColorWorker>())
{
    setFlags(0xff, false);
    setFlags(UsesHardness | HasPlusMinus | HasUndo, true);
    // Each entry is the result of blending the channel value v with itself at full strength,
    // worked out once for the 256 possible values. The strength is not part of the table; for
    // these methods it acts through opacity().
    for (int method = 0; method < kColorTableMethods; ++method) {
        const ColorUtil::BlendMode mode = colorBrushTableMode(method);
        for (int v = 0; v < 256; ++v)
            mTables[size_t(method)][size_t(v)] = uchar(qBound(0, ColorUtil::blendValue(v, mode, 100), 255));
    }
    restoreConfig();
    makeTables(mMethod);
}

EditorBrushColor::~EditorBrushColor() = default;

QString EditorBrushColor::name() const
{
    return tr("brush/adjustcolor");
}

QString EditorBrushColor::methodNameOf(int method, int *defaultStrength)
{
    const ColorBrushMethod *entry = colorBrushMethod(method);
    // An id without a row still yields a default, 100, along with the empty name.
    if (defaultStrength)
        *defaultStrength = entry ? entry->defaultStrength : kColorStrengthMax;
    return entry ? QString::fromLatin1(entry->name) : QString();
}

QString EditorBrushColor::methodName(int *defaultStrength) const
{
    return methodNameOf(mMethod, defaultStrength);
}

// Only notes the id. processImage() picks its table by the method in its parameters and does not
// look at mTableMethod.
void EditorBrushColor::makeTables(int method)
{
    if (method == mTableMethod)
        return;
    mTableMethod = method;
}

void EditorBrushColor::_takeStrengthOfMethod()
{
    int fallback = kColorStrengthMax;
    const QString name = methodName(&fallback);
    if (name.isEmpty())
        return;
    // Strengths written elsewhere are held to what the slider offers.
    bool ok = false;
    // A missing entry is an invalid QVariant, so ok turns false and the method's default is used:
    // Dodge starts at 50, Sepia at 100. A stored 180 is cut to 100.
    const int stored = mConfig.value(name + QStringLiteral(".strength")).toInt(&ok);
    mStrength = ok ? qBound(kColorStrengthMin, stored, kColorStrengthMax) : fallback;
    if (mSlider) {
        // Loading a strength is not a change by the user. Unblocked, a valueChanged would write it
        // to mConfig, even a mere default, and emit parameterChanged() once more.
        const QSignalBlocker blocker(mSlider);
        mSlider->setValue(mStrength);
    }
}

void EditorBrushColor::onSaveConfig(QVariantMap &map) const
{
    for (auto it = mConfig.cbegin(); it != mConfig.cend(); ++it)
        map.insert(it.key(), it.value());
}

void EditorBrushColor::onRestoreConfig(const QVariantMap &map)
{
    // Kept whole, so that saving does not lose the strengths of the methods that are not selected.
    mConfig = map;
    _takeStrengthOfMethod();
}

// With Vibrance at strength 40 the worker gets 40 and the result is laid on at 100; returning 40
// here as well would weaken the effect twice. Grayscale at 40 is the other case: the worker
// filters fully and the opacity does the weakening.
int EditorBrushColor::opacity() const
{
    // Vibrance and saturation take their strength inside the colour worker.
    return mMethod == Vibrance || mMethod == Saturation ? 100 : mStrength;
}

QSize EditorBrushColor::blockSize(const QSize &) const
{
    return QSize(512, 512);
}

QWidget *EditorBrushColor::createControlWidget(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    layout->addLayout(row);
    auto *group = new QButtonGroup(widget);
    // Adds one column of radio buttons to the row. The ids must have a row in kColorBrushMethods,
    // since the entry is used without a null test.
    const auto column = [&](std::initializer_list<int> ids) {
        auto *list = new QVBoxLayout;
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(2);
        for (int id : ids) {
            const ColorBrushMethod *entry = colorBrushMethod(id);
            QString caption = tr(entry->caption);
            if (id == BlackAndWhite)
                caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
            auto *button = new QRadioButton(caption, widget);
            button->setChecked(id == mMethod);
            group->addButton(button, id);
            list->addWidget(button);
        }
        // The columns have different lengths; the stretch keeps the buttons of the shorter one at
        // the top.
        list->addStretch(1);
        row->addLayout(list);
    };
    column({Brighten, Darken, Deepen, Vibrance, Saturation, Dodge, Burn, Vivid});
    column({Grayscale, Sepia, Bandicoot, BlackAndWhite});
    connect(group, &QButtonGroup::idClicked, this, &EditorBrushColor::onButtonClicked);

    mSlider = new CoSliderBox(CoSliderBox::Integer, widget);
    mSlider->setSliderType(CoSlider::Bar);
    mSlider->setPrefix(tr("strength"));
    mSlider->setRange(kColorStrengthMin, kColorStrengthMax);
    mSlider->setValue(mStrength);
    mSlider->setTracking(false);
    layout->addWidget(mSlider);
    connect(mSlider, &CoSliderBox::valueChanged, this, &EditorBrushColor::onSliderChanged);
    return widget;
}

void EditorBrushColor::onButtonClicked(int id)
{
    if (id == mMethod)
        return;
    mMethod = id;
    // The methods after Vivid have no table, so mTableMethod keeps the last table method.
    if (id <= Vivid)
        makeTables(id);
    _takeStrengthOfMethod();
    emit parameterChanged();
}

void EditorBrushColor::onSliderChanged(double value)
{
    // A slider from an earlier control widget may still be connected; only the current one may
    // change the strength.
    if (sender() != mSlider)
        return;
    mStrength = int(value);
    const QString name = methodName();
    if (!name.isEmpty())
        mConfig.insert(name + QStringLiteral(".strength"), mStrength);
    saveConfig();
    emit parameterChanged();
}

QVariantMap EditorBrushColor::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(QStringLiteral("method"), mMethod);
    map.insert(QStringLiteral("strength"), mStrength);
    return map;
}

QImage EditorBrushColor::processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters,
                                      int progressStart, int progressEnd)
{
    const int method = parameters.value(QStringLiteral("method")).toInt();
    const int strength = parameters.value(QStringLiteral("strength")).toInt();
    if (method > Vivid) {
        QVariantMap work{{QStringLiteral("mode"), QStringLiteral("Color")}};
        switch (method) {
        case Grayscale:
            work.insert(QStringLiteral("colorFilter"), QStringLiteral("GrayScale"));
            break;
        case Sepia:
            work.insert(QStringLiteral("colorFilter"), QStringLiteral("Sepia"));
            break;
        case Bandicoot:
            work.insert(QStringLiteral("colorFilter"), QStringLiteral("Bandicoot"));
            break;
        case BlackAndWhite:
            work.insert(QStringLiteral("colorFilter"), QStringLiteral("BlackAndWhite"));
            break;
        case Vibrance:
            work.insert(QStringLiteral("vibrance"), strength);
            break;
        case Saturation:
            work.insert(QStringLiteral("saturation"), strength);
            break;
        default:
            break;
        }
        // The worker sees only the part of the block that lies in the picture, so its result can
        // be smaller than rect.
        const QImage part = source.copy(rect & source.rect());
        mWorker->setController(workerController());
        QImage filtered = mWorker->processImage(part, work, progressStart, progressEnd);
        if (filtered.size() == rect.size())
            return filtered.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // A block reaching past the picture: the filtered part in its place.
        QImage result = ImageUtil::newTransparentImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
        if (!result.isNull() && !filtered.isNull()) {
            // Where the filtered part starts inside the block. For a block whose left edge is at x
            // = -10 the part begins at picture column 0, which is column 10 of the result.
            const QPoint at = (rect & source.rect()).topLeft() - rect.topLeft();
            for (int y = 0; y < filtered.height(); ++y)
                std::copy_n(reinterpret_cast<const QRgb *>(filtered.constScanLine(y)), filtered.width(),
                            reinterpret_cast<QRgb *>(result.scanLine(y + at.y())) + at.x());
        }
        return result;
    }
    // Held to a valid index, since the method comes from a parameter map: a negative id would
    // otherwise read outside the array.
    const std::array<uchar, 256> &table = mTables[size_t(qBound(0, method, kColorTableMethods - 1))];
    QImage result = ImageUtil::newTransparentImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
    // Pixels of rect outside the source are never written and stay transparent; without an overlap
    // the whole result does.
    const QRect inside = rect & source.rect();
    if (result.isNull() || inside.isEmpty())
        return result;
    // Rows are addressed from the bits taken once: the bands run at the same time.
    uchar *outBits = result.bits();
    const qsizetype outStride = result.bytesPerLine();
    const uchar *inBits = source.constBits();
    const qsizetype inStride = source.bytesPerLine();
    // The first column of the overlap, counted from the left edge of the result. It is 0 unless
    // rect begins left of the picture.
    const int dx = inside.x() - rect.x();
    // y0 and y1 count rows of the overlap, not of the picture. With the overlap starting at
    // picture row 512, the band from 0 to 64 covers the rows 512 to 575. Each band writes only its
    // own rows of the result, so the bands need no lock.
    PixelBrushRows::run(workerController(), inside.height(), progressStart, progressEnd, [&](int y0, int y1) {
        for (int y = inside.y() + y0; y < inside.y() + y1; ++y) {
            const QRgb *in = reinterpret_cast<const QRgb *>(inBits + y * inStride) + inside.x();
            QRgb *out = reinterpret_cast<QRgb *>(outBits + (y - rect.y()) * outStride) + dx;
            for (int x = 0; x < inside.width(); ++x) {
                const QRgb p = in[x];
                const uchar a = uchar(qAlpha(p));
                // Premultiplied channels may not exceed their alpha. If the table raises a red of
                // 80 to 130 in a pixel with alpha 100, 100 is written; a larger value would be an
                // invalid pixel for the later blending.
                const uchar r = qMin(table[size_t(qRed(p))], a);
                const uchar g = qMin(table[size_t(qGreen(p))], a);
                const uchar b = qMin(table[size_t(qBlue(p))], a);
                out[x] = (QRgb(a) << 24) | (QRgb(r) << 16) | (QRgb(g) << 8) | b;
            }
        }
    });
    return result;
}
