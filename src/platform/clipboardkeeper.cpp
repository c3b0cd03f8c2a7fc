#include "platform/clipboardkeeper.h"

#include "platform/clipboardholder.h"
#include "platform/quitsignals.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace namfex {

namespace {

const QString TextFormat = QStringLiteral("text/plain");

// How long Qt waits for the reader's next step of an incremental transfer before giving it up.
constexpr int TransferStepMs = 5000;

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Runs the event loop until `done` says true or `ms` have passed; returns `done()`.
bool serveUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || elapsed.hasExpired(ms))
            loop.quit();
    });
    check.start(20);
    if (!done())
        loop.exec();
    return done();
}

} // namespace

// Follows, from the X events this process receives, which other programs are reading the
// clipboard from it. Qt answers a request for more than one X request can carry incrementally:
// it announces the size, then writes the next piece each time the reader has taken the last
// one (deleted the property), and an empty piece at the end. Qt asks the X server for the
// reader window's property changes only during such a transfer, so every property change seen
// on a reader's window is a step of one.
class TransferWatch final : public QAbstractNativeEventFilter
{
public:
    explicit TransferWatch(xcb_connection_t* connection) : m_connection(connection)
    {
        m_clipboard = atom("CLIPBOARD");
        m_incr = atom("INCR");
        m_notData = {atom("TARGETS"), atom("TIMESTAMP"), atom("MULTIPLE"), atom("SAVE_TARGETS")};
        m_unchanged = {atom("UTF8_STRING"), atom("text/plain"), atom("text/plain;charset=utf-8")};
        // The largest piece Qt sends in one request (its limit for a whole answer).
        m_increment = static_cast<qint64>(xcb_get_maximum_request_length(connection)) * 4 - 24;
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~TransferWatch() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    xcb_connection_t* connection() const { return m_connection; }

    xcb_atom_t atom(const char* name) const
    {
        const auto cookie = xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
        const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return result;
    }

    xcb_window_t selectionOwner(xcb_atom_t selection) const
    {
        xcb_get_selection_owner_reply_t* reply =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), nullptr);
        const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
        std::free(reply);
        return owner;
    }

    // Whether a transfer of a text of `textSize` bytes may still be under way: one that has
    // made a step within the time Qt gives a step, or one that was asked for within that time
    // and is large enough to go in steps but has not made its first yet. A transfer of the text
    // as it is (UTF-8) has ended once the reader has taken the announcement and every piece:
    // Qt then writes the empty piece at once.
    bool busy(qint64 textSize)
    {
        const qint64 now = m_clock.elapsed();
        const qint64 pieces = (textSize + m_increment - 1) / m_increment;
        for (auto it = m_transfers.begin(); it != m_transfers.end();) {
            const Transfer& t = it->second;
            const bool stepping = t.stepping || (t.text && textSize > m_increment);
            const bool ended = t.unchanged && t.taken >= pieces + 1;
            if (!stepping || ended || now - t.lastStep >= TransferStepMs)
                it = m_transfers.erase(it);
            else
                ++it;
        }
        return !m_transfers.empty();
    }

    // The answer of the clipboard manager to a request made from `window`.
    void expectSaveAnswer(xcb_window_t window)
    {
        m_saveWindow = window;
        m_saved.reset();
    }
    std::optional<bool> saved() const { return m_saved; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_SELECTION_REQUEST: {
            auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
            if (request->selection != m_clipboard)
                break;
            const xcb_atom_t property = request->property != XCB_NONE ? request->property : request->target;
            Transfer& transfer = m_transfers[request->requestor] = Transfer{};
            transfer.property = property;
            transfer.text = std::find(m_notData.begin(), m_notData.end(), request->target) == m_notData.end();
            transfer.unchanged =
                std::find(m_unchanged.begin(), m_unchanged.end(), request->target) != m_unchanged.end();
            transfer.lastStep = m_clock.elapsed();
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            const auto it = m_transfers.find(notify->window);
            if (it == m_transfers.end() || it->second.property != notify->atom)
                break;
            it->second.stepping = true;
            it->second.lastStep = m_clock.elapsed();
            if (notify->state == XCB_PROPERTY_DELETE)
                ++it->second.taken;
            if (notify->state == XCB_PROPERTY_NEW_VALUE && isLastPiece(notify->window, notify->atom))
                m_transfers.erase(it);
            break;
        }
        case XCB_SELECTION_NOTIFY: {
            auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
            if (m_saveWindow == XCB_NONE || notify->requestor != m_saveWindow)
                break;
            m_saved = notify->property != XCB_NONE;
            return true;
        }
        default:
            break;
        }
        return false;
    }

private:
    struct Transfer
    {
        xcb_atom_t property = XCB_NONE;
        bool text = false;      // data rather than a list of targets or a time
        bool unchanged = false; // the text's own bytes, of the text's size
        bool stepping = false;  // an incremental transfer that has made a step
        int taken = 0;          // pieces (the announcement first) the reader has taken
        qint64 lastStep = 0;
    };

    // The empty piece that ends a transfer (the reader may already have taken it: then the
    // transfer ends by time).
    bool isLastPiece(xcb_window_t window, xcb_atom_t property) const
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
            nullptr);
        const bool last = reply && reply->type != XCB_NONE && reply->type != m_incr && reply->bytes_after == 0;
        std::free(reply);
        return last;
    }

    xcb_connection_t* m_connection;
    xcb_atom_t m_clipboard = XCB_NONE;
    xcb_atom_t m_incr = XCB_NONE;
    std::vector<xcb_atom_t> m_notData;
    std::vector<xcb_atom_t> m_unchanged;
    qint64 m_increment = 0;
    std::map<xcb_window_t, Transfer> m_transfers;
    QElapsedTimer m_clock = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
    xcb_window_t m_saveWindow = XCB_NONE;
    std::optional<bool> m_saved;
};

