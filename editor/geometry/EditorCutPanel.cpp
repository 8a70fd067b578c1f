/*
 * Opens on a working copy of the image and cuts that copy again as the settings change. The copy
 * arrives in onProcessFinished under the Scale name, which fills both views, places the band and
 * asks for the first cut. Later changes go through processImage, which freezes the settings in
 * mAction, and runTask, which hands them to the filter processor; the result comes back to
 * onProcessFinished. The band's place is kept in mBandView: linePositions reads it, setLines
 * writes it, and the sliders follow under signal blockers so that their update does not count as
 * user input.
 */
#include "EditorCutPanel.h"

#include "BackgroundBrushButton.h"
#include "CategoryInfo.h"
#include "CoBrush.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoImageListWidget.h"
#include "CoResource.h"
#include "CoScrollArea.h"
#include "CoSliderBox.h"
#include "CompareButtonHelper.h"
#include "EditorAnglePanel.h"
#include "EditorCutItemDelegate.h"
#include "EditorImagePreviewWidget.h"
#include "EditorRotatePanel.h"
#include "EditorStretchPreviewWidget.h"
#include "FilterCutWorker.h"
#include "FilterProcessor.h"
#include "FilterScaleWorker.h"
#include "FilterWorkerSet.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The control column's width, which the working copy leaves free on the screen.
constexpr int kCutPanelControlWidth = 240;
constexpr int kCutPanelBottomHeight = 40;
constexpr int kCutPanelSliderWidth = 240;
// The two job names are both the keys of the worker set and the tags by which onProcessFinished
// tells a finished copy from a finished cut.
const QString kCutPanelAction = QStringLiteral("Cut");
const QString kCutPanelScaleJob = QStringLiteral("Scale");
// The band's lines on opening, as shares of the working image.
constexpr double kCutPanelFirstLine = 0.35;

CoSliderBox *cutSlider(CoSliderBox::Format format, const QString &label, QWidget *parent)
{
    auto *box = new CoSliderBox(format, parent);
    box->setSliderType(CoSlider::Bar);
    box->setPrefix(label);
    return box;
}

// The opening values 50 and 30 for place and width agree with the band that initSlider draws, from
// 35 % to 65 % of the image. They are set before the constructor connects valueChanged, so they
// start no cut.
CoSliderBox *bandSlider(const QString &label, double value, QWidget *parent)
{
    CoSliderBox *box = cutSlider(CoSliderBox::Decimal, label, parent);
    box->setTracking(true);
    box->setFixedWidth(kCutPanelSliderWidth);
    box->setRange(0, 50, 100);
    box->setValue(value);
    return box;
}

// The list item of a shape file: its key is the lower-case base name, its name
// that without the "-s" and "scissor-" marks.
CoImageListItem cutShapeItem(const QFileInfo &file)
{
    // SCISSOR-03-S.png gives the key scissor-03-s and the name 03; the path keeps its own case.
    const QString key = file.completeBaseName().toLower();
    QString name = key;
    name.remove(QStringLiteral("-s"));
    name.remove(QStringLiteral("scissor-"));
    return CoImageListItem(key, name, file.filePath(), QColor(165, 172, 178), QVariant());
}

// The part before the first dash, or the whole name without one: Wave-02 gives wave. The result is
// lower case and is looked up exactly, so a category's prefix matches only when written in lower
// case.
QString cutShapePrefix(const QString &baseName)
{
    const QString lower = baseName.toLower();
    const int dash = lower.indexOf(QLatin1Char('-'));
    return dash < 0 ? lower : lower.left(dash);
}

} // namespace

