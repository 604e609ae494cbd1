/*
 * Starts an X server and, where it is installed, a window manager as child processes, then lets
 * tests act on the windows shown there. Input goes through a separate xdotool process, while the
 * close message and the queries for place, title, hints and pixels use Xlib directly. Each Xlib
 * helper opens a connection of its own, searches the window tree from the root by title and drops
 * the connection on return, so no window handle is kept between calls. A missing server or window
 * comes back as false or an empty optional.
 */
#include "support/virtual_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace test {

namespace {

// A request that fails (a window gone, a picture partly off the screen) is the caller's to see in
// what it got back: the test goes on instead of ending in Xlib's default handler.
int ignore_error(Display*, XErrorEvent*) {
    return 0;
}

// An open connection to the display, closed with the object.
struct Connection {
    // The pointer is null when the display can't be opened, so users test x before any request.
    // The error handler belongs to the whole process and stays installed after this connection
    // closes.
    explicit Connection(const VirtualDisplay& display) : x(XOpenDisplay(display.name().c_str())) {
        XSetErrorHandler(ignore_error);
    }
    ~Connection() {
        if (x) XCloseDisplay(x);
    }
    // A copy would close the same display twice.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Display* x;
};

// With the title "Korvanta", both "Korvanta" and "Korvanta - x" match but "Korvanta2" does not;
// the search from position 0 accepts a match at the start only.
bool titled(const std::string& name, const std::string& title) {
    return name == title || name.rfind(title + " - ", 0) == 0;
}

// The first window under `parent` whose name is `title` (and what may follow its " - "),
// searched depth first; 0 when none.
Window find_window(Display* x, Window parent, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(x, parent, &name) && name) {
        const bool found = titled(name, title);
        XFree(name);
        if (found) return parent;
    }
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    // A window that vanished during the search counts as one without children, and the search goes
    // on with its siblings.
    if (!XQueryTree(x, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = find_window(x, children[i], title);
    if (children) XFree(children);
    return found;
}

}  // namespace

// Each early return leaves a usable object: without a server the name stays empty, and without
// openbox the display runs unmanaged.
VirtualDisplay::VirtualDisplay(const std::string& screen) {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ =
        std::make_unique<ChildProcess>(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]),
                                                                "-screen", "0", screen, "-nolisten", "tcp"},
                                       std::vector<std::string>{}, "/dev/null", "/dev/null", fds[1]);
    // The parent's copy of the write end has to go before the read, or a server that dies without
    // writing would leave the loop waiting for an end of file that never comes.
    close(fds[1]);
    std::string number;
    // Blocks until the server has written its number and a newline; "7\n" becomes the name ":7".
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    config_home_ = make_temp_dir("korvanta-config");
    if (!on_path("openbox")) return;
    // Its own settings: none of the stock key bindings, which take Print Screen for a screenshot tool.
    const std::string settings = config_home_ + "/openbox-rc.xml";
    // The temporary stream closes at the end of the statement, so the settings are on disk before
    // openbox starts.
    std::ofstream(settings) << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
                               "<keyboard></keyboard></openbox_config>\n";
    window_manager_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"openbox", "--config-file", settings},
        std::vector<std::string>{"DISPLAY=" + name_}, "/dev/null", "/dev/null");
    // Managed once it has said so on the root window.
    const Connection wm(*this);
    const Atom check = wm.x ? XInternAtom(wm.x, "_NET_SUPPORTING_WM_CHECK", False) : 0;
    // Up to 500 looks, 10 ms apart, give the window manager about five seconds; after that the
    // constructor goes on without it.
    for (int i = 0; wm.x && i < 500; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // One item is enough to ask for: the count stays 0 as long as the property is absent.
        XGetWindowProperty(wm.x, DefaultRootWindow(wm.x), check, 0, 1, False, AnyPropertyType, &type, &format,
                           &count, &after, &data);
        if (data) XFree(data);
        if (count > 0) break;
        usleep(10000);
    }
}

VirtualDisplay::~VirtualDisplay() {
    // The window manager is a client of the server, so it goes first; the settings folder is
    // removed once both are released.
    window_manager_.reset();
    server_.reset();
    if (!config_home_.empty()) std::filesystem::remove_all(config_home_);
}

std::vector<std::string> VirtualDisplay::environment() const {
    // The desktop bus library that SDL loads keeps allocations of its own to the end of the process.
    return {"DISPLAY=" + name_, "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0",
            "XDG_CONFIG_HOME=" + config_home_};
}

