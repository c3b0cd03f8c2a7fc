#include "platform/clipboardkeeper.h"

#include "platform/clipboardholder.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <poll.h>
#include <vector>
#include <xcb/xcb.h>

namespace namfex {

namespace {

const QString TextFormat = QLatin1String(ClipboardKeeper::TextFormat);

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

// The atom of `name` on `connection`, created if need be; XCB_NONE when the server does not answer.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return result;
}

// Whether another program owns the clipboard now, asked of the X server: a window of another
// client (the server gives each client a range of ids), neither of this one nor of the
// clipboard manager, to which this program may have handed it.
bool clipboardOfAnother(xcb_connection_t* connection)
{
    const auto owner = [connection](const char* selection) {
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, internAtom(connection, selection)), nullptr);
        const xcb_window_t window = reply ? reply->owner : XCB_NONE;
        std::free(reply);
        return window;
    };
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const auto client = [setup](xcb_window_t window) { return window & ~setup->resource_id_mask; };
    const xcb_window_t clipboard = owner("CLIPBOARD");
    const xcb_window_t manager = owner("CLIPBOARD_MANAGER");
    return clipboard != XCB_NONE && client(clipboard) != setup->resource_id_base &&
           (manager == XCB_NONE || client(clipboard) != client(manager));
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

    xcb_atom_t atom(const char* name) const { return internAtom(m_connection, name); }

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
};

namespace {

// A connection of its own to the X server, with one window, for asking the owner of a
// selection for a conversion and reading the result.
class SelectionLink
{
public:
    SelectionLink() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        m_property = atom("NAMFEX_SELECTION");
        m_incr = atom("INCR");
    }

    ~SelectionLink()
    {
        if (m_window != XCB_NONE)
            xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }

    SelectionLink(const SelectionLink&) = delete;
    SelectionLink& operator=(const SelectionLink&) = delete;

    bool ok() const { return m_window != XCB_NONE && xcb_connection_has_error(m_connection) == 0; }

    xcb_atom_t atom(const char* name) const { return internAtom(m_connection, name); }

