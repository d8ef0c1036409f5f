// Writes a whole file so that a failure never destroys what is already on disk: the
// bytes go to a new file beside the target, which is renamed over it only when all of
// them are written and flushed.
#pragma once

#include <string>

// Empty on success, else "<path>: <system's reason>". A symbolic link at `path` is
// followed, and an existing file keeps its permission bits.
std::string WriteFileReplacing(const std::string& path, const std::string& content);
