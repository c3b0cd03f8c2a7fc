#pragma once

#include "collect/dropprocessor.h"
#include "platform/qt/qtservices.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QGroupBox;
class QMimeData;
class QPushButton;
class QTimer;

namespace namfex {

class DialogRunner;
class FileSystem;
class ProgressDialog;
class SettingsStore;
class SoundPlayer;
class StartInfoDialog;
class SystemBeep;
struct OptionSet;
struct StartInfoServices;

// The picture that takes the drops: a folder with a magnifying glass, with a single-line
// border while a drop is being processed. A drag is taken only while it carries a file list
// and offers a copy, and always as a copy: the source keeps its files (or its text) whatever it
// proposes. What was dropped is handed on by `dropped`. It takes the focus by Tab (shown by a
// frame in the highlight colour inside it), where Ctrl+V pastes as anywhere in the window;
// screen readers know it as "Ordner mit Lupe", which takes files and folders by drag or Ctrl+V.
class DropImage final : public QWidget
{
    Q_OBJECT

public:
    explicit DropImage(QWidget* parent);

    void setPixmap(const QPixmap& pixmap);
    const QPixmap& pixmap() const { return m_pixmap; }
    void setBorder(bool on);
    bool hasBorder() const { return m_border; }
    // While busy, drags are refused.
    void setBusy(bool busy) { m_busy = busy; }

signals:
    // A copy of the dropped data (its file list), taken before the drop returns to its source.
    void dropped(std::shared_ptr<const QMimeData> data);
    // A drag has come onto the picture (also one that is refused).
    void dragEntered();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
    bool m_border = false;
    bool m_busy = false;
};

// Everything the main window works with; owned by the caller and outliving the window.
struct MainWindowServices
{
    OptionSet& options; // the program's one option set, filled by load()
    SettingsStore& settings;
    FileSystem& fileSystem;
    ClipboardSink& clipboard;
    MessageSink& messages;
    SoundPlayer& sound;
    SystemBeep& beep;
    DialogRunner& dialogs;       // shows the hints modally
    std::string collationLocale; // the order of sorted lists
    // The time in milliseconds on a scale that never goes back; it decides when a drop has run
    // long enough to show its progress. Empty: the system's steady clock.
    std::function<qint64()> clock = {};
};

// The program's main window: a frame "Namen" with the drop picture and the buttons
// "&Optionen", "&Hilfe", "&Info" and "&Ende". A drop of files and folders onto the picture
// puts their names on the clipboard, confirmed by beep, sound and a hint. A drop that runs
// longer than half a second shows its progress in a window of its own, where it can be
// cancelled; "&Ende" and the close box cancel a running drop too, then close. A drop whose
// list comes out empty leaves the clipboard as it was and says so instead of the confirmation.
// While the confirmation is open, a drag onto the picture brings it to the front, and a drop
// waits its turn like handed paths. Closing the window stores its position. Enter presses the
// button that has the focus; Ctrl+V (and Shift+Insert) pastes the files and folders on the
// clipboard as a drop of them (see paste).
class MainWindow final : public QWidget
{
    Q_OBJECT

public:
    enum ButtonIndex : int { OptionsButton = 0, HelpButton = 1, InfoButton = 2, TestButton = 3, EndButton = 4 };

    explicit MainWindow(MainWindowServices services);
    ~MainWindow() override;

    // Opens the window: caption, stored position (default 1000/1000 twips), options (flag 10
    // puts the window on top), show, then the start hint; returns when the hint is closed.
    void load();

    // The click on button `index`. "&Ende" closes the window (during a drop: once the drop is
    // cancelled), "test" and unknown indexes do nothing; 0 to 2 run their actions, refused
    // while a drop is processed.
    void Btn_Click(int index);

    // What "&Optionen", "&Hilfe" and "&Info" do; a button without an action does nothing.
    void setOptionsAction(std::function<void()> action) { m_optionsAction = std::move(action); }
    void setHelpAction(std::function<void()> action) { m_helpAction = std::move(action); }
    void setInfoAction(std::function<void()> action) { m_infoAction = std::move(action); }

    // From the moment a drop arrives until its confirmation has been closed.
    bool isProcessingDrop() const { return m_busy; }

    // What the last finished drop collected, for the list-shape dialog's preview.
    const DropRecord* lastDrop() const { return m_processor.lastDrop(); }
    FileSystem& fileSystem() { return m_processor.fileSystem(); }

    // The progress window of the running drop, while it is shown.
    ProgressDialog* progressDialog() const { return m_progress.get(); }

