// What check and repair work through: the files named on the command line, and in place of
// each folder named there the logs below it, in the order of their paths' bytes.
//
// A folder is walked by what it holds, never by a path looked up again: each subfolder is
// opened from its held parent without following a link, and each log is handed on as its
// held folder and its name. Links below a folder are passed over, so that a walk stays
// below the folder it was given.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/Folder.h"

using FileId = std::pair<uint64_t, uint64_t>;

struct WorkItem {
    enum class Type {
        File,         // a file to check or repair
        FolderError,  // a folder that could not be opened or listed (nError, pszStep)
        Note,         // a line for standard error about a folder as a whole (text)
    };
    Type type = Type::File;
    std::string shown;  // the path as given, or the folder as given joined with the names below
    // A file found in a folder: the folder held and its name there; null for a path named on
    // the command line.
    std::shared_ptr<const os::Folder> folder;
    std::string name;
    std::shared_ptr<const os::LinkWalk> way;  // the links that led to the folder walked
    bool bKnownId = false;                    // the file's identity when it was found
    FileId id;
    int nError = 0;
    const char* pszStep = "";
    std::string text;
};

class WorkList {
public:
    // The identities of the files named are taken at once, before any is repaired.
    explicit WorkList(const std::vector<const char*>& paths);
    WorkList(const WorkList&) = delete;
    WorkList& operator=(const WorkList&) = delete;
    // The next item; false when there is none.
    bool Next(WorkItem& item);

private:
    struct Entry {
        std::string key;  // the name, with a separator after a folder's, for the order
        std::string name;
        bool bFolder = false;
    };
    struct Level {
        std::shared_ptr<const os::Folder> folder;
        FileId id;
        std::string shown;
        std::vector<Entry> entries;
        size_t nNext = 0;
    };
    bool StartFolder(const char* pszPath, const FileId& id, WorkItem& item);
    bool Descend(const Level& parent, const Entry& entry, WorkItem& item);
    bool List(Level& level, WorkItem& item);
    void FinishFolder(WorkItem& item);

    std::vector<const char*> m_paths;
    std::vector<std::optional<os::FileFacts>> m_facts;  // of the paths named, links followed
    size_t m_nNextPath = 0;
    std::vector<Level> m_levels;  // the folders being walked, the named one first
    std::shared_ptr<const os::LinkWalk> m_way;
    std::string m_topShown;
    long long m_nPassedOver = 0;
    long long m_nLinks = 0;
};
