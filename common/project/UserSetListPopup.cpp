/*
 * Builds a popup that lists the saved items of one type and lets the user rename, move, delete or
 * apply the current one. A change of the current row refreshes the preview and the buttons. For
 * text templates three check boxes choose which parts to take over; their state becomes the
 * options string that the preview reads and that is sent along with the chosen value. For other
 * types the check boxes and the preview stay null, so shared code tests for that.
 */
#include "UserSetListPopup.h"

#include "CoIconButton.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "JsonConverter.h"
#include "UserSetListView.h"
#include "UserSetTextPreview.h"

#include <QCheckBox>
#include <QGraphicsItem>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QVBoxLayout>

class UserSetListPopupPrivate
{
public:
    int type = 0;
    bool shown = false;
    UserSetListView::_Model *model = nullptr;
    UserSetListView *view = nullptr;
    // Stays the number 0 for types without check boxes; for text templates updateOptions() makes
    // it a string.
    QVariant options = 0;
    GraphicsView *previewView = nullptr;
    UserSetTextPreview *previewItem = nullptr;
    // The caller's present text state, from which the preview takes the parts that are not ticked.
    QVariantMap textData;
    QCheckBox *textCheck = nullptr;
    QCheckBox *styleCheck = nullptr;
    QCheckBox *positionCheck = nullptr;
    CoIconButton *renameButton = nullptr;
    CoIconButton *upButton = nullptr;
    CoIconButton *downButton = nullptr;
    CoIconButton *deleteButton = nullptr;
    CoIconButton *cancelButton = nullptr;
    CoIconButton *applyButton = nullptr;

    int currentRow() const
    {
        const QModelIndex current = view->currentIndex();
        return current.isValid() ? current.row() : -1;
    }
};

