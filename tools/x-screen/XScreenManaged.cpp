// XScreen under a window manager: the client windows it manages, the state it gave them, the active one, and the
// requests a task bar sends it.
#include "XScreen.h"

#include "XReply.h"

#include <xcb/xcb.h>

#include <string>

bool XScreen::windowManagerRuns() const {
  if (!connection) return false;
  const std::string selection = "WM_S" + std::to_string(screenNumber);
  const std::uint32_t name = atom(selection.c_str());
  XReply<xcb_get_selection_owner_reply_t> owner{
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, name), nullptr)};
  return owner && owner->owner != XCB_NONE;
}

std::vector<XWindow> XScreen::managedWindows() const {
  if (!connection) return {};
  XReply<xcb_get_property_reply_t> list{xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024), nullptr)};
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

WmState XScreen::wmState(std::uint32_t window) const {
  if (!connection) return WmState::none;
  const std::uint32_t wmStateAtom = atom("WM_STATE");
  XReply<xcb_get_property_reply_t> state{xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, wmStateAtom, wmStateAtom, 0, 2), nullptr)};
  if (!state || state->format != 32 || xcb_get_property_value_length(state.reply) < 4) return WmState::none;
  switch (*static_cast<const std::uint32_t*>(xcb_get_property_value(state.reply))) {
    case 0: return WmState::withdrawn;
    case 1: return WmState::normal;
    case 3: return WmState::iconic;
    default: return WmState::none;
  }
}

std::uint32_t XScreen::activeWindow() const {
  if (!connection) return 0;
  XReply<xcb_get_property_reply_t> active{xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr)};
  if (!active || active->format != 32 || xcb_get_property_value_length(active.reply) < 4) return 0;
  return *static_cast<const std::uint32_t*>(xcb_get_property_value(active.reply));
}

void XScreen::requestActivation(std::uint32_t window) {
  if (!connection) return;
  // The source 2: a pager or task bar, which a manager obeys without question.
  sendClientMessage(root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, window,
                    atom("_NET_ACTIVE_WINDOW"), 2, XCB_CURRENT_TIME);
  sync();
}