    // A round trip: every event sent to this connection before it is queued afterwards.
    xcb_window_t owner(xcb_atom_t selection)
    {
        xcb_get_selection_owner_reply_t* reply =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), nullptr);
        const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
        std::free(reply);
        takeEvents();
        return owner;
    }

    // Whether two windows belong to the same X client (the server gives each client a range).
    bool sameClient(xcb_window_t a, xcb_window_t b) const
    {
        const uint32_t mask = xcb_get_setup(m_connection)->resource_id_mask;
        return a != XCB_NONE && b != XCB_NONE && (a & ~mask) == (b & ~mask);
    }

    // Asks the owner of `selection` to convert it to `target` into this link's property (with
    // `noTargets`, the property is deleted first: SAVE_TARGETS then means every target).
    void request(xcb_atom_t selection, xcb_atom_t target, bool noTargets = false)
    {
        xcb_delete_property(m_connection, m_window, m_property);
        if (noTargets)
            m_property = atom("NAMFEX_SAVE_TARGETS");
        xcb_delete_property(m_connection, m_window, m_property);
        m_answer.reset();
        m_newValue = false;
        xcb_convert_selection(m_connection, m_window, selection, target, m_property, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

    // Waits until the owner answers the request (true: it converted), `gone` says the owner is
    // gone, or the deadline passes; `serve` runs between the looks.
    template <typename Gone>
    std::optional<bool> awaitAnswer(std::chrono::steady_clock::time_point deadline, const std::function<void()>& serve,
                                    Gone gone)
    {
        while (!m_answer) {
            if (gone()) // a round trip: an answer sent before the owner went is taken now
                return m_answer;
            if (std::chrono::steady_clock::now() >= deadline)
                return std::nullopt;
            serve();
            waitForEvents(10);
        }
        return m_answer;
    }

    // Whether the owner of `selection` offers UTF8_STRING among its targets and converts it to
    // the text: the first CheckedBytes compared, and the size.
    bool serves(xcb_atom_t selection, const QByteArray& text, std::chrono::steady_clock::time_point deadline,
                const std::function<void()>& serve)
    {
        const auto never = [] { return false; };
        const xcb_atom_t utf8 = atom("UTF8_STRING");
        request(selection, atom("TARGETS"));
        if (!awaitAnswer(deadline, serve, never).value_or(false))
            return false;
        const Property targets = read(ClipboardKeeper::CheckedBytes);
        const auto* atoms = reinterpret_cast<const xcb_atom_t*>(targets.data.constData());
        if (targets.type != XCB_ATOM_ATOM ||
            std::find(atoms, atoms + targets.data.size() / 4, utf8) == atoms + targets.data.size() / 4)
            return false;

        request(selection, utf8);
        if (!awaitAnswer(deadline, serve, never).value_or(false))
            return false;
        Property value = read(ClipboardKeeper::CheckedBytes);
        if (value.type == m_incr) {
            // In pieces: the announced size, then the first piece once the announcement is taken.
            quint32 announced = 0;
            std::memcpy(&announced, value.data.constData(), std::min<std::size_t>(value.data.size(), 4));
            if (announced != static_cast<quint64>(text.size()))
                return false;
            m_newValue = false;
            xcb_delete_property(m_connection, m_window, m_property);
            xcb_flush(m_connection);
            while (!m_newValue) {
                if (std::chrono::steady_clock::now() >= deadline)
                    return false;
                serve();
                waitForEvents(10);
            }
            value = read(ClipboardKeeper::CheckedBytes);
            value.size = text.size(); // the pieces add up to the size announced
        }
        const qsizetype compared = std::min<qsizetype>(text.size(), ClipboardKeeper::CheckedBytes);
        return value.type == utf8 && value.size == text.size() && value.data.size() >= compared &&
               std::memcmp(value.data.constData(), text.constData(), static_cast<std::size_t>(compared)) == 0;
    }

    // Waits up to `ms` for events to arrive, and takes them.
    void waitForEvents(int ms)
    {
        pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&fd, 1, ms);
        takeEvents();
    }

private:
    struct Property
    {
        xcb_atom_t type = XCB_NONE;
        QByteArray data; // at most the bytes asked for
        qint64 size = 0; // in all
    };

    Property read(qint64 bytes)
    {
        Property result;
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                    static_cast<uint32_t>((bytes + 3) / 4)),
                                   nullptr);
        if (reply) {
            result.type = reply->type;
            const int length = xcb_get_property_value_length(reply);
            result.data = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), length);
            result.size = length + reply->bytes_after;
        }
        std::free(reply);
        takeEvents();
        return result;
    }

    void takeEvents()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            switch (event->response_type & 0x7f) {
            case XCB_SELECTION_NOTIFY: {
                auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
                if (notify->requestor == m_window)
                    m_answer = notify->property != XCB_NONE;
                break;
            }
            case XCB_PROPERTY_NOTIFY: {
                auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (notify->window == m_window && notify->atom == m_property && notify->state == XCB_PROPERTY_NEW_VALUE)
                    m_newValue = true;
                break;
            }
            default:
                break;
            }
            std::free(event);
        }
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    xcb_atom_t m_incr = XCB_NONE;
    std::optional<bool> m_answer;
    bool m_newValue = false;
};

} // namespace

ClipboardKeeper::ClipboardKeeper(std::string holderProgram) : m_holderProgram(std::move(holderProgram))
{
    if (xcb_connection_t* connection = x11Connection())
        m_watch = std::make_unique<TransferWatch>(connection);
}

ClipboardKeeper::~ClipboardKeeper() = default;

ClipboardKeeper::Outcome ClipboardKeeper::keepAfterExit()
{
    if (!m_watch)
        return {};
    // Asked of the X server now: a program that took the clipboard a moment ago counts.
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard->ownsClipboard() ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data || data->metaObject() != &QMimeData::staticMetaObject || !data->hasFormat(TextFormat))
        return {};
    const QByteArray text = data->data(TextFormat);
    const QByteArray table = data->data(QLatin1String(TableFormat));

    Outcome outcome{Kept::Lost, {}};
    const ManagerResult managed = text.size() <= ManagerKeepsAtMost ? saveToManager(text) : ManagerResult::NotKept;
    if (managed == ManagerResult::Serving) {
        outcome.kept = Kept::ByManager;
    } else if (managed == ManagerResult::Superseded) {
        outcome.kept = Kept::NotOurs;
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
        if (!table.isEmpty())
            holderText.appendTable(std::string_view(table.constData(), static_cast<std::size_t>(table.size())));
        // Another program may copy while the text is prepared or the holder starts: its list
        // stays, and ours is not missed (the holder is not started, or is refused the clipboard).
        HolderStarted started;
        if (!clipboardOfAnother(m_watch->connection()))
            started = StartClipboardHolder(m_holderProgram, holderText, HolderAnswerMs, serve);
        if (started.result == HolderStart::Serving) {
            outcome.kept = Kept::ByHolder;
            // While Qt thinks it owns the clipboard it asks the clipboard manager itself as the
            // application ends, and waits up to 5 s for an answer: it is to see the holder's
            // taking over first (sent before the holder said it serves).
            serveUntil([clipboard] { return !clipboard->ownsClipboard(); }, TakeOverSeenMs);
        } else if (clipboardOfAnother(m_watch->connection())) {
            outcome.kept = Kept::NotOurs;
        } else {
            outcome.holder = started;
        }
    }
    finishTransfers(text.size());
    return outcome;
}

void ClipboardKeeper::finishTransfers(qint64 textSize)
{
    if (m_watch)
        serveUntil([&] { return !m_watch->busy(textSize); }, FinishWaitMs);
}

ClipboardKeeper::ManagerResult ClipboardKeeper::saveToManager(const QByteArray& text)
{
    // The conversation with the manager runs on a connection of its own: its answer then cannot
    // wait unseen in Qt's queue, and after a round trip every event sent before it is at hand.
    SelectionLink link;
    if (!link.ok())
        return ManagerResult::NotKept;
    const xcb_atom_t manager = link.atom("CLIPBOARD_MANAGER");
    const xcb_atom_t clipboard = link.atom("CLIPBOARD");
    const xcb_window_t managerWindow = link.owner(manager);
    const xcb_window_t ownWindow = link.owner(clipboard);
    if (managerWindow == XCB_NONE || ownWindow == XCB_NONE)
        return ManagerResult::NotKept;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ManagerWaitMs);
    const auto serve = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };

    // The manager fetches the targets from the clipboard's owner (Qt, served meanwhile) and
    // answers with a SelectionNotify. A manager that ends without answering is seen as the end
    // of its ownership; an answer it sent before it ended is then already queued.
    link.request(manager, link.atom("SAVE_TARGETS"), /*noTargets=*/true);
    const std::optional<bool> saved =
        link.awaitAnswer(deadline, serve, [&] { return link.owner(manager) == XCB_NONE; });
    if (!saved.value_or(false))
        return ManagerResult::NotKept;

    // Said is not done: the clipboard is handed over, and what its next owner serves is read
    // back. Until then the clipboard is empty for a moment.
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    xcb_flush(m_watch->connection());
    xcb_window_t next = XCB_NONE;
    while ((next = link.owner(clipboard)) == XCB_NONE || next == ownWindow) {
        if (std::chrono::steady_clock::now() >= deadline)
            return ManagerResult::NotKept;
        serve();
        link.waitForEvents(10);
    }
    if (link.serves(clipboard, text, deadline, serve))
        return ManagerResult::Serving;
    // A program of its own (not the manager's) copied something else: that stays.
    return link.sameClient(next, managerWindow) ? ManagerResult::NotKept : ManagerResult::Superseded;
}

} // namespace namfex
