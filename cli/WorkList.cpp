/*
 * Yields the work one item at a time, so folders are read as the walk reaches them. Next keeps a
 * stack of open folders in m_levels: it takes entries from the top level, pushes a level through
 * Descend for a subfolder and pops it when its entries run out. When the stack is empty it goes on
 * to the next named path, which StartFolder opens if it is a folder. List fills and sorts a level,
 * and the counts it adds up across the whole walk become one closing note in FinishFolder.
 */
#include "cli/WorkList.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "datalog/LogRepair.h"
#include "platform/os/Errors.h"

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}
// A drive's letter alone ("C:") stands for that drive's working directory: a name joins it
// without a separator, and "C:\" must keep the one that makes it the root.
bool IsDriveEnd(char c) {
    return c == ':';
}
#else
constexpr char kSeparator = '/';
bool IsSeparator(char c) {
    return c == '/';
}
bool IsDriveEnd(char) {
    return false;
}
#endif

// An empty folder text still gets the separator in front of the name.
std::string Joined(const std::string& folder, const std::string& name) {
    if (!folder.empty() && (IsSeparator(folder.back()) || IsDriveEnd(folder.back()))) {
        return folder + name;
    }
    return folder + kSeparator + name;
}

}  // namespace

// m_facts runs parallel to m_paths; a path whose facts can't be had keeps an empty slot, so the
// indexes still match.
WorkList::WorkList(const std::vector<const char*>& paths) : m_paths(paths) {
    for (const char* pszPath : paths) {
        os::FileFacts facts;
        m_facts.push_back(os::GetPathFacts(pszPath, facts) ? std::optional(facts) : std::nullopt);
    }
}

// Each turn of the loop either returns an item or moves the walk on by one step: a level popped, a
// subfolder entered, or a named folder started.
bool WorkList::Next(WorkItem& item) {
    for (;;) {
        if (!m_levels.empty()) {
            Level& level = m_levels.back();
            if (level.nNext == level.entries.size()) {
                m_levels.pop_back();
                if (m_levels.empty()) {
                    // The last level is gone, so the named folder is done. An empty text means
                    // nothing was passed over, and the loop goes on without an item.
                    FinishFolder(item);
                    if (!item.text.empty()) {
                        return true;
                    }
                }
                continue;
            }
            // nNext moves on before the entry is handled, so a subfolder that fails to open is
            // reported once and its siblings still follow.
            const Entry& entry = level.entries[level.nNext++];
            if (entry.bFolder) {
                // Descend may push onto m_levels and so move its elements: level and entry must
                // not be used after this call.
                if (Descend(level, entry, item)) {
                    return true;
                }
                continue;
            }
            item = WorkItem{};
            item.shown = Joined(level.shown, entry.name);
            item.folder = level.folder;
            item.name = entry.name;
            item.way = m_way;
            os::FileFacts facts;
            // A file whose facts can't be read is still handed on, only without an identity.
            if (os::GetNameFactsInFolder(*level.folder, entry.name.c_str(), facts)) {
                item.bKnownId = true;
                item.id = {facts.nVolume, facts.nIndex};
            }
            return true;
        }
        if (m_nNextPath == m_paths.size()) {
            return false;
        }
        const size_t i = m_nNextPath++;
        const char* pszPath = m_paths[i];
        const std::optional<os::FileFacts>& facts = m_facts[i];
        if (facts && facts->type == os::FileType::Directory) {
            if (StartFolder(pszPath, {facts->nVolume, facts->nIndex}, item)) {
                return true;
            }
            continue;
        }
        // A path without facts goes out as a file too, so it still yields an item. Its folder and
        // way stay null.
        item = WorkItem{};
        item.shown = pszPath;
        item.bKnownId = facts.has_value();
        if (facts) {
            item.id = {facts->nVolume, facts->nIndex};
        }
        return true;
    }
}

