/*
 * Edits the photo of one collage region from a floating panel. showControl() binds the panel to a
 * region index and loads the controls from that region and its image holder; the slots then work
 * on the region that index names. Zoom, angle and mirroring go straight to the canvas item, while
 * colour, film and the four amounts are stored in the holder first and then recomputed through
 * runFilter(). mUpdating is raised while code sets the controls, so their signals are not taken
 * for user input. A film choice passes through the filter, the editor's film panel and
 * onPanelFinished().
 */
#include "CollageRegionControlFrame.h"

#include "ActionProperty.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoSlider.h"
#include "CollageGraphicsItem.h"
#include "CollageTemplate.h"
#include "CollageTemplateImageFilter.h"
#include "CollageTemplateRegion.h"
#include "CollageWidget.h"
#include "EditorImageItem.h"
#include "EditorPanel.h"
#include "EditorPanelRegistry.h"
#include "FilterWorkerRegistry.h"
#include "GraphicsView.h"
#include "WheelEventEater.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShortcut>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char kFilmPanelId[] = "Film";
// Dynamic property on the shared pop-up slider that holds the key of the amount being edited, so
// onSliderReleased() knows where to store the value.
const char kParameterProperty[] = "_parameter";
const char kColorKey[] = "Color";
// The film applied now. A reset clears it but leaves "FilmAccepted", the last film that was
// accepted with parameters, and the film panel opens on that one.
const char kFilmKey[] = "Film";
const char kFilmAcceptedKey[] = "FilmAccepted";
// onFilterButtonClicked() picks from this list by position, so the order has to match the buttons
// there. The reset and updateResetButton() walk the whole list.
const char *const kAmountKeys[] = {"Deepen", "Brighten", "Darken", "Temperature"};

// The film button is offered only while both the worker and the panel exist.
bool filmOffered()
{
    const EditorPanelRegistry::Entry entry = EditorPanelRegistry::entry(QLatin1String(kFilmPanelId));
    return FilterWorkerRegistry::contains(QStringLiteral("FilterFilmWorker")) && entry.create
           && entry.restoreSelected;
}

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::VLine);
    return line;
}

CoIconButton *labelIcon(const QString &icon, QWidget *parent)
{
    auto *button = new CoIconButton(icon, parent);
    button->setIconModeExtra(CoIconButton::extraNormalUsesSelectedColor);
    button->setIconModeExtra(CoIconButton::extraNoHoverPressed);
    button->setProperty("_style", QStringLiteral("minIcon"));
    return button;
}

// QVariant::value() gives a default ActionProperty when nothing of that type is stored, and the
// reset writes the same default to mean no film.
ActionProperty filmOf(const CollageTemplateImageHolder *holder, const char *key)
{
    return holder->parameter(QLatin1String(key)).value<ActionProperty>();
}

} // namespace