EditorCutPanel::EditorCutPanel(QWidget *parent, const QMargins &margins)
    : EditorPanel(parent, margins, 0)
    , mBandView(new EditorStretchPreviewWidget(this))
    , mResultView(new EditorImagePreviewWidget(this))
    , mList(new CoImageListWidget(this))
    , mDelegate(new EditorCutItemDelegate)
    , mLocationBox(bandSlider(tr("filteroption/location"), 50, this))
    , mWidthBox(bandSlider(tr("width"), 30, this))
    , mDistanceBox(bandSlider(tr("distance"), 10, this))
    , mScaleBox(cutSlider(CoSliderBox::Integer, tr("scale") + QStringLiteral(" (%)"), this))
    , mOrientationGroup(new QButtonGroup(this))
    , mBackground(new BackgroundBrushButton(this, false))
{
    setTitle(tr("filter/scissor"));
    // Mode 2 belongs to horizontal lines and has to agree with the radio button checked further
    // down; onTypeChanged keeps the two together later.
    mBandView->setMode(2);
    setControlMinWidth(kCutPanelControlWidth);

    // The control column: the shape list, the scale and the background, scrolled.
    auto *container = new QWidget(this);
    auto *containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new CoScrollArea(Qt::Vertical, container);
    auto *content = new QFrame;
    QPalette transparent = content->palette();
    transparent.setColor(QPalette::Window, Qt::transparent);
    content->setPalette(transparent);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    mList->setParent(content);
    mList->setImageSize(QSize(70, 50));
    mList->setColumnCount(3);
    mList->setItemDelegate(mDelegate);
    // Until the style sheet sets the two properties, both are default QColors, whose channels read
    // as 0.
    mDelegate->initColor(mThumbnailFore, mThumbnailBack);
    contentLayout->addWidget(mList, 1);
    mScaleBox->setParent(content);
    mScaleBox->setRange(50, 100, 200);
    mScaleBox->setValue(100);
    contentLayout->addWidget(mScaleBox);
    mBackground->setParent(content);
    mBackground->restore(CoConfig::mapValue(EditorRotatePanel::backgroundSettingKey()));
    contentLayout->addWidget(mBackground);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    containerLayout->addWidget(scroll, 1);
    controlLayout()->addWidget(container, 1);

    // The shapes are loaded and the opening one selected before fileSelected is connected, so that
    // this selection cannot ask for a cut while there is no working copy. Here loadData is also
    // what fills mCurrentPath.
    loadData();
    mList->setFilePath(mCurrentPath);
    mScaleBox->setEnabled(!FilterCutWorker::isStretchedShape(mCurrentPath));
    connect(mList, &CoImageListWidget::fileSelected, this, &EditorCutPanel::onFileSelected);
    connect(mScaleBox, &CoSliderBox::valueChanged, this, &EditorCutPanel::onSliderBoxChanged);
    connect(mBackground, &BackgroundBrushButton::brushChanged, this, &EditorCutPanel::onBackgroundChanged);

    // Under the two views: the orientation at the left, then the band's sliders and
    // the gap.
    auto *bottom = new QWidget(this);
    bottom->setMinimumHeight(kCutPanelBottomHeight);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(7);
    auto *orientation = new QFrame(bottom);
    orientation->setMinimumHeight(kCutPanelBottomHeight);
    auto *orientationLayout = new QHBoxLayout(orientation);
    orientationLayout->setContentsMargins(0, 0, 0, 0);
    const char *const orientationKeys[] = {QT_TR_NOOP("orientation/horizontal"), QT_TR_NOOP("orientation/vertical")};
    // The ids start at 1 because they leave the panel as the "type" of the cut; checkedOrientation
    // reads 2 as vertical.
    for (int id = 1; id <= 2; ++id) {
        auto *radio = new QRadioButton(tr(orientationKeys[id - 1]), orientation);
        mOrientationGroup->addButton(radio, id);
        orientationLayout->addWidget(radio);
    }
    mOrientationGroup->button(1)->setChecked(true);
    bottomLayout->addWidget(orientation, 0, Qt::AlignTop | Qt::AlignLeft);
    auto *grid = new QGridLayout;
    grid->setSpacing(7);
    grid->addWidget(mLocationBox, 0, 0, Qt::AlignRight);
    grid->addWidget(mWidthBox, 1, 0, Qt::AlignRight);
    grid->addWidget(mDistanceBox, 0, 2);
    grid->setColumnStretch(1, 1);
    bottomLayout->addLayout(grid, 1);
    CoSliderBox::adjustGroupLayout({mLocationBox, mWidthBox, mDistanceBox});
    for (CoSliderBox *box : {mLocationBox, mWidthBox, mDistanceBox})
        connect(box, &CoSliderBox::valueChanged, this, &EditorCutPanel::onSliderBoxChanged);
    connect(mOrientationGroup, &QButtonGroup::idClicked, this, &EditorCutPanel::onTypeChanged);

    auto *views = new QHBoxLayout;
    views->setSpacing(7);
    views->addWidget(mBandView, 1);
    views->addWidget(mResultView, 1);
    leftLayout()->addLayout(views, 1);
    leftLayout()->addWidget(bottom);
    connect(mBandView, &EditorStretchPreviewWidget::changed, this, &EditorCutPanel::onChanged);
    connect(mBandView, &EditorStretchPreviewWidget::commit, this, &EditorCutPanel::onStretchCommit);

    mCompareHelper = new CompareButtonHelper(addCompareButton(true));
    mCompareHelper->addWidgetForKeyEvent(this);
    connect(addCancelButton(), &CoIconButton::clicked, this, &EditorPanel::reject);
    connect(addApplyButton(), &CoIconButton::clicked, this, &EditorCutPanel::onAccepted);
    connect(mCompareHelper, &CompareButtonHelper::pressed, this, &EditorCutPanel::onComparePress);
    connect(mCompareHelper, &CompareButtonHelper::released, this, &EditorCutPanel::onCompareRelease);

    // Registered under the names that the action properties carry: runTask finds its worker by
    // mAction's action name, so a cut needs the entry under kCutPanelAction.
    filterWorkerSet()->addWorker(kCutPanelScaleJob, new FilterScaleWorker);
    filterWorkerSet()->addWorker(kCutPanelAction, new FilterCutWorker);
}

