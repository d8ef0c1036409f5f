// The --link name of the simulator's device: a symbolic link this simulator made and
// keeps pointing at its current pseudo-terminal. Nothing else found at the path is ever
// replaced or removed, and a link another simulator has taken over is left to it.
#pragma once

#include <string>

class OwnLink {
 public:
  OwnLink() = default;
  ~OwnLink() { Remove(); }
  OwnLink(const OwnLink&) = delete;
  OwnLink& operator=(const OwnLink&) = delete;

  // Makes `path` a link to `target`. The path must not exist, or be a dangling link into
  // /dev/pts (left by a simulator that was killed). Returns "" or a message naming it.
  std::string Make(const std::string& path, const std::string& target);
  // Points the link at a new device, as long as it is still ours or gone.
  std::string Repoint(const std::string& target);
  // Removes the link if it still points at our device.
  void Remove();

  const std::string& path() const { return path_; }

 private:
  bool StillOurs() const;

  std::string path_;
  std::string target_;  // empty while no link of ours is there
};
