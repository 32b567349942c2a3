#include "XScreen.h"

#include "Polling.h"
#include "XReply.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

XScreen::XScreen(const std::string& display) {
  xcb_connection_t* opened = xcb_connect(display.c_str(), &screenNumber);
  if (xcb_connection_has_error(opened)) {
    xcb_disconnect(opened);
    return;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(opened));
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) {
    xcb_disconnect(opened);
    return;
  }
  connection = opened;
  root = screens.data->root;
  screenBounds = QRect(0, 0, screens.data->width_in_pixels, screens.data->height_in_pixels);
  const std::string managerSelection = "WM_S" + std::to_string(screenNumber);
  atoms = {atom("_NET_WM_PID"),       atom("_NET_WM_NAME"),       atom("UTF8_STRING"),
           atom("WM_PROTOCOLS"),      atom("WM_DELETE_WINDOW"),   atom("WM_STATE"),
           atom("_NET_CLIENT_LIST"),  atom("_NET_ACTIVE_WINDOW"), atom(managerSelection.c_str())};
}

XScreen::~XScreen() {
  if (connection) xcb_disconnect(connection);
}

std::uint32_t XScreen::atom(const char* name) const {
  XReply<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr)};
  return reply ? reply->atom : 0;
}

void XScreen::sync() const {
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

std::vector<XWindow> XScreen::topLevelWindows(bool withIdentity) const {
  if (!connection) return {};
  XReply<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr)};
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.reply);
  return describe({children, children + xcb_query_tree_children_length(tree.reply)}, withIdentity, false);
}

std::vector<XWindow> XScreen::describe(const std::vector<std::uint32_t>& ids, bool withIdentity, bool onScreen) const {
  std::vector<XWindow> found;
  const std::size_t count = ids.size();
  // Every question is sent before the first answer is read: one round trip for all windows, so that a caller
  // polling the screen (a start-up timed to its first frame) adds no latency of its own.
  std::vector<xcb_get_window_attributes_cookie_t> attributeAsks;
  std::vector<xcb_get_geometry_cookie_t> geometryAsks;
  std::vector<xcb_translate_coordinates_cookie_t> placeAsks;
  std::vector<xcb_get_property_cookie_t> pidAsks, nameAsks, legacyNameAsks;
  for (const std::uint32_t id : ids) {
    attributeAsks.push_back(xcb_get_window_attributes(connection, id));
    geometryAsks.push_back(xcb_get_geometry(connection, id));
    if (onScreen) placeAsks.push_back(xcb_translate_coordinates(connection, id, root, 0, 0));
    if (!withIdentity) continue;
    pidAsks.push_back(xcb_get_property(connection, 0, id, atoms.pid, XCB_ATOM_CARDINAL, 0, 1));
    nameAsks.push_back(xcb_get_property(connection, 0, id, atoms.name, atoms.utf8, 0, 1024));
    legacyNameAsks.push_back(xcb_get_property(connection, 0, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 1024));
  }
  for (std::size_t i = 0; i < count; ++i) {
    XWindow window;
    window.id = ids[i];
    XReply<xcb_get_window_attributes_reply_t> attributes{
        xcb_get_window_attributes_reply(connection, attributeAsks[i], nullptr)};
    XReply<xcb_get_geometry_reply_t> geometry{xcb_get_geometry_reply(connection, geometryAsks[i], nullptr)};
    XReply<xcb_translate_coordinates_reply_t> place{
        onScreen ? xcb_translate_coordinates_reply(connection, placeAsks[i], nullptr) : nullptr};
    XReply<xcb_get_property_reply_t> pid{withIdentity ? xcb_get_property_reply(connection, pidAsks[i], nullptr) : nullptr};
    XReply<xcb_get_property_reply_t> name{withIdentity ? xcb_get_property_reply(connection, nameAsks[i], nullptr) : nullptr};
    XReply<xcb_get_property_reply_t> legacyName{
        withIdentity ? xcb_get_property_reply(connection, legacyNameAsks[i], nullptr) : nullptr};
    // A window may go between the listing and these questions.
    if (!attributes || !geometry || (onScreen && !place)) continue;
    window.mapped = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    window.popup = attributes->override_redirect != 0;
    window.frame = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
    if (onScreen) window.frame.moveTopLeft(QPoint(place->dst_x, place->dst_y));
    if (pid && xcb_get_property_value_length(pid.reply) == 4)
      window.pid = static_cast<pid_t>(*static_cast<const std::uint32_t*>(xcb_get_property_value(pid.reply)));
    for (const XReply<xcb_get_property_reply_t>* title : {&name, &legacyName}) {
      if (*title && xcb_get_property_value_length(title->reply) > 0) {
        window.title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(title->reply)),
                                         xcb_get_property_value_length(title->reply));
        break;
      }
    }
    found.push_back(window);
  }
  return found;
}

