/*
 * Lets the user choose a tiling SVG pattern in a popup and shows it on a button. The button's
 * constructor has the catalogue read into the lists below, which supply the popup's groups and the
 * thumbnail scales. A click builds a new popup, fills it and listens to its patternChanged. The
 * popup keeps the current values beside those it opened with, so it can report either when it
 * closes. List pictures are loaded in the background, while the button's own tile is rendered
 * directly.
 */
#include "CoPatternButton.h"

#include "CoBrush.h"
#include "CoIconButton.h"
#include "CoImageLoader.h"
#include "CoResource.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "CoSys.h"

#include <QApplication>
#include <QButtonGroup>
#include <QScreen>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <algorithm>

namespace CoPatternButtonPrivate {

QList<Group> _groupList;
// Lower case and longest first, so the first match in groupOf() is the most specific one.
QStringList _prefixList;
QHash<QString, int> _prefixGroupHash; // prefix -> index into _groupList
QHash<QString, double> _scaleHash;

void PatternIni::reset()
{
    _groupList.clear();
    _prefixList.clear();
    _prefixGroupHash.clear();
    _scaleHash.clear();
}

const QList<Group> &PatternIni::groups() { return _groupList; }
const QStringList &PatternIni::prefixes() { return _prefixList; }

void PatternIni::addPath(const QString &root)
{
    // Each button calls this, but once something has been read, later calls return here. A
    // missing, oversized or empty catalogue leaves both containers empty, so the next button tries
    // again.
    if (!_scaleHash.isEmpty() || !_groupList.isEmpty())
        return;
    QFile file(root + QStringLiteral("/info.ini"));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCatalogueBytes)
        return;
    const QString text = QString::fromUtf8(file.readAll());
    Group current;
    bool scaleSection = false;
    auto close = [&] {
        // Runs at each section header and at the end of the text. A group without a name, title or
        // prefix is dropped; the icon is optional.
        if (!current.name.isEmpty() && !current.title.isEmpty() && !current.prefixes.isEmpty())
            _groupList << current;
        current = Group();
    };
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            close();
            const int end = line.indexOf(QLatin1Char(']'));
            const QString name = (end < 0 ? line.mid(1) : line.mid(1, end - 1)).trimmed();
            scaleSection = name == QLatin1String("ThumbnailScale");
            if (!scaleSection)
                current.name = name;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (scaleSection) {
            // The line dots = 0.5 is stored as dots.svg with 0.5. Text that is not a number
            // converts to 0 and becomes 0.1.
            _scaleHash.insert((key + QStringLiteral(".svg")).toLower(), qMax(0.1, value.toDouble()));
        } else if (!current.name.isEmpty()) {
            if (key == QLatin1String("title")) {
                current.title = value;
            } else if (key == QLatin1String("icon")) {
                current.icon = value;
            } else if (key == QLatin1String("prefix")) {
                for (const QString &part : value.toLower().split(QLatin1Char(','), Qt::SkipEmptyParts))
                    current.prefixes << part.trimmed();
            }
        }
    }
    close();
    for (int g = 0; g < _groupList.size(); ++g) {
        for (const QString &prefix : qAsConst(_groupList.at(g).prefixes)) {
            _prefixList << prefix;
            // A prefix named by two groups belongs to the later one, because insert() replaces the
            // value.
            _prefixGroupHash.insert(prefix, g);
        }
    }
    // With dot and dotline both listed, dotline has to come first, or the key dotline-3 would land
    // in the group of dot.
    std::stable_sort(_prefixList.begin(), _prefixList.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

double PatternIni::thumbnailScale(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return 1.0;
    return qMax(0.1, _scaleHash.value(path.mid(slash + 1).toLower(), 1.0));
}

int PatternIni::groupOf(const QString &key)
{
    const QString lower = key.toLower();
    for (const QString &prefix : qAsConst(_prefixList))
        if (lower.startsWith(prefix))
            return _prefixGroupHash.value(prefix, -1);
    return -1;
}

// ---------------------------------------------------------------- list painter

PatternItemDelegate::PatternItemDelegate()
    : mLoader(new CoImageLoader(this))
{
    connect(mLoader, &CoImageLoader::loaded, this, &PatternItemDelegate::onImageLoaded);
}

void PatternItemDelegate::drawImage(QPainter *painter, const QString &path, const QVariant &userData,
                                    const QSize &size, const QRect &rect, bool)
{
    if (path.isEmpty() || size.isEmpty())
        return;
    // userData is the thumbnail scale. With a square drawing and a size of 64x64, 0.5 asks for
    // 32x32, which the brush repeats two by two, and 2.0 asks for 128x128, of which the top left
    // quarter shows. A value that converts to 0 draws nothing.
    const double s = userData.toDouble();
    const QImage picture = mLoader->image(path, QSize(qRound(size.width() * s), qRound(size.height() * s)),
                                          Qt::KeepAspectRatio, true);
    // Not loaded yet, or unreadable: nothing is painted, and onImageLoaded() passes on the news
    // when a load has finished.
    if (picture.isNull())
        return;
    QBrush brush(picture);
    QTransform t;
    // A brush pattern starts at the painter's origin, so the tile has to be moved to the corner of
    // rect.
    t.translate(rect.left(), rect.top());
    t.scale(double(rect.width()) / size.width(), double(rect.height()) / size.height());
    brush.setTransform(t);
    painter->fillRect(rect, brush);
}

// ---------------------------------------------------------------- popup

int Popup::listHeight(int availableHeight)
{
    // One row of 64-pixel images at least, however small the screen.
    return qMax(72, qMin(468, int(0.9 * availableHeight) - 200));
}

// Puts the category buttons on the left and, on the right, the list in row 0, the sliders in rows
// 1 to 4 and the dialog buttons in row 5. updateUI() comes last because it uses mRestore.
Popup::Popup(QWidget *parent)
    : CoPopup(parent, Qt::Popup)
{
    auto *content = new QWidget;
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *left = new QVBoxLayout;
    mCategoryGrid = new QGridLayout;
    mCategoryGrid->setContentsMargins(8, 8, 0, 8);
    mCategoryGrid->setSpacing(6);
    left->addLayout(mCategoryGrid);
    left->addStretch(1);
    outer->addLayout(left);
    auto *right = new QGridLayout;
    right->setContentsMargins(8, 8, 8, 8);
    right->setVerticalSpacing(8);
    outer->addLayout(right);

    mCategoryGroup = new QButtonGroup(this);
    mList = CoSwatchPopup::newList(content, new PatternItemDelegate);
    mList->setGroupVisible(true);
    mList->setFixedHeight(listHeight(screen()->availableGeometry().height()));
    right->addWidget(mList, 0, 0, 1, 2);

    auto box = [&](int row, const QString &label, double min, double stop, double max, double value) {
        CoSliderBox *b = CoSwatchPopup::addBox(right, row, label, min, stop, max, value);
        connect(b, &CoSliderBox::valueChanged, this, &Popup::onSliderChanged);
        return b;
    };
    mScaleBox = box(1, tr("scale") + QStringLiteral(" (%)"), 50, 100, 200, 100);
    mXBox = box(2, QStringLiteral("X (%)"), -50, 0, 50, 0);
    mYBox = box(3, QStringLiteral("Y (%)"), -50, 0, 50, 0);
    mAngleBox = box(4, tr("rotate/title") + QStringLiteral(" (\u00b0)"), -180, 0, 180, 0);
    CoSliderBox::adjustGroupLayout({mScaleBox, mXBox, mYBox, mAngleBox});

    right->addWidget(CoSwatchPopup::addButtons(this, content, &mRestore), 5, 0, 1, 2);
    connect(mRestore, &QAbstractButton::clicked, this, &Popup::onRestoreButtonClicked);

    setContentWidget(content);
    setCloseButtonEnabled(false);
    connect(mCategoryGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &Popup::onCategoryButtonClicked);
    connect(mList, &CoImageListWidget::fileSelected, this, &Popup::onFileSelected);
    connect(mList, &CoImageListWidget::scrollChanged, this, &Popup::onScrollChanged);
    connect(this, &CoPopup::closed, this, &Popup::onClosed);
    updateUI();
}

Popup::~Popup() = default;

// Call once per popup, after the catalogue is read: category buttons are added here and earlier
// ones are not removed.
void Popup::load(const QString &root)
{
    QList<CoImageListItem> entries;
    for (const char *sub : {"/free", "/pro"}) {
        const QString folder = root + QLatin1String(sub);
        for (const QString &file : CoSwatchPopup::listFiles(folder, QStringLiteral("*.svg"))) {
            const QString path = folder + QLatin1Char('/') + file;
            const QString key = QFileInfo(file).completeBaseName();
            entries << CoImageListItem(key, key, path, Qt::gray, PatternIni::thumbnailScale(path));
        }
    }
    CoSwatchPopup::sortByKey(entries);
    const QList<Group> &groups = PatternIni::groups();
    QVector<QList<CoImageListItem>> byGroup(groups.size());
    QList<CoImageListItem> ungrouped;
    for (const CoImageListItem &e : qAsConst(entries)) {
        const int g = PatternIni::groupOf(e.key);
        if (g >= 0)
            byGroup[g] << e;
        else
            ungrouped << e;
    }
    QList<CoImageListGroup> listGroups;
    int n = 0;
    // Groups without files get neither a heading nor a button. n counts the buttons made, so
    // skipped groups leave no hole in the two-column grid: n = 3 goes to row 1, column 1.
    for (int g = 0; g < groups.size(); ++g) {
        if (byGroup.at(g).isEmpty())
            continue;
        listGroups << CoImageListGroup(groups.at(g).title, byGroup.at(g));
        auto *b = new CoIconButton(this);
        b->setIconPath(root + QStringLiteral("/category/"));
        b->setIconName(groups.at(g).icon);
        b->setIconModeBox();
        b->setCheckable(true);
        b->setToolTip(groups.at(g).title);
        b->setProperty("_group", groups.at(g).title);
        mCategoryGrid->addWidget(b, n / 2, n % 2);
        mCategoryGroup->addButton(b, n);
        if (n == 0)
            b->setChecked(true);
        ++n;
    }
    if (!ungrouped.isEmpty())
        listGroups << CoImageListGroup(QStringLiteral("<Ungrouped>"), ungrouped);
    mList->setData(listGroups);
}

void Popup::setTracking(bool tracking)
{
    mTracking = tracking;
    for (CoSliderBox *b : boxes())
        b->setTracking(tracking);
}

// Sets the current and the opening values together, so this is the state onClosed() can return to.
// Scale is a factor here and a percentage in the box: 1.5 shows as 150.
void Popup::setPattern(const QString &pattern, double scale, const QPoint &offset, int angle)
{
    mPattern = mOpenPattern = pattern;
    mScale = mOpenScale = scale;
    mOffset = mOpenOffset = offset;
    mAngle = mOpenAngle = angle;
    mList->setFilePath(pattern);
    CoSwatchPopup::setValues(boxes(), {scale * 100, double(offset.x()), double(offset.y()), double(angle)});
    updateUI();
}

void Popup::updateUI()
{
    // Comparing exactly with 1.0 works for the slider too, since 100 / 100 gives exactly 1.0.
    mRestore->setEnabled(mScale != 1.0 || mOffset != QPoint() || mAngle != 0);
}

void Popup::_emitCurrent()
{
    Q_EMIT patternChanged(mPattern, mScale, mOffset, mAngle);
}

void Popup::onFileSelected(QString filePath, bool doubleClick)
{
    // A double click only accepts and closes; its filePath is not taken over, so mPattern stays as
    // an earlier single click left it.
    if (doubleClick) {
        accept();
        return;
    }
    mPattern = filePath;
    if (mTracking)
        _emitCurrent();
}

void Popup::onSliderChanged(double value)
{
    // The boxes are told apart by sender(), so this slot has to be reached through their signals.
    // int() cuts toward zero: -12.7 becomes -12.
    QObject *s = sender();
    if (s == mScaleBox)
        mScale = value / 100;
    else if (s == mXBox)
        mOffset.setX(int(value));
    else if (s == mYBox)
        mOffset.setY(int(value));
    else if (s == mAngleBox)
        mAngle = int(value);
    else
        return;
    if (mTracking)
        _emitCurrent();
    updateUI();
}

void Popup::onRestoreButtonClicked()
{
    mScale = 1.0;
    mOffset = QPoint();
    mAngle = 0;
    CoSwatchPopup::setValues(boxes(), {100, 0, 0, 0});
    if (mTracking)
        _emitCurrent();
    updateUI();
}

void Popup::onCategoryButtonClicked(QAbstractButton *button)
{
    mList->animateTo(mList->offsetOfGroup(button->property("_group").toString()));
}

// Keeps the checked category in step with the scrolling. setChecked() does not emit buttonClicked,
// so the list is not sent scrolling again. A section without a button, such as the ungrouped one,
// leaves the last check in place.
void Popup::onScrollChanged(int value)
{
    const QString g = mList->groupOfOffset(value);
    QAbstractButton *checked = mCategoryGroup->checkedButton();
    if (checked && checked->property("_group").toString() == g)
        return;
    for (QAbstractButton *b : mCategoryGroup->buttons()) {
        if (b->property("_group").toString() == g) {
            b->setChecked(true);
            return;
        }
    }
}

void Popup::onClosed()
{
    // A report of 1 sends the current values, 2 the opening ones, anything else nothing. CoPopup
    // emits closed() before it resets its result, so this has to stay a direct reaction to that
    // signal.
    const int report = CoSwatchPopup::closingReport(mTracking, result() == 1, mList);
    if (report == 1)
        _emitCurrent();
    else if (report == 2)
        Q_EMIT patternChanged(mOpenPattern, mOpenScale, mOpenOffset, mOpenAngle);
}

} // namespace CoPatternButtonPrivate