QSize EditorCutPanel::screenSize() const
{
    return EditorAnglePanel::screenSizeOf(this);
}

// The delegate holds its own copies of the colours, so a new one has to be passed on before the
// list repaints.
void EditorCutPanel::setThumbnailfore(const QColor &color)
{
    mThumbnailFore = color;
    mDelegate->initColor(mThumbnailFore, mThumbnailBack);
    mList->update();
}

void EditorCutPanel::setThumbnailback(const QColor &color)
{
    mThumbnailBack = color;
    mDelegate->initColor(mThumbnailFore, mThumbnailBack);
    mList->update();
}

// ---- the shape list ----

void EditorCutPanel::loadData()
{
    // Files are first gathered by name prefix, then dealt out to the categories in the categories'
    // order. Within a prefix those from /free come before those from /pro. A file whose prefix no
    // category names does not show in the list.
    const QString root = CoResource::path(FilterCutWorker::kShapeRoot);
    QMap<QString, QList<CoImageListItem>> byPrefix;
    for (const char *sub : {"/free", "/pro"}) {
        const QFileInfoList files = CoResource::filesBelow(
            root + QLatin1String(sub), {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.svg")},
            QDir::Name);
        for (const QFileInfo &file : files)
            byPrefix[cutShapePrefix(file.completeBaseName())].append(cutShapeItem(file));
    }
    QList<CoImageListGroup> groups;
    for (const CategoryInfo &category : CategoryInfo::load(FilterCutWorker::kShapeRoot)) {
        QList<CoImageListItem> items;
        for (const QString &prefix : category.prefixes)
            items += byPrefix.value(prefix);
        // An empty category gets no group and has no say in the opening shape. With mSelectedIndex
        // at its initial 1, a group of one item has none either, and the path found in an earlier
        // group stays.
        if (items.isEmpty())
            continue;
        // The last group decides the shape the panel opens with.
        if (mSelectedIndex >= 0 && mSelectedIndex < items.size())
            mCurrentPath = items.at(mSelectedIndex).filePath;
        groups << CoImageListGroup(QString(), items);
    }
    mList->setData(groups);
}

// A double click applies at once and leaves mSelectedIndex alone. A single click stores the index,
// which loadData uses if it runs again, and recuts. A stretched shape only greys out the scale
// box: makeProperty still sends its value.
void EditorCutPanel::onFileSelected(const QString &, bool doubleClick)
{
    if (doubleClick) {
        onAccepted();
        return;
    }
    mSelectedIndex = mList->selectedIndex();
    mScaleBox->setEnabled(!FilterCutWorker::isStretchedShape(mList->filePath()));
    processImage();
}

// ---- the working copy and the cuts ----

void EditorCutPanel::onShow()
{
    // When startWorkingCopy answers false, the panel's own image is passed on as if the Scale job
    // had delivered it, so both ways run the same setup.
    if (!EditorAnglePanel::startWorkingCopy(this, screenSize(), kCutPanelControlWidth))
        onProcessFinished(image(), ActionProperty(kCutPanelScaleJob, QVariantMap()), 0);
}

// Collects the settings of one cut, for the preview and for applying alike; applied only chooses
// which of the list's two paths goes in. The band's lines are in working-copy pixels, so orgRect
// has to be the rectangle of that same copy for them to have a meaning at another size.
ActionProperty EditorCutPanel::makeProperty(bool applied) const
{
    const CoBrush fill = mBackground->renderBrush();
    ActionProperty property(kCutPanelAction, QVariantMap());
    property.set(QStringLiteral("mode"), kCutPanelAction);
    property.set(QStringLiteral("type"), mOrientationGroup->checkedId());
    property.set(QStringLiteral("angle"), 0);
    property.set(QStringLiteral("orgRect"), mWorkingImage.rect());
    property.set(QStringLiteral("path"), applied ? mList->selectedFilePath() : mList->filePath());
    property.set(QStringLiteral("baseline"), 100);
    property.set(QStringLiteral("distance"), mDistanceBox->value());
    property.set(QStringLiteral("scale"), mScaleBox->value());
    property.set(QStringLiteral("backgroundBrush"), fill.save());
    property.set(QStringLiteral("parameters"), mBandView->parameters().value(QStringLiteral("parameters")));
    return property;
}

// runTask takes its settings from mAction and not from the controls, so mAction must be filled
// before the task is requested.
void EditorCutPanel::processImage()
{
    mAction = makeProperty(false);
    requestTask();
}

void EditorCutPanel::runTask()
{
    filterProcessor()->processImage(filterWorkerSet()->worker(mAction.action()), mWorkingImage, mAction, 0, 0,
                                    100);
}

void EditorCutPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int)
{
    if (actionProperty.action() == kCutPanelScaleJob) {
        // The order matters: initSlider computes the lines from the size of mWorkingImage, and
        // processImage then reads both that size and the lines.
        mWorkingImage = image;
        mBandView->setImage(image);
        mResultView->setImage(image);
        initSlider();
        processImage();
        // A close asked for while the copy was made completes here.
        hideWaiting();
        return;
    }
    // A failed run answers a null image: the previous result stays.
    if (!image.isNull()) {
        // Kept apart from the view, so that onCompareRelease can bring the result back after the
        // working copy was shown.
        mResultImage = image;
        mResultView->setImage(image);
    }
    // Reached after a failed run too, so the task is reported as finished whether or not it gave a
    // picture.
    taskFinished();
}

