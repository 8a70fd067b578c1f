/*
 * Builds the popup's widgets, sorts the figure files into groups by name prefix and turns clicks
 * into an answer the owner reads afterwards. A category's index is its button id, its place in
 * mGroups and its key in mLastFiles, so these must stay in step. The "ok" button, a double click
 * and a basic shape all end in accept(), which sets mAccepted; shapeType() and filePath() are
 * empty without it. prepareShow() must run before the popup is shown again, or a cancel would
 * leave the previous answer readable.
 */
#include "EditorObjectShapeVectorListPopup.h"

#include "CategoryInfo.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "CoResource.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

const char *const kShapeTypeProperty = "_shapeType";
const QString kShapesFolder = QStringLiteral(":/res/object/shapes");

struct BasicShapeButtonSpec {
    const char *icon;
    const char *type;
};

// The type strings go out unchanged through shapeType(). "vector-fill", the answer for a library
// figure, has no button here.
const BasicShapeButtonSpec kBasicShapeButtons[] = {
    { "object_figure_arrow", "arrow" },
    { "object_figure_line", "line" },
    { "object_figure_box", "rect" },
    { "object_figure_filledbox", "rect-fill" },
    { "object_figure_roundedbox", "roundedrect" },
    { "object_figure_filledroundedbox", "roundedrect-fill" },
    { "object_figure_circle", "ellipse" },
    { "object_figure_filledcircle", "ellipse-fill" },
};

} // namespace

namespace EditorObjectShapeVectorListPopupPrivate
{

// The list's frame with a picture behind the cells, fitted to its width and
// centred vertically.
class WrapperFrame : public QFrame
{
public:
    WrapperFrame(const QPixmap &pixmap, QWidget *list, QWidget *parent)
        : QFrame(parent)
        , mPixmap(pixmap)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(list, 1);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        // A null pixmap has width 0, by which the height calculation below would divide.
        if (mPixmap.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture takes the full width and keeps its proportions: 400 x 200 pixels in a frame
        // 600 wide and 401 high give h = 300 and a top of 200 - 150 = 50.
        const float h = float(width()) * float(mPixmap.height()) / float(mPixmap.width());
        const QRectF target(0, (height() - 1) / 2 - h * 0.5, width(), h);
        painter.drawPixmap(target, mPixmap, QRectF(mPixmap.rect()));
    }

private:
    QPixmap mPixmap;
};

} // namespace EditorObjectShapeVectorListPopupPrivate

// ---- the cell painter ----

EditorObjectShapeVectorListPopup::ListItemDelegate::ListItemDelegate()
    : CoImageListFileItemDelegate(QList<QString>())
{
}