namespace {

CoIconButton *smallButton(const char *name, const QString &icon, const QString &tip, QWidget *parent)
{
    auto *button = new CoIconButton(icon, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    button->setProperty("_style", QStringLiteral("minIcon"));
    // Disabled until a row is current; updateButtons() then decides.
    button->setEnabled(false);
    return button;
}

QCheckBox *partCheck(const char *name, const QString &text, QWidget *parent)
{
    auto *check = new QCheckBox(text, parent);
    check->setObjectName(QLatin1String(name));
    check->setChecked(true);
    check->setEnabled(false);
    return check;
}

} // namespace

UserSetListPopup::UserSetListPopup(int type, QWidget *parent)
    : CoPopup(parent, Qt::Popup)
    , d(new UserSetListPopupPrivate)
{
    d->type = type;
    setCloseButtonEnabled(false);

    auto *content = new QWidget;
    content->setFixedWidth(400);
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(8, 8, 8, 8);
    inner->setSpacing(8);
    outer->addLayout(inner);

    d->view = new UserSetListView(content);
    d->view->setObjectName(QStringLiteral("list"));
    d->view->setFixedHeight(300);
    d->model = new UserSetListView::_Model(type, d->view);
    d->view->setModel(d->model);
    d->view->header()->resizeSection(0, 26);
    inner->addWidget(d->view);

    if (type == UserSetDatabase::TextTemplate) {
        d->previewItem = UserSetTextPreview::create();
        // Without a preview item the check boxes are still built, since they also decide what is
        // applied.
        if (d->previewItem) {
            d->previewView = new GraphicsView(content);
            d->previewView->setObjectName(QStringLiteral("preview"));
            d->previewView->setFixedHeight(100);
            QGraphicsItem *item = d->previewItem->graphicsItem();
            // The scene takes ownership of the item, so it is not deleted here.
            d->previewView->graphicsScene()->addItem(item);
            d->previewView->centerOn(item);
            item->hide();
            inner->addWidget(d->previewView);
        }
        auto *parts = new QHBoxLayout;
        parts->setSpacing(16);
        parts->addStretch();
        d->textCheck = partCheck("textCheck", tr("object/text"), content);
        d->styleCheck = partCheck("styleCheck", tr("object/textstyle"), content);
        d->positionCheck = partCheck("positionCheck", tr("object/textposition"), content);
        for (QCheckBox *check : {d->textCheck, d->styleCheck, d->positionCheck}) {
            parts->addWidget(check);
            connect(check, &QCheckBox::clicked, this, &UserSetListPopup::onTextCheckBoxClicked);
        }
        parts->addStretch();
        inner->addLayout(parts);
        // clicked is emitted for the user's clicks, not for setChecked(), so the first value,
        // "text,style,position", has to be computed here.
        updateOptions();
    }

    auto *bottom = new QFrame(content);
    bottom->setObjectName(QStringLiteral("bottom"));
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    auto *small = new QHBoxLayout;
    small->setContentsMargins(0, 0, 0, 0);
    small->setSpacing(1);
    d->renameButton = smallButton("renameButton", QStringLiteral("common_edit"), tr("cmd/rename"), bottom);
    d->upButton = smallButton("upButton", QStringLiteral("object_layer_forward"), tr("cmd/moveup"), bottom);
    d->downButton = smallButton("downButton", QStringLiteral("object_layer_backward"), tr("cmd/movedown"), bottom);
    d->deleteButton = smallButton("deleteButton", QStringLiteral("common_delete"), tr("remove"), bottom);
    for (CoIconButton *button : {d->renameButton, d->upButton, d->downButton, d->deleteButton})
        small->addWidget(button);
    row->addLayout(small);
    row->addStretch();
    d->cancelButton = new CoIconButton(QStringLiteral("common_cancel"), bottom);
    d->cancelButton->setObjectName(QStringLiteral("cancelButton"));
    d->cancelButton->setText(tr("cancel"));
    d->cancelButton->setIconModeBox();
    d->applyButton = new CoIconButton(QStringLiteral("common_apply"), bottom);
    d->applyButton->setObjectName(QStringLiteral("applyButton"));
    d->applyButton->setText(tr("apply"));
    d->applyButton->setIconModeApply();
    d->applyButton->setEnabled(false);
    row->addWidget(d->cancelButton);
    row->addWidget(d->applyButton);
    outer->addWidget(bottom);

    setContentWidget(content);

    connect(d->view, &QAbstractItemView::doubleClicked, this, &UserSetListPopup::onListDoubleClicked);
    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(d->view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &UserSetListPopup::onListCurrentChanged);
    for (CoIconButton *button :
         {d->renameButton, d->upButton, d->downButton, d->deleteButton, d->cancelButton, d->applyButton})
        connect(button, &QAbstractButton::clicked, this, &UserSetListPopup::onButtonClicked);
}

UserSetListPopup::~UserSetListPopup()
{
    delete d;
}

UserSetListView *UserSetListPopup::listView() const
{
    return d->view;
}

QVariant UserSetListPopup::options() const
{
    return d->options;
}

void UserSetListPopup::setTextData(const QVariantMap &state, const QMap<QString, QString> &tagMap)
{
    // Other types have neither preview nor check boxes, so the state would have no use.
    if (d->type != UserSetDatabase::TextTemplate)
        return;
    d->textData = state;
    if (d->previewItem)
        d->previewItem->setExifTagMap(tagMap);
    updatePreview();
}

void UserSetListPopup::showEvent(QShowEvent *event)
{
    CoPopup::showEvent(event);
    // _rename() hides the popup and shows it again, which leads here once more; without this test
    // the selection would jump back to the first row.
    if (d->shown)
        return;
    d->shown = true;
    // Making the first row current also fills the preview and enables the buttons through
    // onListCurrentChanged(). With an empty list they stay disabled.
    if (d->model->rowCount() > 0)
        d->view->setCurrentIndex(d->model->index(0, 0));
}

void UserSetListPopup::onListCurrentChanged(QModelIndex, QModelIndex)
{
    updatePreview();
    updateButtons();
}

void UserSetListPopup::updateButtons()
{
    const int row = d->currentRow();
    const bool valid = row >= 0;
    for (QWidget *w : {static_cast<QWidget *>(d->textCheck), static_cast<QWidget *>(d->styleCheck),
                       static_cast<QWidget *>(d->positionCheck)}) {
        if (w)
            w->setEnabled(valid);
    }
    d->renameButton->setEnabled(valid);
    d->deleteButton->setEnabled(valid);
    d->applyButton->setEnabled(valid);
    // The first row cannot go up nor the last one down: of three rows, row 0 has only down, row 1
    // both, and row 2 only up, as 2 + 1 is not below 3.
    d->upButton->setEnabled(valid && row > 0);
    d->downButton->setEnabled(valid && row + 1 < d->model->rowCount());
}

void UserSetListPopup::updateOptions()
{
    QStringList parts;
    if (d->textCheck && d->textCheck->isChecked())
        parts << QStringLiteral("text");
    if (d->styleCheck && d->styleCheck->isChecked())
        parts << QStringLiteral("style");
    if (d->positionCheck && d->positionCheck->isChecked())
        parts << QStringLiteral("position");
    // With text and position ticked this gives "text,position"; with nothing ticked, an empty
    // string.
    d->options = parts.join(QLatin1Char(','));
}

void UserSetListPopup::onTextCheckBoxClicked()
{
    updateOptions();
    updatePreview();
}

// Shows what applying the current row would give, mixing the saved object with the caller's state
// as the check boxes say. It runs after every change of row, option or caller's state and hides
// the item when no row is current.
void UserSetListPopup::updatePreview()
{
    if (!d->previewItem)
        return;
    QGraphicsItem *item = d->previewItem->graphicsItem();
    const QModelIndex current = d->view->currentIndex();
    if (!current.isValid()) {
        item->hide();
        return;
    }
    const QString value = d->model->data(d->model->index(current.row(), 0), UserSetListView::ValueRole).toString();
    // A value without an "object" part gives an empty map here.
    const QVariantMap object =
        JsonConverter::jsonStringToMap(value, nullptr).value(QStringLiteral("object")).toMap();
    const QString options = d->options.toString();
    const QString text = QStringLiteral("text");
    // The side that supplies the style is restored whole, and its text is then replaced if the
    // text comes from the other side. With "style" alone the saved look carries the caller's text;
    // with "text" alone the caller's look carries the saved text. The test is a plain substring
    // search, which works because none of the three option words contains another.
    if (options.contains(QStringLiteral("style"))) {
        d->previewItem->restoreState(object, 2);
        if (!options.contains(text))
            d->previewItem->setText(d->textData.value(text).toString());
    } else {
        d->previewItem->restoreState(d->textData, 2);
        if (options.contains(text))
            d->previewItem->setText(object.value(text).toString());
    }
    // The position option does not show in the preview: rotation and place are cleared so that the
    // item sits at the origin, around which the scene rectangle is laid.
    item->setRotation(0);
    item->setPos(0, 0);
    const QRectF bounds = item->boundingRect();
    const qreal w = bounds.width();
    const qreal h = bounds.height();
    d->previewView->setSceneRect(-w / 2, -h / 2, w, h);
    item->show();
    // An item without extent has nothing to fit.
    if (w <= 0 || h <= 0)
        return;
    // The smaller ratio makes the whole item fit, and the factor leaves a margin. In a view of 384
    // by 100, an item of 768 by 50 has ratios 0.5 and 2, so the zoom is about 0.45.
    const double zoom = std::min(d->previewView->width() / w, d->previewView->height() / h) * double(0.9f);
    // Equal ends leave this zoom as the only one in the range; it is set anew for each item,
    // before the zoom itself.
    d->previewView->setZoomRange(zoom, zoom);
    d->previewView->setZoom(zoom);
}

void UserSetListPopup::onListDoubleClicked(QModelIndex index)
{
    if (!index.isValid())
        return;
    // The value is read from column 0 whichever column was clicked. Directly connected receivers
    // get it before the popup closes.
    Q_EMIT selected(d->model->data(d->model->index(index.row(), 0), UserSetListView::ValueRole).toString(),
                    d->options);
    accept();
}

void UserSetListPopup::_makeCurrent(int row)
{
    d->view->setCurrentIndex(d->model->index(row, 0));
}

// The row has to be valid, as the name is read from the model's items without a check;
// onButtonClicked() sees to that. The popup comes back whether the dialog was accepted or
// cancelled, and the name changes only after that.
void UserSetListPopup::_rename(int row)
{
    hide();
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("renameDialog"));
    dialog.setWindowTitle(tr("cmd/rename"));
    dialog.setLabelText(tr("file/newname"));
    dialog.setTextValue(d->model->items().at(row).name);
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setInputMethodHints(Qt::ImhNone);
    // At least 320 wide: a hint of 250 becomes 320, a hint of 400 stays.
    dialog.resize(std::max(320, dialog.sizeHint().width()), dialog.sizeHint().height());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    show();
    // Blanks around a name are not kept, so a name of blanks is no name.
    const QString name = dialog.textValue().trimmed();
    if (accepted && !name.isEmpty())
        d->model->renameItem(row, name);
}

