#pragma once

#include "platform/services.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QDialog;

namespace namfex {

// The system clipboard (on X11 the CLIPBOARD selection).
class QtClipboardSink final : public ClipboardSink
{
public:
    // Returns false when the clipboard does not hold the text afterwards (another program
    // kept the selection). A table is offered as "text/html" beside the text ("text/plain").
    bool setText(std::string text, std::string table) override;
    // Turns the pieces into the clipboard's text one by one, so that the whole list is never
    // held twice (and the caller can serve the window between pieces). Places nothing when
    // the pieces give up before the end.
    bool setTextInPieces(std::size_t size, const TextPieces& pieces, std::string table) override;

private:
    static bool place(const QByteArray& utf8, std::string table);
};

// A message box with one OK button, the given title and icon, and the text with its CRs shown
// as line breaks. Not yet shown.
std::unique_ptr<QMessageBox> CreateMessageBox(const QString& title, const QString& text, QMessageBox::Icon icon,
                                              QWidget* parent = nullptr);

// Modal message boxes made by CreateMessageBox: no icon, or the information icon. Once the
// program is asked to quit, no box is shown any more.
class QtMessageSink final : public MessageSink
{
public:
    explicit QtMessageSink(QString title) : m_title(std::move(title)) {}

    // The window the boxes belong to: they open beside it where its hints open (1200 and 800
    // twips from its corner), kept on the screen. Without one, Qt centres them on the screen.
    void setParentWindow(QWidget* window) { m_parent = window; }

    void showMessage(const QString& text) override;
    void showInformation(const QString& text) override;
    // The details behind the box's "Details" button.
    void showDetailedMessage(const QString& text, const QString& details) override;

private:
    void show(const QString& text, QMessageBox::Icon icon, const QString& details = {});

    QString m_title;
    QPointer<QWidget> m_parent;
};

// Serves the Qt event loop during long work, so that windows are repainted and input is
// handled (and refused where the window is busy). To keep a walk over tens of thousands of
// folders fast, the loop is served at most once per interval (0: at every call); the first call
// always serves it.
class QtEventYield final : public EventYield
{
public:
    // stopRequested is asked at every call: once it says true, the work is to be abandoned.
    explicit QtEventYield(std::function<bool()> stopRequested = {}, int intervalMs = 20);

    bool yield() override;

    // The next call serves the event loop whatever the interval.
    void restart() { m_sinceServed.invalidate(); }

private:
    std::function<bool()> m_stopRequested;
    int m_intervalMs;
    QElapsedTimer m_sinceServed;
};

// The system's short warning sound.
class SystemBeep
{
public:
    virtual ~SystemBeep() = default;
    virtual void beep() = 0;
};

// The X bell (silent under Xvfb), the message beep on Windows.
class QtSystemBeep final : public SystemBeep
{
public:
    void beep() override;
};

// Shows a dialog modally and returns its result once it has been closed. Tests put a runner in
// its place that answers the dialog without a nested event loop.
class DialogRunner
{
public:
    virtual ~DialogRunner() = default;
    virtual int runModal(QDialog& dialog) = 0;
};

// Shows the dialog with its own event loop; once the program is asked to quit, shows nothing
// and returns QDialog::Rejected.
class ModalDialogRunner final : public DialogRunner
{
public:
    int runModal(QDialog& dialog) override;
};

} // namespace namfex
