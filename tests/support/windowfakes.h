#pragma once

#include "collect/main_window.h"
#include "options/optionset.h"
#include "platform/qt/qtservices.h"
#include "platform/services.h"
#include "platform/settingsbackend.h"

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QMap>
#include <QMimeData>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <functional>
#include <optional>
#include <string>

namespace namfex::test {

// One list of everything the fakes below saw, in order, so that tests can check the order of
// steps across services ("read:_Top", "beep", "sound:<path>", "dialog:<object name>", ...).
struct EventLog
{
    QStringList events;
    void add(const QString& event) { events.append(event); }
    // The events that start with `prefix`, in order.
    QStringList matching(const QString& prefix) const
    {
        return events.filter(QRegularExpression('^' + QRegularExpression::escape(prefix)));
    }
    qsizetype indexOf(const QString& event) const { return events.indexOf(event); }
};

// Settings kept in memory; reads and saves go to the log.
class LoggingSettings final : public SettingsBackend
{
public:
    explicit LoggingSettings(EventLog& log) : m_log(log) {}
    bool save(const QString& key, const QString& value) override
    {
        m_log.add(QStringLiteral("save:%1=%2").arg(key, value));
        values.insert(key, value);
        return true;
    }
    std::optional<QString> read(const QString& key) override
    {
        m_log.add(QStringLiteral("read:") + key);
        const auto found = values.constFind(key);
        return found == values.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
    QMap<QString, QString> values;

private:
    EventLog& m_log;
};

class LoggingBeep final : public SystemBeep
{
public:
    explicit LoggingBeep(EventLog& log) : m_log(log) {}
    void beep() override
    {
        m_log.add(QStringLiteral("beep"));
        if (onBeep)
            onBeep();
    }
    std::function<void()> onBeep;

private:
    EventLog& m_log;
};

class LoggingSound final : public SoundPlayer
{
public:
    explicit LoggingSound(EventLog& log) : m_log(log) {}
    bool playToEnd(const QString& path) override
    {
        m_log.add(QStringLiteral("sound:") + path);
        if (onPlay)
            onPlay();
        return true;
    }
    std::function<void()> onPlay;

private:
    EventLog& m_log;
};

class LoggingMessages final : public MessageSink
{
public:
    explicit LoggingMessages(EventLog& log) : m_log(log) {}
    void showMessage(const QString& text) override { shown(QStringLiteral("message:") + text); }
    void showInformation(const QString& text) override { shown(QStringLiteral("information:") + text); }
    // Called while a message is "open", as a user would take a while to read it.
    std::function<void()> onMessage;

private:
    void shown(const QString& event)
    {
        m_log.add(event);
        if (onMessage)
            onMessage();
    }
    EventLog& m_log;
};

// Answers modal dialogs without a nested event loop: shows the dialog, logs
// "dialog:<object name>", lets `inspect` look at it and answer it, and returns its result. By
// default it is answered with Enter on its focused control, as a user would.
class ScriptedDialogs final : public DialogRunner
{
public:
    explicit ScriptedDialogs(EventLog& log) : m_log(log) {}
    int runModal(QDialog& dialog) override
    {
        dialog.show();
        activated = QTest::qWaitForWindowActive(&dialog);
        m_log.add(QStringLiteral("dialog:") + dialog.objectName());
        if (inspect)
            inspect(dialog);
        else
            QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Return);
        const int result = dialog.result();
        dialog.hide();
        return result;
    }
    std::function<void(QDialog&)> inspect;
    bool activated = false; // whether the last dialog became the active window

private:
    EventLog& m_log;
};

// A clock that moves only when the test moves it, by hand (`now`) or by `step` after each
// read; `reads` counts how often the window looked at it, a barrier for "the window has seen
// this time".
struct FakeClock
{
    qint64 now = 0;
    qint64 step = 0;
    int reads = 0;
    std::function<qint64()> reader()
    {
        return [this] {
            ++reads;
            const qint64 time = now;
            now += step;
            return time;
        };
    }
};

// The fakes a main window is built with, but for its settings and file system, for a window
// test to derive from: everything they see goes to m_log; the clipboard is the real one; the
// clock stands still unless the test moves it.
class WindowFixture
{
protected:
    EventLog m_log;
    OptionSet m_options;
    QtClipboardSink m_clipboard;
    LoggingMessages m_messages{m_log};
    LoggingSound m_sound{m_log};
    LoggingBeep m_beep{m_log};
    ScriptedDialogs m_dialogs{m_log};
    FakeClock m_clock;

    MainWindowServices windowServices(SettingsStore& settings, FileSystem& fs, std::string locale = "de_DE.UTF-8")
    {
        return {m_options, settings, fs,        m_clipboard,       m_messages,
                m_sound,   m_beep,   m_dialogs, std::move(locale), m_clock.reader()};
    }
};

// Drags `data` onto `target` and drops it there, as the window system delivers a drop (the drop
// goes to the widget that took the drag); returns whether the drop was taken.
inline bool dropOn(QWidget* target, const QMimeData& data)
{
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(QPoint(24, 24), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(24, 24), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted() && drop.isAccepted();
}

} // namespace namfex::test
