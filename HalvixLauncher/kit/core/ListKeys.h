#pragma once
// How the kit's drawn lists answer the keyboard: the row a navigation key moves to.
#include <optional>

// The row that Up, Down, Home, End, Page Up or Page Down (Qt key codes) moves to from `current` in a list of
// `count` rows that shows `pageRows` at a time. With nothing chosen, Down and Home go to the first row, Up and
// End to the last. None for any other key or an empty list; the ends hold (Down on the last row stays there).
std::optional<int> rowAfterKey(int key, std::optional<int> current, int count, int pageRows);
