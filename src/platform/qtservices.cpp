#include "platform/qtservices.h"

#include "platform/displaytext.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>

namespace namfex {

bool QtClipboardSink::setText(std::string text)
{
    const QString converted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    std::string().swap(text); // a list of millions of names: do not hold it twice longer than needed
    return place(converted);
}

bool QtClipboardSink::setTextInPieces(std::size_t size, const TextPieces& pieces)
{
    QString converted;
    converted.reserve(static_cast<qsizetype>(size)); // UTF-8 bytes are at least as many as UTF-16 units
    // Pieces end at line ends, so none splits a character.
    pieces([&](std::string_view piece) {
        converted.append(QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size())));
        return true;
    });
    return place(converted);
}

bool QtClipboardSink::place(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text, QClipboard::Clipboard);
    // When the selection could not be taken over, what the clipboard gives back is someone else's.
    return clipboard->text(QClipboard::Clipboard) == text;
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

void QtMessageSink::show(const QString& text, QMessageBox::Icon icon)
{
    CreateMessageBox(m_title, text, icon, m_parent)->exec();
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
    return dialog.exec();
}

} // namespace namfex
