#pragma once

#include "MetaDataEditBaseFrame.h"

class QLineEdit;
class QModelIndex;
class QStandardItemModel;
class QTextEdit;

// What the line and the text editor share: the values found in the files as a
// list to pick from (to add to the text or replace it), the loaded value, and the
// twin that shows it outside edit mode.
class MetaDataEditStringFrame : public MetaDataEditBaseFrame
{
    Q_OBJECT

public:
    bool isChanged() const override;
    QVariant value() const override;
    QStandardItemModel *listModel() const { return mModel; }
    bool hasMultipleValues() const { return mMultipleValues; }

public Q_SLOTS:
    void modeChanged(int mode) override;
    void showMoreMenu() override;

protected:
    MetaDataEditStringFrame(const QString &title, QWidget *parent);
    void loadData(const QVariantMap &map) override;

    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
    virtual void setTwinText(const QString &text) = 0;
    virtual QString joiner(const QString &trimmed) const = 0;
    // The editing widget and its read-only twin.
    virtual QWidget *editor() const = 0;
    virtual QWidget *twin() const = 0;

private Q_SLOTS:
    void onListDoubleClicked(const QModelIndex &index);
    void onListButtonClicked();

private:
    QStandardItemModel *mModel = nullptr;
    QString mLoaded;
    bool mMultipleValues = false;
};

// A one-line field (artist, copyright, keywords).
class MetaDataEditLineFrame : public MetaDataEditStringFrame
{
    Q_OBJECT

public:
    explicit MetaDataEditLineFrame(const QString &title, QWidget *parent = nullptr);
    int type() const override { return 1; }
    QLineEdit *lineEdit() const { return mEdit; }

protected:
    QString text() const override;
    void setText(const QString &text) override;
    void setTwinText(const QString &text) override;
    // Keywords are listed with commas: "red," gets a blank only.
    QString joiner(const QString &trimmed) const override;
    QWidget *editor() const override;
    QWidget *twin() const override;

private:
    QLineEdit *mEdit = nullptr;
    QLineEdit *mTwin = nullptr;
};

// A multi-line field (description, user comment).
class MetaDataEditTextFrame : public MetaDataEditStringFrame
{
    Q_OBJECT

public:
    explicit MetaDataEditTextFrame(const QString &title, QWidget *parent = nullptr);
    int type() const override { return 2; }
    QTextEdit *textEdit() const { return mEdit; }

protected:
    QString text() const override;
    void setText(const QString &text) override;
    void setTwinText(const QString &text) override;
    QString joiner(const QString &trimmed) const override;
    QWidget *editor() const override;
    QWidget *twin() const override;

private:
    QTextEdit *mEdit = nullptr;
    QTextEdit *mTwin = nullptr;
};