// Accepts the same names as titled(): "Korvanta" gives "^Korvanta( - .*)?$". The title enters the
// regular expression unescaped.
std::string title_pattern(const std::string& title) {
    return "^" + title + "( - .*)?$";
}

int xdotool(const VirtualDisplay& display, const std::vector<std::string>& args,
            std::chrono::milliseconds limit) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess tool(argv, display.environment());
    return tool.wait(limit);
}

int focus_and_key(const VirtualDisplay& display, const std::string& title, const std::string& keys) {
    // The key is pressed only after xdotool has seen the focus arrive, since XTEST input goes to
    // whichever window holds it.
    const int focused =
        xdotool(display, {"search", "--sync", "--name", title_pattern(title), "windowfocus", "--sync"});
    return focused != 0 ? focused : xdotool(display, {"key", keys});
}

// True means the message was sent, not that the window has closed; the program decides what to do
// with it.
bool close_window(const VirtualDisplay& display, const std::string& title) {
    Connection c(display);
    if (!c.x) return false;
    const Window window = find_window(c.x, DefaultRootWindow(c.x), title);
    if (!window) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(c.x, "WM_PROTOCOLS", False);
    // Format 32 makes Xlib read the data as longs, which is why the atoms go into data.l.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(c.x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(c.x, window, False, NoEventMask, &event);
    XSync(c.x, False);
    return true;
}

std::optional<Geometry> window_geometry(const VirtualDisplay& display, const std::string& title) {
    Connection c(display);
    if (!c.x) return std::nullopt;
    const Window window = find_window(c.x, DefaultRootWindow(c.x), title);
    XWindowAttributes attributes{};
    if (!window || !XGetWindowAttributes(c.x, window, &attributes)) return std::nullopt;
    Geometry g{0, 0, attributes.width, attributes.height};
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame, so the window's own origin is translated to root coordinates instead.
    XTranslateCoordinates(c.x, window, DefaultRootWindow(c.x), 0, 0, &g.x, &g.y, &child);
    return g;
}

std::optional<std::string> window_title(const VirtualDisplay& display, const std::string& title) {
    Connection c(display);
    if (!c.x) return std::nullopt;
    const Window window = find_window(c.x, DefaultRootWindow(c.x), title);
    char* name = nullptr;
    if (!window || !XFetchName(c.x, window, &name) || !name) return std::nullopt;
    // Copied before XFree releases Xlib's buffer.
    std::string whole = name;
    XFree(name);
    return whole;
}

std::optional<WindowHints> window_hints(const VirtualDisplay& display, const std::string& title) {
    Connection c(display);
    if (!c.x) return std::nullopt;
    const Window window = find_window(c.x, DefaultRootWindow(c.x), title);
    if (!window) return std::nullopt;
    WindowHints hints;
    XSizeHints size{};
    long supplied = 0;
    // Without the PMinSize flag the size fields mean nothing, and the hints keep their zeros.
    if (XGetWMNormalHints(c.x, window, &size, &supplied) && (size.flags & PMinSize)) {
        hints.min_width = size.min_width;
        hints.min_height = size.min_height;
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Only the first item of the icon is fetched, as its presence is all that is reported.
    XGetWindowProperty(c.x, window, XInternAtom(c.x, "_NET_WM_ICON", False), 0, 1, False, AnyPropertyType,
                       &type, &format, &count, &after, &data);
    hints.icon = data && count > 0;
    if (data) XFree(data);
    return hints;
}

std::optional<pc::Frame> capture_window(const VirtualDisplay& display, const std::string& title) {
    Connection c(display);
    if (!c.x) return std::nullopt;
    const Window window = find_window(c.x, DefaultRootWindow(c.x), title);
    XWindowAttributes attributes{};
    if (!window || !XGetWindowAttributes(c.x, window, &attributes)) return std::nullopt;
    // The server refuses a window that is partly off the screen; the installed error handler lets
    // that arrive here as a null image.
    XImage* image = XGetImage(c.x, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    pc::Frame frame{attributes.width, attributes.height, {}};
    frame.pixels.reserve(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
    // Pixels are stored row by row, so (x, y) lands at y * width + x. XGetPixel takes care of the
    // image's byte order and row padding, and the mask keeps the low 24 bits.
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            frame.pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
        }
    }
    XDestroyImage(image);
    return frame;
}

}  // namespace test
