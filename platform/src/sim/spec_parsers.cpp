#include "spec_parsers.hpp"

#include "screen_description.hpp"

#include "actions.hpp"
#include "stream_description.hpp"

namespace plat::sim {
namespace {

ProcessStart parse_start_token(const DescriptionNode& node) {
  auto text = node.string();
  bool digits = text.size() >= 7 && text.size() <= 18;
  for (char c : text) digits = digits && c >= '0' && c <= '9';
  if (!digits) node.fail("expected a start token: seconds followed by six microsecond digits, found \"" + text + "\"");
  return ProcessStart{std::stoll(text.substr(0, text.size() - 6)), std::stoll(text.substr(text.size() - 6))};
}

AppState parse_app(const DescriptionNode& node) {
  node.allow_only({"name", "bundleId", "active", "hidden", "unhideResult", "activation", "termination",
                   "acceptsBackgroundKeys", "eventLatencyMs", "clickPresses"});
  AppState app;
  app.name = node.required("name").string();
  app.bundle_id = node.string_or("bundleId", "");
  node.boolean_or("active", false);  // read by the caller; checked here for its type
  app.hidden = node.boolean_or("hidden", false);
  app.unhide_result = node.boolean_or("unhideResult", true);
  if (auto activation = node.member("activation")) {
    activation->allow_only({"accept", "takesEffect", "delayMs"});
    app.activation.accept = activation->boolean_or("accept", true);
    app.activation.takes_effect = activation->boolean_or("takesEffect", true);
    app.activation.delay_ms = activation->integer_or("delayMs", 0, 86'400'000, 0);
  }
  if (auto termination = node.member("termination")) {
    termination->allow_only({"accept", "quitAfterMs", "outcome"});
    app.termination.accept = termination->boolean_or("accept", true);
    if (auto after = termination->member("quitAfterMs")) {
      app.termination.quit_after_ms =
          after->is_null() ? std::nullopt : std::optional<std::int64_t>(after->integer(0, 86'400'000));
    }
    if (auto outcome = termination->member("outcome")) app.termination.outcome = parse_quit_outcome(*outcome);
  }
  app.accepts_background_keys = node.boolean_or("acceptsBackgroundKeys", false);
  app.event_latency_ms = node.integer_or("eventLatencyMs", 0, 60'000, 0);
  app.click_presses = node.boolean_or("clickPresses", false);
  return app;
}

AxValue parse_ax_value(const DescriptionNode& node, std::int32_t pid, NodeReferences& references) {
  if (node.is_string()) return AxValue{node.string()};
  if (node.is_bool()) return AxValue{node.boolean()};
  if (node.is_number()) return AxValue{node.number()};
  if (node.is_array()) {
    AxValue::Array items;
    for (const auto& element : node.elements()) items.push_back(parse_ax_value(element, pid, references));
    return AxValue{std::move(items)};
  }
  if (node.is_object()) {
    auto members = node.members();
    if (members.size() == 1) {
      const auto& [kind, body] = members.front();
      if (kind == "element") {
        auto id = body.nonempty_string();
        references.uses.emplace_back(body, id);
        return AxValue{AxElement{pid, id}};
      }
      if (kind == "point") return AxValue{body.point()};
      if (kind == "size") return AxValue{body.size()};
      if (kind == "url") return AxValue{AxUrl{body.string()}};
    }
  }
  node.fail("expected a string, boolean, number, array, {\"element\": id}, {\"point\": [x, y]}, {\"size\": [w, h]} "
            "or {\"url\": text}");
}

ValueTransform parse_transform(const DescriptionNode& node) {
  if (node.is_string()) {
    auto word = node.word({"identity", "upper", "lower", "trim", "ignore"});
    ValueTransform transform;
    transform.kind = word == "identity" ? ValueTransform::Kind::identity
                     : word == "upper"  ? ValueTransform::Kind::upper
                     : word == "lower"  ? ValueTransform::Kind::lower
                     : word == "trim"   ? ValueTransform::Kind::trim
                                        : ValueTransform::Kind::ignore;
    return transform;
  }
  node.allow_only({"maxLength", "reject"});
  if (auto max = node.member("maxLength")) return ValueTransform{ValueTransform::Kind::max_length, max->integer(0, 1 << 30)};
  if (auto reject = node.member("reject")) return ValueTransform{ValueTransform::Kind::reject, reject->integer(-2147483648LL, -1)};
  node.fail("expected \"identity\", \"upper\", \"lower\", \"trim\", \"ignore\", {\"maxLength\": n} or {\"reject\": error}");
}

AxActionSpec parse_action_spec(const DescriptionNode& node, std::int32_t pid) {
  if (node.is_number()) return AxActionSpec{static_cast<AxError>(node.integer(-2147483648LL, 2147483647)), {}};
  node.allow_only({"result", "do"});
  AxActionSpec spec;
  spec.result = static_cast<AxError>(node.integer_or("result", -2147483648LL, 2147483647, 0));
  if (auto reactions = node.member("do")) spec.reactions = parse_actions(*reactions, pid);
  return spec;
}

void set_element_attribute(AxNode& node, const char* attribute, const DescriptionNode& id_node, std::int32_t pid,
                           NodeReferences& references) {
  auto id = id_node.nonempty_string();
  references.uses.emplace_back(id_node, id);
  node.attributes[attribute] = AxAttribute{AxValue{AxElement{pid, id}}};
}

void set_element_list(AxNode& node, const char* attribute, const DescriptionNode& list, std::int32_t pid,
                      NodeReferences& references) {
  AxValue::Array items;
  for (const auto& id_node : list.elements()) {
    auto id = id_node.nonempty_string();
    references.uses.emplace_back(id_node, id);
    items.push_back(AxValue{AxElement{pid, id}});
  }
  node.attributes[attribute] = AxAttribute{AxValue{std::move(items)}};
}

}  // namespace

ProcessStart start_before(std::chrono::nanoseconds wall_now, std::int64_t ms_ago) {
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(wall_now).count() - ms_ago * 1000;
  return ProcessStart{micros / 1'000'000, micros % 1'000'000};
}

void NodeReferences::check(const AxApp& app) const {
  for (const auto& [where, id] : uses) {
    if (!app.nodes.count(id)) where.fail("no element \"" + id + "\" in this application's nodes");
  }
}

EdgeInsets parse_edge_insets(const DescriptionNode& node) {
  node.allow_only({"top", "left", "bottom", "right"});
  constexpr double kLargest = 100000;
  return EdgeInsets{node.number_or("top", 0, kLargest, 0), node.number_or("left", 0, kLargest, 0),
                    node.number_or("bottom", 0, kLargest, 0), node.number_or("right", 0, kLargest, 0)};
}

Colour parse_colour(const DescriptionNode& node) {
  auto text = node.string();
  auto bad = [&]() { node.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + text + "\""); };
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') bad();
  auto digit = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    bad();
    return 0;
  };
  auto hex = [&](std::size_t at) { return static_cast<std::uint8_t>(digit(text[at]) * 16 + digit(text[at + 1])); };
  return Colour{hex(1), hex(3), hex(5), text.size() == 9 ? hex(7) : std::uint8_t{255}};
}