// Returns true when item holds an error to report, false when the folder's level is on the stack
// and Next can draw from it.
bool WorkList::StartFolder(const char* pszPath, const FileId& id, WorkItem& item) {
    m_topShown = pszPath;
    // Drops a single trailing separator so that joined names don't double it: "logs/" becomes
    // "logs". "/" stays, as does a separator after another one or after a drive's colon.
    while (m_topShown.size() > 1 && IsSeparator(m_topShown.back()) &&
           !IsSeparator(m_topShown[m_topShown.size() - 2]) &&
           !IsDriveEnd(m_topShown[m_topShown.size() - 2])) {
        m_topShown.pop_back();
    }
    // The counts belong to one named folder, and List adds to them at every level below it.
    m_nPassedOver = 0;
    m_nLinks = 0;
    auto way = std::make_shared<os::LinkWalk>();
    auto folder = std::make_shared<os::Folder>();
    if (!os::OpenFolder(pszPath, *folder, *way)) {
        item = WorkItem{};
        item.type = WorkItem::Type::FolderError;
        item.shown = pszPath;
        item.nError = static_cast<int>(GetLastError());
        item.pszStep = "open the folder";
        return true;
    }
    m_way = std::move(way);
    Level level;
    level.folder = std::move(folder);
    level.id = id;
    level.shown = m_topShown;
    if (!List(level, item)) {
        // List reports the trimmed text; the error shows the path as it was given.
        item.shown = pszPath;
        return true;
    }
    m_levels.push_back(std::move(level));
    return false;
}

// Returns like StartFolder. The item is filled in as an error beforehand, so each failure adds
// just its number and step; on success Next overwrites it.
bool WorkList::Descend(const Level& parent, const Entry& entry, WorkItem& item) {
    item = WorkItem{};
    item.type = WorkItem::Type::FolderError;
    item.shown = Joined(parent.shown, entry.name);
    os::FileFacts facts;
    auto folder = std::make_shared<os::Folder>();
    if (!os::GetNameFactsInFolder(*parent.folder, entry.name.c_str(), facts) ||
        !os::OpenSubfolder(*parent.folder, entry.name.c_str(), *folder)) {
        item.nError = static_cast<int>(GetLastError());
        item.pszStep = "open the folder";
        return true;
    }
    // A folder mounted inside itself would be walked for ever.
    const FileId id{facts.nVolume, facts.nIndex};
    // Only the folders now open are compared, so a folder reached twice side by side is still
    // walked both times.
    for (const Level& above : m_levels) {
        if (above.id == id) {
            item.nError = ELOOP;
            item.pszStep = "walk into the folder, which is one of the folders above it";
            return true;
        }
    }
    Level level;
    level.folder = std::move(folder);
    level.id = id;
    level.shown = item.shown;
    if (!List(level, item)) {
        return true;
    }
    m_levels.push_back(std::move(level));
    return false;
}

// Fills level.entries with subfolders and logs in walking order. On false, item holds the error
// and the caller must not push the level.
bool WorkList::List(Level& level, WorkItem& item) {
    std::vector<os::FolderEntry> names;
    if (!os::ReadFolderEntries(*level.folder, names)) {
        item = WorkItem{};
        item.type = WorkItem::Type::FolderError;
        item.shown = level.shown;
        item.nError = static_cast<int>(GetLastError());
        item.pszStep = "list the folder";
        return false;
    }
    for (os::FolderEntry& name : names) {
        Entry entry;
        if (name.type == os::FolderEntry::Type::Folder) {
            entry.bFolder = true;
            // On a system with '/', folder "a" gets the key "a/", which sorts after "a.dat"
            // because '.' is 2E and '/' is 2F. The bare "a" would come first, out of step with the
            // path "a/x.dat".
            entry.key = name.name + kSeparator;
        } else if (name.type == os::FolderEntry::Type::File && IsLogName(name.name.c_str())) {
            entry.key = name.name;
        } else {
            ++m_nPassedOver;
            m_nLinks += name.type == os::FolderEntry::Type::Link ? 1 : 0;
            continue;
        }
        entry.name = std::move(name.name);
        level.entries.push_back(std::move(entry));
    }
    // A folder's name sorts as its paths do, with the separator after it.
    std::sort(level.entries.begin(), level.entries.end(),
              [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return true;
}

void WorkList::FinishFolder(WorkItem& item) {
    item = WorkItem{};
    item.type = WorkItem::Type::Note;
    item.shown = m_topShown;
    if (m_nPassedOver == 0) {
        return;
    }
    // With three passed over and one of them a link: "3 other files passed over, 1 of them a link,
    // not followed".
    item.text = std::to_string(m_nPassedOver) + " other file" + (m_nPassedOver == 1 ? "" : "s") +
                " passed over";
    if (m_nLinks > 0) {
        item.text += m_nLinks == 1
                         ? ", 1 of them a link, not followed"
                         : ", " + std::to_string(m_nLinks) + " of them links, not followed";
    }
}
