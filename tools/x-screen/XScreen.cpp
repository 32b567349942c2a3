#include "XScreen.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>

namespace {

template <typename Reply>
struct Owned {
  Reply* reply;
  ~Owned() { std::free(reply); }
  Reply* operator->() const { return reply; }
  explicit operator bool() const { return reply != nullptr; }
};

}  // namespace

XScreen::XScreen(const QString& display) {
  int screenNumber = 0;
  xcb_connection_t* opened = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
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
}

XScreen::~XScreen() {
  if (connection) xcb_disconnect(connection);
}

std::optional<QRect> XScreen::topLevelWindow() {
  if (!connection) return std::nullopt;
  Owned<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr)};
  if (!tree) return std::nullopt;
  const xcb_window_t* children = xcb_query_tree_children(tree.reply);
  const int count = xcb_query_tree_children_length(tree.reply);
  std::optional<QRect> largest;
  for (int i = 0; i < count; ++i) {
    Owned<xcb_get_window_attributes_reply_t> attributes{
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr)};
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    Owned<xcb_get_geometry_reply_t> geometry{
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr)};
    if (!geometry) continue;
    const QRect rect(geometry->x, geometry->y, geometry->width, geometry->height);
    if (!largest || rect.width() * rect.height() > largest->width() * largest->height()) largest = rect;
  }
  return largest;
}

QImage XScreen::grab(const QRect& area) {
  const QRect clipped = area & screenBounds;
  if (!connection || clipped.isEmpty()) return {};
  Owned<xcb_get_image_reply_t> image{xcb_get_image_reply(
      connection,
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(clipped.x()), int16_t(clipped.y()),
                    uint16_t(clipped.width()), uint16_t(clipped.height()), ~0u),
      nullptr)};
  // A 24-bit screen hands 32 bits a pixel, blue first, rows without padding: Qt's RGB32 on a little-endian host.
  if (!image || image->depth != 24) return {};
  const int bytes = xcb_get_image_data_length(image.reply);
  const qsizetype rowBytes = qsizetype(clipped.width()) * 4;
  if (bytes < rowBytes * clipped.height()) return {};
  QImage result(clipped.size(), QImage::Format_RGB32);
  const uint8_t* data = xcb_get_image_data(image.reply);
  for (int y = 0; y < clipped.height(); ++y) std::memcpy(result.scanLine(y), data + y * rowBytes, size_t(rowBytes));
  return result;
}

void XScreen::movePointer(const QPoint& point) {
  if (!connection) return;
  xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(point.x()),
                      int16_t(point.y()), 0);
  sync();
}

void XScreen::click(const QPoint& point) {
  if (!connection) return;
  movePointer(point);
  xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
  xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
  sync();
}

// A round trip, so the server has taken every request sent before.
void XScreen::sync() { std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }
