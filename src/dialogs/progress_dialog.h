#pragma once

#include "collect/dropprocessor.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace namfex {

// What a long drop is doing: "Namen werden gesammelt …", "Namen werden sortiert …",
// "Liste wird in die Zwischenablage gestellt …".
QString ProgressPhaseText(DropProgress::Phase phase);

// How many names a drop has, with German digit grouping: "1 Name", "1.234.567 Namen".
QString ProgressCountText(std::size_t names);

// A small window beside the main window that shows how far a long drop has got: what it does,
// how many names it has, the folder it reads (elided in the middle to fit) and "Abbrechen".
// The button, Esc and the close box ask to cancel (cancelRequested); the window stays until its
// owner hides it, once the drop has stopped. Owned by the main window and kept above it.
class ProgressDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit ProgressDialog(QWidget* mainWindow);

    void showProgress(const DropProgress& progress);

    // Opens the window 1200 twips right of and 800 twips below the main window's corner, moved
    // onto the screen where it would reach past it, above the main window when that one is
    // kept above all others.
    void openBeside(const QWidget* mainWindow);

    QLabel* PhaseLbl() const { return m_phase; }
    QLabel* CountLbl() const { return m_count; }
    QLabel* FolderLbl() const { return m_folder; }
    QPushButton* CancelButton() const { return m_cancel; }
    // Whether cancelling was asked for.
    bool cancelled() const { return m_cancelled; }

signals:
    void cancelRequested();

public slots:
    // Esc and the close box: cancel, not close.
    void reject() override;

private:
    void cancel();

    QLabel* m_phase;
    QLabel* m_count;
    QLabel* m_folder;
    QPushButton* m_cancel;
    QString m_folderText;
    bool m_cancelled = false;
};

} // namespace namfex
