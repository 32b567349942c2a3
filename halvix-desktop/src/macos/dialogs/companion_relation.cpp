#include "macos/dialogs/companion_relation.hpp"

#include "platform/platform.hpp"

namespace halvix {
namespace {

constexpr int kAncestorsExamined = 8;
constexpr double kCoveringAreaShare = 0.4;

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

bool overlaps(const WindowBounds& a, const WindowBounds& r) {
  return a[0] < r[0] + r[2] && a[0] + a[2] > r[0] && a[1] < r[1] + r[3] && a[1] + a[3] > r[1];
}

bool is_family(const CompanionOwner& owner, std::int32_t pid) {
  plat::Platform& platform = plat::current();
  if (descends_from(pid, owner.pid, [&](std::int32_t child) { return platform.processes().parent_pid(child); })) {
    return true;
  }
  if (!owner.bundle_identifier) return false;
  const auto identifier = platform.workspace().bundle_identifier(pid);
  return identifier && bundle_extends_owner(*owner.bundle_identifier, *identifier);
}

}  // namespace

std::string_view relation_name(CompanionRelation relation) {
  return relation == CompanionRelation::family ? "family" : "covering";
}

bool is_dialog_sized(const WindowBounds& b) { return b[2] >= 120 && b[2] <= 900 && b[3] >= 60 && b[3] <= 700; }

bool covers_owner_window(const WindowBounds& bounds, const std::vector<WindowBounds>& owner_rectangles) {
  if (!(bounds[2] >= 120 && bounds[3] >= 60)) return false;
  for (const WindowBounds& r : owner_rectangles) {
    if (overlaps(bounds, r) && bounds[2] * bounds[3] <= kCoveringAreaShare * r[2] * r[3]) return true;
  }
  return false;
}

bool bundle_extends_owner(std::string_view owner_identifier, std::string_view identifier) {
  // An empty owner identifier would make every identifier starting with a dot "extend" it.
  if (owner_identifier.empty()) return false;
  if (identifier.size() > owner_identifier.size() && identifier[owner_identifier.size()] == '.') {
    identifier = identifier.substr(0, owner_identifier.size());
  }
  return equal_ignoring_ascii_case(owner_identifier, identifier);
}

bool descends_from(std::int32_t pid, std::int32_t ancestor,
                   const std::function<std::optional<std::int32_t>(std::int32_t)>& parent_of) {
  std::int32_t current = pid;
  for (int step = 0; step < kAncestorsExamined; ++step) {
    const auto parent = parent_of(current);
    if (!parent || *parent < 2) return false;
    if (*parent == ancestor) return true;
    current = *parent;
  }
  return false;
}

std::optional<CompanionRelation> companion_relation(const CompanionOwner& owner, std::int32_t pid,
                                                    const WindowBounds& bounds) {
  if (is_dialog_sized(bounds) && is_family(owner, pid)) return CompanionRelation::family;
  if (covers_owner_window(bounds, owner.rectangles)) return CompanionRelation::covering;
  return std::nullopt;
}

}  // namespace halvix