// Builds the controls and gives them their first values before connecting them, so none of the
// slots runs during setup. The tab must already have its view and canvas item, as both are fetched
// here and kept.
CollageRegionControlFrame::CollageRegionControlFrame(CollageWidget *tab, QWidget *parent)
    : QFrame(parent)
    , mTab(tab)
    , mView(tab->graphicsView())
    , mItem(tab->graphicsItem())
{
    setObjectName(QStringLiteral("collageRegionControlFrame"));
    setCursor(Qt::ArrowCursor);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);

    grid->addWidget(labelIcon(QStringLiteral("editor_resize"), this), 0, 0);
    mZoomSlider = new CoSlider(this);
    mZoomSlider->setObjectName(QStringLiteral("zoomSlider"));
    mZoomSlider->setRange(100, 200);
    mZoomSlider->setValue(100);
    mZoomSlider->setTracking(true);
    mZoomSlider->setFixedWidth(150);
    grid->addWidget(mZoomSlider, 0, 1);
    auto *colorRow = new QHBoxLayout;
    colorRow->setContentsMargins(0, 0, 0, 0);
    colorRow->addSpacing(16);
    mColorBox = new QComboBox(this);
    mColorBox->setObjectName(QStringLiteral("colorBox"));
    mColorBox->setFixedWidth(120);
    colorRow->addWidget(mColorBox);
    grid->addLayout(colorRow, 0, 2);

    grid->addWidget(labelIcon(QStringLiteral("editor_rotate"), this), 1, 0);
    mAngleSlider = new CoSlider(this);
    mAngleSlider->setObjectName(QStringLiteral("angleSlider"));
    mAngleSlider->setRange(-180, QVector<int>{-90, 0, 90}, 180);
    mAngleSlider->setValue(0);
    mAngleSlider->setTracking(true);
    mAngleSlider->setFixedWidth(150);
    grid->addWidget(mAngleSlider, 1, 1);
    // Without a film worker or panel the button is not created and mFilmButton stays null, which
    // is why its later uses are guarded.
    if (filmOffered()) {
        auto *filmRow = new QHBoxLayout;
        filmRow->setContentsMargins(0, 0, 0, 0);
        filmRow->addSpacing(16);
        mFilmButton = new CoIconButton(this);
        mFilmButton->setObjectName(QStringLiteral("filmButton"));
        mFilmButton->setText(tr("filter/film"));
        filmRow->addWidget(mFilmButton);
        grid->addLayout(filmRow, 1, 2);
        connect(mFilmButton, &CoIconButton::clicked, this, &CollageRegionControlFrame::onFilmButtonClicked);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    mFlipHButton = _rowButton(QStringLiteral("common_fliph"), QStringLiteral("rotate/fliphorizontal"), "flipHButton");
    mFlipVButton = _rowButton(QStringLiteral("common_flipv"), QStringLiteral("rotate/flipvertical"), "flipVButton");
    mDeepenButton = _rowButton(QStringLiteral("collage_deepen"), QStringLiteral("filter/deepen"), "deepenButton");
    mBrightenButton =
        _rowButton(QStringLiteral("collage_brighten"), QStringLiteral("filter/brighten"), "brightenButton");
    mDarkenButton = _rowButton(QStringLiteral("collage_darken"), QStringLiteral("filter/darken"), "darkenButton");
    mTemperatureButton = _rowButton(QStringLiteral("collage_temperature"), QStringLiteral("color/temperature"),
                                    "temperatureButton");
    mResetButton = _rowButton(QStringLiteral("common_reset"), QStringLiteral("reset"), "resetButton");
    mRemoveButton = _rowButton(QStringLiteral("common_delete"), QStringLiteral("remove"), "removeButton");
    buttons->addWidget(mFlipHButton);
    buttons->addWidget(mFlipVButton);
    buttons->addWidget(separator(this));
    for (CoIconButton *b : {mDeepenButton, mBrightenButton, mDarkenButton, mTemperatureButton, mResetButton})
        buttons->addWidget(b);
    buttons->addWidget(separator(this));
    buttons->addWidget(mRemoveButton);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 0, 1, 3);

    mPopup = new CoPopup(this, Qt::Popup);
    mPopup->setCloseButtonEnabled(false);
    auto *content = new QWidget(mPopup);
    content->setFixedHeight(160);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    mPopupSlider = new QSlider(Qt::Vertical, content);
    mPopupSlider->setObjectName(QStringLiteral("popupSlider"));
    column->addWidget(mPopupSlider, 1, Qt::AlignHCenter);
    mPopupResetButton = new CoIconButton(QStringLiteral("common_reset"), content);
    mPopupResetButton->setObjectName(QStringLiteral("popupResetButton"));
    mPopupResetButton->setIconModeBox();
    mPopupResetButton->setStyleSheet(QStringLiteral("CoIconButton { padding: 0px; margin: 0px; }"));
    column->addWidget(mPopupResetButton, 0, Qt::AlignHCenter);
    mPopup->setContentWidget(content);

    WheelEventEater::instance()->addComboBox(mColorBox);
    WheelEventEater::instance()->addSlider(mPopupSlider);

    // Fast mode spans the press and release of a slider, while valueChanged updates the photo live
    // in between.
    for (CoSlider *slider : {mZoomSlider, mAngleSlider}) {
        connect(slider, &CoSlider::sliderPressed, mView, &GraphicsView::enterFastMode);
        connect(slider, &CoSlider::sliderReleased, mView, &GraphicsView::leaveFastMode);
        connect(slider, &CoSlider::valueChanged, this, &CollageRegionControlFrame::onSliderChanged);
    }
    for (CoIconButton *b : {mRemoveButton, mFlipHButton, mFlipVButton, mResetButton})
        connect(b, &CoIconButton::clicked, this, &CollageRegionControlFrame::onButtonClicked);
    // Qt ignores a shortcut whose parent widget is hidden, so hiding this frame also frees the
    // keys. They go through click() so that sender() in onButtonClicked() is the remove button.
    for (const QKeySequence &key : {QKeySequence(Qt::CTRL + Qt::Key_Backspace), QKeySequence(Qt::Key_Delete),
                                    QKeySequence(Qt::Key_Backspace)}) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, mRemoveButton, &CoIconButton::click);
    }
    for (CoIconButton *b : {mDeepenButton, mBrightenButton, mDarkenButton, mTemperatureButton})
        connect(b, &CoIconButton::clicked, this, &CollageRegionControlFrame::onFilterButtonClicked);
    connect(mColorBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CollageRegionControlFrame::onComboBoxChanged);
    // Only the release is connected, not valueChanged: the filters are recomputed once for a drag
    // and not at each step of it.
    connect(mPopupSlider, &QSlider::sliderReleased, this, &CollageRegionControlFrame::onSliderReleased);
    connect(mPopupResetButton, &CoIconButton::clicked, this, &CollageRegionControlFrame::onSliderResetButtonClicked);
    hide();
}

