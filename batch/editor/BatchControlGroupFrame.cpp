#include "BatchControlGroupFrame.h"

#include "CoIconButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <QVariant>
#include <QVBoxLayout>

BatchControlGroupFrame::BatchControlGroupFrame(const QString &title, QFrame *content, QWidget *parent)
    : QFrame(parent)
    , mContent(content)
{
    setObjectName(QStringLiteral("groupFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    mTitleFrame = new QFrame(this);
    mTitleFrame->setObjectName(QStringLiteral("title"));
    auto *titleLayout = new QHBoxLayout(mTitleFrame);
    titleLayout->setContentsMargins(0, 0, 0, 0);

    mTitleButton = new CoIconButton(QStringLiteral("editor_plus"), mTitleFrame);
    mTitleButton->setIconModeExtra(CoIconButton::extraSelectedUsesNormalColor);
    mTitleButton->setObjectName(QStringLiteral("titleButton"));
    mTitleButton->setCheckable(true);
    mTitleButton->setChecked(false);
    mTitleButton->setText(title);
    mTitleButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleLayout->addWidget(mTitleButton, 1, Qt::AlignVCenter);

    mMarkButton = new CoIconButton(QStringLiteral("batch_check"), mTitleFrame);
    mMarkButton->setObjectName(QStringLiteral("markButton"));
    mMarkButton->setIconModeExtra(CoIconButton::extraNormalUsesSelectedColor);
    mMarkButton->setIconModeExtra(CoIconButton::extraNoHoverPressed);
    mMarkButton->setCheckable(true);
    mMarkButton->setEnabled(false);
    mMarkButton->installEventFilter(this);
    titleLayout->addWidget(mMarkButton, 0);

    layout->addWidget(mTitleFrame);
    content->setParent(this);
    content->setObjectName(QStringLiteral("content"));
    content->hide();
    layout->addWidget(content);

    connect(mTitleButton, &CoIconButton::clicked, this, &BatchControlGroupFrame::onButtonClicked);
    connect(mMarkButton, &CoIconButton::clicked, this, &BatchControlGroupFrame::onButtonClicked);
}

bool BatchControlGroupFrame::isModified() const
{
    return mMarkButton->isEnabled();
}

void BatchControlGroupFrame::setModified(bool modified)
{
    mMarkButton->setEnabled(modified);
}

void BatchControlGroupFrame::onButtonClicked()
{
    if (sender() != mTitleButton)
        return;
    const bool open = mTitleButton->isChecked();
    mContent->setVisible(open);
    mTitleFrame->setProperty("_expanded", open);
    mTitleFrame->style()->unpolish(mTitleFrame);
    mTitleFrame->style()->polish(mTitleFrame);
    mMarkButton->setChecked(open);
    Q_EMIT clicked();
}

bool BatchControlGroupFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mMarkButton) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            // Left unaccepted, the press goes on to the title line under the mark.
            event->ignore();
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}
