// Another program on the X server, for the clipboard tests:
//   namfex_selectionpeer read [--step BYTES] [--pause MS] OUTFILE
//     pastes the clipboard (UTF8_STRING) slowly: it reads the data in steps of BYTES with a
//     pause of MS after each, and prints "incremental SIZE" when the owner sends it in pieces,
//     once the first piece has been asked for. Writes what it got to OUTFILE, prints "done".
//   namfex_selectionpeer manager [--refuse|--empty|--silent] OUTFILE
//     a clipboard manager: owns CLIPBOARD_MANAGER (prints "managing"). Asked to SAVE_TARGETS (it
//     prints "asked" first), it fetches the clipboard (UTF8_STRING) into OUTFILE, says it saved
//     it and prints "saved";
//     once the clipboard has no owner any more it takes it (prints "serving") and serves what it
//     saved (TARGETS, UTF8_STRING) until another program takes it (prints "cleared", ends).
//     --refuse: says it did not save it, prints "refused" and ends.
//     --empty:  says "saved" at once without fetching anything, and then serves an empty text.
//     --silent: never answers and runs until it is stopped.
// A step that does not come within 10 s ends the program with status 3.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <thread>

namespace {

xcb_connection_t* g_connection = nullptr;

xcb_atom_t atom(const char* name)
{
    auto* reply = xcb_intern_atom_reply(
        g_connection, xcb_intern_atom(g_connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return result;
}

// The next event of `type` (for `window`, where it names one); exits after 10 s without.
xcb_generic_event_t* waitFor(uint8_t type, xcb_window_t window)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(g_connection)) {
            const uint8_t got = event->response_type & 0x7f;
            xcb_window_t about = XCB_NONE;
            if (got == XCB_SELECTION_NOTIFY)
                about = reinterpret_cast<xcb_selection_notify_event_t*>(event)->requestor;
            else if (got == XCB_PROPERTY_NOTIFY)
                about = reinterpret_cast<xcb_property_notify_event_t*>(event)->window;
            else if (got == XCB_SELECTION_REQUEST)
                about = reinterpret_cast<xcb_selection_request_event_t*>(event)->owner;
            if (got == type && about == window)
                return event;
            std::free(event);
        }
        if (xcb_connection_has_error(g_connection)) {
            std::printf("connection lost\n");
            std::exit(4);
        }
        if (std::chrono::steady_clock::now() > until) {
            std::printf("stalled\n");
            std::fflush(stdout);
            std::exit(3);
        }
        pollfd fd{xcb_get_file_descriptor(g_connection), POLLIN, 0};
        ::poll(&fd, 1, 100);
    }
}

