/*
 * Keeps a saved list of gradient favourites, either colour pairs or gradients with separate
 * opacity stops, and lets the user pick, reorder, add and delete them in a popup. The popup passes
 * the caller's current value to the list as the opening value, which Add stores and Cancel can
 * send back. A change of selection runs from the list through selectionChanged to the popup, which
 * passes it on as a colour or gradient signal at once, before OK is pressed. Edits to the list are
 * written to the settings as they happen, so Cancel does not undo them.
 */
#include "EditorGradientFavoritesPopup.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoScrollArea.h"
#include "GradientButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace EditorGradientFavoritesPopupPrivate {

namespace {

// A stored stop list longer than this is taken for damage, not a gradient.
constexpr int kFavoritesMaxStops = 256;
// Used both as the least height of the list and as the fixed height of the scroll area, so a short
// list still fills the visible part and leaves room for the centred empty label.
constexpr int kFavoritesMinHeight = 168;
constexpr int kFavoritesWidth = 206;

const QColor kFavoritesOutline(128, 128, 128, 255);
const QColor kFavoritesSelection(0, 204, 255);

// Calls part(from, length) for each piece of text between separators, empty pieces
// included, until it returns false; no list of pieces is built.
template<typename Part> void favoritesEachPart(const QString &text, QChar separator, Part part)
{
    // The test is <= so that a separator at the very end still yields its last empty piece: for
    // "a|" the pieces are "a" and, with from at 2, an empty one; from then becomes 3 and the loop
    // ends.
    int from = 0;
    while (from <= text.size()) {
        int end = text.indexOf(separator, from);
        if (end < 0)
            end = text.size();
        if (!part(text.midRef(from, end - from)))
            return;
        from = end + 1;
    }
}

// A stop list "position,colour,..." into a gradient: an odd number of fields gives no
// stops, positions outside 0..1 are dropped. False when it holds too many stops.
bool favoritesReadStops(const QStringRef &piece, QGradient *gradient)
{
    // The fields are counted before any splitting, so an overlong text is refused without building
    // its list of pieces. "0,4278190080,1,4294967295" has three commas, hence four fields and two
    // stops.
    const int fields = piece.count(QLatin1Char(',')) + 1;
    if (fields / 2 > kFavoritesMaxStops)
        return false;
    QGradientStops stops;
    if (fields % 2 == 0) {
        const QVector<QStringRef> values = piece.split(QLatin1Char(','));
        for (int i = 0; i + 1 < values.size(); i += 2) {
            // Qt's number parsing gives 0 for text it cannot read, so an unreadable position
            // counts as 0.0 and is kept, and an unreadable colour becomes fully transparent black.
            const double position = values.at(i).toDouble();
            if (position >= 0.0 && position <= 1.0)
                stops.append({ position, QColor::fromRgba(values.at(i + 1).toUInt()) });
        }
    }
    gradient->setStops(stops);
    return true;
}

// Writes the form that favoritesReadStops reads. QString::number ignores the locale and puts a
// point in decimals, so a position never brings in a comma that would split a field. Six
// significant digits are kept, so 1/3 is stored as 0.333333; opaque black is stored as 4278190080.
QString favoritesStopsText(const QGradient &gradient)
{
    QStringList fields;
    for (const QGradientStop &stop : gradient.stops())
        fields << QString::number(stop.first, 'g', 6) << QString::number(uint(stop.second.rgba()));
    return fields.join(QLatin1Char(','));
}

} // namespace

// -------------------------------------------------------------------- ListItem

ListItem::ListItem(const QColor &first, const QColor &second)
    : kind(Duo)
    , firstColor(first)
    , secondColor(second)
{
}

// The combined gradient is worked out once here and copied along with the item, so that painting a
// row does not have to build it again.
ListItem::ListItem(const QGradient &color, const QGradient &opacity)
    : kind(Poly)
    , colorGradient(color)
    , opacityGradient(opacity)
    , combinedGradient(GradientButton::concatGradient(color, opacity))
{
}

// Copying goes through the assignment operator, so the rule on which fields are carried over
// stands in one place.
ListItem::ListItem(const ListItem &other)
{
    *this = other;
}

