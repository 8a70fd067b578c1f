#pragma once

#include <QDialog>

class QLineEdit;
class SymbolViewFrame;

// The text object's symbol picker: each picked character is appended to the line
// at the top, which the user may also edit; the opener inserts that text when the
// dialog is accepted. Placed under its parent, centred, inside the screen.
class SymbolSelectDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SymbolSelectDialog(QWidget *parent = nullptr);

    QString getString() const;
    SymbolViewFrame *symbolView() const { return mView; }
    QLineEdit *lineEdit() const { return mEdit; }

    // Where a dialog of the given size goes for a parent at the global rectangle:
    // centred under it, above it when there is no room below, inside available.
    static QPoint placement(const QRect &parentGlobal, const QSize &size, const QRect &available);

protected:
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void onSelectChar(const QString &ch);
    void onAccepted();

private:
    void updatePosition();

    QLineEdit *mEdit;
    SymbolViewFrame *mView;
};