// Reads a figure file on the first request for its path. The cached outline carries neither colour
// nor cell size, so a change of either causes no new read.
void EditorObjectShapeVectorListPopup::ListItemDelegate::drawImage(
    QPainter *painter, const QString &path, const QVariant &, const QSize &, const QRect &rect, bool)
{
    auto it = mCache.find(path);
    if (it == mCache.end() || it->filePath() != path) {
        EditorObjectShapeVector vector;
        vector.setFilePath(path);
        ++mLoads;
        it = mCache.insert(path, vector);
    }
    const double w = rect.right() - rect.left() + 1;
    const double h = rect.bottom() - rect.top() + 1;
    // An outline of 200 x 100 in a cell of 64 x 64 becomes 64 x 32 and starts 16 pixels down. When
    // a side is 0 there are no proportions to keep, and scaled() returns the whole cell.
    const QSizeF fitted = it->size().scaled(QSizeF(w, h), Qt::KeepAspectRatio);
    const QRectF target(rect.left() + (w - fitted.width()) * 0.5, rect.top() + (h - fitted.height()) * 0.5,
        fitted.width(), fitted.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(mShapeColor);
    painter->drawPath(it->path(target));
    painter->restore();
}

// ---- the popup ----

EditorObjectShapeVectorListPopup::EditorObjectShapeVectorListPopup(bool basicShapes, QWidget *parent)
    : CoPopup(parent, Qt::Popup)
    , mBasicShapes(basicShapes)
{
    setCloseButtonEnabled(false);
    auto *content = new QWidget;
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *left = new QVBoxLayout;
    mCategoryGrid = new QGridLayout;
    mCategoryGrid->setContentsMargins(8, 8, 8, 8);
    mCategoryGrid->setSpacing(6);
    left->addLayout(mCategoryGrid);
    left->addStretch();
    layout->addLayout(left);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    layout->addLayout(right, 1);

    if (mBasicShapes) {
        auto *top = new QFrame(content);
        top->setObjectName(QStringLiteral("top"));
        auto *row = new QHBoxLayout(top);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (const BasicShapeButtonSpec &spec : kBasicShapeButtons) {
            auto *button = new CoIconButton(QLatin1String(spec.icon), top);
            button->setStyleSheet(QStringLiteral("border: none; padding: 0px; margin: 0px;"));
            button->setProperty(kShapeTypeProperty, QLatin1String(spec.type));
            connect(button, &CoIconButton::clicked, this, &EditorObjectShapeVectorListPopup::onBasicShapeButtonClicked);
            row->addWidget(button);
        }
        right->addWidget(top);
    }

    mList = new CoImageListWidget;
    mList->setObjectName(QStringLiteral("list"));
    mList->setImageSize(QSize(64, 64));
    mList->setImageMargin(QSize(4, 4));
    mList->setColumnCount(5);
    mList->setRowCount(5.5f);
    mList->setClickedEnabled(false);
    mList->setTracking(false);
    mDelegate = new ListItemDelegate;
    mList->setItemDelegate(mDelegate);
    auto *wrapper = new EditorObjectShapeVectorListPopupPrivate::WrapperFrame(
        QPixmap(CoResource::themePath(QStringLiteral("object_figure_bg.jpg"))), mList, content);
    right->addWidget(wrapper, 1);

    auto *bottom = new QFrame(content);
    bottom->setObjectName(QStringLiteral("bottom"));
    auto *buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    auto *cancel = new CoIconButton(QStringLiteral("common_cancel"), bottom);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setIconModeBox();
    cancel->setText(tr("cancel"));
    auto *apply = new CoIconButton(QStringLiteral("common_apply"), bottom);
    apply->setObjectName(QStringLiteral("applyButton"));
    apply->setIconModeApply();
    apply->setText(tr("ok"));
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    right->addWidget(bottom);
    setContentWidget(content);

    mCategoryGroup = new QButtonGroup(this);
    mCategoryGroup->setExclusive(true);
    connect(cancel, &QAbstractButton::clicked, this, &EditorObjectShapeVectorListPopup::reject);
    connect(apply, &QAbstractButton::clicked, this, &EditorObjectShapeVectorListPopup::accept);
    connect(mCategoryGroup, &QButtonGroup::idClicked, this,
        &EditorObjectShapeVectorListPopup::onCategoryButtonClicked);
    connect(mList, &CoImageListWidget::fileSelected, this, &EditorObjectShapeVectorListPopup::onFileSelected);
    // Comes last because it fills the grid, the group and the list made above.
    load();
    mAccepted = false;
    mShapeType = QStringLiteral("vector-fill");
}

// "arrows" passes; "", "a/b", "../x" and ":x" do not, the last because a leading colon addresses
// Qt's resources. ".." is looked for anywhere, so "a..b" is refused as well.
bool EditorObjectShapeVectorListPopup::isPlainIconName(const QString &name)
{
    return !name.isEmpty() && !QDir::isAbsolutePath(name) && !name.contains(QLatin1String(".."))
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.startsWith(QLatin1Char(':'));
}

// Collects both folders into a table by prefix, then assembles the groups from it. A category
// without files still yields an empty group, which keeps group n at category n for the button ids
// in load(). Files whose prefix no category names are left out; a prefix named by two categories
// shows up in both.
QList<CoImageListGroup> EditorObjectShapeVectorListPopup::groupsFor(
    const QString &root, const QList<CategoryInfo> &categories)
{
    QHash<QString, QList<CoImageListItem>> byPrefix;
    for (const QString &folder : { QStringLiteral("free"), QStringLiteral("pro") }) {
        const QFileInfoList files = CoResource::filesBelow(root + QLatin1Char('/') + folder,
                                                           {QStringLiteral("*.svg"), QStringLiteral("*.csvg")});
        for (const QFileInfo &file : files) {
            // "Arrow-01-f.svg" becomes "arrow-01-f" and falls under the prefix "arrow";
            // "heart.svg", without a dash, is its own prefix. The categories' prefixes are
            // compared as they stand, so they match only in lower case.
            const QString name = file.completeBaseName().toLower();
            if (name.endsWith(QLatin1String("-c")))
                continue;
            const int dash = name.indexOf(QLatin1Char('-'));
            const QString prefix = dash < 0 ? name : name.left(dash);
            byPrefix[prefix].append(CoImageListItem(name, name, file.filePath(), QColor(Qt::darkGray), QVariant()));
        }
    }
    QList<CoImageListGroup> groups;
    for (const CategoryInfo &category : categories) {
        QList<CoImageListItem> items;
        for (const QString &prefix : category.prefixes) {
            QList<CoImageListItem> ofPrefix = byPrefix.value(prefix);
            // Sorting within one prefix preserves the category's own order of prefixes. Figures
            // with equal keys keep the order of reading, "free" before "pro".
            std::stable_sort(ofPrefix.begin(), ofPrefix.end(),
                [](const CoImageListItem &a, const CoImageListItem &b) { return a.key < b.key; });
            items += ofPrefix;
        }
        groups.append(CoImageListGroup(QString(), items));
    }
    return groups;
}

// Adds to the grid and the group without clearing them, so a second call would double the buttons.
void EditorObjectShapeVectorListPopup::load()
{
    const QString root = CoResource::path(kShapesFolder);
    const QList<CategoryInfo> categories = CategoryInfo::load(kShapesFolder);
    mGroups = groupsFor(root, categories);
    for (int n = 0; n < categories.size(); ++n) {
        const CategoryInfo &category = categories.at(n);
        auto *button = new CoIconButton(this);
        button->setIconPath(root + QStringLiteral("/category/"));
        // The folder may be the user's own: a name that leads out of it gives no icon.
        const QString icon = category.settings.value(QStringLiteral("icon"));
        if (isPlainIconName(icon))
            button->setIconName(icon);
        button->setIconModeBox();
        button->setCheckable(true);
        button->setToolTip(category.title);
        mCategoryGrid->addWidget(button, n, 0);
        mCategoryGroup->addButton(button, n);
    }
    // Without categories the list stays unfilled and no button is checked. setChecked() does not
    // emit idClicked, so the list has to be given its first group here.
    if (!mGroups.isEmpty()) {
        mList->setData({ mGroups.first() });
        mCategoryGroup->button(0)->setChecked(true);
    }
}

// Searches all icon buttons below the popup. The category, cancel and apply buttons lack the
// property and read as an empty string, so a real type id passes them by.
CoIconButton *EditorObjectShapeVectorListPopup::basicShapeButton(const QString &shapeType) const
{
    const QList<CoIconButton *> buttons = findChildren<CoIconButton *>();
    for (CoIconButton *button : buttons)
        if (button->property(kShapeTypeProperty).toString() == shapeType)
            return button;
    return nullptr;
}

// Without resetting the type, a "line" button pressed at one showing would still name the type
// when the user confirms a library figure at the next.
void EditorObjectShapeVectorListPopup::prepareShow()
{
    mAccepted = false;
    mShapeType = QStringLiteral("vector-fill");
}

QString EditorObjectShapeVectorListPopup::shapeType() const
{
    return mAccepted ? mShapeType : QString();
}

// Confirming with a basic shape button does not clear the list's selection here, so this can be
// non-empty then too; shapeType() tells which was meant.
QString EditorObjectShapeVectorListPopup::filePath() const
{
    return mAccepted ? mList->selectedFilePath() : QString();
}

// Switches to the first category that lists the path. The text is compared exactly, so the path
// has to be spelled as the library scan returned it. If no category lists it, the current one
// stays and the list is still handed the path.
void EditorObjectShapeVectorListPopup::setFilePath(const QString &path)
{
    for (int n = 0; n < mGroups.size(); ++n) {
        const QList<CoImageListItem> &items = mGroups.at(n).items;
        const bool listed = std::any_of(
            items.begin(), items.end(), [&path](const CoImageListItem &item) { return item.filePath == path; });
        if (!listed)
            continue;
        mCategoryGroup->button(n)->setChecked(true);
        mList->setData({ mGroups.at(n) });
        break;
    }
    mList->setFilePath(path);
}

QColor EditorObjectShapeVectorListPopup::shapeColor() const
{
    return mDelegate->shapeColor();
}

void EditorObjectShapeVectorListPopup::setShapeColor(const QColor &color)
{
    mDelegate->setShapeColor(color);
    // The cells are painted by a widget inside the list.
    const QList<QWidget *> parts = mList->findChildren<QWidget *>();
    for (QWidget *part : parts)
        part->update();
    mList->update();
}

// mAccepted is set before the signal so that a receiver of fileSelected can already read
// shapeType() and filePath().
void EditorObjectShapeVectorListPopup::accept()
{
    mAccepted = true;
    Q_EMIT fileSelected(mList->filePath());
    CoPopup::accept();
}

void EditorObjectShapeVectorListPopup::onCategoryButtonClicked(int id)
{
    if (id < 0 || id >= mGroups.size())
        return;
    mList->setData({ mGroups.at(id) });
    // A category in which nothing was chosen yet has no entry; the list is then handed back its
    // own filePath().
    const auto remembered = mLastFiles.constFind(id);
    mList->setFilePath(remembered != mLastFiles.constEnd() ? *remembered : mList->filePath());
}

// Stores the choice under the checked category, or under -1 when none is checked, for
// onCategoryButtonClicked() to restore.
void EditorObjectShapeVectorListPopup::onFileSelected(QString filePath, bool doubleClick)
{
    mLastFiles.insert(mCategoryGroup->checkedId(), filePath);
    if (doubleClick)
        accept();
}

// Has to be reached through a signal: on a direct call sender() is null and nothing happens. The
// type is stored before accept(), because receivers of its signal may read it.
void EditorObjectShapeVectorListPopup::onBasicShapeButtonClicked()
{
    auto *button = qobject_cast<QWidget *>(sender());
    if (!button)
        return;
    CoFix::fixHover(button);
    mShapeType = button->property(kShapeTypeProperty).toString();
    accept();
}