// Only the fields that belong to the other item's kind are taken; the rest go back to defaults, so
// an item that changes kind keeps no leftovers of its former value.
ListItem &ListItem::operator=(const ListItem &other)
{
    kind = other.kind;
    firstColor = other.kind == Duo ? other.firstColor : QColor();
    secondColor = other.kind == Duo ? other.secondColor : QColor();
    colorGradient = other.kind == Poly ? other.colorGradient : QGradient();
    opacityGradient = other.kind == Poly ? other.opacityGradient : QGradient();
    combinedGradient = other.kind == Poly ? other.combinedGradient : QGradient();
    return *this;
}

// The combined gradient is not compared, as it is derived from the two that are. Two items that
// are neither Duo nor Poly count as equal when their kinds match.
bool ListItem::operator==(const ListItem &other) const
{
    if (kind != other.kind)
        return false;
    if (kind == Duo)
        return firstColor == other.firstColor && secondColor == other.secondColor;
    if (kind == Poly)
        return colorGradient.stops() == other.colorGradient.stops()
            && opacityGradient.stops() == other.opacityGradient.stops();
    return true;
}

// ------------------------------------------------------------------ ListWidget

ListWidget::ListWidget(int kind, ListControlWidget *control, QWidget *parent)
    : QWidget(parent)
    , mKind(kind == ListItem::Duo || kind == ListItem::Poly ? kind : ListItem::None)
    , mControl(control)
{
    QPalette palette = this->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::transparent));
    setPalette(palette);
    setAutoFillBackground(true);
    setMinimumHeight(kFavoritesMinHeight);

    // The label must exist before _load() runs, because _load() ends by showing or hiding and
    // centring it.
    mEmptyLabel = new QLabel(tr("status/empty"), this);
    mEmptyLabel->setObjectName(QStringLiteral("emptyLabel"));
    mEmptyLabel->adjustSize();

    connect(mControl, &ListControlWidget::buttonClicked, this, &ListWidget::onControlButtonClicked);
    _load();
}

// The entries are plain pointers owned by the list: they are made in _load() and on Add, and freed
// here or on Delete.
ListWidget::~ListWidget()
{
    qDeleteAll(mEntries);
}

// A kind without favourites has no key; _load() and _save() test the kind first, so the empty key
// is not used with the settings.
QString ListWidget::settingsKey(int kind)
{
    if (kind == ListItem::Duo)
        return QStringLiteral("Favorites/GradientDuo");
    if (kind == ListItem::Poly)
        return QStringLiteral("Favorites/GradientPoly");
    return QString();
}

// Entries are separated by "|". A Duo entry is two decimal ARGB numbers, as in
// "4278190080,4294967295" for opaque black to opaque white; a Poly entry is colour stops, a colon,
// then opacity stops. Pieces without the needed comma or colon are skipped, so one damaged entry
// does not cost the others.
QList<ListItem> ListWidget::parse(int kind, const QString &text)
{
    QList<ListItem> entries;
    if (text.isEmpty() || (kind != ListItem::Duo && kind != ListItem::Poly))
        return entries;
    favoritesEachPart(text, QLatin1Char('|'), [&](const QStringRef &part) {
        if (kind == ListItem::Duo) {
            const int comma = part.indexOf(QLatin1Char(','));
            if (comma >= 0) {
                // A second comma ends the second colour and what follows is ignored: "1,2,3" is
                // read as the colours 1 and 2.
                int end = part.indexOf(QLatin1Char(','), comma + 1);
                if (end < 0)
                    end = part.size();
                entries.append(ListItem(QColor::fromRgba(part.left(comma).toUInt()),
                                        QColor::fromRgba(part.mid(comma + 1, end - comma - 1).toUInt())));
            }
        } else {
            const int colon = part.indexOf(QLatin1Char(':'));
            // Exactly one colon is accepted, since with two it would be unclear where the opacity
            // stops begin.
            if (colon >= 0 && part.indexOf(QLatin1Char(':'), colon + 1) < 0) {
                QGradient color;
                QGradient opacity;
                if (favoritesReadStops(part.left(colon), &color) && favoritesReadStops(part.mid(colon + 1), &opacity)
                    && color.stops().size() >= 2 && opacity.stops().size() >= 2)
                    entries.append(ListItem(color, opacity));
            }
        }
        // Returning false stops the walk once the list is full, so later pieces are not even
        // parsed. They are also lost from the settings at the next _save(), which writes just the
        // entries held.
        return entries.size() < kMaxEntries;
    });
    return entries;
}

