/*
 * Reads, lists and writes whole files inside one directory with POSIX calls, turning failures into
 * StorageError. Exists, ReadAll and both writers first pass the name through PathOf, which refuses
 * anything but a plain file name. Both writers then have WriteTemporary put the full content on
 * the disk under a hidden name, and differ only in how the target name is attached: WriteAtomic
 * renames over it, CreateExclusive links to it. A TempFile object owns the hidden file throughout,
 * so an early exit removes it unless Commit was called. The one shared state that callers control
 * is the fault table, which both writers consult before they write.
 */
#include "platform/storage/FileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <system_error>

#include "platform/storage/StorageError.h"

namespace platform {
namespace {

/// Whether link() failed because the file system makes no hard links.
bool HasNoHardLinks(int error) {
    // An error outside this list makes CreateExclusive throw instead of trying its way without
    // links.
    return error == EMLINK || error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
}

// Only a name collision uses up another attempt; any other open error ends the loop in
// WriteTemporary at once.
constexpr int TEMP_NAME_ATTEMPTS = 16;
// WriteTemporary spells the same text out when it builds a name. The two must stay equal, or
// leftovers are no longer recognised.
constexpr std::string_view TEMP_MARK = ".tmp-";
// Must match the number of digits RandomSuffix prints.
constexpr std::size_t TEMP_SUFFIX_LENGTH = 16;

struct FaultPlan {
    FileStore::WriteFault fault = FileStore::WriteFault::none;
    std::string namePrefix;
};

/// Injected write faults by directory; touched on the main thread only.
std::map<std::string, FaultPlan>& Faults() {
    static std::map<std::string, FaultPlan> faults;
    return faults;
}

// The key is the directory's normalised text, so "a/./b" finds a plan set for "a/b". Links are not
// resolved, relative paths are not made absolute and a trailing separator is kept, so such
// spellings count as different directories. An empty prefix matches every name.
FileStore::WriteFault FaultFor(const std::filesystem::path& directory, std::string_view name) {
    const auto& faults = Faults();
    const auto found = faults.find(directory.lexically_normal().string());
    if (found == faults.end() || !name.starts_with(found->second.namePrefix)) {
        return FileStore::WriteFault::none;
    }
    return found->second.fault;
}

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

// Prints 64 random bits as 16 lower-case digits with leading zeros, so 255 becomes
// "00000000000000ff"; the 17th char holds the terminator. Uniqueness does not rest on this, since
// the exclusive open in WriteTemporary detects a collision.
std::string RandomSuffix() {
    static std::mt19937_64 generator{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

/// Closes the descriptor and removes the temporary file unless the write was committed.
class TempFile {
public:
    // Takes over the open descriptor and the file's name; the caller must not close or remove them
    // itself.
    TempFile(int descriptor, std::filesystem::path path) : descriptor(descriptor), path(std::move(path)) {}
    ~TempFile() {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        if (!committed) {
            ::unlink(path.c_str());
        }
    }
    // A copy would close the same descriptor twice and could unlink a file the other object still
    // needs.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    [[nodiscard]] int Descriptor() const { return descriptor; }
    [[nodiscard]] const std::filesystem::path& Path() const { return path; }
    /// Closes now, so that a failing close (delayed write error) is seen.
    [[nodiscard]] int Close() {
        const int result = ::close(descriptor);
        // Cleared even when close() failed: the number may already belong to another file, so the
        // destructor must not close it again.
        descriptor = -1;
        return result;
    }
    // Call it only after a rename has moved the temporary name away. After a link it is left out,
    // so that the destructor drops the extra name.
    void Commit() { committed = true; }

private:
    int descriptor;
    std::filesystem::path path;
    bool committed = false;
};

// write() may accept less than it was given: if 4 of 10 bytes are taken, the next round starts at
// byte 4 with 6 left. Empty content makes no call at all. `target` serves only the error message,
// which names the file the caller asked for.
void WriteFully(int descriptor, std::string_view content, const std::filesystem::path& target) {
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, left);
        if (written < 0) {
            // Interrupted before any byte was written, so the same range is tried again.
            if (errno == EINTR) {
                continue;
            }
            throw StorageError("Cannot write " + target.string() + ": " + ErrnoText(errno));
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

// The rename is durable only once the directory entry is on the disk; the new content is already in
// place if this fails, so the failure is not reported.
void SyncDirectory(const std::filesystem::path& directory) {
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

}  // namespace

void FileStore::EnsureFolder(const std::filesystem::path& folder) {
    std::error_code error;
    // A folder that already exists is no error here, so repeated calls are harmless.
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw StorageError("Cannot create the folder " + folder.string() + ": " + error.message());
    }
    // A failed status query also returns false and gives the same message.
    if (!std::filesystem::is_directory(folder, error)) {
        throw StorageError("Cannot use " + folder.string() + " as a folder: it is not one");
    }
}

// A NUL is refused because the system calls take C strings: "a\0b" would reach them as "a". Names
// with a leading dot are accepted.
bool FileStore::IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// The check must come before the join: joining an absolute path with `/` drops the directory, so
// "/x" would give "/x" itself.
std::filesystem::path FileStore::PathOf(const std::filesystem::path& directory, std::string_view name) {
    if (!IsPlainFileName(name)) {
        throw StorageError("Refused file name '" + std::string(name) + "' in " + directory.string() +
                           ": only plain file names are allowed");
    }
    return directory / std::string(name);
}

std::vector<std::string> FileStore::ListFiles(const std::filesystem::path& directory) {
    std::error_code error;
    std::filesystem::directory_iterator entries(directory, error);
    if (error) {
        throw StorageError("Cannot list " + directory.string() + ": " + error.message());
    }
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        std::error_code typeError;
        // Links are followed, so a link to a regular file is listed. An entry whose type cannot be
        // read is left out without an error.
        if (entry.is_regular_file(typeError)) {
            names.push_back(entry.path().filename().string());
        }
    }
    // Directory order is unspecified; sorting makes the result repeatable. Bytes are compared, so
    // "B" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

// A refused name throws, whereas a missing file or a failed status query gives false.
bool FileStore::Exists(const std::filesystem::path& directory, std::string_view name) {
    std::error_code error;
    return std::filesystem::is_regular_file(PathOf(directory, name), error);
}

std::string FileStore::ReadAll(const std::filesystem::path& directory, std::string_view name,
                               std::size_t maxBytes) {
    const std::filesystem::path path = PathOf(directory, name);
    // Opened without waiting, so that a FIFO cannot block; only a regular file is read.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        throw StorageError("Cannot open " + path.string() + ": " + ErrnoText(errno));
    }
    // Closes the descriptor on every way out below, the throws included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } const closer{descriptor};
    struct stat info {};
    // Asks the open descriptor, not the path, so the checks describe the very file that is read
    // even if the name is replaced meanwhile.
    if (::fstat(descriptor, &info) != 0) {
        throw StorageError("Cannot read " + path.string() + ": " + ErrnoText(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        throw StorageError("Cannot read " + path.string() + ": it is a directory");
    }
    if (!S_ISREG(info.st_mode)) {
        throw StorageError("Cannot read " + path.string() + ": not a regular file");
    }
    // The limit itself is allowed: with `maxBytes` 100, a file of 100 bytes passes and one of 101
    // is refused.
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        throw StorageError("Cannot read " + path.string() + ": it is " + std::to_string(info.st_size) +
                           " bytes, more than the largest allowed (" + std::to_string(maxBytes) + " bytes)");
    }
    std::string content;
    std::array<char, 65536> buffer{};
    while (true) {
        // A short read is normal and simply continues; only a result of 0 marks the end of the
        // file.
        const ssize_t got = ::read(descriptor, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw StorageError("Cannot read " + path.string() + ": " + ErrnoText(errno));
        }
        if (got == 0) {
            break;
        }
        content.append(buffer.data(), static_cast<std::size_t>(got));
        // Checked after each block, so at most one buffer beyond the limit is held before the
        // refusal.
        if (content.size() > maxBytes) {  // it grew since its size was taken
            throw StorageError("Cannot read " + path.string() + ": it is larger than the largest allowed (" +
                               std::to_string(maxBytes) + " bytes)");
        }
    }
    return content;
}

namespace {

/// Writes `content` into a fresh hidden temporary file beside `target`, flushed to the disk and
/// closed; a write fault of the folder hits here.
std::unique_ptr<TempFile> WriteTemporary(const std::filesystem::path& directory, std::string_view name,
                                         const std::filesystem::path& target, std::string_view content,
                                         FileStore::WriteFault fault) {
    // Fails before anything is created, with the text a real EROFS from the open below would give.
    if (fault == FileStore::WriteFault::readOnly) {
        throw StorageError("Cannot write " + target.string() +
                           ": cannot create a temporary file: " + ErrnoText(EROFS));
    }
    // Beside the target, so the rename stays on one file system and the leftover of a crash is not
    // listed with the target's kind of files.
    int descriptor = -1;
    std::filesystem::path tempPath;
    for (int attempt = 0; attempt < TEMP_NAME_ATTEMPTS && descriptor < 0; ++attempt) {
        // For "room.json" this gives a name such as ".room.json.tmp-00000000000000ff".
        // IsTemporaryFileName must accept this form.
        tempPath = directory / ("." + std::string(name) + ".tmp-" + RandomSuffix());
        descriptor = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only EEXIST is worth a new name. If every attempt collides, errno still holds EEXIST for
        // the message below.
        if (descriptor < 0 && errno != EEXIST) {
            break;
        }
    }
    if (descriptor < 0) {
        throw StorageError("Cannot write " + target.string() +
                           ": cannot create a temporary file: " + ErrnoText(errno));
    }
    // From here on a throw closes and removes the file through this object.
    auto temp = std::make_unique<TempFile>(descriptor, tempPath);
    if (fault == FileStore::WriteFault::full || fault == FileStore::WriteFault::halfWay) {
        // Leaves a real partial file for the cleanup to deal with: 5 bytes of content write 2
        // before the throw.
        WriteFully(temp->Descriptor(), content.substr(0, content.size() / 2), target);
        throw StorageError("Cannot write " + target.string() + ": " +
                           ErrnoText(fault == FileStore::WriteFault::full ? ENOSPC : EIO));
    }
    WriteFully(temp->Descriptor(), content, target);
    // Must precede the close, which gives up the descriptor, and the caller's rename or link;
    // otherwise a crash could leave the target name on content that never reached the disk.
    if (::fsync(temp->Descriptor()) != 0) {
        throw StorageError("Cannot write " + target.string() + ": flushing failed: " + ErrnoText(errno));
    }
    if (temp->Close() != 0) {
        throw StorageError("Cannot write " + target.string() + ": closing failed: " + ErrnoText(errno));
    }
    // Returned closed but not committed: unless the caller commits it, the file goes when the
    // pointer does.
    return temp;
}

}  // namespace

// The result is a new file under the old name, so it has the mode of a fresh creation, and a
// target that is a link is itself replaced, not the file it points to.
void FileStore::WriteAtomic(const std::filesystem::path& directory, std::string_view name,
                            std::string_view content) {
    const std::filesystem::path target = PathOf(directory, name);
    const std::unique_ptr<TempFile> temp =
        WriteTemporary(directory, name, target, content, FaultFor(directory, name));
    // One rename replaces the old file: readers see either the old or the new content.
    if (::rename(temp->Path().c_str(), target.c_str()) != 0) {
        throw StorageError("Cannot write " + target.string() +
                           ": replacing the file failed: " + ErrnoText(errno));
    }
    // The temporary name is gone after the rename, so there is nothing left for the destructor to
    // unlink.
    temp->Commit();
    SyncDirectory(directory);
}

// The content is written in full before the name is tried, so a taken name costs a whole write,
// which is then discarded.
bool FileStore::CreateExclusive(const std::filesystem::path& directory, std::string_view name,
                                std::string_view content) {
    const std::filesystem::path target = PathOf(directory, name);
    const std::unique_ptr<TempFile> temp =
        WriteTemporary(directory, name, target, content, FaultFor(directory, name));
    // A hard link is made only where no name is (EEXIST, as an O_EXCL open), and only once the whole
    // content is on the disk; the temporary name is removed with `temp`.
    if (::link(temp->Path().c_str(), target.c_str()) != 0) {
        // errno is read before any other call can change it.
        if (errno == EEXIST) {
            return false;
        }
        if (!HasNoHardLinks(errno)) {
            throw StorageError("Cannot write " + target.string() +
                               ": creating the file failed: " + ErrnoText(errno));
        }
        // A file system without hard links (the browser's): the name is taken by an exclusive
        // creation, then the whole content replaces the empty file at once.
        const int reserved = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (reserved < 0) {
            if (errno == EEXIST) {
                return false;
            }
            throw StorageError("Cannot write " + target.string() +
                               ": creating the file failed: " + ErrnoText(errno));
        }
        ::close(reserved);
        if (::rename(temp->Path().c_str(), target.c_str()) != 0) {
            // Saved first, because removing the reserved empty file may overwrite errno.
            const int error = errno;
            ::unlink(target.c_str());
            throw StorageError("Cannot write " + target.string() +
                               ": creating the file failed: " + ErrnoText(error));
        }
        // Only this branch commits, since the rename used up the temporary name. After a link the
        // file has two names, and dropping the temporary one leaves the content under the target.
        temp->Commit();
    }
    // Runs while the linked temporary name still exists; a crash at this point leaves at most that
    // extra name, which RemoveStaleTemporaryFiles recognises.
    SyncDirectory(directory);
    return true;
}

bool FileStore::IsTemporaryFileName(std::string_view name) {
    // "." + target + ".tmp-" + 16 lower-case hexadecimal digits, as WriteAtomic names them.
    const std::size_t minimum = 1 + 1 + TEMP_MARK.size() + TEMP_SUFFIX_LENGTH;
    // The minimum is 1 + 1 + 5 + 16 = 23, as in ".a.tmp-0123456789abcdef". Checking it first also
    // keeps the subtractions below from wrapping around.
    if (name.size() < minimum || name.front() != '.') {
        return false;
    }
    const std::string_view suffix = name.substr(name.size() - TEMP_SUFFIX_LENGTH);
    const std::string_view mark =
        name.substr(name.size() - TEMP_SUFFIX_LENGTH - TEMP_MARK.size(), TEMP_MARK.size());
    // Upper-case digits are refused, as RandomSuffix prints none.
    return mark == TEMP_MARK && std::all_of(suffix.begin(), suffix.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::vector<std::string> FileStore::RemoveStaleTemporaryFiles(const std::filesystem::path& directory) {
    std::vector<std::string> removed;
    std::vector<std::string> names;
    try {
        names = ListFiles(directory);
    } catch (const StorageError&) {
        // A directory that cannot be listed counts as having nothing to remove.
        return removed;
    }
    for (const std::string& name : names) {
        // Only names that were really unlinked are reported. The name is the sole test, so a
        // temporary file still being written would be removed too.
        if (IsTemporaryFileName(name) && ::unlink((directory / name).c_str()) == 0) {
            removed.push_back(name);
        }
    }
    return removed;
}

void FileStore::SetWriteFault(const std::filesystem::path& directory, WriteFault fault,
                              const std::string& namePrefix) {
    const std::string key = directory.lexically_normal().string();
    // Ends the directory's plan whatever prefix it had. Each directory holds one plan, so setting
    // another replaces the earlier one.
    if (fault == WriteFault::none) {
        Faults().erase(key);
    } else {
        Faults()[key] = {fault, namePrefix};
    }
}

}  // namespace platform