// All six buttons arrive here and are told apart by sender(), so this works only as a slot called
// by a signal.
void UserSetListPopup::onButtonClicked()
{
    QObject *button = sender();
    const int row = d->currentRow();
    if (button == d->renameButton) {
        if (row >= 0)
            _rename(row);
    } else if (button == d->upButton) {
        // The current row follows the moved item, so pressing the button again carries the same
        // item further; if the move fails, the selection stays.
        if (row >= 1 && d->model->moveItem(row, row - 1))
            _makeCurrent(row - 1);
    } else if (button == d->downButton) {
        if (row >= 0 && row + 1 < d->model->rowCount() && d->model->moveItem(row, row + 1))
            _makeCurrent(row + 1);
    } else if (button == d->deleteButton) {
        if (row >= 0) {
            d->model->removeRows(row, 1);
            // Qt can move the current index while the rows are still about to go, when positions
            // and count are the old ones. Deleting row 0 of 2 makes row 1 current, which then
            // turns into row 0, so up has to be disabled afterwards.
            updateButtons();
        }
    } else if (button == d->cancelButton) {
        reject();
    } else if (button == d->applyButton) {
        // Takes the same path as a double click, so both send the same value and options.
        if (row >= 0)
            onListDoubleClicked(d->model->index(row, 0));
    }
}
