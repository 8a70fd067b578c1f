/*
 * Edits a text field and offers the values found in the files as a list to pick from. The base
 * class keeps the loaded value, the list model and the popup logic, and reaches the widgets
 * through virtual methods that the one-line and the multi-line class implement. loadData() fills
 * the list and the editor, modeChanged() swaps the editor for its disabled twin, and a pick from
 * the popup goes through setText() like a loaded value.
 */
#include "MetaDataEditStringFrame.h"

#include "CoIconButton.h"
#include "CoPopup.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QVBoxLayout>

// Only the model exists at this point: the editors are made by the subclass constructors, so
// text(), editor() and the other pure virtual methods cannot be used here.
MetaDataEditStringFrame::MetaDataEditStringFrame(const QString &title, QWidget *parent)
    : MetaDataEditBaseFrame(title, parent), mModel(new QStandardItemModel(this))
{
}

bool MetaDataEditStringFrame::isChanged() const
{
    switch (mode()) {
    case Delete:
        return true;
    case Edit:
        // With several values the editor starts empty and there is no single text to compare with,
        // so edit mode alone counts as a change.
        return mMultipleValues || text().trimmed() != mLoaded;
    default:
        return false;
    }
}

QVariant MetaDataEditStringFrame::value() const
{
    return mode() == Edit ? text().trimmed() : QString();
}

void MetaDataEditStringFrame::loadData(const QVariantMap &map)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    mModel->clear();
    mLoaded.clear();
    mMultipleValues = map.size() > 1;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.key().isEmpty())
            continue;
        // The row shows the value on one line, each break character turned into a blank, while the
        // user role keeps the exact text. Picking "a\nb", shown as "a b", therefore brings its
        // line break back.
        auto *item = new QStandardItem(QString(it.key()).replace(lineBreak, QStringLiteral(" ")));
        item->setData(it.key(), Qt::UserRole);
        item->setEditable(false);
        mModel->appendRow(item);
        if (mLoaded.isEmpty())
            mLoaded = it.key();
    }
    // This comes last because a changed text makes the editor emit its change signal at once, and
    // whoever then asks isChanged() must find the new loaded value and flag.
    setText(mMultipleValues ? QString() : mLoaded);
}

void MetaDataEditStringFrame::modeChanged(int mode)
{
    // Editor and twin share one grid cell, so exactly one of them may be visible.
    editor()->setVisible(mode == Edit);
    twin()->setVisible(mode != Edit);
    if (mode != Edit)
        setTwinText(statusText(mode, mMultipleValues, mLoaded));
}