// ---------------------------------------------------------------- button

CoPatternButton::CoPatternButton(QWidget *parent)
    : CoSwatchButton(parent)
{
    connect(this, &QAbstractButton::clicked, this, &CoPatternButton::onButtonClicked);
    CoPatternButtonPrivate::PatternIni::addPath(CoBrush::defaultPatternPath());
}

QString CoPatternButton::pattern() const
{
    return CoBrush::patternPath(mPattern);
}

void CoPatternButton::setPattern(const QString &pattern)
{
    mPattern = pattern;
    updatePatternImage();
}

void CoPatternButton::updatePatternImage()
{
    const QString path = pattern();
    const double s = qMin(10.0, CoPatternButtonPrivate::PatternIni::thumbnailScale(path));
    const double d = CoSys::scaleFactor(this);
    // Sizes are in device pixels: a width of 33 at factor 1.5 gives 50, and a thumbnail scale of
    // 0.5 then gives 25. The bounds keep each side between 1 and 4096.
    QSize target(qRound(qRound(width() * d) * s), qRound(qRound(height() * d) * s));
    target = target.boundedTo(QSize(4096, 4096)).expandedTo(QSize(1, 1));
    QSvgRenderer renderer(path);
    QSize size = renderer.viewBoxF().size().toSize();
    // A drawing without a usable view box fills the target. Otherwise the proportions are kept,
    // with at least one pixel a side: 400x1 in 40x40 becomes 40x1.
    size = size.isEmpty() ? target : size.scaled(target, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    mTile = CoImageLoader::renderSvg(renderer, size);
    update();
}

void CoPatternButton::onButtonClicked()
{
    auto *popup = new CoPatternButtonPrivate::Popup(window());
    // The list is filled before setPattern() selects a file in it, and the connection comes last,
    // so handing over the values cannot come back as a change.
    popup->load(CoBrush::defaultPatternPath());
    popup->setTracking(mTracking);
    popup->setPattern(pattern(), mScale, mOffset, mAngle);
    connect(popup, &CoPatternButtonPrivate::Popup::patternChanged, this, &CoPatternButton::onPatternChanged);
    showPopup(popup);
    // With no pattern set, a tracking listener is told at once which path pattern() gives;
    // mPattern is not changed here.
    if (mTracking && mPattern.isEmpty())
        Q_EMIT patternChanged(pattern());
}

void CoPatternButton::onPatternChanged(QString p, double s, QPoint o, int a)
{
    if (p == mPattern && s == mScale && o == mOffset && a == mAngle)
        return;
    const bool newPattern = p != mPattern;
    mPattern = p;
    mScale = s;
    mOffset = o;
    mAngle = a;
    // The tile does not depend on the chosen scale, offset or angle, so only a new path needs
    // rendering. The signal below carries the path alone; the fields are set before it so that
    // listeners can read the rest from the getters.
    if (newPattern)
        updatePatternImage();
    Q_EMIT patternChanged(pattern());
}

