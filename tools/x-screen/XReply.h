#pragma once
// An xcb reply, freed with its owner.
#include <cstdlib>

template <typename Reply>
struct XReply {
  Reply* reply;
  ~XReply() { std::free(reply); }
  Reply* operator->() const { return reply; }
  explicit operator bool() const { return reply != nullptr; }
};
