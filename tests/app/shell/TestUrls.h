// Web and mail addresses opened through the desktop services end here instead of
// in a browser (register it with QDesktopServices::setUrlHandler, slot "open").
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};