QString ListWidget::format(int kind, const QList<ListItem> &entries)
{
    QStringList parts;
    for (const ListItem &item : entries) {
        if (kind == ListItem::Duo)
            parts << QStringLiteral("%1,%2").arg(uint(item.firstColor.rgba())).arg(uint(item.secondColor.rgba()));
        else if (kind == ListItem::Poly)
            parts << favoritesStopsText(item.colorGradient) + QLatin1Char(':') + favoritesStopsText(item.opacityGradient);
    }
    // An empty list is stored as "|" and not as empty text, so a list the user has emptied differs
    // from one that was never stored. parse() sees two empty pieces in it and returns no entries.
    return parts.isEmpty() ? QStringLiteral("|") : parts.join(QLatin1Char('|'));
}

// Fills the entries without emitting selectionChanged, so nothing is lost by the popup connecting
// to that signal only after the list is built.
void ListWidget::_load()
{
    if (mKind != ListItem::None) {
        const QList<ListItem> entries = parse(mKind, CoConfig::stringValue(settingsKey(mKind), QString()));
        for (const ListItem &item : entries)
            mEntries.append(new ListItem(item));
    }
    mCurrentIndex = -1;
    _fixHeight();
    _updateEmptyLabel();
}

void ListWidget::_save() const
{
    if (mKind == ListItem::None)
        return;
    QList<ListItem> entries;
    for (const ListItem *item : mEntries)
        entries.append(*item);
    CoConfig::setValue(settingsKey(mKind), format(mKind, entries));
}

// Must follow a change in the number of entries: the fixed height is what gives the scroll area
// something to scroll. Moving an entry leaves the count alone and does not need it.
void ListWidget::_fixHeight()
{
    setFixedHeight(sizeHint().height());
}

void ListWidget::_updateEmptyLabel()
{
    mEmptyLabel->setVisible(mEntries.isEmpty());
    mEmptyLabel->move((width() - mEmptyLabel->width()) / 2, (height() - mEmptyLabel->height()) / 2);
}

bool ListWidget::_hasOpeningValue() const
{
    return std::any_of(mEntries.cbegin(), mEntries.cend(), [this](const ListItem *item) { return *item == mOpening; });
}

QSize ListWidget::sizeHint() const
{
    return QSize(kFavoritesWidth, std::max(kFavoritesMinHeight, kRowHeight * mEntries.size() + 2 * kMargin));
}

// The index is not checked against the entries. _pressRow() does the reverse calculation from the
// same margin and row height, so the two must change together.
QRect ListWidget::rowRect(int index) const
{
    const QRect area = contentsRect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    return QRect(area.left(), area.top() + kRowHeight * index, area.width(), kRowHeight);
}

// An index outside the list clears the selection, stored as -1. The signal goes out even when the
// index stays the same, which is how a double click on an already selected row still reaches the
// popup.
void ListWidget::setCurrentIndex(int index, bool doubleClick)
{
    mCurrentIndex = index;
    // update() only schedules a repaint, so the painting sees the index as corrected below.
    update();
    const bool valid = index >= 0 && index < mEntries.size();
    if (!valid)
        mCurrentIndex = -1;
    mControl->button(ListControlWidget::Up)->setEnabled(valid && index > 0);
    mControl->button(ListControlWidget::Down)->setEnabled(valid && index < mEntries.size() - 1);
    mControl->button(ListControlWidget::Delete)->setEnabled(valid);
    // The receiver gets a pointer to the list's own entry, or null for no selection. Delete frees
    // the entry, so the pointer must not be kept after the signal. Emitting last means that
    // receivers find the index and the buttons already up to date.
    Q_EMIT selectionChanged(valid ? mEntries.at(index) : nullptr, doubleClick);
}

// Selects the first entry equal to the value, if there is one, and then blocks Add so that the
// value is not stored twice. The kind is not tested here; the popup's setters do that before
// calling.
void ListWidget::setOpeningValue(const ListItem &value)
{
    mOpening = value;
    for (int i = 0; i < mEntries.size(); ++i) {
        if (*mEntries.at(i) == mOpening) {
            setCurrentIndex(i, false);
            mControl->button(ListControlWidget::Add)->setEnabled(false);
            return;
        }
    }
    setCurrentIndex(-1, false);
    mControl->button(ListControlWidget::Add)->setEnabled(mEntries.size() < kMaxEntries);
}

