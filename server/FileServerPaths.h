#pragma once
// Names that a peer sends to the file server, made safe: a name is relative to one folder and
// must stay inside it. Names use backslashes (or slashes) between their parts.

#include <string>
#include <vector>

namespace ravelo {

// Splits a relative name into its parts, dropping empty and "." parts. False, with the reason,
// for a name that is absolute (a leading separator), starts with a drive letter ("C:"), holds a
// ".." part or a NUL byte.
bool SplitRelativeName(const std::string& name, std::vector<std::string>& parts, std::string& reason);

// True when path is base itself or lies below it; both are canonical (no symbolic links, no
// trailing '/').
bool IsInsideFolder(const std::string& base, const std::string& path);

// Where a relative name leads inside a folder, all symbolic links resolved.
struct SServedPath {
    enum Result {
        kInside,    // the name stays inside the folder
        kNoFolder,  // the folder, or the folder that would hold the name, does not exist
        kOutside,   // a symbolic link leads outside the folder (or nowhere)
    };

    Result result = kNoFolder;
    std::string base;    // the folder, canonical
    std::string parent;  // the folder that holds the name, canonical
    std::string leaf;    // the name's last part; empty for the folder itself
    // The canonical path of the named entry when it exists, else parent + "/" + leaf.
    std::string resolved;
    bool exists = false;
    bool isLink = false;  // the last part is a symbolic link (to an entry inside the folder)
    std::string reason;   // for kNoFolder and kOutside
};

// Resolves the parts below folder (realpath of each level). The parts must come from
// SplitRelativeName.
SServedPath ResolveServedPath(const std::string& folder, const std::vector<std::string>& parts);

// Makes the folders that would hold the name (all parts but the last) where they are missing,
// one level at a time below folder and never through a symbolic link, so that a store into a
// folder nobody made yet succeeds. False, with the reason, when a level cannot be made or is not
// a plain folder. The parts must come from SplitRelativeName.
bool MakeServedFolders(const std::string& folder, const std::vector<std::string>& parts, std::string& reason);

}  // namespace ravelo