// ---- the band and the sliders ----

Qt::Orientation EditorCutPanel::checkedOrientation() const
{
    return mOrientationGroup->checkedId() == 2 ? Qt::Vertical : Qt::Horizontal;
}

// Horizontal lines move up and down, so their axis is the height; vertical ones use the width. It
// is 0 until the working copy is there, and callers have to check that before dividing.
double EditorCutPanel::axisLength(Qt::Orientation orientation) const
{
    return orientation == Qt::Horizontal ? mWorkingImage.height() : mWorkingImage.width();
}

// The band view gives a centre and signed distances from it, which are subtracted. With a centre
// at 500, a topPoint of -150 and a bottomPoint of 150, the lines are 650 and 350.
std::pair<double, double> EditorCutPanel::linePositions(Qt::Orientation orientation) const
{
    const QVariantMap band = mBandView->parameters().value(QStringLiteral("parameters")).toMap();
    const QPointF center = band.value(QStringLiteral("center")).toPointF();
    if (orientation == Qt::Horizontal)
        return {center.y() - band.value(QStringLiteral("topPoint")).toDouble(),
                center.y() - band.value(QStringLiteral("bottomPoint")).toDouble()};
    return {center.x() - band.value(QStringLiteral("leftPoint")).toDouble(),
            center.x() - band.value(QStringLiteral("rightPoint")).toDouble()};
}

// Takes the earlier line first, the reverse of what linePositions returns.
void EditorCutPanel::setLines(Qt::Orientation orientation, double first, double second)
{
    if (orientation == Qt::Horizontal)
        mBandView->setBand({{QStringLiteral("dsty1"), first}, {QStringLiteral("dsty2"), second}});
    else
        mBandView->setBand({{QStringLiteral("dstx1"), first}, {QStringLiteral("dstx2"), second}});
}

void EditorCutPanel::initSlider()
{
    const double W = mWorkingImage.width();
    const double H = mWorkingImage.height();
    mBandView->setBand({{QStringLiteral("update"), true},
                        {QStringLiteral("dsty1"), kCutPanelFirstLine * H},
                        {QStringLiteral("dsty2"), H - kCutPanelFirstLine * H},
                        {QStringLiteral("dstx1"), kCutPanelFirstLine * W},
                        {QStringLiteral("dstx2"), W - kCutPanelFirstLine * W}});
    // Both axes have their lines at the same shares, so the range found for the vertical one holds
    // for the horizontal one as well.
    updatePositionSlider(Qt::Vertical, false);
}