void MetaDataEditStringFrame::showMoreMenu()
{
    QListView *list = nullptr;
    QVBoxLayout *column = nullptr;
    CoPopup *popup = newListPopup(mModel, &list, &column);
    connect(list, &QListView::doubleClicked, this, &MetaDataEditStringFrame::onListDoubleClicked);
    const bool hasRows = mModel->rowCount() > 0;
    if (!hasRows) {
        auto *empty = new QLabel(tr("status/empty"), list);
        empty->setObjectName(QStringLiteral("emptyLabel"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setGeometry(list->rect());
    }
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    for (const char *command : {"add", "replace"}) {
        auto *button = new CoIconButton(list->parentWidget());
        button->setObjectName(QString::fromLatin1(command));
        button->setText(qstrcmp(command, "add") == 0 ? tr("add") : tr("cmd/replace"));
        // Both buttons share one slot, which learns from these properties what to do and which
        // list to read. The list is stored as a plain QObject pointer and cast back there.
        button->setProperty("_cmd", QString::fromLatin1(command));
        button->setProperty("_listView", QVariant::fromValue<QObject *>(list));
        button->setEnabled(hasRows);
        connect(button, &CoIconButton::clicked, this, &MetaDataEditStringFrame::onListButtonClicked);
        row->addWidget(button);
    }
    column->addLayout(row);
    showListPopup(popup);
}

void MetaDataEditStringFrame::onListDoubleClicked(const QModelIndex &index)
{
    // The user role holds the value with its line breaks; the display text has lost them.
    setText(index.data(Qt::UserRole).toString());
    hidePopupOf(sender());
}

void MetaDataEditStringFrame::onListButtonClicked()
{
    auto *button = qobject_cast<CoIconButton *>(sender());
    if (!button)
        return;
    auto *list = qobject_cast<QListView *>(button->property("_listView").value<QObject *>());
    if (!list)
        return;
    const QString picked = list->currentIndex().data(Qt::UserRole).toString();
    const QString command = button->property("_cmd").toString();
    // In the line editor "red " is trimmed to "red" and picking "blue" gives "red, blue"; in the
    // text editor the pick goes on a new line. An empty text takes the pick alone, without a
    // joiner.
    if (command == QLatin1String("add")) {
        const QString trimmed = text().trimmed();
        setText(trimmed.isEmpty() ? picked : trimmed + joiner(trimmed) + picked);
    } else if (command == QLatin1String("replace")) {
        setText(picked);
    }
    hidePopupOf(list);
}

MetaDataEditLineFrame::MetaDataEditLineFrame(const QString &title, QWidget *parent)
    : MetaDataEditStringFrame(title, parent)
{
    mEdit = new QLineEdit(this);
    mEdit->setObjectName(QStringLiteral("edit"));
    mEdit->setPlaceholderText(tr("cmd/leaveblanktoclear"));
    mTwin = new QLineEdit(this);
    mTwin->setObjectName(QStringLiteral("twin"));
    mTwin->setEnabled(false);
    contentLayout()->addWidget(mEdit, 0, 0);
    contentLayout()->addWidget(mTwin, 0, 0);
    // textChanged also fires when the text is set by code, so loading a value or picking one from
    // the list reports a change just as typing does.
    connect(mEdit, &QLineEdit::textChanged, this, &MetaDataEditLineFrame::emitChanged);
}

QString MetaDataEditLineFrame::text() const
{
    return mEdit->text();
}

void MetaDataEditLineFrame::setText(const QString &text)
{
    mEdit->setText(text);
}

void MetaDataEditLineFrame::setTwinText(const QString &text)
{
    mTwin->setText(text);
}

QString MetaDataEditLineFrame::joiner(const QString &trimmed) const
{
    return trimmed.endsWith(QLatin1Char(',')) ? QStringLiteral(" ") : QStringLiteral(", ");
}

QWidget *MetaDataEditLineFrame::editor() const
{
    return mEdit;
}

QWidget *MetaDataEditLineFrame::twin() const
{
    return mTwin;
}

MetaDataEditTextFrame::MetaDataEditTextFrame(const QString &title, QWidget *parent)
    : MetaDataEditStringFrame(title, parent)
{
    mEdit = new QTextEdit(this);
    mEdit->setObjectName(QStringLiteral("edit"));
    // Pasted formatting is dropped, in keeping with text(), which hands out plain text only.
    mEdit->setAcceptRichText(false);
    mEdit->setPlaceholderText(tr("cmd/leaveblanktoclear"));
    mEdit->setMinimumHeight(80);
    mTwin = new QTextEdit(this);
    mTwin->setObjectName(QStringLiteral("twin"));
    mTwin->setAcceptRichText(false);
    mTwin->setMinimumHeight(80);
    mTwin->setEnabled(false);
    contentLayout()->addWidget(mEdit, 0, 0);
    contentLayout()->addWidget(mTwin, 0, 0);
    // The editor is several lines high, so the title is aligned with its top.
    setTitleAlignment(Qt::AlignTop);
    connect(mEdit, &QTextEdit::textChanged, this, &MetaDataEditTextFrame::emitChanged);
}

QString MetaDataEditTextFrame::text() const
{
    return mEdit->toPlainText();
}

void MetaDataEditTextFrame::setText(const QString &text)
{
    mEdit->setPlainText(text);
}

void MetaDataEditTextFrame::setTwinText(const QString &text)
{
    mTwin->setPlainText(text);
}

QString MetaDataEditTextFrame::joiner(const QString &) const
{
    return QStringLiteral("\n");
}

QWidget *MetaDataEditTextFrame::editor() const
{
    return mEdit;
}

QWidget *MetaDataEditTextFrame::twin() const
{
    return mTwin;
}
