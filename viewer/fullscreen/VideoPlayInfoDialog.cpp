/*
 * Shows a clip's statistics as an HTML table in a read-only text browser. The constructor builds
 * the widgets with an empty browser; setStatistics() then composes the whole table and replaces
 * the browser's content, so it can be called again for another clip. Rows that make no sense for
 * the source, such as file size for a network stream or codec for a missing stream, are left out.
 */
#include "VideoPlayInfoDialog.h"

#include "CoStringUtil.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QTime>
#include <QVBoxLayout>

namespace {

bool isLocal(const QString &url)
{
    return !url.contains(QLatin1String("://")) || url.contains(QLatin1String("file://"));
}

QString localPath(const QString &url)
{
    return url.startsWith(QLatin1String("file://")) ? QUrl(url).toLocalFile() : url;
}

} // namespace

VideoPlayInfoDialog::VideoPlayInfoDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowStaysOnTopHint);
    setMinimumSize(480, 300);
    setWindowTitle(tr("viewer/showinfo"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    mBrowser = new QTextBrowser(this);
    mBrowser->setObjectName(QStringLiteral("infoBrowser"));
    mBrowser->setReadOnly(true);
    mBrowser->setStyleSheet(QStringLiteral("border:none;"));
    layout->addWidget(mBrowser);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = new QPushButton(QObject::tr("Ok"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(ok);
    layout->addLayout(row);
}

void VideoPlayInfoDialog::setStatistics(const MediaStatistics &statistics)
{
    mStatistics = statistics;
    QString text = QStringLiteral("<table>");
    auto addRow = [&text](const QString &label, const QString &value) {
        text += QStringLiteral("<tr><td>") + label + QStringLiteral("</td><td style='padding-left: 20px;'>") + value
            + QStringLiteral("</td></tr>");
    };
    const QString &url = statistics.url;
    if (isLocal(url)) {
        // The name is escaped because setHtml() would read a '<' or '&' in it as markup.
        addRow(tr("file/name"), QFileInfo(localPath(url)).fileName().toHtmlEscaped());
        addRow(tr("file/filesize"), CoStringUtil::sizeToString(QFileInfo(localPath(url)).size()));
    }
    // The duration is in milliseconds, counted from midnight: 3725000 reads "01:02:05".
    addRow(tr("av/duration"), QTime(0, 0).addMSecs(int(statistics.duration)).toString(QStringLiteral("HH:mm:ss")));
    if (statistics.video.available) {
        const auto &v = statistics.video;
        addRow(tr("av/framerate") + QStringLiteral(" (fps)"), QString::asprintf("%d", int(v.frameRate)));
        // A quarter turn swaps the sides, so a 1920x1080 stream with rotation 90 reads "1080 x
        // 1920", as the viewer sees it.
        addRow(tr("file/dimensions"), v.rotation % 180 != 0 ? QString::asprintf("%d x %d", v.height, v.width)
                                                      : QString::asprintf("%d x %d", v.width, v.height));
        addRow(tr("av/videocodec"), v.codec);
    }
    if (statistics.audio.available) {
        const auto &a = statistics.audio;
        addRow(tr("av/audiocodec"), a.codec);
        addRow(tr("av/samplerate") + QStringLiteral(" (Hz) "), QString::asprintf("%d", a.sampleRate));
        addRow(tr("av/audiochannels"), QString::asprintf("%d", a.channels));
    }
    text += QStringLiteral("</table>");
    mBrowser->setHtml(text);
}

QString VideoPlayInfoDialog::html() const
{
    return mBrowser->toHtml();
}