// Reads the whole property in steps of `step` bytes with a pause after each.
std::string readProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t* type, long step, int pauseMs)
{
    std::string data;
    uint32_t offset = 0; // in 32-bit units
    for (;;) {
        auto* reply =
            xcb_get_property_reply(g_connection,
                                   xcb_get_property(g_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY,
                                                    offset, static_cast<uint32_t>(step / 4)),
                                   nullptr);
        if (!reply)
            return data;
        *type = reply->type;
        const int length = xcb_get_property_value_length(reply);
        data.append(static_cast<const char*>(xcb_get_property_value(reply)), static_cast<std::size_t>(length));
        const uint32_t after = reply->bytes_after;
        std::free(reply);
        if (after == 0)
            return data;
        offset += static_cast<uint32_t>(length / 4);
        if (pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
}

// Pastes the clipboard as UTF8_STRING into `window`'s `property`, incrementally if so sent.
std::string paste(xcb_window_t window, xcb_atom_t property, long step, int pauseMs)
{
    xcb_convert_selection(g_connection, window, atom("CLIPBOARD"), atom("UTF8_STRING"), property, XCB_CURRENT_TIME);
    xcb_flush(g_connection);
    xcb_generic_event_t* notify = waitFor(XCB_SELECTION_NOTIFY, window);
    const bool answered = reinterpret_cast<xcb_selection_notify_event_t*>(notify)->property != XCB_NONE;
    std::free(notify);
    if (!answered) {
        std::printf("refused\n");
        std::exit(1);
    }
    xcb_atom_t type = XCB_NONE;
    std::string data = readProperty(window, property, &type, step, pauseMs);
    if (type != atom("INCR")) {
        xcb_delete_property(g_connection, window, property);
        xcb_flush(g_connection);
        return data;
    }
    uint32_t size = 0;
    std::memcpy(&size, data.data(), std::min<std::size_t>(data.size(), sizeof size));
    data.clear();
    // Deleting the announcement asks for the first piece.
    xcb_delete_property(g_connection, window, property);
    xcb_flush(g_connection);
    std::printf("incremental %u\n", size);
    std::fflush(stdout);
    for (;;) {
        xcb_generic_event_t* event = waitFor(XCB_PROPERTY_NOTIFY, window);
        auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
        const bool newPiece = change->atom == property && change->state == XCB_PROPERTY_NEW_VALUE;
        std::free(event);
        if (!newPiece)
            continue;
        const std::string piece = readProperty(window, property, &type, step, pauseMs);
        xcb_delete_property(g_connection, window, property);
        xcb_flush(g_connection);
        if (piece.empty())
            return data;
        if (data.empty()) {
            std::printf("piece %zu\n", piece.size());
            std::fflush(stdout);
        }
        data += piece;
    }
}

// Takes the clipboard once nobody owns it, then serves `data` until another program takes it.
int serveOnceReleased(xcb_window_t window, const std::string& data)
{
    const xcb_atom_t clipboard = atom("CLIPBOARD");
    for (;;) {
        auto* reply =
            xcb_get_selection_owner_reply(g_connection, xcb_get_selection_owner(g_connection, clipboard), nullptr);
        const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
        std::free(reply);
        if (owner == XCB_NONE)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    xcb_set_selection_owner(g_connection, window, clipboard, XCB_CURRENT_TIME);
    xcb_flush(g_connection);
    std::printf("serving\n");
    std::fflush(stdout);
    const xcb_atom_t targets = atom("TARGETS");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    for (;;) {
        xcb_generic_event_t* event = xcb_wait_for_event(g_connection);
        if (!event)
            return 4;
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_CLEAR) {
            std::free(event);
            std::printf("cleared\n");
            return 0;
        }
        if (type != XCB_SELECTION_REQUEST) {
            std::free(event);
            continue;
        }
        const xcb_selection_request_event_t request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
        std::free(event);
        const xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
        bool served = request.selection == clipboard;
        if (served && request.target == targets) {
            const xcb_atom_t offered[] = {targets, utf8};
            xcb_change_property(g_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2,
                                offered);
        } else if (served && request.target == utf8) {
            xcb_change_property(g_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, utf8, 8,
                                static_cast<uint32_t>(data.size()), data.data());
        } else {
            served = false;
        }
        xcb_selection_notify_event_t answer = {};
        answer.response_type = XCB_SELECTION_NOTIFY;
        answer.requestor = request.requestor;
        answer.selection = request.selection;
        answer.target = request.target;
        answer.property = served ? property : XCB_NONE;
        answer.time = request.time;
        xcb_send_event(g_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char*>(&answer));
        xcb_flush(g_connection);
    }
}

bool writeFile(const char* path, const std::string& data)
{
    FILE* file = std::fopen(path, "wb");
    const bool ok = file && std::fwrite(data.data(), 1, data.size(), file) == data.size();
    return file && std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    long step = 1 << 20;
    int pauseMs = 0;
    std::string behaviour = "save";
    int i = 2;
    for (; i < argc - 1; ++i) {
        if (std::strcmp(argv[i], "--step") == 0 && i + 1 < argc - 1)
            step = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--pause") == 0 && i + 1 < argc - 1)
            pauseMs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--refuse") == 0 || std::strcmp(argv[i], "--empty") == 0 ||
                 std::strcmp(argv[i], "--silent") == 0)
            behaviour = argv[i] + 2;
        else
            return 2;
    }
    const char* outFile = argv[argc - 1];

    g_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(g_connection))
        return 2;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(g_connection)).data;
    const xcb_window_t window = xcb_generate_id(g_connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(g_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t property = atom("NAMFEX_PEER");

    if (mode == "read") {
        const std::string data = paste(window, property, step, pauseMs);
        if (!writeFile(outFile, data))
            return 2;
        std::printf("done %zu\n", data.size());
        return 0;
    }
    if (mode != "manager")
        return 2;

    const xcb_atom_t manager = atom("CLIPBOARD_MANAGER");
    xcb_set_selection_owner(g_connection, window, manager, XCB_CURRENT_TIME);
    xcb_flush(g_connection);
    std::printf("managing\n");
    std::fflush(stdout);
    for (;;) {
        // No time limit here: the manager waits for the program to end.
        xcb_generic_event_t* event = xcb_wait_for_event(g_connection);
        if (!event)
            return 4;
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST) {
            std::free(event);
            continue;
        }
        const xcb_selection_request_event_t request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
        std::free(event);
        if (request.selection != manager)
            continue;
        std::printf("asked\n");
        std::fflush(stdout);
        if (behaviour == "silent")
            continue;
        bool saved = false;
        std::string data;
        if (request.target == atom("SAVE_TARGETS") && behaviour != "refuse") {
            if (behaviour == "save")
                data = paste(window, property, step, pauseMs);
            saved = writeFile(outFile, data);
        }
        xcb_selection_notify_event_t answer = {};
        answer.response_type = XCB_SELECTION_NOTIFY;
        answer.requestor = request.requestor;
        answer.selection = request.selection;
        answer.target = request.target;
        answer.property = saved ? request.property : XCB_NONE;
        answer.time = request.time;
        xcb_send_event(g_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char*>(&answer));
        xcb_flush(g_connection);
        std::printf(saved ? "saved\n" : "refused\n");
        std::fflush(stdout);
        return saved ? serveOnceReleased(window, data) : 0;
    }
}
