/*
 * Shows a long drop's progress in a small window beside the main window. The owner calls
 * openBeside to show it and showProgress with each DropProgress to refresh its three labels. The
 * cancel button, Esc and the close box all end in cancel(), which emits cancelRequested at most
 * once and leaves the window open for the owner to hide.
 */
#include "dialogs/progress_dialog.h"

#include "common/identity.h"
#include "common/window_placement.h"
#include "platform/qt/windowsystem.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace namfex {
namespace {

// Twips.
constexpr int ClientWidth = 5400;
constexpr int ClientHeight = 1860;

} // namespace

QString ProgressPhaseText(DropProgress::Phase phase)
{
    switch (phase) {
    case DropProgress::Phase::Collecting:
        return QString::fromUtf8("Namen werden gesammelt …");
    case DropProgress::Phase::Sorting:
        return QString::fromUtf8("Namen werden sortiert …");
    case DropProgress::Phase::Placing:
        return QString::fromUtf8("Liste wird in die Zwischenablage gestellt …");
    }
    // A phase value outside the three named ones gives the empty text.
    return {};
}

QString ProgressCountText(std::size_t names)
{
    const QString number = QLocale(QLocale::German, QLocale::Germany).toString(static_cast<qulonglong>(names));
    // Only exactly one takes the singular: 0 gives "0 Namen", and 1234 gives "1.234 Namen".
    return number + (names == 1 ? QStringLiteral(" Name") : QStringLiteral(" Namen"));
}

ProgressDialog::ProgressDialog(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_phase(new QLabel(this)), m_count(new QLabel(this)), m_folder(new QLabel(this)),
      m_cancel(new QPushButton(QStringLiteral("Abbrechen"), this))
{
    setObjectName(QStringLiteral("ProgressDialog"));
    setWindowTitle(ProductName());
    if (mainWindow)
        setWindowIcon(mainWindow->windowIcon());
    setFixedSize(Twips::controlRect(0, 0, ClientWidth, ClientHeight).size());

    const struct
    {
        QLabel* label;
        const char* name;
        int top;
    } labels[] = {{m_phase, "PhaseLbl", 120}, {m_count, "CountLbl", 435}, {m_folder, "FolderLbl", 750}};
    for (const auto& l : labels) {
        l.label->setObjectName(QString::fromLatin1(l.name));
        // Plain text keeps a folder name that contains markup from being read as rich text.
        l.label->setTextFormat(Qt::PlainText);
        l.label->setGeometry(Twips::controlRect(120, l.top, ClientWidth - 240, 285));
    }
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    // Centred horizontally: (5400 - 1455) / 2 gives 1972 twips from the left, the integer division
    // dropping the half.
    m_cancel->setGeometry(Twips::controlRect((ClientWidth - 1455) / 2, 1260, 1455, 375));
    connect(m_cancel, &QPushButton::clicked, this, &ProgressDialog::cancel);
    m_cancel->setFocus();
}

void ProgressDialog::showProgress(const DropProgress& progress)
{
    m_phase->setText(ProgressPhaseText(progress.phase));
    m_count->setText(ProgressCountText(progress.names));
    const QString folder = QString::fromUtf8(progress.folder.data(), static_cast<qsizetype>(progress.folder.size()));
    // Eliding is measured only when the folder changes, against the label's width at that moment.
    // The tooltip keeps the full path.
    if (folder != m_folderText) {
        m_folderText = folder;
        m_folder->setText(m_folder->fontMetrics().elidedText(folder, Qt::ElideMiddle, m_folder->width()));
        m_folder->setToolTip(folder);
    }
}

void ProgressDialog::openBeside(const QWidget* mainWindow)
{
    // The flag is set before show(), since changing window flags on a shown window hides it; here
    // it is only ever added.
    if (mainWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    Twips::move(this, Twips::left(mainWindow) + BesideMainWindowX, Twips::top(mainWindow) + BesideMainWindowY);
    KeepWindowOnScreen(this);
    show();
    BringToFront(this);
}

void ProgressDialog::reject()
{
    cancel();
}

void ProgressDialog::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_cancel->setEnabled(false);
    emit cancelRequested();
}

} // namespace namfex