void ListWidget::onControlButtonClicked(int type)
{
    switch (type) {
    case ListControlWidget::Up:
    case ListControlWidget::Down: {
        const int to = mCurrentIndex + (type == ListControlWidget::Up ? -1 : 1);
        // The test for no selection is needed on its own: Down with index -1 gives 0 as the
        // target, which would pass the range test in a list that has entries.
        if (mCurrentIndex < 0 || to < 0 || to >= mEntries.size())
            return;
        mEntries.move(mCurrentIndex, to);
        setCurrentIndex(to, false);
        _save();
        onScrollRequested();
        break;
    }
    case ListControlWidget::Delete: {
        const int index = mCurrentIndex;
        if (index >= 0 && index < mEntries.size())
            delete mEntries.takeAt(index);
        // The entry that moved up into the gap is selected, or the new last one when the end was
        // deleted: removing index 2 of three entries selects 1, and removing a sole entry gives
        // -1. This also sends the neighbour's value out through selectionChanged.
        setCurrentIndex(index < mEntries.size() ? index : mEntries.size() - 1, false);
        _fixHeight();
        // Add opens again once the opening value is no longer in the list; deleting some other
        // entry leaves it blocked.
        mControl->button(ListControlWidget::Add)->setEnabled(mOpening.kind == mKind && !_hasOpeningValue());
        _save();
        onScrollRequested();
        _updateEmptyLabel();
        break;
    }
    case ListControlWidget::Add:
        // Only a value of the list's own kind can become a favourite.
        if (mKind == ListItem::None || mOpening.kind != mKind || mEntries.size() >= kMaxEntries)
            return;
        // What gets stored is the value the popup was opened with, not the row selected now.
        mEntries.append(new ListItem(mOpening));
        setCurrentIndex(mEntries.size() - 1, false);
        mControl->button(ListControlWidget::Add)->setEnabled(false);
        // The height has to grow before the scroll request below, since the new row lies at the
        // bottom end of the list.
        _fixHeight();
        _save();
        onScrollRequested();
        _updateEmptyLabel();
        break;
    default:
        break;
    }
}

// The last two numbers are passed to ensureVisible() as margins around the point at the row's top
// edge. One row height as the vertical margin takes in the whole row and not just its edge.
void ListWidget::onScrollRequested()
{
    if (mCurrentIndex < 0)
        return;
    Q_EMIT scrollRequested(0, kRowHeight * mCurrentIndex + kMargin, kFavoritesWidth - 2 * kMargin, kRowHeight);
}

// Returns false for a press that hits no row, such as one below the last entry, and the callers
// then hand the event to QWidget. The mouse button is not looked at, so any button selects.
bool ListWidget::_pressRow(QMouseEvent *event, bool doubleClick)
{
    const int y = qRound(event->localPos().y());
    if (y < -19)
        return false;
    // Truncation toward zero gives the top margin to row 0.
    const int row = (y - kMargin) / kRowHeight;
    if (row < 0 || row >= mEntries.size())
        return false;
    event->accept();
    setCurrentIndex(row, doubleClick);
    return true;
}

void ListWidget::mousePressEvent(QMouseEvent *event)
{
    if (!_pressRow(event, false))
        QWidget::mousePressEvent(event);
}

// Qt sends an ordinary press before the double click, so the row is normally selected already;
// this selects it again with the flag that makes the popup accept.
void ListWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!_pressRow(event, true))
        QWidget::mouseDoubleClickEvent(event);
}