    // Paths handed to the window from outside (given to the program on its command line),
    // processed exactly as a drop of those items: once the window is loaded, no drop runs and
    // no dialog of the program is open modally, one list after the other in the order they
    // came. An empty list is a drop without a file list. A close request drops the lists still
    // waiting. With a preset's name the drop has that preset's shape instead of the stored one.
    void processPaths(std::vector<std::string> items, QString preset = {});

    // The files and folders copied to the clipboard (or cut) processed exactly as a drop of them;
    // anything else on the clipboard gets the message of a drop without a file list, and the
    // clipboard stays as it is. Refused like a drop while one runs; waits its turn like one
    // while the confirmation is open.
    void paste();

    // Comes to the front for a start of the program without items: restored if minimised,
    // raised and activated, and so is a dialog of the program that is open modally.
    void showYourself();

    QPushButton* Btn(int index) const { return m_buttons.at(static_cast<std::size_t>(index)); }
    DropImage* Image1() const { return m_image; }
    QGroupBox* DropFrame() const { return m_frame; }

signals:
    // The first request to close the window (also one that waits for a running drop to stop).
    void closing();
    // The window has been closed (its position is stored).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Leaves the clipboard alone for an empty list: it keeps what it held.
    class NonEmptyClipboard final : public ClipboardSink
    {
    public:
        explicit NonEmptyClipboard(ClipboardSink& clipboard) : m_clipboard(clipboard) {}
        bool setText(std::string text, std::string table) override;
        bool setTextInPieces(std::size_t size, const TextPieces& pieces, std::string table) override;
        bool takesTable() const override { return m_clipboard.takesTable(); }
        int lastError() const override { return m_clipboard.lastError(); }

    private:
        ClipboardSink& m_clipboard;
    };

    // The window's messages, which count the time they wait for the user.
    class TimedMessages final : public MessageSink
    {
    public:
        TimedMessages(MessageSink& messages, const std::function<qint64()>& clock)
            : m_messages(messages), m_clock(clock)
        {
        }
        void showMessage(const QString& text) override;
        void showInformation(const QString& text) override;
        void showDetailedMessage(const QString& text, const QString& details) override;
        // How long the messages since resetWaited() waited for the user, the one showing not counted.
        qint64 waitedMs() const { return m_waitedMs; }
        bool showing() const { return m_showing > 0; }
        void resetWaited() { m_waitedMs = 0; }

    private:
        void timed(const std::function<void()>& show);
        MessageSink& m_messages;
        const std::function<qint64()>& m_clock;
        qint64 m_waitedMs = 0;
        int m_showing = 0;
    };

    void Btn_Options_Click();
    void Btn_Help_Click();
    void Btn_Info_Click();
    void receiveDrop(std::shared_ptr<const QMimeData> data);
    void Image1_OLEDragDrop(const QMimeData& data);
    void processFileList(const std::optional<std::vector<std::string>>& items, const QString& preset = {});
    void startWaitingPaths();
    void finishDrop();
    void showHint(const QString& text, const QString& id);
    StartInfoDialog* openHint() const; // the confirmation of a drop, while it is open
    void raiseHint();
    void setBusy(bool busy);
    void updateProgress();
    void closeProgress();

    OptionSet& m_options;
    SettingsStore& m_settings;
    std::function<qint64()> m_clock;
    NonEmptyClipboard m_clipboard;
    TimedMessages m_messages;
    SoundPlayer& m_sound;
    SystemBeep& m_beep;
    DialogRunner& m_dialogs;

    QGroupBox* m_frame;
    DropImage* m_image;
    std::array<QPushButton*, 5> m_buttons{};
    std::unique_ptr<QPushButton> m_testButton; // Btn(3): no child of the window, so no control it shows
    std::function<void()> m_optionsAction;
    std::function<void()> m_helpAction;
    std::function<void()> m_infoAction;

    bool m_loaded = false;
    bool m_busy = false;
    bool m_closeRequested = false;
    bool m_closing = false;         // closing() has been sent
    bool m_cancelRequested = false; // by the progress window, for the running drop
    bool m_hintOpen = false;        // the confirmation of a drop waits for the user
    qint64 m_dropStart = 0;         // when the running drop began, on m_clock
    QTimer m_progressTimer;         // shows and updates the progress window, a few times a second
    std::unique_ptr<ProgressDialog> m_progress;
    struct WaitingDrop
    {
        std::vector<std::string> paths;
        QString preset; // the drop's shape is this preset's, or the stored one
    };
    std::deque<WaitingDrop> m_waitingPaths;
    QTimer* m_modalWait;       // looks again for the paths waiting while a modal dialog is open
    QtEventYield m_dropYield;  // serves the window during the drop; says stop once a cancel or close was asked
    QtEventYield m_soundYield; // the one turn of the event loop after the sound
    DropProcessor m_processor;
};

} // namespace namfex
