#pragma once

#include "MediaFrame.h"

#include <QDialog>

class QTextBrowser;

// The facts of the playing clip as a two-column table: file, duration, and the
// video and sound streams.
class VideoPlayInfoDialog : public QDialog
{
    Q_OBJECT

public:
    explicit VideoPlayInfoDialog(QWidget *parent = nullptr);

    void setStatistics(const MediaStatistics &statistics);
    QString html() const;

private:
    MediaStatistics mStatistics;
    QTextBrowser *mBrowser;
};
