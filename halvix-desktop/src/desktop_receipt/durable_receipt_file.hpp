#pragma once
// Writes a receipt so that a crash never leaves a partial file under its final name: the bytes go to a
// sibling ".pending" file, reach stable storage, and only then get the final name through a hard link.
#include <optional>
#include <string>
#include <string_view>

#include "desktop_receipt/receipt_error.hpp"

namespace halvix {

// The path with the extension of its file name replaced by "pending".
std::string pending_receipt_path(const std::string& path);

// Flushes a directory's entries to stable storage.
std::optional<ReceiptError> sync_directory(const std::string& dir);

// Creates the pending file (it must not exist), writes and flushes all bytes, links it to `path` (never
// replacing an existing file), removes the pending name and flushes the directory. On a failure before the
// link the pending file stays and no final file exists.
std::optional<ReceiptError> write_receipt_file_durably(const std::string& path, std::string_view bytes);

}  // namespace halvix
