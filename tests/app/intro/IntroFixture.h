// Tutorial folders made at test time: solid-colour images and one tutorial file per
// case, and translations of our own for the references in its texts.
#pragma once

#include "CoLanguage.h"
#include "LvTest.h"
#include "TutorialResource.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QTimer>
#include <QVariantMap>

namespace IntroFixture {

// An image of one colour at "<folder>/<file>" (the format from the extension).
inline bool writeImage(const QString &folder, const QString &file, const QSize &size, const QColor &colour)
{
    const QString path = folder + QLatin1Char('/') + file;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image.save(path);
}

inline bool writeTutorial(const QString &folder, const QVariantMap &tutorial)
{
    return LvTest::writeFile(folder + QStringLiteral("/tutorial.json"),
                             QJsonDocument::fromVariant(tutorial).toJson());
}

// The tutorial resource reads this folder from now on, with nothing cached.
inline void useFolder(const QString &folder)
{
    TutorialResource::instance()->resetForTesting(folder);
}

// A new folder below root holding a tutorial file of these groups and entries,
// read from now on; its path, or empty when it cannot be written.
inline QString useTutorial(const QString &root, const QVariantList &display, const QVariantMap &list)
{
    static int count = 0;
    const QString folder = QStringLiteral("%1/case%2").arg(root).arg(++count);
    if (!writeTutorial(folder, {{QStringLiteral("display"), display}, {QStringLiteral("list"), list}}))
        return QString();
    useFolder(folder);
    return folder;
}

// English texts of our own: "<folder>/lang/en.ini" holds the lines given.
inline bool useTexts(const QString &folder, const QByteArray &lines)
{
    if (!LvTest::writeFile(folder + QStringLiteral("/lang/en.ini"), lines)
        || !LvTest::writeFile(folder + QStringLiteral("/lang/lang.ini"), "en = English\n"))
        return false;
    CoLanguage::setResourcePath(folder);
    CoLanguage::load(QStringLiteral("en"));
    return true;
}

// A row of the "display" lists: caption and thumbnail, and the optional values.
inline QVariantList row(const QVariantList &values)
{
    return values;
}

// A group of "display" with its rows.
inline QVariantMap group(const QString &name, const QVariantList &rows, const QString &label = QString())
{
    QVariantMap map{{QStringLiteral("name"), name}, {QStringLiteral("list"), rows}};
    if (!label.isEmpty())
        map.insert(QStringLiteral("label"), label);
    return map;
}

// Lets a running timer fire now, as its own timer event would; false when it does
// not run.
inline bool fire(QTimer *timer)
{
    return LvTest::fireTimer(timer);
}

// A mouse event of the given type at a point of the widget.
inline void mouse(QWidget *widget, QEvent::Type type, const QPoint &at, Qt::MouseButton button = Qt::NoButton,
                  Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// A press and a release of the left button at a point.
inline void click(QWidget *widget, const QPoint &at)
{
    mouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    mouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton);
}

} // namespace IntroFixture
