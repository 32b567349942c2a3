#pragma once
// An xcb reply, freed with its owner (none: a null reply).
#include <cstdlib>

template <typename Reply>
struct XReply {
  explicit XReply(Reply* owned) : reply(owned) {}
  ~XReply() { std::free(reply); }
  XReply(const XReply&) = delete;
  XReply& operator=(const XReply&) = delete;
  Reply* operator->() const { return reply; }
  explicit operator bool() const { return reply != nullptr; }

  Reply* reply;
};
