// XScreen under a window manager: the client windows it manages, the state it gave them, the active one, and the
// requests a task bar sends it.
#include "XScreen.h"

#include "XReply.h"

#include <xcb/xcb.h>

bool XScreen::windowManagerRuns() const {
  if (!connection) return false;
  XReply<xcb_get_selection_owner_reply_t> owner{
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atoms.managerSelection), nullptr)};
  return owner && owner->owner != XCB_NONE;
}

std::vector<XWindow> XScreen::managedWindows() const {
  if (!connection) return {};
  XReply<xcb_get_property_reply_t> list{xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, atoms.clientList, XCB_ATOM_WINDOW, 0, 1024), nullptr)};
  if (!list || list->format != 32) return {};
  const auto* ids = static_cast<const std::uint32_t*>(xcb_get_property_value(list.reply));
  return describe({ids, ids + xcb_get_property_value_length(list.reply) / 4}, true, true);
}

std::optional<XWindow> XScreen::windowOnScreen(std::uint32_t window) const {
  if (!connection) return std::nullopt;
  std::vector<XWindow> found = describe({window}, true, true);
  if (found.empty()) return std::nullopt;
  return found.front();
}

std::optional<std::uint32_t> XScreen::firstWord(std::uint32_t window, std::uint32_t property,
                                                std::uint32_t type) const {
  if (!connection) return std::nullopt;
  XReply<xcb_get_property_reply_t> reply{
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 1), nullptr)};
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.reply) < 4) return std::nullopt;
  return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.reply));
}

WmState XScreen::wmState(std::uint32_t window) const {
  switch (firstWord(window, atoms.wmState, atoms.wmState).value_or(~0u)) {
    case 0: return WmState::withdrawn;
    case 1: return WmState::normal;
    case 3: return WmState::iconic;
    default: return WmState::none;
  }
}

std::uint32_t XScreen::activeWindow() const {
  return firstWord(root, atoms.activeWindow, XCB_ATOM_WINDOW).value_or(0);
}

void XScreen::requestActivation(std::uint32_t window) {
  if (!connection) return;
  // The source 2: a pager or task bar, which a manager obeys without question.
  sendClientMessage(root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, window,
                    atoms.activeWindow, 2, XCB_CURRENT_TIME);
  sync();
}
