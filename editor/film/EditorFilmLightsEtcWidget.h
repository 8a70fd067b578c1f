#pragma once

#include "EditorFilmLightTab.h"

#include <QVector>

class QFrame;

// The light tab of lights (":/res/filter/lightetc", and in developer testing mode
// its test descriptions too) whose descriptions declare their own controls: the
// tab builds them under a separator below its fixed controls, starts the tint at
// the description's "$tint", and sends their values as "controlparameters", with
// the group types of a multi-light layout ("ies_number"), the constants of a
// light profile's companion ".ini" ("ies_shape") and the profile's centre
// ("ies_offset"). Brightness, scale, angle, aspect ratio and the handles are
// remembered per description; the generated controls are not.
class EditorFilmLightsEtcWidget : public EditorFilmLightTab
{
    Q_OBJECT

public:
    // The largest companion file read.
    static constexpr qint64 kMaxCompanionBytes = 64 * 1024;

    explicit EditorFilmLightsEtcWidget(EditorFilmPanel *panel, QWidget *parent = nullptr);
    ~EditorFilmLightsEtcWidget() override;

    QString name() const override;

    // Builds the controls of the current description with values (their defaults
    // where values lacks them); nothing happens for the description already
    // built when values is empty.
    void makeControls(const QVariantMap &values);
    // The control values of a generated list with what they imply (see the class).
    static QVariantMap controlParameters(const QList<QVariant> &controls);

    QFrame *separator() const { return mSeparator; }
    QString builtPath() const { return mBuiltPath; }
    QList<QVariant> controls() const { return mControls; }
    QVector<QWidget *> generatedWidgets() const { return mWidgets; }

protected:
    QList<CoImageListGroup> listGroups() const override;
    QVariantMap controlParameters() const override { return controlParameters(mControls); }
    void enterStored(const QVariantMap &parameters) override;
    void selectionChanging() override { makeControls(QVariantMap()); }
    void resetControls() override;

private:
    QFrame *mSeparator;
    QString mBuiltPath;
    QList<QVariant> mControls;
    QVector<QWidget *> mWidgets;
};