void ListWidget::paintEvent(QPaintEvent *event)
{
    if (mKind == ListItem::None)
        return;
    QPainter painter(this);
    const QPen outline(kFavoritesOutline, 1, Qt::SolidLine);
    for (int i = 0; i < mEntries.size(); ++i) {
        // Rows outside the area to repaint are skipped, which keeps scrolling a long list cheap.
        const QRect row = rowRect(i);
        if (!event->rect().intersects(row))
            continue;
        if (i == mCurrentIndex)
            painter.fillRect(row, kFavoritesSelection);
        const ListItem &item = *mEntries.at(i);
        const int top = row.top() + 4;
        // QRect built from two corner points includes both, so offsets 4 to 23 make a box 20
        // pixels high.
        const int bottom = row.top() + 23;
        const int left = row.left();
        const int right = row.right();
        auto drawBox = [&](const QRect &box, const QBrush &brush) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(brush);
            painter.drawRect(box);
            painter.setPen(outline);
            painter.setBrush(Qt::NoBrush);
            // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the
            // outline is shrunk by one to stay on the edge of the fill.
            painter.drawRect(box.adjusted(0, 0, -1, -1));
        };
        if (item.kind == ListItem::Poly) {
            const QRect bar(QPoint(left + 4, top), QPoint(right - 4, bottom));
            QLinearGradient gradient(bar.topLeft(), bar.bottomRight());
            gradient.setStops(item.combinedGradient.stops());
            drawBox(bar, gradient);
        } else if (item.kind == ListItem::Duo) {
            const QRect bar(QPoint(left + 4, top), QPoint(right - 56, bottom));
            QLinearGradient gradient(bar.topLeft(), bar.bottomRight());
            // The stops at 0.2 and 0.8 leave a plain stretch of each colour at the ends, with the
            // blend between them.
            gradient.setColorAt(0.2, item.firstColor);
            gradient.setColorAt(0.8, item.secondColor);
            drawBox(bar, gradient);
            // Both swatches are 20 pixels wide, from right - 47 to right - 28 and from right - 23
            // to right - 4, which makes them square at the row's box height.
            drawBox(QRect(QPoint(right - 47, top), QPoint(right - 28, bottom)), item.firstColor);
            drawBox(QRect(QPoint(right - 23, top), QPoint(right - 4, bottom)), item.secondColor);
        }
    }
}

void ListWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _updateEmptyLabel();
}

void ListWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The entry that the opening value selects right after showing scrolls into view.
    QTimer::singleShot(100, this, &ListWidget::onScrollRequested);
}

// ----------------------------------------------------------- ListControlWidget

ListControlWidget::ListControlWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    struct Entry {
        const char *icon;
        const char *text;
        const char *tip;
        int stretch;
    };
    // The order is part of the contract: button() takes type - 1 as the index and
    // onButtonClicked() sends index + 1, so the rows must stay in the order Up, Down, Delete, Add.
    // QT_TR_NOOP only marks the texts; tr() translates them in the loop.
    const Entry entries[] = {
        { "common_itemup", nullptr, nullptr, 1 },
        { "common_itemdn", nullptr, nullptr, 1 },
        { "common_delete", nullptr, QT_TR_NOOP("removefromfavorites"), 1 },
        { "common_add", QT_TR_NOOP("add"), QT_TR_NOOP("addtofavorites"), 3 },
    };
    for (const Entry &e : entries) {
        auto *button = new CoIconButton(QString::fromLatin1(e.icon), this);
        button->setObjectName(QString::fromLatin1(e.icon));
        button->setIconModeBox();
        if (e.text)
            button->setText(tr(e.text));
        if (e.tip)
            button->setToolTip(tr(e.tip));
        // The count is read before the button is appended, so this holds for the first three
        // buttons and not for Add.
        if (mButtons.size() < 3)
            button->setStyleSheet(QStringLiteral("qproperty-iconPosition: iconTop;"));
        layout->addWidget(button, e.stretch);
        connect(button, &QAbstractButton::clicked, this, &ListControlWidget::onButtonClicked);
        mButtons.append(button);
    }
    // Loading the list does not touch the buttons, so those that need a selected row start
    // disabled here until setCurrentIndex() decides.
    for (int type : { Up, Down, Delete })
        button(type)->setEnabled(false);
}

// Gives null for a type outside Up..Add.
CoIconButton *ListControlWidget::button(int type) const
{
    return type >= Up && type <= Add ? mButtons.at(type - 1) : nullptr;
}

void ListControlWidget::onButtonClicked()
{
    const int index = mButtons.indexOf(static_cast<CoIconButton *>(sender()));
    if (index >= 0)
        Q_EMIT buttonClicked(index + 1);
}

} // namespace EditorGradientFavoritesPopupPrivate

// ---------------------------------------------------------------------- popup

using namespace EditorGradientFavoritesPopupPrivate;