CfValue parse_cf_value(const DescriptionNode& node) {
  if (node.is_null()) return CfValue{};
  if (node.is_bool()) return CfValue{node.boolean()};
  if (node.is_number()) return CfValue{node.number()};
  if (node.is_string()) return CfValue{node.string()};
  if (node.is_array()) {
    CfValue::Array items;
    for (const auto& element : node.elements()) items.push_back(parse_cf_value(element));
    return CfValue{std::move(items)};
  }
  CfValue::Dictionary members;
  for (const auto& [key, value] : node.members()) members.emplace(key, parse_cf_value(value));
  return CfValue{std::move(members)};
}

ProcessState parse_process(const DescriptionNode& node, std::optional<std::chrono::nanoseconds> wall_now) {
  node.allow_only({"pid", "start", "startedMsAgo", "executable", "ppid", "state", "startReadable",
                   "executableReadable", "app"});
  ProcessState process;
  process.pid = static_cast<std::int32_t>(node.required("pid").integer(2, kMaxPid));
  auto start = node.member("start");
  auto ago = node.member("startedMsAgo");
  if (start && ago) ago->fail("give either start or startedMsAgo, not both");
  std::int64_t ms_ago = ago ? ago->integer(0, 100LL * 365 * 86'400'000) : (wall_now ? 600'000 : 0);
  if (start) {
    process.start = parse_start_token(*start);
  } else if (wall_now) {
    process.start = start_before(*wall_now, ms_ago);
  } else {
    process.start = ProcessStart{0, -ms_ago * 1000};  // resolved against the clock when launched
  }
  process.executable = node.required("executable").nonempty_string();
  if (auto ppid = node.member("ppid")) process.ppid = static_cast<std::int32_t>(ppid->integer(0, kMaxPid));
  if (auto life = node.member("state")) {
    auto word = life->word({"alive", "zombie", "gone"});
    process.life = word == "alive" ? Life::alive : word == "zombie" ? Life::zombie : Life::gone;
  }
  process.start_readable = node.boolean_or("startReadable", true);
  process.executable_readable = node.boolean_or("executableReadable", true);
  if (auto app = node.member("app")) process.app = parse_app(*app);
  return process;
}

WindowState parse_window(const DescriptionNode& node) {
  WindowState window;
  if (auto entry = node.member("rawEntry")) {
    node.allow_only({"rawEntry"});
    window.raw_entry = parse_cf_value(*entry);
    return window;
  }
  node.allow_only({"id", "pid", "layer", "bounds", "onScreen", "alpha", "ownerName", "title", "shareable",
                   "ownerApplication", "fill", "ax", "raw", "image", "animated", "streamFrames"});
  window.id = static_cast<std::uint32_t>(node.required("id").integer(1, 4294967295));
  window.pid = static_cast<std::int32_t>(node.required("pid").integer(0, kMaxPid));
  window.layer = node.integer_or("layer", -2147483648LL, 2147483647, 0);
  window.bounds = node.required("bounds").rect();
  window.on_screen = node.boolean_or("onScreen", true);
  window.alpha = node.number_or("alpha", 0, 1, 1);
  if (auto owner = node.member("ownerName")) window.owner_name = owner->string();
  if (auto title = node.member("title")) {
    if (!title->is_null()) window.title = title->string();
  }
  window.shareable = node.boolean_or("shareable", true);
  window.has_owner_application = node.boolean_or("ownerApplication", true);
  if (auto fill = node.member("fill")) window.fill = parse_colour(*fill);
  window.ax_node = node.string_or("ax", "");
  if (auto image = node.member("image")) window.image = std::make_shared<Image>(parse_window_image(*image));
  window.motion = parse_window_motion(node);
  if (auto raw = node.member("raw")) {
    for (const auto& [key, value] : raw->members()) {
      window.raw[key] = value.is_null() ? std::nullopt : std::optional<CfValue>(parse_cf_value(value));
    }
  }
  return window;
}

AxAttribute parse_ax_attribute(const DescriptionNode& node, std::int32_t pid, NodeReferences& references) {
  if (node.is_null()) return AxAttribute{};
  if (node.is_object()) {
    if (auto error = node.member("error"); error && node.members().size() == 1) {
      return AxAttribute{std::nullopt, static_cast<AxError>(error->integer(-2147483648LL, -1))};
    }
  }
  return AxAttribute{parse_ax_value(node, pid, references)};
}

AxNode parse_ax_node(const DescriptionNode& node, std::int32_t pid, NodeReferences& references) {
  AxNode result;
  for (const auto& [name, value] : node.members()) {
    if (name.rfind("AX", 0) == 0) {
      result.attributes[name] = parse_ax_attribute(value, pid, references);
    } else if (name == "children") {
      set_element_list(result, "AXChildren", value, pid, references);
    } else if (name == "windows") {
      set_element_list(result, "AXWindows", value, pid, references);
    } else if (name == "window") {
      set_element_attribute(result, "AXWindow", value, pid, references);
    } else if (name == "focused") {
      set_element_attribute(result, "AXFocusedUIElement", value, pid, references);
    } else if (name == "menuBar") {
      set_element_attribute(result, "AXMenuBar", value, pid, references);
    } else if (name == "closeButton") {
      set_element_attribute(result, "AXCloseButton", value, pid, references);
    } else if (name == "frame") {
      auto frame = value.rect();
      result.attributes["AXPosition"] = AxAttribute{AxValue{Point{frame.x, frame.y}}};
      result.attributes["AXSize"] = AxAttribute{AxValue{Size{frame.width, frame.height}}};
    } else if (name == "settable") {
      for (const auto& attribute : value.elements()) result.settable.insert(attribute.nonempty_string());
    } else if (name == "actions") {
      for (const auto& [action, spec] : value.members()) result.actions[action] = parse_action_spec(spec, pid);
    } else if (name == "setErrors") {
      for (const auto& [attribute, error] : value.members()) {
        result.set_errors[attribute] = static_cast<AxError>(error.integer(-2147483648LL, -1));
      }
    } else if (name == "delayMs") {
      result.delay_ms = value.integer(0, 86'400'000);
    } else if (name == "timeoutFails") {
      result.timeout_fails = value.boolean();
    } else if (name == "transform") {
      result.transform = parse_transform(value);
    } else if (name == "scrollable") {
      result.scrollable = value.boolean();
    } else if (name == "minSize") {
      result.min_size = value.size();
    } else if (name == "selection") {
      auto range = value.elements();
      if (range.size() != 2) value.fail("expected [start, length]");
      result.selection = std::make_pair(static_cast<std::size_t>(range[0].integer(0, 1 << 30)),
                                        static_cast<std::size_t>(range[1].integer(0, 1 << 30)));
    } else {
      value.fail("unknown member (expected an AX attribute or one of children, windows, window, focused, menuBar, "
                 "closeButton, frame, settable, actions, setErrors, delayMs, timeoutFails, transform, minSize, "
                 "scrollable, selection)");
    }
  }
  return result;
}

AxApp parse_ax_app(const DescriptionNode& node, std::int32_t pid) {
  node.allow_only({"application", "nodes", "delayMs", "defaultButton"});
  AxApp app;
  NodeReferences references;
  if (auto application = node.member("application")) app.application = parse_ax_node(*application, pid, references);
  if (auto nodes = node.member("nodes")) {
    for (const auto& [id, spec] : nodes->members()) {
      if (id.empty()) spec.fail("element ids must not be empty");
      app.nodes[id] = parse_ax_node(spec, pid, references);
    }
  }
  app.delay_ms = node.integer_or("delayMs", 0, 86'400'000, 0);
  if (auto button = node.member("defaultButton")) {
    app.default_button = button->nonempty_string();
    references.uses.emplace_back(*button, app.default_button);
  }
  references.check(app);
  return app;
}

Rule parse_rule(const DescriptionNode& node) {
  node.allow_only({"on", "do", "once"});
  Rule rule;
  auto on = node.required("on");
  auto members = on.members();
  if (members.size() != 1) on.fail("expected one trigger: action, set, activate, terminate, key, capture, openUrl or file");
  const auto& [kind, body] = members.front();
  auto& trigger = rule.trigger;
  if (kind == "action" || kind == "set") {
    trigger.kind = kind == "action" ? Trigger::Kind::action : Trigger::Kind::set;
    const char* name_member = kind == "action" ? "action" : "attribute";
    body.allow_only({"pid", "node", name_member});
    trigger.pid = static_cast<std::int32_t>(body.integer_or("pid", 0, kMaxPid, 0));
    trigger.node = body.string_or("node", "");
    trigger.name = body.string_or(name_member, "");
  } else if (kind == "activate" || kind == "terminate") {
    trigger.kind = kind == "activate" ? Trigger::Kind::activate : Trigger::Kind::terminate;
    trigger.pid = static_cast<std::int32_t>(body.integer(0, kMaxPid));
  } else if (kind == "key") {
    trigger.kind = Trigger::Kind::key;
    body.allow_only({"pid", "keycode"});
    trigger.pid = static_cast<std::int32_t>(body.integer_or("pid", 0, kMaxPid, 0));
    if (auto keycode = body.member("keycode")) trigger.keycode = static_cast<std::uint16_t>(keycode->integer(0, 65535));
  } else if (kind == "capture") {
    trigger.kind = Trigger::Kind::capture;
    body.boolean();
  } else if (kind == "openUrl") {
    trigger.kind = Trigger::Kind::open_url;
    trigger.name = body.string();
  } else if (kind == "file") {
    trigger.kind = Trigger::Kind::file;
    trigger.name = body.nonempty_string();
  } else {
    body.fail("unknown trigger (expected action, set, activate, terminate, key, capture, openUrl or file)");
  }
  rule.actions = parse_actions(node.required("do"), trigger.pid ? std::optional<std::int32_t>(trigger.pid) : std::nullopt);
  // A file, once there, stays: its rule fires once.
  rule.once = trigger.kind == Trigger::Kind::file || node.boolean_or("once", false);
  return rule;
}

}  // namespace plat::sim