// The QPointer is null when no panel was created or its parent has already destroyed it, and
// deleting null does nothing. The members go after this body, so mFilmImageItem still exists while
// the panel is being deleted.
CollageRegionControlFrame::~CollageRegionControlFrame()
{
    // The panel lies over the tab's content area and would outlive its image item.
    delete mFilmPanel.data();
}

// The tip is a translation key that is only known at run time, so tr() gets it as UTF-8 bytes; the
// temporary array lives until the call ends.
CoIconButton *CollageRegionControlFrame::_rowButton(const QString &icon, const QString &tip, const char *name)
{
    auto *button = new CoIconButton(icon, this);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tr(tip.toUtf8().constData()));
    button->setProperty("_style", QStringLiteral("minIcon"));
    return button;
}

// Switches to another filter, or to none when null, and refills the colour box from it. The former
// filter must still exist at this point, because disconnect() is called on it.
void CollageRegionControlFrame::setImageFilter(CollageTemplateImageFilter *filter)
{
    if (mImageFilter)
        disconnect(mImageFilter, nullptr, this, nullptr);
    mImageFilter = filter;
    // clear() and the first addItem() change the current index, which would otherwise reach
    // onComboBoxChanged() and be stored as a choice.
    mUpdating = true;
    mColorBox->clear();
    // Entry 0 carries a null pointer, the same value the holder has for no colour. The actions are
    // stored as QObject pointers too, so findData() in showControl() can match them with the
    // holder's value.
    mColorBox->addItem(tr("color/original"), QVariant::fromValue<QObject *>(nullptr));
    if (filter) {
        for (QAction *action : filter->colorActionList())
            mColorBox->addItem(action->text(), QVariant::fromValue<QObject *>(action));
        connect(filter, &CollageTemplateImageFilter::filmImagePrepared, this,
                &CollageRegionControlFrame::onFilmImagePrepared);
    }
    mUpdating = false;
}