// Limits the place of the band's centre to where both lines stay inside the image, in percent of
// the axis. For lines at 650 and 350 of 1000, half is 150 and the range 15 to 85.005. The range is
// set before the value, which has to lie in it.
void EditorCutPanel::updatePositionSlider(Qt::Orientation orientation, bool setValue)
{
    const double L = axisLength(orientation);
    if (!(L > 0))
        return;
    const auto [p1, p2] = linePositions(orientation);
    const double half = (p1 - p2) / 2;
    const double low = half * 100 / L;
    // The top end rounds up, so that the last position stays reachable.
    const double high = std::min(100.0, (L - half) * 100 / L + 0.005);
    const QSignalBlocker block(mLocationBox);
    mLocationBox->setRange(low, 50, high);
    if (setValue)
        mLocationBox->setValue((p1 + p2) / 2 * 100 / L);
    // A band as wide as the image leaves 50 to 50.005, only the rounding allowance, and the slider
    // is switched off as there is nowhere to go.
    mLocationBox->setEnabled(high - low > 0.01);
}

void EditorCutPanel::updateWidthSlider()
{
    const Qt::Orientation orientation = checkedOrientation();
    const double L = axisLength(orientation);
    if (!(L > 0))
        return;
    const auto [p1, p2] = linePositions(orientation);
    const QSignalBlocker block(mWidthBox);
    mWidthBox->setValue((p1 - p2) * 100 / L);
}

// Runs while the lines move in the view: the sliders follow, but the cut waits for the view's
// commit signal.
void EditorCutPanel::onChanged()
{
    updatePositionSlider(checkedOrientation(), true);
    updateWidthSlider();
}

// Serves all four slider boxes. Place and width first move the band, told apart by sender(), so a
// direct call moves nothing; distance and scale go straight to the new cut.
void EditorCutPanel::onSliderBoxChanged(double value)
{
    const Qt::Orientation orientation = checkedOrientation();
    const double L = axisLength(orientation);
    if (L > 0 && (sender() == mLocationBox || sender() == mWidthBox)) {
        const auto [p1, p2] = linePositions(orientation);
        if (sender() == mLocationBox) {
            // The band keeps its width and centres on the slider's place.
            const double span = p1 - p2;
            const double v = value * L / 100;
            // With L 1000, lines at 350 and 650 and a value of 40, v is 400 and the lines become
            // 250 and 550.
            setLines(orientation, v - span / 2, v - span / 2 + span);
        } else {
            // The band keeps its centre, pushed back inside the image when wider.
            const double w = value * L / 100;
            // With the centre at 250 of 1000 and a value of 80, w is 800 and start -150, so the
            // band becomes 0 to 800 and its centre moves to 400.
            const double start = (p1 + p2) / 2 - w / 2;
            if (start < 0)
                setLines(orientation, 0, w);
            else if (start + w > L)
                setLines(orientation, L - w, L);
            else
                setLines(orientation, start, start + w);
            // The centre's range depends on the width, and the centre itself may have been pushed,
            // so the place slider needs both anew.
            updatePositionSlider(orientation, true);
        }
    }
    processImage();
}

void EditorCutPanel::onStretchCommit()
{
    processImage();
}

void EditorCutPanel::onTypeChanged()
{
    {
        // Not a drag: the sliders keep their values until a line moves.
        const QSignalBlocker block(mBandView);
        mBandView->setMode(checkedOrientation() == Qt::Horizontal ? 2 : 3);
    }
    processImage();
}

void EditorCutPanel::onBackgroundChanged()
{
    processImage();
}

// ---- compare, layout, closing ----

void EditorCutPanel::onComparePress()
{
    // Only the view changes; mResultImage still holds the cut.
    showCompareLabel(mResultView);
    mResultView->setPreviewImage(mWorkingImage, false);
}

void EditorCutPanel::onCompareRelease()
{
    hideCompareLabel();
    // Before the first cut there is no result, and the working copy stays in view.
    if (!mResultImage.isNull())
        mResultView->setPreviewImage(mResultImage, true);
}

void EditorCutPanel::onContentResize(const QSize &size)
{
    // The views share what the control column leaves: 1240 by 840 gives each 500 by 800. The lower
    // bounds keep a small panel from producing negative sizes.
    const QSize view(std::max((size.width() - kCutPanelControlWidth) / 2, 100),
                     std::max(size.height() - kCutPanelBottomHeight, 0));
    mBandView->setFixedSize(view);
    mResultView->setFixedSize(view);
}

void EditorCutPanel::onAccepted()
{
    // The property is set before accept(), which ends the panel, so the final settings are in
    // place by then.
    setActionProperty(makeProperty(true));
    accept();
}

void EditorCutPanel::onDone(bool accepted)
{
    EditorPanel::onDone(accepted);
    // Applied or not, the fill is what the next geometry panel starts with.
    CoConfig::setValue(EditorRotatePanel::backgroundSettingKey(), mBackground->save());
}
