/*
 * Builds the tutorial page from two scroll areas, one with the thumbnail lists and one with the
 * column of entries, and colours both through a style sheet. A list reports a click with an index
 * of its own, so each list is stored with an offset that turns the index into a position in the
 * column. The offsets are counted when the page is shown, and a resize decides whether the lists
 * stay visible.
 */
#include "TutorialFrame.h"

#include "CoResource.h"
#include "CoScrollArea.h"
#include "TutorialContentFrame.h"
#include "TutorialListWidget.h"
#include "TutorialResource.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

TutorialFrame::TutorialFrame(QWidget *parent)
    : QFrame(parent)
{
    TutorialResource *resource = TutorialResource::instance();
    // Comes before the resource map is read below and before the lists look up their thumbnail
    // files.
    resource->setResourcePath();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    // Together with the stretch at the end this keeps the two areas centred in a wide frame.
    layout->addStretch(1);
    layout->addSpacing(10);

    mListArea = new CoScrollArea(Qt::Vertical, this);
    mListArea->setObjectName(QStringLiteral("tutorialListArea"));
    mListArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mListPage = new QWidget;
    mListPage->setObjectName(QStringLiteral("leftWidget"));
    auto *listLayout = new QVBoxLayout(mListPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    mListArea->setWidget(mListPage);
    layout->addWidget(mListArea);

    for (const QVariant &value : resource->resourceMap().value(QStringLiteral("display")).toList()) {
        const QVariantMap group = value.toMap();
        // A group without a platform entry is kept; one that names a platform other than mac gets
        // no list.
        if (group.contains(QStringLiteral("platform"))
            && group.value(QStringLiteral("platform")).toString() != QLatin1String("mac"))
            continue;
        addList(group.value(QStringLiteral("name")).toString(),
                TutorialResource::displayString(group.value(QStringLiteral("label")).toString()), listLayout);
    }
    listLayout->addStretch(1);
    // A list fixes its own size when it is constructed: four columns of 66 make 264, so the area
    // becomes 272 wide.
    if (!mLists.isEmpty() && mLists.first().first)
        mListArea->setFixedWidth(mLists.first().first->width() + 8);

    mContentArea = new CoScrollArea(Qt::Vertical, this);
    mContentArea->setObjectName(QStringLiteral("tutorialContentArea"));
    mContentArea->verticalScrollBar()->setSingleStep(100);
    mContentFrame = new TutorialContentFrame(mContentArea);
    mContentArea->setFixedWidth(mContentFrame->width());
    mContentArea->setWidget(mContentFrame);
    layout->addWidget(mContentArea);
    layout->addStretch(1);

    setStyleSheet(styleSheetFor(CoResource::theme()));
}

QString TutorialFrame::styleSheetFor(const QString &theme)
{
    struct Values
    {
        const char *background, *separator, *label, *titleLine, *title, *location, *locationName;
    };
    // Any theme name other than basic gets the dark values.
    const bool light = theme == QLatin1String("basic");
    const Values v = light ? Values{"#f9f9f9", "#eaeaea", nullptr, "#999999", "#333333", "#a0a0a0", "#666666"}
                           : Values{"#212121", "#2e2e2e", "#999999", "#929292", "#999999", "#666666", "#999999"};
    QString sheet = QStringLiteral("TutorialFrame { background: %1; }\n"
                                   "QFrame#separator { background: %2; margin-right: 8px; }\n"
                                   "QWidget#leftWidget { background: %1; }\n")
                        .arg(QLatin1String(v.background), QLatin1String(v.separator));
    // The light values have no label colour, so the labels keep their default one.
    if (v.label)
        sheet += QStringLiteral("QLabel { color: %1; }\n").arg(QLatin1String(v.label));
    // The qproperty entries set Qt properties of the content frame, which is how the theme's
    // colours reach its painting code.
    sheet += QStringLiteral("TutorialContentFrame { background: %1; qproperty-separatorColor: %2; "
                            "qproperty-titleLineColor: %3; qproperty-titleColor: %4; qproperty-locationColor: %5; "
                            "qproperty-locationNameColor: %6; qproperty-labelTextColor: #a0a0a0; "
                            "qproperty-labelSelTextColor: #ffffff; }\n")
                 .arg(QLatin1String(v.background), QLatin1String(v.separator), QLatin1String(v.titleLine),
                      QLatin1String(v.title), QLatin1String(v.location), QLatin1String(v.locationName));
    return sheet;
}

void TutorialFrame::addList(const QString &name, const QString &label, QVBoxLayout *layout)
{
    layout->addWidget(new QLabel(label));
    auto *separator = new QFrame;
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFixedHeight(2);
    layout->addWidget(separator);
    auto *list = new TutorialListWidget(name, mListPage);
    layout->addWidget(list, 1);
    connect(list, &TutorialListWidget::selected, this, &TutorialFrame::onListSelected);
    // The offset stays 0 until showEvent() counts the lists.
    mLists.append(qMakePair(list, 0));
}

void TutorialFrame::showEvent(QShowEvent *event)
{
    // Lists of 4, 6 and 3 items get the offsets 0, 4 and 10. This holds only while the column has
    // the same items in the same order as the lists.
    int total = 0;
    for (auto &entry : mLists) {
        entry.second = total;
        total += entry.first->count();
    }
    QFrame::showEvent(event);
}

void TutorialFrame::onListSelected(int index)
{
    for (const auto &entry : qAsConst(mLists)) {
        // All lists share this slot, so the sender tells which offset applies: index 2 in a list
        // with offset 4 selects entry 6.
        if (entry.first == sender()) {
            mContentFrame->selectIndex(index + entry.second);
            return;
        }
    }
}

void TutorialFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // With a content width of 600 and a list width of 264 the lists disappear below 864. Without
    // lists only the content width counts.
    int needed = mContentFrame->width();
    if (!mLists.isEmpty())
        needed += mLists.first().first->width();
    mListArea->setVisible(width() >= needed);
}
