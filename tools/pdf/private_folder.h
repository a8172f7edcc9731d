// A folder of the run's own in the system's temporary folder (TMPDIR on POSIX), readable by
// the user alone: the converters' profiles, the copies they convert and what they write. It is
// removed with everything in it when the object goes, and by remove_all_private_folders() on a
// stop, which does not unwind the threads that hold these objects.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::tools {

class PrivateFolder {
public:
    // Makes "quorvane-<purpose>-<random>". Throws FileAccessError naming the temporary folder
    // when it cannot be made.
    explicit PrivateFolder(std::string_view purpose);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // UTF-8, with "/" separators.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Removes every private folder that exists now, and lets no other be made. Any thread.
void remove_all_private_folders();

}  // namespace quorvane::tools