std::vector<XWindow> XScreen::windows() const { return topLevelWindows(true); }

std::vector<XWindow> XScreen::shownWindowsOf(pid_t pid) const {
  std::vector<XWindow> shown;
  for (const XWindow& window : windows())
    if (window.mapped && window.pid == pid) shown.push_back(window);
  return shown;
}

std::optional<XWindow> XScreen::shownWindow(const QString& title) const {
  for (const XWindow& window : windows())
    if (window.mapped && window.title == title) return window;
  return std::nullopt;
}

std::optional<QRect> XScreen::topLevelWindow() const {
  std::optional<QRect> largest;
  for (const XWindow& window : topLevelWindows(false)) {
    const QRect& frame = window.frame;
    if (window.mapped && (!largest || frame.width() * frame.height() > largest->width() * largest->height()))
      largest = frame;
  }
  return largest;
}

std::optional<XWindow> XScreen::waitForWindow(const std::function<bool(const XWindow&)>& accept,
                                              std::chrono::milliseconds timeout) const {
  std::optional<XWindow> match;
  pollUntil(
      [&] {
        for (const XWindow& window : windows()) {
          if (accept(window)) {
            match = window;
            return true;
          }
        }
        return false;
      },
      timeout);
  return match;
}

QImage XScreen::grab(const QRect& area) const {
  const QRect clipped = area & screenBounds;
  if (!connection || clipped.isEmpty()) return {};
  XReply<xcb_get_image_reply_t> image{xcb_get_image_reply(
      connection,
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(clipped.x()), std::int16_t(clipped.y()),
                    std::uint16_t(clipped.width()), std::uint16_t(clipped.height()), ~0u),
      nullptr)};
  // A 24-bit screen hands 32 bits a pixel, blue first, rows without padding: Qt's RGB32 on a little-endian host
  // once the unused byte reads 0xff, as that format wants.
  if (!image || image->depth != 24) return {};
  const qsizetype rowBytes = qsizetype(clipped.width()) * 4;
  if (xcb_get_image_data_length(image.reply) < rowBytes * clipped.height()) return {};
  QImage result(clipped.size(), QImage::Format_RGB32);
  const std::uint8_t* data = xcb_get_image_data(image.reply);
  for (int y = 0; y < clipped.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    std::memcpy(line, data + y * rowBytes, size_t(rowBytes));
    for (int x = 0; x < clipped.width(); ++x) line[x] |= 0xFF000000u;
  }
  return result;
}

std::uint32_t XScreen::inputFocus() const {
  if (!connection) return 0;
  XReply<xcb_get_input_focus_reply_t> reply{xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)};
  return reply ? reply->focus : 0;
}

void XScreen::sendClientMessage(std::uint32_t to, std::uint32_t eventMask, std::uint32_t window, std::uint32_t type,
                                std::uint32_t first, std::uint32_t second) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = type;
  event.data.data32[0] = first;
  event.data.data32[1] = second;
  xcb_send_event(connection, 0, to, eventMask, reinterpret_cast<const char*>(&event));
}

void XScreen::requestClose(std::uint32_t window) {
  if (!connection) return;
  sendClientMessage(window, XCB_EVENT_MASK_NO_EVENT, window, atoms.protocols, atoms.deleteWindow, XCB_CURRENT_TIME);
  sync();
}

void XScreen::unmap(std::uint32_t window) {
  if (!connection) return;
  xcb_unmap_window(connection, window);
  sync();
}

void XScreen::claimSupported(const std::vector<const char*>& names) {
  if (!connection) return;
  std::vector<std::uint32_t> supported;
  for (const char* name : names) supported.push_back(atom(name));
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(supported.size()), supported.data());
  // Requests to the root window go to the clients that listen for its children's changes (a window manager
  // redirects them; this only looks).
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
  sync();
}

bool XScreen::waitForMoveResizeRequest(std::uint32_t direction, std::chrono::milliseconds timeout) {
  if (!connection) return false;
  const std::uint32_t moveResize = atom("_NET_WM_MOVERESIZE");
  return pollUntil([&] {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
      if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->type == moveResize)
        ++moveResizeRequests[message->data.data32[2]];
      std::free(event);
    }
    if (moveResizeRequests[direction] == 0) return false;
    --moveResizeRequests[direction];
    return true;
  }, timeout);
}
