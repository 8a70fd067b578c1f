/*
 * Builds the common frame of one metadata field and runs its state. The mode box alone holds the
 * mode: a change of its index reaches onComboBoxChanged, which lets the derived class switch its
 * widgets in modeChanged and then has emitChanged ask isChanged, set the indicator and tell the
 * listeners. load takes the same path after loadData. The popup helpers belong together:
 * newListPopup, then showListPopup, and hidePopupOf from the slot of a click in the list.
 */
#include "MetaDataEditBaseFrame.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "CoPopup.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace {

const QString kTransparent = QStringLiteral("background: transparent; border: none; padding: 0px; margin: 0px;");

} // namespace

MetaDataEditBaseFrame::MetaDataEditBaseFrame(const QString &title, QWidget *parent) : QFrame(parent)
{
    mTitle = new QLabel(title, this);
    mTitle->setObjectName(QStringLiteral("title"));
    mTitle2 = new QLabel(title, this);
    mTitle2->setObjectName(QStringLiteral("title2"));
    mTitle2->hide();

    mModeBox = new QComboBox(this);
    mModeBox->setObjectName(QStringLiteral("mode"));
    // The items must stay in the order of Mode, since their index is the mode.
    mModeBox->addItem(QIcon(), tr("cmd/leaveasis"));
    mModeBox->addItem(QIcon(), tr("cmd/edit"));
    mModeBox->addItem(QIcon(), tr("delete"));

    mMoreButton = new CoIconButton(this);
    mMoreButton->setObjectName(QStringLiteral("more"));
    mMoreButton->setText(QStringLiteral("..."));

    mContentLayout = new QGridLayout;
    mContentLayout->setContentsMargins(0, 0, 0, 0);

    mComment = new QLabel(this);
    mComment->setObjectName(QStringLiteral("comment"));
    mComment->setProperty("_fontSize", QStringLiteral("x-small"));
    mComment->setWordWrap(true);
    mComment->hide();

    mIndicator = new CoIconButton(QStringLiteral("common_metadata_modified"), this);
    mIndicator->setObjectName(QStringLiteral("modified"));
    mIndicator->setCheckable(true);
    mIndicator->setStyleSheet(kTransparent);
    // A checkable button toggles on a click or the space key. Without focus it gets no keys, and
    // eventFilter swallows the mouse presses, which leaves setChecked in emitChanged to switch it.
    mIndicator->setFocusPolicy(Qt::NoFocus);
    mIndicator->installEventFilter(this);

    mLayout = new QGridLayout(this);
    mLayout->setContentsMargins(0, 0, 0, 0);
    mLayout->setVerticalSpacing(4);
    mLayout->setColumnStretch(1, 1);
    mLayout->addWidget(mTitle, 0, 0);
    auto *modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->addWidget(mModeBox);
    modeRow->addWidget(mMoreButton);
    modeRow->addStretch();
    mLayout->addLayout(modeRow, 0, 1, 1, 2);
    mLayout->addWidget(mTitle2, 1, 0);
    mLayout->addLayout(mContentLayout, 1, 1);
    mLayout->addWidget(mIndicator, 1, 2);
    mLayout->addWidget(mComment, 2, 1);

    // Connected after the items are in: the first addItem moves the index from -1 to 0, and the
    // slot would then call the pure virtual isChanged before the derived part of the object
    // exists.
    connect(mModeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MetaDataEditBaseFrame::onComboBoxChanged);
    connect(mMoreButton, &CoIconButton::clicked, this, &MetaDataEditBaseFrame::showMoreMenu);
}

void MetaDataEditBaseFrame::setDisplayMode(bool single)
{
    mTitle->setVisible(!single);
    mModeBox->setVisible(!single);
    mMoreButton->setVisible(!single && mMoreButtonEnabled);
    mTitle2->setVisible(single);
    // The box signals only a real change of index. On one, modeChanged and emitChanged run right
    // here, before any load, so the derived widgets must exist by then.
    mModeBox->setCurrentIndex(single ? Edit : LeaveAsIs);
}

int MetaDataEditBaseFrame::titleWidthHint() const
{
    return mTitle->sizeHint().width();
}

void MetaDataEditBaseFrame::setTitleWidth(int width)
{
    mTitle->setFixedWidth(width);
    mTitle2->setFixedWidth(width);
}

void MetaDataEditBaseFrame::setTitleAlignment(Qt::Alignment alignment)
{
    // The alignment is given as a widget is added, so both are taken out and put back into the
    // same cells.
    mLayout->removeWidget(mTitle2);
    mLayout->removeWidget(mIndicator);
    mLayout->addWidget(mTitle2, 1, 0, alignment);
    mLayout->addWidget(mIndicator, 1, 2, alignment);
}

