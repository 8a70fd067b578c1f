#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;

// The notice after a tool has written its result files: reveal them in the file
// manager, or close. One choice, shared by all such notices, turns them off; holding
// a modifier key while a notice would appear turns them on again.
class ShowInFinderDialog : public QDialog
{
    Q_OBJECT

public:
    ShowInFinderDialog(const QString &path, QWidget *parent = nullptr);

    // 1 without showing anything while notices are off or held back, else the
    // dialog's result.
    int exec() override;

    // Holds notices back for its life: a quit saves the tabs' work on its way out,
    // where a notice would stop it until closed and show a file no one will look
    // for now. Holds nest.
    class HeldBack
    {
    public:
        HeldBack();
        ~HeldBack();
        HeldBack(const HeldBack &) = delete;
        HeldBack &operator=(const HeldBack &) = delete;
    };

    QCheckBox *checkBox() const { return mCheckBox; }

    // The keyboard modifiers exec() looks at (QGuiApplication::queryKeyboardModifiers
    // unless replaced; an empty function restores it).
    using ModifierQuery = std::function<Qt::KeyboardModifiers()>;
    static void setModifierQuery(const ModifierQuery &query);

    static constexpr const char *kSettingKey = "Common/DoNotShowAgain";

private Q_SLOTS:
    void onClicked();

private:
    QString mPath;
    QCheckBox *mCheckBox;
};