ClipboardKeeper::ClipboardKeeper(std::string holderProgram) : m_holderProgram(std::move(holderProgram))
{
    if (xcb_connection_t* connection = x11Connection())
        m_watch = std::make_unique<TransferWatch>(connection);
}

ClipboardKeeper::~ClipboardKeeper() = default;

ClipboardKeeper::Kept ClipboardKeeper::keepAfterExit()
{
    if (!m_watch)
        return Kept::NotOurs;
    // Asked of the X server now: a program that took the clipboard a moment ago counts.
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard->ownsClipboard() ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data || data->metaObject() != &QMimeData::staticMetaObject || !data->hasFormat(TextFormat))
        return Kept::NotOurs;
    const QByteArray text = data->data(TextFormat);

    Kept kept = Kept::Lost;
    if (saveToManager()) {
        kept = Kept::ByManager;
    } else {
        // Pastes under way go on meanwhile: Qt gives up a transfer whose reader has waited
        // for the next piece for 5 s.
        const auto serve = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
        HolderText holderText;
        constexpr qsizetype Piece = 8 << 20;
        for (qsizetype at = 0; at < text.size() && holderText.ok(); at += Piece) {
            holderText.append(
                std::string_view(text.constData() + at, static_cast<std::size_t>(std::min(Piece, text.size() - at))));
            serve();
        }
        if (StartClipboardHolder(m_holderProgram, holderText, HolderWaitMs, serve).result == HolderStart::Serving)
            kept = Kept::ByHolder;
    }
    finishTransfers(text.size());
    return kept;
}

void ClipboardKeeper::finishTransfers(qint64 textSize)
{
    if (m_watch)
        serveUntil([&] { return !m_watch->busy(textSize); }, FinishWaitMs);
}

bool ClipboardKeeper::saveToManager()
{
    xcb_connection_t* connection = m_watch->connection();
    const xcb_atom_t manager = m_watch->atom("CLIPBOARD_MANAGER");
    if (m_watch->selectionOwner(manager) == XCB_NONE)
        return false;

    // The manager answers to a window of our own; it fetches the targets from the clipboard's
    // owner (Qt, served by the event loop meanwhile) and reports with a SelectionNotify.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t property = m_watch->atom("NAMFEX_SAVE_TARGETS");
    xcb_delete_property(connection, window, property); // none named: all targets are saved
    m_watch->expectSaveAnswer(window);
    xcb_convert_selection(connection, window, manager, m_watch->atom("SAVE_TARGETS"), property, XCB_CURRENT_TIME);
    xcb_flush(connection);
    bool answered = serveUntil(
        [&] { return m_watch->saved().has_value() || m_watch->selectionOwner(manager) == XCB_NONE; }, ManagerWaitMs);
    // A manager that answers and then ends at once: its answer is already queued, ahead of the
    // reply that says it is gone, but not yet handled.
    if (answered && !m_watch->saved().has_value())
        answered = serveUntil([&] { return m_watch->saved().has_value(); }, AnswerQueuedWaitMs);
    const bool saved = answered && m_watch->saved().value_or(false);
    m_watch->expectSaveAnswer(XCB_NONE);
    xcb_destroy_window(connection, window);
    xcb_flush(connection);
    return saved;
}

int RunClipboardHolder(int argc, char** argv)
{
    // The text: the memory file on standard input is mapped, not copied.
    struct stat input = {};
    QByteArray text;
    if (::fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode) && input.st_size > 0) {
        void* mapped =
            ::mmap(nullptr, static_cast<std::size_t>(input.st_size), PROT_READ, MAP_PRIVATE, STDIN_FILENO, 0);
        if (mapped == MAP_FAILED)
            return HolderBadInput;
        text = QByteArray::fromRawData(static_cast<const char*>(mapped), static_cast<qsizetype>(input.st_size));
    } else {
        char buffer[65536];
        ssize_t got;
        while ((got = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<qsizetype>(got));
        if (got < 0)
            return HolderBadInput;
    }
    ::close(STDIN_FILENO);

    // The clipboard is the X server's; without one there is nothing to hold (and Qt would abort).
    xcb_connection_t* probe = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(probe) == 0;
    xcb_disconnect(probe);
    if (!reachable)
        return HolderNoDisplay;
    qputenv("QT_QPA_PLATFORM", "xcb");
    // It shows nothing, so it has nothing to say on the session bus (accessibility, desktop
    // services); without a bus this also keeps it from trying to start one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QGuiApplication app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);

    auto* data = new QMimeData;
    data->setData(TextFormat, text);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data, QClipboard::Clipboard);
    if (clipboard->mimeData(QClipboard::Clipboard) != data)
        return HolderNotTaken;

    // Ends as soon as another program owns the clipboard (with the X server gone Qt ends the
    // program itself).
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    ClipboardKeeper keeper({});
    QuitOnSignals quitOnSignals([] { QCoreApplication::quit(); });

    const char ready = 1;
    if (::write(STDOUT_FILENO, &ready, 1) != 1)
        return HolderNotTaken;
    // From now on it serves in the background: nothing it would say reaches the starter's
    // terminal any more.
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere >= 0) {
        ::dup2(nowhere, STDOUT_FILENO);
        ::dup2(nowhere, STDERR_FILENO);
        ::close(nowhere);
    }

    QGuiApplication::exec();
    // A paste under way when the clipboard was taken over is served to its end.
    keeper.finishTransfers(text.size());
    return 0;
}

} // namespace namfex