void MetaDataEditBaseFrame::setMoreButtonEnabled(bool enabled)
{
    // Remembered so that setDisplayMode does not bring back a button that was turned off.
    mMoreButtonEnabled = enabled;
    mMoreButton->setVisible(enabled);
}

void MetaDataEditBaseFrame::setComment(const QString &comment)
{
    mComment->setText(comment);
    mComment->setVisible(!comment.isEmpty());
}

int MetaDataEditBaseFrame::mode() const
{
    const int index = mModeBox->currentIndex();
    return index == Edit || index == Delete ? index : LeaveAsIs;
}

void MetaDataEditBaseFrame::setMode(int mode)
{
    mModeBox->setCurrentIndex(mode == Edit || mode == Delete ? mode : LeaveAsIs);
}

void MetaDataEditBaseFrame::load(const QVariantMap &map)
{
    loadData(map);
    // The index may be the same as before, and the box then sends no signal; the direct call
    // refreshes widgets, indicator and listeners. It has to follow loadData, because isChanged
    // compares with what that stored.
    onComboBoxChanged();
}

bool MetaDataEditBaseFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The indicator shows a state; the user cannot toggle it.
    if (watched == mIndicator
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        event->accept();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void MetaDataEditBaseFrame::modeChanged(int)
{
}

void MetaDataEditBaseFrame::showMoreMenu()
{
}

void MetaDataEditBaseFrame::emitChanged()
{
    const bool isChangedNow = isChanged();
    mIndicator->setChecked(isChangedNow);
    mIndicator->setToolTip(isChangedNow ? tr("status/status") + QStringLiteral(": ") + tr("status/modified")
                                        : QString());
    Q_EMIT changed();
}

void MetaDataEditBaseFrame::onComboBoxChanged()
{
    const int index = mModeBox->currentIndex();
    if (index < LeaveAsIs || index > Delete)
        return;
    mMoreButton->setEnabled(index == Edit);
    // The derived class switches its widgets first, so listeners of changed() find the new mode
    // complete.
    modeChanged(index);
    emitChanged();
}

QString MetaDataEditBaseFrame::statusText(int mode, bool multipleValues, const QString &loaded)
{
    auto bracketed = [](const char *key) { return QStringLiteral("(") + tr(key) + QStringLiteral(")"); };
    // Deletion goes first, as it applies whatever the files hold. Differing values come next,
    // because loaded could show just one of them.
    if (mode == Delete)
        return bracketed("status/deleted");
    if (multipleValues)
        return bracketed("metadata/multiplevalues");
    if (!loaded.isEmpty())
        return loaded;
    return bracketed("status/empty");
}

CoPopup *MetaDataEditBaseFrame::newListPopup(QAbstractItemModel *model, QListView **view, QVBoxLayout **layout)
{
    CoFix::fixHover(mMoreButton);
    auto *popup = new CoPopup(window(), Qt::Popup);
    popup->setObjectName(QStringLiteral("listPopup"));
    popup->setCloseButtonEnabled(false);
    // Closing deletes the popup with its content, list and layout. The view does not own the
    // model, which the caller keeps for the next popup.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto *content = new QWidget(popup);
    auto *column = new QVBoxLayout(content);
    auto *list = new QListView(content);
    list->setObjectName(QStringLiteral("list"));
    list->setFrameShape(QFrame::NoFrame);
    list->setFixedSize(320, 240);
    list->setUniformItemSizes(true);
    list->setAlternatingRowColors(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAttribute(Qt::WA_MacShowFocusRect, false);
    list->setModel(model);
    list->setCurrentIndex(model->index(0, 0));
    column->addWidget(list);
    popup->setContentWidget(content);
    *view = list;
    *layout = column;
    return popup;
}

void MetaDataEditBaseFrame::showListPopup(CoPopup *popup)
{
    // Sized here and not in newListPopup, because the caller may have added widgets to the layout
    // in between.
    popup->adjustSize();
    popup->setAnchorWidget(mMoreButton, Qt::AlignLeft | Qt::AlignBottom, Qt::AlignLeft | Qt::AlignTop, 0);
    popup->show();
}

void MetaDataEditBaseFrame::hidePopupOf(QObject *sender)
{
    auto *widget = qobject_cast<QWidget *>(sender);
    if (!widget)
        return;
    // With WA_DeleteOnClose, close() leaves the deletion to the event loop, so a list whose signal
    // is being handled outlives the slot.
    if (auto *popup = qobject_cast<CoPopup *>(widget->window()))
        popup->close();
}