// Looks the region up again at each call instead of keeping a pointer, so a region that is gone or
// has lost its photo since showControl() comes back as null and the slots do nothing.
CollageTemplateRegion *CollageRegionControlFrame::_region() const
{
    CollageTemplateRegion *region = mItem->collageTemplate()->regionAt(mRegionIndex);
    return region && region->hasImage() ? region : nullptr;
}

// ---- showing ----

void CollageRegionControlFrame::showControl(int index)
{
    CollageTemplateRegion *region = mItem->collageTemplate()->regionAt(index);
    if (!region || !region->hasImage()) {
        hideControl();
        return;
    }
    mRegionIndex = index;
    // Loading the controls fires their change signals; without the flag, moving to another region
    // would write values back and could start a filter run.
    mUpdating = true;
    CollageTemplateImageHolder *holder = region->imageHolder();
    mZoomSlider->setValue(region->zoom());
    mAngleSlider->setValue(region->angle());
    const int color = mColorBox->findData(holder->parameter(QLatin1String(kColorKey)), Qt::UserRole,
                                          Qt::MatchExactly);
    // findData() gives -1 when the holder has no colour yet or one that is not in the box, and
    // entry 0, the original colours, is shown then.
    mColorBox->setCurrentIndex(color < 0 ? 0 : color);
    if (mFilmButton) {
        const ActionProperty film = filmOf(holder, kFilmKey);
        mFilmButton->setText(film.parameters().isEmpty() ? tr("filter/film") : film.actionName());
    }
    updateResetButton(holder);
    mUpdating = false;
    // The film name may have changed the width of the button, so the frame has to be resized
    // before its width and height are used for placing it.
    adjustSize();

    QWidget *view = parentWidget();
    const QRect r = mView->mapFromScene(region->pathBoundingRect()).boundingRect();
    const int w = width();
    const int h = height();
    const int W = view ? view->width() : w;
    const int H = view ? view->height() : h;
    // Centres the frame under the region. With the region's left edge at 100, its width 200 and a
    // frame 300 wide, x is 100 + 100 - 150 = 50.
    int x = int(r.left() + r.width() / 2.0 - w / 2);
    if (x + w > W)
        x = W - w;
    // Clamping to 0 comes last, so a frame larger than the view keeps its top left corner visible.
    x = std::max(0, x);
    // The frame goes below the region, or moves up over it when there is no room: with the
    // region's bottom at 580, a height of 100 and a view 600 high, y becomes 500.
    int y = r.top() + r.height();
    if (y + h > H)
        y = H - h;
    y = std::max(0, y);
    move(x, y);
    show();
    raise();
}

// The index -1 stands for no region shown.
void CollageRegionControlFrame::hideControl()
{
    mRegionIndex = -1;
    hide();
}

// ---- controls ----

void CollageRegionControlFrame::onSliderChanged(int value)
{
    // The slot tells the two sliders apart by sender(), so it has to be reached through their
    // signals and not by a direct call.
    if (mUpdating || !_region())
        return;
    if (sender() == mZoomSlider)
        mItem->setRegionZoom(mRegionIndex, value);
    else if (sender() == mAngleSlider)
        mItem->setRegionAngle(mRegionIndex, value);
}

