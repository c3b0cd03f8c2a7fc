#include "platform/qt/qtservices.h"

#include "common/window_placement.h"
#include "platform/qt/displaytext.h"
#include "platform/qt/windowsystem.h"
#include "platform/quitsignals.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMimeData>
#include <QTimer>

namespace namfex {

bool QtClipboardSink::setText(std::string text, std::string table)
{
    QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    std::string().swap(text); // a list of millions of names: do not hold it twice longer than needed
    return place(bytes, std::move(table));
}

bool QtClipboardSink::setTextInPieces(std::size_t size, const TextPieces& pieces, std::string table)
{
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(size));
    const bool complete = pieces([&](std::string_view piece) {
        bytes.append(piece.data(), static_cast<qsizetype>(piece.size()));
        return true;
    });
    return complete && place(bytes, std::move(table));
}

bool QtClipboardSink::place(const QByteArray& utf8, std::string table)
{
    // The text is kept as the UTF-8 bytes it is: Qt hands "text/plain" data to other programs
    // as UTF-8 (and reads it as such for its own text()), so the list is neither converted
    // to UTF-16 and back nor held in both forms.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), utf8);
    if (!table.empty()) {
        data->setData(QStringLiteral("text/html"), QByteArray(table.data(), static_cast<qsizetype>(table.size())));
        std::string().swap(table);
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data, QClipboard::Clipboard);
    // When the selection could not be taken over, the clipboard gives back someone else's data.
    return clipboard->mimeData(QClipboard::Clipboard) == data;
}

void QtMessageSink::showMessage(const QString& text)
{
    show(text, QMessageBox::NoIcon);
}

void QtMessageSink::showInformation(const QString& text)
{
    show(text, QMessageBox::Information);
}

std::unique_ptr<QMessageBox> CreateMessageBox(const QString& title, const QString& text, QMessageBox::Icon icon,
                                              QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(icon, title, DisplayText(text), QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    return box;
}

void QtMessageSink::showDetailedMessage(const QString& text, const QString& details)
{
    show(text, QMessageBox::NoIcon, details);
}

void QtMessageSink::show(const QString& text, QMessageBox::Icon icon, const QString& details)
{
    if (QuitRequested())
        return;
    const std::unique_ptr<QMessageBox> box = CreateMessageBox(m_title, text, icon, m_parent);
    if (!details.isEmpty())
        box->setDetailedText(DisplayText(details));
    if (m_parent && m_parent->isVisible()) {
        // Centred on the narrow main window, Qt would push the box against the screen's left
        // edge, over the window; it opens where the hints open instead. Its size is known once
        // it is shown, its frame once the window manager has put one around it.
        QMessageBox* shown = box.get();
        Twips::move(shown, Twips::left(m_parent) + BesideMainWindowX, Twips::top(m_parent) + BesideMainWindowY);
        QTimer::singleShot(0, shown, [shown] { KeepOnScreen(shown); });
        WhenFramed(shown, [shown] { KeepOnScreen(shown); });
    }
    box->exec();
}

QtEventYield::QtEventYield(std::function<bool()> stopRequested, int intervalMs)
    : m_stopRequested(std::move(stopRequested)), m_intervalMs(intervalMs)
{
}

bool QtEventYield::yield()
{
    if (m_intervalMs <= 0 || !m_sinceServed.isValid() || m_sinceServed.hasExpired(m_intervalMs)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        m_sinceServed.start();
    }
    return !(m_stopRequested && m_stopRequested());
}

void QtSystemBeep::beep()
{
    QApplication::beep();
}

int ModalDialogRunner::runModal(QDialog& dialog)
{
    if (QuitRequested())
        return QDialog::Rejected;
    return dialog.exec();
}

} // namespace namfex
