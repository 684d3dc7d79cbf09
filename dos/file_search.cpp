// Directory search (find first / find next). All the state of a search is
// in the disk transfer area, as in DOS: the template, the attributes, the
// next entry to look at and which directory it is in, so any number of
// searches can be under way, each in its own DTA.

#include <algorithm>
#include <system_error>

#include <sys/stat.h>

#include "dos/files.h"
#include "dos/kernel.h"

namespace dos {

namespace fs = std::filesystem;

namespace dta {
constexpr uint16_t kDrive = 0x00;        // byte: 1 = A:
constexpr uint16_t kTemplate = 0x01;     // 11 bytes, FCB form with '?'
constexpr uint16_t kSearchAttributes = 0x0C;
constexpr uint16_t kNextEntry = 0x0D;    // word
constexpr uint16_t kDirectory = 0x0F;    // word: which directory (DOS keeps its cluster)
constexpr uint16_t kAttributes = 0x15;
constexpr uint16_t kTime = 0x16;
constexpr uint16_t kDate = 0x18;
constexpr uint16_t kSize = 0x1A;         // dword
constexpr uint16_t kName = 0x1E;         // 13 bytes ASCIZ
// The name at 0x1E takes 13 bytes, so the last field ends at 0x1E + 0x0D = 0x2B. A new search
// clears this whole span.
constexpr uint16_t kBytes = 0x2B;
constexpr uint16_t kTemplateBytes = 11;
}  // namespace dta

namespace {
// The drive byte counts from 1 while kDriveC counts from 0, hence the added one.
constexpr uint8_t kOurDrive = kDriveC + 1;
// Hidden, system and directory entries are found only when asked for.
constexpr uint8_t kExclusiveAttributes = attribute::kHidden | attribute::kSystem | attribute::kDirectory;

// Both strings must be in the 11-character form of fcb_form(). A '?' also matches padding, so the
// pattern "A?.C" finds the file A.C.
bool matches(const std::string& pattern, const std::string& name) {
    for (size_t i = 0; i < dta::kTemplateBytes; ++i)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}
}  // namespace

// Splits the path into a directory and a template, sets up the transfer area from them, and lets
// search() find the first match just as find next would.
void Kernel::fn_find_first(Call& call) {
    DosPath path = resolve(read_name(call.ds_dx()), true);
    if (path.error) return call.fail(path.error);
    // The root has no last component to serve as a template.
    if (path.components.empty()) return call.fail(error::kNoMoreFiles);
    std::vector<std::string> directory(path.components.begin(), path.components.end() - 1);
    std::optional<fs::path> host = drive_.find(directory);
    std::error_code ec;
    if (!host || !fs::is_directory(fs::symlink_status(*host, ec))) return call.fail(error::kPathNotFound);
    // The index in this table is the directory id kept in the transfer area. A directory searched
    // before keeps its id, and new ones go at the end, so ids held by searches under way still
    // mean the same directory.
    auto known = std::find_if(searched_directories_.begin(), searched_directories_.end(),
                              [&](const SearchedDirectory& searched) { return searched.components == directory; });
    size_t id = static_cast<size_t>(known - searched_directories_.begin());
    // With no recorded change time, the first searched_entries() call has to read the listing.
    if (known == searched_directories_.end()) searched_directories_.push_back({directory, {}, std::nullopt});

    pc::FarPtr area = dta();
    memory().fill(area.linear(), dta::kBytes, 0);
    memory().write8(area.linear() + dta::kDrive, kOurDrive);
    memory().write_string(area.linear() + dta::kTemplate, fcb_form(path.components.back()), false);
    memory().write8(area.linear() + dta::kSearchAttributes, call.in.cl());
    memory().write16(area.linear() + dta::kNextEntry, 0);
    memory().write16(area.linear() + dta::kDirectory, static_cast<uint16_t>(id));
    if (!search(area)) call.fail(error::kFileNotFound);
}

void Kernel::fn_find_next(Call& call) {
    pc::FarPtr area = dta();
    uint16_t id = memory().read16(area.linear() + dta::kDirectory);
    // The transfer area is program memory and may hold anything, so the drive byte and the id are
    // checked before search() uses the id as an index.
    if (memory().read8(area.linear() + dta::kDrive) != kOurDrive || id >= searched_directories_.size())
        return call.fail(error::kNoMoreFiles);
    if (!search(area)) call.fail(error::kNoMoreFiles);
}

// Gives the cached listing, read again only when the directory's modification time differs, to the
// nanosecond, from the one recorded. Null means the directory can no longer be found.
const std::vector<HostDrive::Entry>* Kernel::searched_entries(SearchedDirectory& directory) {
    std::optional<fs::path> host = drive_.find(directory.components);
    struct stat status {};
    if (!host || ::stat(host->c_str(), &status) != 0) return nullptr;
    const struct timespec& changed = status.st_mtim;
    if (!directory.changed || directory.changed->tv_sec != changed.tv_sec ||
        directory.changed->tv_nsec != changed.tv_nsec) {
        directory.entries = drive_.entries(directory.components);
        // The host listing leaves out the dot entries, so they are put in front of the sorted
        // names. The root has none.
        if (!directory.components.empty())
            directory.entries.insert(directory.entries.begin(), {{".", *host}, {"..", *host}});
        directory.changed = changed;
    }
    return &directory.entries;
}

// Resumes at the stored entry and fills the result fields for the first match. On false those
// fields keep what they held.
bool Kernel::search(pc::FarPtr area) {
    uint32_t base = area.linear();
    SearchedDirectory& directory = searched_directories_[memory().read16(base + dta::kDirectory)];
    std::string pattern;
    for (uint16_t i = 0; i < dta::kTemplateBytes; ++i)
        pattern.push_back(static_cast<char>(memory().read8(base + dta::kTemplate + i)));
    uint8_t wanted = memory().read8(base + dta::kSearchAttributes);

    const std::vector<HostDrive::Entry>* entries = searched_entries(directory);
    if (!entries) return false;
    const std::vector<HostDrive::Entry>& names = *entries;
    for (uint16_t index = memory().read16(base + dta::kNextEntry); index < names.size(); ++index) {
        const std::string& name = names[index].name;
        if (!matches(pattern, fcb_form(name))) continue;
        const fs::path& host = names[index].host;
        std::error_code ec;
        fs::file_status status = fs::symlink_status(host, ec);
        // Gone, or no plain file or directory any more, since it was read.
        if (ec || !(fs::is_regular_file(status) || fs::is_directory(status))) continue;
        bool is_dir = fs::is_directory(status);
        bool read_only = (status.permissions() & fs::perms::owner_write) == fs::perms::none;
        uint8_t attributes = is_dir ? attribute::kDirectory
                                    : static_cast<uint8_t>(attribute::kArchive | (read_only ? attribute::kReadOnly : 0));
        // A directory is skipped unless the search asked for directories. Read-only and archive
        // lie outside the mask, so they never exclude a file.
        if ((attributes & kExclusiveAttributes & ~wanted) != 0) continue;
        // Only a volume label search finds a label, and the drive has none.
        if (wanted == attribute::kVolume) continue;
        uint64_t size = is_dir ? 0 : fs::file_size(host, ec);
        struct stat status_of_host {};
        int64_t seconds = ::stat(host.c_str(), &status_of_host) == 0 ? status_of_host.st_mtime : 0;
        auto [time, date] = dos_time_date(dos_seconds(seconds));
        memory().write8(base + dta::kAttributes, attributes);
        memory().write16(base + dta::kTime, time);
        memory().write16(base + dta::kDate, date);
        // The field has 32 bits, so a 5 GiB file shows as 0xFFFFFFFF rather than as its low bits.
        memory().write32(base + dta::kSize, static_cast<uint32_t>(std::min<uint64_t>(size, 0xFFFFFFFF)));
        // Cleared first, so a short name leaves no tail of a longer one found before.
        memory().fill(base + dta::kName, 13, 0);
        memory().write_string(base + dta::kName, name);
        // A match at index 4 stores 5, where the next call starts.
        memory().write16(base + dta::kNextEntry, static_cast<uint16_t>(index + 1));
        return true;
    }
    // Parks the search at the end, so calling again does not repeat earlier entries.
    memory().write16(base + dta::kNextEntry, static_cast<uint16_t>(names.size()));
    return false;
}

}  // namespace dos