EditorGradientFavoritesPopup::EditorGradientFavoritesPopup(int type, QWidget *parent)
    : CoPopup(parent, Qt::Popup)
{
    setCloseButtonEnabled(false);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);

    mScrollArea = new CoScrollArea(Qt::Vertical, content);
    mScrollArea->setFixedHeight(kFavoritesMinHeight);
    layout->addWidget(mScrollArea);

    auto *bottom = new QFrame(content);
    bottom->setObjectName(QStringLiteral("bottom"));
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(1);
    // The control row is made before the list, whose constructor connects to it.
    mControl = new ListControlWidget(bottom);
    bottomLayout->addWidget(mControl);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto *cancel = new CoIconButton(QStringLiteral("common_cancel"), bottom);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setIconModeBox();
    cancel->setText(tr("cancel"));
    auto *ok = new CoIconButton(QStringLiteral("common_apply"), bottom);
    ok->setObjectName(QStringLiteral("applyButton"));
    ok->setIconModeApply();
    ok->setText(tr("ok"));
    row->addWidget(cancel);
    row->addWidget(ok);
    bottomLayout->addLayout(row);
    layout->addWidget(bottom);

    // Type 0 shows colour pairs and type 2 gradients with opacity. Any other type gives a list
    // that loads, saves and paints nothing, and Add is disabled for it below.
    const int kind = type == 0 ? ListItem::Duo : type == 2 ? ListItem::Poly : ListItem::None;
    mList = new ListWidget(kind, mControl);
    mList->setObjectName(QStringLiteral("favoritesList"));
    mScrollArea->setWidget(mList);
    if (kind == ListItem::None)
        mControl->button(ListControlWidget::Add)->setEnabled(false);
    setContentWidget(content);

    connect(cancel, &QAbstractButton::clicked, this, &CoPopup::reject);
    connect(ok, &QAbstractButton::clicked, this, &CoPopup::accept);
    connect(this, &CoPopup::accepted, this, &EditorGradientFavoritesPopup::onAccepted);
    connect(this, &CoPopup::rejected, this, &EditorGradientFavoritesPopup::onRejected);
    connect(mList, &ListWidget::selectionChanged, this, &EditorGradientFavoritesPopup::onSelectionChanged);
    connect(mList, &ListWidget::scrollRequested, this, &EditorGradientFavoritesPopup::onScrollRequested);
}

// Ignored when the popup shows another kind. If the pair is already a favourite, selecting its row
// emits duoColorChanged during this call, so the caller must be ready to get its own colours back.
void EditorGradientFavoritesPopup::setDuoColor(const QColor &color0, const QColor &color1)
{
    if (mList->kind() == ListItem::Duo)
        mList->setOpeningValue(ListItem(color0, color1));
}

void EditorGradientFavoritesPopup::setPolyGradients(const QGradient &colorGradient, const QGradient &opacityGradient)
{
    if (mList->kind() == ListItem::Poly)
        mList->setOpeningValue(ListItem(colorGradient, opacityGradient));
}

void EditorGradientFavoritesPopup::onAccepted()
{
    // What was applied stays.
}

// When the selected entry differs from the opening value, that value is sent through the list's
// own signal and so reaches the outside by the same path as a click. The flag is false, so
// accept() is not called while rejecting.
void EditorGradientFavoritesPopup::onRejected()
{
    const int index = mList->currentIndex();
    if (index < 0 || mList->entry(index) == mList->openingValue())
        return;
    ListItem opening = mList->openingValue();
    Q_EMIT mList->selectionChanged(&opening, false);
}

// The pointer must be a ListItem, as the cast is unchecked. Null, sent when the selection is
// cleared, emits no value, so what was sent before stays in force. On a double click the value
// goes out before accept().
void EditorGradientFavoritesPopup::onSelectionChanged(void *v, bool doubleClick)
{
    const auto *item = static_cast<const ListItem *>(v);
    if (item && item->kind == ListItem::Poly)
        Q_EMIT polyGradientsChanged(item->colorGradient, item->opacityGradient);
    else if (item && item->kind == ListItem::Duo)
        Q_EMIT duoColorChanged(item->firstColor, item->secondColor);
    if (doubleClick)
        accept();
}

void EditorGradientFavoritesPopup::onScrollRequested(int x, int y, int xmargin, int ymargin)
{
    mScrollArea->ensureVisible(x, y, xmargin, ymargin);
}
