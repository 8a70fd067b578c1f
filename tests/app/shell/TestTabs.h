// Module tabs that stand in for the real ones in the shell's tests: they record
// every call the window makes.
#pragma once

#include "CommTabRegistry.h"
#include "CommEditorTab.h"
#include "LvTest.h"
#include "MimeUtils.h"

#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class TestTab : public CommEditorTab
{
    Q_OBJECT
public:
    explicit TestTab(QWidget *parent = nullptr)
        : CommEditorTab(parent)
    {
    }

    QStringList calls;
    bool allowQuit = true;
    // The image of the last data handed over as an image, with its name.
    QImage image;
    QString imageName;

    void processMimeData(const QMimeData &mimeData, const QString &mode) override
    {
        QStringList files;
        for (const QUrl &url : mimeData.urls())
            files << url.toLocalFile();
        calls << QStringLiteral("mime:%1:%2").arg(mode, files.join(QLatin1Char(',')));
        QStringList paths;
        MimeUtils::getMimeData(&mimeData, paths, image, imageName);
    }
    bool confirmQuit(QWidget *) override
    {
        calls << QStringLiteral("confirmQuit");
        return allowQuit;
    }
    void saveConfig() override { calls << QStringLiteral("saveConfig"); }
    void created() override { calls << QStringLiteral("created"); }
    void windowMinimized() override { calls << QStringLiteral("windowMinimized"); }
    void pauseThumbnail() override { calls << QStringLiteral("pauseThumbnail"); }
    void resumeThumbnail() override { calls << QStringLiteral("resumeThumbnail"); }

    // What the viewer offers the shell.
    void openFile(const QString &path, bool loupe, bool) override
    {
        calls << QStringLiteral("openFile:%1:%2").arg(path, loupe ? QStringLiteral("loupe") : QStringLiteral("full"));
    }

    // What the editor offers the editor-only window.
    bool allowExtensionClose = true;
    void setExtensionMode(bool on) override { calls << QStringLiteral("extensionMode:%1").arg(on); }
    void setExtensionOverwrite(bool on) override { calls << QStringLiteral("overwrite:%1").arg(on); }
    void loadImage(const QString &path) override { calls << QStringLiteral("loadImage:") + path; }
    bool saveImageOnExtensionClose() override
    {
        calls << QStringLiteral("saveImageOnExtensionClose");
        return allowExtensionClose;
    }
};

// The program's resource bundle (themes, style sheets, texts) and its English
// texts, as the program loads them.
inline bool loadShellBundle()
{
    return LvTest::loadTexts();
}

// Registers a test tab factory for each id for the life of the object and keeps
// the tabs it made.
class TestTabs
{
public:
    explicit TestTabs(const QStringList &ids)
        : mIds(ids)
    {
        for (const QString &id : ids) {
            CommTabRegistry::registerTab(id, [this, id](QWidget *parent) {
                auto *tab = new TestTab(parent);
                made.append(qMakePair(id, QPointer<TestTab>(tab)));
                return tab;
            });
        }
    }
    ~TestTabs()
    {
        for (const QString &id : mIds)
            CommTabRegistry::unregisterTab(id);
    }
    TestTab *last(const QString &id) const
    {
        for (int i = made.size() - 1; i >= 0; --i)
            if (made.at(i).first == id)
                return made.at(i).second;
        return nullptr;
    }

    QList<QPair<QString, QPointer<TestTab>>> made;

private:
    QStringList mIds;
};