void CollageRegionControlFrame::onButtonClicked()
{
    QObject *button = sender();
    if (button == mRemoveButton) {
        // Copied first because hideControl() sets mRegionIndex to -1.
        const int index = mRegionIndex;
        hideControl();
        mItem->removeRegionImage(index);
        return;
    }
    CollageTemplateRegion *region = _region();
    if (!region)
        return;
    if (button == mFlipHButton || button == mFlipVButton) {
        mItem->flipRegion(mRegionIndex, button == mFlipHButton);
        return;
    }
    if (button != mResetButton)
        return;
    CollageTemplateImageHolder *holder = region->imageHolder();
    // Moving the box to entry 0 would otherwise call onComboBoxChanged() and run the filter with
    // the film and the amounts still set. All values are cleared under the flag, and one run
    // follows at the end. Zoom, angle and mirroring are not touched.
    mUpdating = true;
    mColorBox->setCurrentIndex(0);
    if (mFilmButton)
        mFilmButton->setText(tr("filter/film"));
    holder->setParameter(QLatin1String(kColorKey), QVariant::fromValue<QObject *>(nullptr));
    holder->setParameter(QLatin1String(kFilmKey), QVariant::fromValue(ActionProperty()));
    for (const char *key : kAmountKeys)
        holder->setParameter(QLatin1String(key), 0);
    updateResetButton(holder);
    mUpdating = false;
    runFilter();
}

// The four amount buttons share one pop-up slider. This sets it up for the clicked button and
// opens it above that button; the value is stored later by onSliderReleased().
void CollageRegionControlFrame::onFilterButtonClicked()
{
    CollageTemplateRegion *region = _region();
    auto *button = qobject_cast<CoIconButton *>(sender());
    if (mUpdating || !region || !button)
        return;
    CoFix::fixHover(button);
    const char *key = button == mDeepenButton     ? kAmountKeys[0]
                      : button == mBrightenButton ? kAmountKeys[1]
                      : button == mDarkenButton   ? kAmountKeys[2]
                                                  : kAmountKeys[3];
    const bool temperature = button == mTemperatureButton;
    mUpdating = true;
    mPopupSlider->setProperty(kParameterProperty, QLatin1String(key));
    // The range must be set before the value, since QSlider clamps to its current range: a
    // temperature of -40 would become 0 if the slider still had 0 to 100 from another button.
    mPopupSlider->setRange(temperature ? -100 : 0, 100);
    mPopupSlider->setValue(region->imageHolder()->parameter(QLatin1String(key)).toInt());
    mUpdating = false;
    // Temperature has its neutral 0 in the middle of the range, where it is hard to hit by
    // dragging; for the other amounts it is the lower end.
    mPopupResetButton->setVisible(temperature);
    mPopup->setAnchorWidget(button, Qt::AlignHCenter | Qt::AlignTop, Qt::AlignHCenter | Qt::AlignBottom, 0);
    mPopup->show();
}

// Commits the slider value. The popup closes in any case, but a value equal to the stored one
// starts no filter run.
void CollageRegionControlFrame::onSliderReleased()
{
    if (mUpdating)
        return;
    mPopup->hide();
    CollageTemplateRegion *region = _region();
    if (!region)
        return;
    CollageTemplateImageHolder *holder = region->imageHolder();
    const QString key = mPopupSlider->property(kParameterProperty).toString();
    const int value = mPopupSlider->value();
    if (key.isEmpty() || value == holder->parameter(key).toInt())
        return;
    holder->setParameter(key, value);
    runFilter();
}

void CollageRegionControlFrame::onSliderResetButtonClicked()
{
    // setValue() does not emit sliderReleased, so the commit is called directly.
    mPopupSlider->setValue(0);
    onSliderReleased();
}

void CollageRegionControlFrame::onComboBoxChanged(int index)
{
    CollageTemplateRegion *region = _region();
    if (mUpdating || !region || sender() != mColorBox)
        return;
    // An index of -1 yields an invalid variant and so a null choice, which counts as the original
    // colours.
    QObject *choice = mColorBox->itemData(index).value<QObject *>();
    CollageTemplateImageHolder *holder = region->imageHolder();
    if (choice == holder->parameter(QLatin1String(kColorKey)).value<QObject *>())
        return;
    holder->setParameter(QLatin1String(kColorKey), QVariant::fromValue<QObject *>(choice));
    runFilter();
}

