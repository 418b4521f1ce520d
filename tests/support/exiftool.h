// exiftool, the reference that metadata is checked against.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/bytes.h"

namespace xjpeg::testing {

// "Group:Tag" to the value as exiftool prints it with -n, which gives numbers as numbers and binary
// data as a note of its size.
using ExiftoolTags = std::map<std::string, std::string>;

// What exiftool writes to its standard output for these arguments; nothing when it cannot be
// started or does not exit by itself. Its exit status is not checked: it is 1 when any one of
// several files fails.
std::optional<Bytes> run_exiftool(const std::vector<std::string>& arguments);

// The tags that options such as "-EXIF:all" select, of every file that exiftool reads, by path.
std::optional<std::map<std::string, ExiftoolTags>> exiftool_tags(
    const std::vector<std::string>& selection, const std::vector<std::string>& paths);

}  // namespace xjpeg::testing
