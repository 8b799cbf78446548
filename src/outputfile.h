// The output file, replaced whole: the new text is written to a temporary
// file beside the file it replaces and renamed over it only once every byte
// is written, flushed and closed. A failed or interrupted run removes its
// temporary file and leaves the output as it was.
#pragma once

#include <cstdio>
#include <string>

#include "inputfile.h"

/// An output in the making. What is opened and not committed is abandoned
/// when the object goes, so that no path of a run can leave a temporary
/// file or a partial output behind.
struct OutputFile {
  std::FILE* fp = nullptr;  ///< where the text goes
  std::string target;       ///< the file replaced: the name, links followed
  std::string temp;         ///< the temporary file, while there is one
  bool direct = false;      ///< written in place: a device, a pipe, or no file can be made beside it
  bool standard = false;    ///< standard output
  bool open = false;        ///< opened, and neither committed nor abandoned
  int error = 0;            ///< why the last step failed: an errno value

  // What the file replaced had, for the new one: set by openoutput.
  bool replaces = false;  ///< an existing file is replaced
  long owner = -1;        ///< its owner and group (where the system has them)
  long group = -1;
  unsigned mode = 0;  ///< its mode bits, or those a new file gets here

  /// When known: what the file replaced must still be just before it is
  /// replaced (as it was read); else the commit leaves it and fails.
  FileStamp unchanged;
  bool changed = false;    ///< the commit failed so: the file changed meanwhile
  std::string backup;      ///< NAME+SUFFIX, that the earlier file becomes at the commit
  std::string backuptemp;  ///< the earlier file under a temporary name till then

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();
};

/// Opens the output `name` into a fresh `out`: a temporary file beside the
/// file it names (through symbolic links), or the file itself when it
/// exists and is no regular file (a device, a pipe, a socket, a terminal),
/// when the rename could not replace it, or when the user may not create a
/// file in its folder. Returns false, with `out.error`, when it cannot be
/// opened (an empty name, a folder, a loop of links, no room for a
/// temporary file, ...); nothing is then left behind. Without `direct`, the
/// output is only ever replaced whole: where it would be written in place,
/// false is returned and the file is not touched.
bool openoutput(OutputFile& out, const std::string& name, bool direct = true);

/// Makes standard output the output, in binary mode.
void openstandardoutput(OutputFile& out);

/// Closes the output and puts it in place, with the owner and group of the
/// file it replaces where the system allows, its mode (the set-ID bits
/// only where owner and group were kept), its POSIX ACL and its `user.*`
/// extended attributes; a new file gets no ACL that the one it replaces
/// did not have. With a backup, the earlier file takes the backup's name
/// right after: both or, where the second step fails, neither. Once the
/// new file has its name, the interruptions are held (see
/// holdinterruptions). Returns false, with `out.error`, when that fails,
/// or with `out.changed` when the file replaced is not as it was read; the
/// output name then holds what it held before, and abandonoutput removes
/// what was made.
bool commitoutput(OutputFile& out);

/// Closes the output and removes what the run made of it. Returns false,
/// with `out.error`, when that cannot be removed; `out.temp` or
/// `out.target` then names it.
bool abandonoutput(OutputFile& out);

/// True when the name `copy` leads to the file `file` itself, not through a
/// link: the same name, or another hard link to it. A copy kept there would
/// take the file's own place.
bool isfileitself(const std::string& file, const std::string& copy);

/// Makes ready the backup `copy` of the file the open output replaces: the
/// file as it is now, under a temporary name beside `copy` (a hard link
/// where the system makes one, else a copy), which takes the name `copy`
/// only at the commit, so that what the name holds now is kept until then.
/// Returns false, with `out.error`, when that cannot be made, when `copy`
/// is the file itself (EEXIST) or a folder (EISDIR).
bool keepbackup(OutputFile& out, const std::string& copy);

/// Makes SIGINT, SIGTERM and SIGHUP remove the temporary file before they
/// end the run, unless the run started with them ignored (as under nohup);
/// a write to a closed pipe and a file-size limit are failed writes, not
/// the end of the run.
void catchinterruptions();

/// Holds off SIGINT, SIGTERM and SIGHUP until releaseinterruptions: a file
/// put in place is not denied by a signal that comes after it is (one that
/// comes between the rename and the hold waits too). On Windows, Ctrl-C
/// waits for the release the same way.
void holdinterruptions();

/// Lets the held interruptions come: one that came meanwhile ends the run
/// now, before what follows is begun. Where there is no release (after the
/// last file) the run ends with the status of what it did.
void releaseinterruptions();
