// Content folders and a driven tab, shared by the tests of the film panel's
// content-list tabs (overlays, old photos, dirt, textures).
#pragma once

#include "FilmFixture.h"

#include "ActionProperty.h"
#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoIconButton.h"
#include "FilterProcessor.h"

#include <QDir>
#include <QFileInfo>
#include <QTransform>

namespace ContentFixture {

// Writes a picture (PNG or JPEG by the suffix), making its folder.
inline bool writePicture(const QString &path, const QImage &image)
{
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path);
}

// Writes root's "category.ini" and a small grey picture for every file, given
// relative to root ("free/a-1.png").
inline bool writeFolder(const QString &root, const QByteArray &categories, const QStringList &files)
{
    if (!LvTest::writeFile(root + "/category.ini", categories))
        return false;
    for (const QString &file : files) {
        if (!writePicture(root + '/' + file, FilmFixture::filled(24, 16, qRgb(150, 150, 150))))
            return false;
    }
    return true;
}

// One finished job of a tab's processor.
struct Job
{
    QString action;
    QVariantMap parameters;
};

// A shown tab of type Tab with a grey working image, recording its finished jobs.
template <typename Tab>
struct Driven
{
    Driven()
        : tab(nullptr)
    {
        tab.resize(380, 600);
        tab.show();
        exposed = QTest::qWaitForWindowExposed(&tab);
        tab.setImage(FilmFixture::filled(60, 40, qRgb(100, 100, 100)), FilmFixture::filled(30, 20, qRgb(100, 100, 100)));
        QObject::connect(tab.filterProcessor(), &FilterProcessor::processFinished,
                         [this](const QImage &, const ActionProperty &a, int) {
                             jobs.append({a.action(), a.parameters()});
                         });
    }
    bool idle() const { return !tab.isTaskRunning() && !tab.isTaskPending(); }
    // Waits until exactly count jobs have come back and nothing more is asked for.
    bool settle(int count)
    {
        return LvTest::waitFor([&] { return jobs.size() >= count && idle(); }, 20000) && jobs.size() == count;
    }
    CoImageListWidgetPrivate::ListWidget *listWidget() const { return tab.list()->listWidget(); }
    int cellCount() const { return listWidget()->cells.size(); }
    int indexOfFile(const QString &name) const
    {
        const auto &cells = listWidget()->cells;
        for (int i = 0; i < cells.size(); ++i)
            if (QFileInfo(cells.at(i).filePath).fileName() == name)
                return i;
        return -1;
    }
    QString pathOf(int index) const { return listWidget()->cells.at(index).filePath; }
    QPoint cell(int index) const { return listWidget()->cells.at(index).hitRect.center(); }
    void click(int index) { QTest::mouseClick(listWidget(), Qt::LeftButton, {}, cell(index)); }
    void hover(int index)
    {
        const QPoint p = cell(index);
        QMouseEvent move(QEvent::MouseMove, p, listWidget()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(listWidget(), &move);
    }
    void leaveList()
    {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(listWidget(), &leave);
    }
    void command(const char *name)
    {
        auto *button = tab.template findChild<CoIconButton *>(QString::fromLatin1(name));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QVariant last(const char *key) const { return jobs.isEmpty() ? QVariant() : jobs.last().parameters.value(key); }

    Tab tab;
    QList<Job> jobs;
    bool exposed = false;
};

} // namespace ContentFixture