// Recomputes the shown region from its holder, so callers store their values there before calling.
void CollageRegionControlFrame::runFilter()
{
    CollageTemplateImageFilter *filter = mItem->collageTemplate()->imageFilter();
    CollageTemplateRegion *region = _region();
    if (!filter || !region)
        return;
    updateResetButton(region->imageHolder());
    // False asks for the normal result; onFilmButtonClicked() passes true to get the image for the
    // film panel instead.
    filter->apply(mRegionIndex, false);
}

void CollageRegionControlFrame::updateResetButton(CollageTemplateImageHolder *holder)
{
    // The button is enabled when at least one filter value differs from its default, so a
    // temperature of -15 alone is enough. Zoom, angle and mirroring do not count.
    bool any = holder->parameter(QLatin1String(kColorKey)).value<QObject *>() != nullptr
               || !filmOf(holder, kFilmKey).parameters().isEmpty();
    for (const char *key : kAmountKeys)
        any = any || holder->parameter(QLatin1String(key)).toInt() != 0;
    mResetButton->setEnabled(any);
}

// ---- film ----

void CollageRegionControlFrame::onFilmButtonClicked()
{
    CollageTemplateImageFilter *filter = mItem->collageTemplate()->imageFilter();
    if (mUpdating || !filter || !_region())
        return;
    // The panel does not open here but in onFilmImagePrepared(), once the filter signals that the
    // image is ready.
    filter->apply(mRegionIndex, true);
}

// Opens the film panel on the prepared image. The panel and its image item are created on first
// use and reused later with a new image. If the region has gone in the meantime, the image is
// dropped.
void CollageRegionControlFrame::onFilmImagePrepared(QImage image)
{
    CollageTemplateRegion *region = _region();
    if (!region || !mFilmButton)
        return;
    const EditorPanelRegistry::Entry entry = EditorPanelRegistry::entry(QLatin1String(kFilmPanelId));
    if (!mFilmPanel) {
        QWidget *parent = mTab->mainContentWidget() ? mTab->mainContentWidget() : static_cast<QWidget *>(mTab);
        mFilmPanel = EditorPanelRegistry::create(QLatin1String(kFilmPanelId), parent, QMargins(0, 0, 0, 0), 0);
        if (!mFilmPanel)
            return;
        connect(mFilmPanel, &EditorPanel::finished, this, &CollageRegionControlFrame::onPanelFinished);
        // This frame owns the image item and the panel gets a plain pointer to it, so the item has
        // to outlive the panel.
        mFilmImageItem = std::make_unique<EditorImageItem>();
        mFilmPanel->setImageItem(mFilmImageItem.get());
    }
    mFilmImageItem->setImage(image);
    if (entry.restoreSelected)
        entry.restoreSelected(mFilmPanel, filmOf(region->imageHolder(), kFilmAcceptedKey), {});
    // With the panel as the context object, Qt drops the call if the panel is destroyed within the
    // 100 ms.
    QTimer::singleShot(100, mFilmPanel.data(), &EditorPanel::showPanel);
}

// Cancelling changes nothing. Accepting without a film clears the applied one but keeps
// "FilmAccepted", so the panel can still offer the earlier choice next time.
void CollageRegionControlFrame::onPanelFinished(bool accepted)
{
    auto *panel = qobject_cast<EditorPanel *>(sender());
    CollageTemplateRegion *region = _region();
    if (!panel || !region || !accepted)
        return;
    const ActionProperty film = panel->actionProperty();
    CollageTemplateImageHolder *holder = region->imageHolder();
    const bool chosen = !film.parameters().isEmpty();
    if (chosen)
        holder->setParameter(QLatin1String(kFilmAcceptedKey), QVariant::fromValue(film));
    holder->setParameter(QLatin1String(kFilmKey), QVariant::fromValue(film));
    if (mFilmButton)
        mFilmButton->setText(chosen ? film.actionName() : tr("filter/film"));
    runFilter();
}
