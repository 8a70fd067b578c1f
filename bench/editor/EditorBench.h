// What the benchmarks of the editor's tools share: waiting in the event loop as the
// window's thread does, an editor tab filling a 1920 x 1200 window, its shown tool,
// and closing its photo as the user does.
#pragma once

#include "EditorArea.h"
#include "EditorPropertyWidget.h"
#include "EditorWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace EditorBench {

// Sleeps in the event loop until done; a timer wakes it to give up after timeoutMs.
inline bool spinUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake;
    wake.start(250);
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Paints window with what changed: the scene hands the views the updates of its
// items from the event loop, so those are let through first; a repaint alone
// would leave the new picture (and the reduced copy its paint makes) to the
// event loop after it.
inline void paintNow(QWidget &window)
{
    QCoreApplication::processEvents();
    window.repaint();
}

// An editor tab without a photo filling window (1920 x 1200, shown).
inline EditorWidget *showTab(QWidget &window)
{
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tab = new EditorWidget(&window);
    layout->addWidget(tab);
    window.resize(1920, 1200);
    window.show();
    return tab;
}

// An editor tab filling window (1920 x 1200, shown) with photo loaded.
inline EditorWidget *openTab(QWidget &window, const QImage &photo)
{
    EditorWidget *tab = showTab(window);
    QCoreApplication::processEvents();
    tab->editorArea()->loadImage(QString(), QStringLiteral("photo.png"), IMG::Image(photo));
    QCoreApplication::processEvents();
    return tab;
}

// The tool whose panel shows in area, if any.
inline EditorPropertyWidget *shownTool(EditorArea *area)
{
    for (EditorPropertyWidget *candidate : area->findChildren<EditorPropertyWidget *>())
        if (candidate->isVisible())
            return candidate;
    return nullptr;
}

// Closes the photo as the user does, answering the save question No.
inline bool closeWithoutSaving(EditorWidget *tab)
{
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            if (QAbstractButton *no = box->button(QMessageBox::No))
                no->click();
    });
    answer.start(50);
    tab->closeImage();
    return tab->editorArea()->qImage().isNull();
}

} // namespace EditorBench
