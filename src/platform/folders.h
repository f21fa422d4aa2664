#pragma once
// Where the program and the user's files live. Every folder is returned with a trailing "/".

#include <string>

namespace vx {

// The folder of the running executable.
std::string ProgramFolder();

// The run-time libraries (CD access, plug-ins, the decoding library) and helper programs:
// lib/<multiarch>/vexcord/ beside bin/ when installed, else the program folder (the build
// tree keeps everything in one folder).
std::string LibraryFolder();

// The companion files (completion sound, demo disc, freedb server list): share/vexcord/
// beside bin/ when installed, else the program folder.
std::string DataFolder();

// The user's home ($HOME, else the password database).
std::string HomeFolder();

// $XDG_CONFIG_HOME/Quillbent/ (default ~/.config/Quillbent/): settings and per-user lists.
std::string UserConfigFolder();

// $XDG_DATA_HOME/Quillbent/Vexcord 6/ (default ~/.local/share/...): the local CD database.
std::string UserDataFolder();

// $XDG_CACHE_HOME/Quillbent/Vexcord 6/ (default ~/.cache/...): what can be made again at any
// time and is kept only to save the work.
std::string UserCacheFolder();

// The user's music folder ($XDG_MUSIC_DIR from user-dirs.dirs, else ~/Music/).
std::string UserMusicFolder();

// A private folder (mode 0700) for files that must not outlive the session, such as
// private library copies: $XDG_RUNTIME_DIR/vexcord/, else a per-user folder under /tmp.
std::string UserRuntimeFolder();

// Creates the folder and its parents; true when it exists afterwards.
bool EnsureFolder(const std::string& folder, unsigned mode = 0755);

} // namespace vx
