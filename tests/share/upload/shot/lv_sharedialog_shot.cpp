// The upload dialog for the web-album service on a real display, in each theme:
// an album chosen, a description written, and three photos, the first uploaded
// with its link, the second failed, the third waiting. The uploader is a stand-in
// that answers at once, so nothing leaves the machine.
#include "ShareDialog.h"
#include "ShareHandler.h"
#include "WidgetGallery.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

namespace {

const char *const kProgram = "lv_sharedialog_shot";

// Answers the dialog as the web-album service would, without a network.
class StandInAlbums : public ShareHandler
{
public:
    QString name() const override { return QStringLiteral("Picasa"); }
    void reset() override {}
    bool isAlbumSupported() const override { return true; }
    void listAlbum() override {}
    void createAlbum(const QString &, const QString &) override {}
    bool isFormatSupported(const QString &) const override { return true; }
    void uploadPhoto(const QString &, const QString &, const QString &, bool) override { ++uploads; }
    OAuth::OAuthBase *client() const override { return nullptr; }
    int uploads = 0;
};

int shootTheme(const QString &out, const QString &theme)
{
    auto *albums = new StandInAlbums;
    ShareDialog dialog(nullptr, {albums});
    int failures = 0;
    if (!Gallery::applyStyle(&dialog)) {
        std::fprintf(stderr, "%s: no style sheets for the theme %s\n", kProgram, qPrintable(theme));
        ++failures;
    }
    QTimer::singleShot(0, &dialog, [&] {
        Q_EMIT albums->listAlbumFinished(true, {{"5871", "Summer 2026"}, {"1204", "Family"}, {"9930", "Mountains"}});
        auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("albumComboBox"));
        combo->setCurrentIndex(combo->findData(QStringLiteral("5871")));
        dialog.findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"))->setPlainText(
            QStringLiteral("Three days along the ridge."));
        dialog.findChild<QPushButton *>(QStringLiteral("startButton"))->click();
        Q_EMIT albums->uploadPhotoProgress(400, 1000);
        Q_EMIT albums->uploadPhotoFinished(true, QStringLiteral("5871"), QStringLiteral("https://photos.example.net/5871/1"));
        Q_EMIT albums->uploadPhotoProgress(300, 1000);
        Q_EMIT albums->uploadPhotoFinished(false, QStringLiteral("5871"), QString());
        Gallery::settle(800);
        if (albums->uploads != 2) {
            std::fprintf(stderr, "%s: %d uploads were asked for, not 2\n", kProgram, albums->uploads);
            ++failures;
        }
        if (!Gallery::shoot(&dialog, QStringLiteral("%1/sharedialog_%2.png").arg(out, theme), kProgram))
            ++failures;
        dialog.reject();
    });
    dialog.exec(QStringLiteral("Picasa"),
                QList<QString>{QStringLiteral("/photos/DSC_0141.jpg"), QStringLiteral("/photos/DSC_0142.jpg"),
                               QStringLiteral("/photos/DSC_0143.jpg")});
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
